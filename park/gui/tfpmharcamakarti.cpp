/*
 * Runs the desk as a loop around the card field: a card number is read, SpendingCardDesk says what
 * kind of card it is, and the matching dialog follows before the focus returns to the card field.
 * The working record of the desk is the shared state; goster() copies it into the fields and oku()
 * copies the typed names back. Steps go through run(), which shows errors and sets m_busy so that
 * fields left meanwhile are not checked. A loading or refund is written and its receipt printed
 * only after its dialog closed with OK.
 */
#include "park/gui/tfpmharcamakarti.h"

#include "core/tfsdm.h"
#include "forms/gui/formopener.h"
#include "park/creditloading.h"
#include "park/creditrefund.h"
#include "park/gui/tfkrediiade.h"
#include "park/gui/tfpkrediyukleme.h"
#include "park/gui/tfpodemealma.h"
#include "park/gui/tfrezkisi2.h"
#include "park/gui/tfurunsatis.h"
#include "park/lostcardsale.h"
#include "park/parktables.h"
#include "park/printersettings.h"
#include "park/spendingsupport.h"
#include "park/tfdm.h"
#include "reports/gui/screenreportoutputs.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;
using namespace vp::park;

namespace {

const QString LostCardCaption = u"Kayıp Kart Satışı"_s;

} // namespace

// FDM is dereferenced for the desk, so it must be set before this screen is created. The base OK
// and cancel buttons are hidden; btnKapat closes the screen through BtnVazgecClick().
TFPMHarcamaKarti::TFPMHarcamaKarti(
    TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
    , m_sdm(module)
    , m_desk(std::make_unique<SpendingCardDesk>(*FDM))
    , m_ciktilar(std::make_unique<vp::gui::ScreenReportOutputs>(module, dictionary, this))
{
    setObjectName(u"FPMHarcamaKarti"_s);
    setWindowTitle(u"Park Müşteri Harcama Kartı"_s);
    resize(720, 460);
    BtnPost->hide();
    BtnVazgec->hide();

    auto *bar = new QHBoxLayout;
    const auto key
        = [this, bar](const QString &name, const QString &caption, Qt::Key k, bool shown) {
              auto *a = new QAction(caption, this);
              a->setObjectName(name);
              a->setShortcut(QKeySequence(k));
              a->setShortcutContext(Qt::WindowShortcut);
              addAction(a);
              if (shown) {
                  auto *b = new QPushButton(caption, this);
                  // Drops the leading letter of the action's name: "aF6" gives the button "btnF6".
                  b->setObjectName(u"btn"_s + name.mid(1));
                  b->setAutoDefault(false);
                  b->setFocusPolicy(Qt::NoFocus);
                  // The button only triggers the action, so the click and the function key share
                  // one path.
                  connect(b, &QPushButton::clicked, a, &QAction::trigger);
                  bar->addWidget(b);
              }
              return a;
          };
    aF2 = key(u"aF2"_s, u"F2: İlk Kredi "_s, Qt::Key_F2, false);
    aF3 = key(u"aF3"_s, u"F3: K.İade"_s, Qt::Key_F3, false);
    aF6 = key(u"aF6"_s, u"F6: K.Kart Satışı"_s, Qt::Key_F6, true);
    aF7 = key(u"aF7"_s, u"F7: Ürün Satışı"_s, Qt::Key_F7, true);
    aF8 = key(u"aF8"_s, u"F8: Otel K. Yükle"_s, Qt::Key_F8, true);
    aF9 = key(u"aF9"_s, u"F9: Anahtar Ver"_s, Qt::Key_F9, true);
    btnKartsiz = new QPushButton(u"Kayıp Kart Satışı - Kartsız"_s, this);
    btnKartsiz->setObjectName(u"btnKartsiz"_s);
    btnKartsiz->setAutoDefault(false);
    bar->addWidget(btnKartsiz);
    bar->addStretch();
    btnKapat = new QPushButton(u"Kapa&t"_s, this);
    btnKapat->setObjectName(u"btnKapat"_s);
    btnKapat->setAutoDefault(false);
    bar->addWidget(btnKapat);

    tcIslem = new QTabBar(Panel3);
    tcIslem->setObjectName(u"tcIslem"_s);
    tcIslem->addTab(u"F2: Kredi Yükleme"_s);
    tcIslem->addTab(u"F3: Kredi İade"_s);
    tcIslem->setFocusPolicy(Qt::NoFocus);
    lblIslem = new QLabel(Panel3);
    lblIslem->setObjectName(u"lblIslem"_s);
    lblIslem->setAlignment(Qt::AlignCenter);
    QFont big = lblIslem->font();
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    lblIslem->setFont(big);

    auto edit = [this](QWidget *parent, const QString &name, int width) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setMaxLength(width);
        return e;
    };
    cxDBKartNo = edit(Panel3, u"cxDBKartNo"_s, 25);
    auto *person = new QGroupBox(u"Misafir"_s, Panel3);
    person->setObjectName(u"gbMisafir"_s);
    dbAd = edit(person, u"dbAd"_s, 30);
    dbSoyad = edit(person, u"dbSoyad"_s, 30);
    dbVatNo = edit(person, u"dbVatNo"_s, 11);
    lblVatNo = new QLabel(u"T.C. Kimlik No"_s, person);
    lblVatNo->setObjectName(u"lblVatNo"_s);
    auto *personForm = new QFormLayout(person);
    personForm->addRow(u"Adı"_s, dbAd);
    personForm->addRow(u"Soyadı"_s, dbSoyad);
    personForm->addRow(lblVatNo, dbVatNo);

    pnlKartDegistir = new QGroupBox(u"Harcama Kartı"_s, Panel3);
    pnlKartDegistir->setObjectName(u"pnlKartDegistir"_s);
    dbTEGirisKartNo = edit(pnlKartDegistir, u"dbTEGirisKartNo"_s, 25);
    // The entry card number is display only: goster() fills it from the record and oku() never
    // reads it.
    dbTEGirisKartNo->setReadOnly(true);
    dbTEGirisKartNo->setFocusPolicy(Qt::NoFocus);
    dbTEHarcamaKartNo = edit(pnlKartDegistir, u"dbTEHarcamaKartNo"_s, 25);
    auto *cardForm = new QFormLayout(pnlKartDegistir);
    cardForm->addRow(u"Giriş Kartı"_s, dbTEGirisKartNo);
    cardForm->addRow(u"Harcama Kartı"_s, dbTEHarcamaKartNo);

    auto *cardRow = new QFormLayout;
    cardRow->addRow(u"Kart No"_s, cxDBKartNo);
    auto *layout = new QVBoxLayout(Panel3);
    layout->addLayout(bar);
    layout->addWidget(tcIslem);
    layout->addWidget(lblIslem);
    layout->addLayout(cardRow);
    layout->addWidget(person);
    layout->addWidget(pnlKartDegistir);
    layout->addStretch();

    connect(tcIslem, &QTabBar::currentChanged, this, [this] { tcIslemChange(); });
    // F2 and F3 just switch the tab; currentChanged then runs tcIslemChange(), and does so only
    // when the tab really differs.
    connect(aF2, &QAction::triggered, this, [this] { tcIslem->setCurrentIndex(0); });
    connect(aF3, &QAction::triggered, this, [this] { tcIslem->setCurrentIndex(1); });
    connect(aF6, &QAction::triggered, this, [this] { dxBarButton3Click(); });
    connect(aF7, &QAction::triggered, this, [this] { UrunSatisi(); });
    connect(aF8, &QAction::triggered, this, [this] { OtelKrediYukle(); });
    connect(aF9, &QAction::triggered, this, [this] { AnahtarVer(); });
    connect(btnKapat, &QPushButton::clicked, this, [this] { BtnVazgecClick(); });
    // A card reader types the number and Enter: a field is read when its text was typed.
    connect(cxDBKartNo, &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes on Enter and again when the focus leaves. The modified flag tells
        // a typed number from one put there by goster(), because setText() clears the flag; m_busy
        // keeps out the focus changes a running step causes itself.
        if (!m_busy && cxDBKartNo->isModified())
            cxDBKartNoPropertiesValidate();
    });
    connect(dbTEHarcamaKartNo, &QLineEdit::editingFinished, this, [this] {
        if (!m_busy && dbTEHarcamaKartNo->isModified())
            dbTEHarcamaKartNoPropertiesValidate();
    });
    for (const auto &[field, which] : { std::pair { dbAd, PersonField::Name },
             { dbSoyad, PersonField::Surname }, { dbVatNo, PersonField::Identity } })
        connect(field, &QLineEdit::editingFinished, this, [this, which = which] {
            // The name fields have no test of the modified flag: leaving one without typing is
            // checked as well, so an empty name is noticed.
            if (!m_busy)
                KisiBilgileriKontrol(which);
        });
}

// Defined here because the header only declares ScreenReportOutputs, and the unique_ptr needs the
// complete type to delete it.
TFPMHarcamaKarti::~TFPMHarcamaKarti() = default;

// Steps nest, for example a card read that calls IlkKrediYukle() and then KrediYukle(). The
// earlier value of m_busy is put back rather than false, so an inner step that ends does not
// switch the field checks on while the outer one still runs. An exception ends only the innermost
// body: the caller carries on after its inner call, and code placed after run() is reached on
// failure too. SilentAbort is caught first and shows nothing.
void TFPMHarcamaKarti::run(const std::function<void()> &body)
{
    const bool busy = m_busy;
    m_busy = true;
    try {
        body();
    } catch (const vp::SilentAbort &) {
    } catch (const std::exception &e) {
        m_sdm.ShowMessageForm(u" Hata : "_s + errorMessage(e));
    }
    m_busy = busy;
}

void TFPMHarcamaKarti::FormShow()
{
    TFSimple::FormShow();
    run([this] {
        // Stores this workstation's receipt printer with its default when it has none yet.
        PrinterSettings(m_sdm).creditPrinter();
        m_desk->discardRecord();
        goster();
        tcIslem->setCurrentIndex(0);
        // Called directly because setCurrentIndex(0) emits nothing when the first tab is already
        // current, and the label, its colour and refundTab would not be set.
        tcIslemChange();
    });
    kartAlaninaDon();
}

void TFPMHarcamaKarti::tcIslemChange()
{
    const int tab = tcIslem->currentIndex();
    m_desk->refundTab = tab == 1;
    lblIslem->setText(tcIslem->tabText(tab));
    lblIslem->setStyleSheet(tab == 0 ? u"color: green;"_s : u"color: red;"_s);
    pnlKartDegistir->setVisible(tab == 0);
    odakla(cxDBKartNo);
}

void TFPMHarcamaKarti::odakla(QWidget *field)
{
    field->setFocus();
    // The focus is set a second time when control is back in the event loop, since the key or
    // focus event being handled may still move it. The field is the timer's context, so the call
    // is dropped if the field is destroyed first.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
}

void TFPMHarcamaKarti::kartAlaninaDon()
{
    // IlkKrediYukle() may have disabled both card fields; a disabled field cannot take the focus,
    // so they are enabled before odakla().
    cxDBKartNo->setEnabled(true);
    dbTEHarcamaKartNo->setEnabled(true);
    odakla(cxDBKartNo);
}

void TFPMHarcamaKarti::goster()
{
    const DeskRecord &r = m_desk->record;
    cxDBKartNo->setText(r.KARTNO);
    dbTEGirisKartNo->setText(r.GKARTNO);
    dbTEHarcamaKartNo->setText(r.HKARTNO);
    dbAd->setText(r.ADI);
    dbSoyad->setText(r.SOYAD);
    dbVatNo->setText(r.VATNO);
    // Agency guests have no data of their own from the sale: the cashier types them here.
    const bool typed = r.GIRISTURID == GirisAcenta;
    for (QLineEdit *e : { dbAd, dbSoyad, dbVatNo }) {
        // Entry kinds above GirisAcenta have their names locked; GirisAcenta and the kinds below
        // it can be edited. Only for GirisAcenta itself do the fields take part in the Tab order
        // and is the identity number shown.
        e->setReadOnly(r.GIRISTURID > GirisAcenta);
        e->setFocusPolicy(typed ? Qt::StrongFocus : Qt::ClickFocus);
    }
    dbVatNo->setVisible(typed);
    lblVatNo->setVisible(typed);
}

void TFPMHarcamaKarti::oku()
{
    DeskRecord &r = m_desk->record;
    r.ADI = dbAd->text().trimmed();
    r.SOYAD = dbSoyad->text().trimmed();
    r.VATNO = dbVatNo->text().trimmed();
}

void TFPMHarcamaKarti::cxDBKartNoPropertiesValidate()
{
    // Cleared before anything else so that the editingFinished sent when the focus leaves does not
    // read the same card twice.
    cxDBKartNo->setModified(false);
    const QString card = cxDBKartNo->text().trimmed();
    if (card.isEmpty())
        return;
    run([this, card] {
        m_desk->refundTab = tcIslem->currentIndex() == 1;
        const DeskCardRead read = m_desk->readCard(card);
        // The record is shown before the switch because IlkKrediYukle() and KrediYukle() start
        // with oku(), which would otherwise overwrite the new record's names with what the fields
        // held before.
        goster();
        switch (read) {
        case DeskCardRead::Refused:
            kartAlaninaDon();
            return;
        case DeskCardRead::EntryCard:
            // The tab is changed first: its handler asks for the focus on the card field, and the
            // odakla() after it must have the last word.
            tcIslem->setCurrentIndex(0);
            odakla(dbTEHarcamaKartNo);
            return;
        case DeskCardRead::EntryCardNeedsPerson:
            tcIslem->setCurrentIndex(0);
            odakla(dbAd);
            return;
        case DeskCardRead::FirstCredit:
            IlkKrediYukle(card);
            return;
        case DeskCardRead::MoreCredit:
            KrediYukle(card, EkKrediFisi, false);
            return;
        case DeskCardRead::Refund:
            KrediIadeEt();
            return;
        }
    });
}

void TFPMHarcamaKarti::dbTEHarcamaKartNoPropertiesValidate()
{
    dbTEHarcamaKartNo->setModified(false);
    const QString card = dbTEHarcamaKartNo->text().trimmed();
    run([this, card] {
        // The typed names go into the record before the card is checked, and goster() writes the
        // record back afterwards; without this step names just typed would be lost.
        oku();
        if (!m_desk->readSpendingCard(card)) {
            dbTEHarcamaKartNo->clear();
            odakla(dbTEHarcamaKartNo);
            return;
        }
        goster();
        KrediYukle(card, IlkKrediFisi, false);
    });
}

void TFPMHarcamaKarti::KisiBilgileriKontrol(PersonField field)
{
    // Nothing is checked when the desk does not ask for an identity or the names are locked. A
    // field that fails gets the focus back; only the identity field, the last of the three, leads
    // on to the credit.
    if (!m_desk->kimlikYazilir() || dbAd->isReadOnly())
        return;
    run([this, field] {
        oku();
        if (!m_desk->KisiBilgileriKontrol(field)) {
            odakla(field == PersonField::Name       ? dbAd
                    : field == PersonField::Surname ? dbSoyad
                                                    : dbVatNo);
            return;
        }
        if (field != PersonField::Identity)
            return;
        // The first credit of a card read before the names were typed goes on now.
        if (!cxDBKartNo->isEnabled())
            IlkKrediYukle(cxDBKartNo->text().trimmed());
        else
            odakla(dbTEHarcamaKartNo);
    });
}

// When the desk does not let the first credit start, both card fields are disabled and the cursor
// goes to the name. The disabled cxDBKartNo is also the mark KisiBilgileriKontrol() looks for:
// once the identity field passes, it calls this method again with the number still standing there.
void TFPMHarcamaKarti::IlkKrediYukle(const QString &kartNo)
{
    run([this, kartNo] {
        oku();
        if (!m_desk->IlkKrediYukle()) {
            goster();
            dbTEHarcamaKartNo->setEnabled(false);
            cxDBKartNo->setEnabled(false);
            odakla(dbAd);
            return;
        }
        cxDBKartNo->setEnabled(true);
        KrediYukle(kartNo, IlkKrediFisi, false);
    });
}

void TFPMHarcamaKarti::KrediYukle(const QString &kartNo, const QString &layout, bool hotel)
{
    run([this, kartNo, layout, hotel] {
        // Declared before the dialog, which keeps a pointer to it: locals are destroyed in reverse
        // order, so the dialog goes first.
        CreditLoading loading(m_desk->dm(), kartNo, layout, hotel);
        if (hotel) {
            if (!loading.prepareHotel()) {
                kartAlaninaDon();
                return;
            }
        } else {
            oku();
            const DeskRecord &r = m_desk->record;
            loading.prepare(m_desk->folyoNo(), r.ADI, r.SOYAD);
        }
        TFPKrediYukleme dialog(m_sdm, dictionary(), this);
        dialog.modalFlag = true;
        dialog.setLoading(&loading);
        // The loading is written only once the dialog is closed: no transaction waits on it.
        if (dialog.exec() == TFSimple::mrOk && loading.save())
            loading.printReceipt(m_ciktilar.get());
    });
    // Outside run(), so the record is dropped after OK, cancel or an error alike and the next card
    // starts clear. A hotel loading does not use the desk's record and leaves it as it is.
    if (!hotel) {
        m_desk->discardRecord();
        goster();
    }
    kartAlaninaDon();
}

void TFPMHarcamaKarti::KrediIadeEt()
{
    run([this] {
        CreditRefund refund(m_desk->dm());
        const RefundStart start = refund.start(m_desk->record);
        // Without a balance the record is kept, so the card and its holder stay on the screen; the
        // other outcomes discard it.
        if (start == RefundStart::NoBalance)
            return;
        if (start == RefundStart::ToKeyReturn) {
            m_desk->discardRecord();
            goster();
            kartAlaninaDon();
            if (vp::gui::FormOpener *opener = vp::gui::FormOpener::current()) {
                QPointer<TFormML> form;
                opener->OpenForm(u"TFAnahtarIade"_s, form, 0, this, true);
            }
            return;
        }
        TFKrediIade dialog(m_sdm, dictionary(), this);
        dialog.modalFlag = true;
        dialog.setRefund(&refund);
        // The tests run from left to right: refund() is called only after OK with the flag set,
        // and the receipt is printed only when refund() succeeded.
        if (dialog.exec() == TFSimple::mrOk && refund.flag() && refund.refund())
            refund.printReceipt(m_ciktilar.get());
        m_desk->discardRecord();
        goster();
    });
    kartAlaninaDon();
}

// Collects everything before selling: the lost card if its number is known, the new card, then the
// guest's data when there is no lost card, then the payment when one is needed. Cancelling a
// prompt or dialog, or a card that is refused, leaves the body before sell(), which comes last.
// The answer "no" to the first question is not a cancel; it leads to the sale with guest data.
void TFPMHarcamaKarti::dxBarButton3Click()
{
    run([this] {
        LostCardSale sale(m_desk->dm());
        const double fee = sale.fee();
        vp::UserInteraction &ui = m_sdm.ui();
        if (m_sdm.ConfirmMessage(u"Kayıp Kart No Var mı?"_s)) {
            QString lost;
            if (!ui.askText(LostCardCaption, u"Kaybedilen Kartın Numarasını Giriniz"_s, lost)
                || lost.trimmed().isEmpty() || !sale.setLostCard(lost))
                return;
        }
        QString card;
        if (!ui.askText(LostCardCaption, u"Yeni Kartı Okutunuz"_s, card) || card.trimmed().isEmpty()
            || !sale.setNewCard(card))
            return;
        std::optional<GuestRecord> guest;
        if (!sale.hasLostCard()) {
            TFRezKisi2 dialog(m_sdm, dictionary(), this);
            dialog.modalFlag = true;
            dialog.setRecord(sale.newGuest());
            if (dialog.exec() != TFSimple::mrOk)
                return;
            guest = dialog.record();
        }
        std::optional<OdemeBilgisi> payment;
        if (sale.paymentNeeded()) {
            TFPOdemeAlma pay(m_sdm, dictionary(), this);
            pay.modalFlag = true;
            if (!sale.hasLostCard())
                pay.setBakiyeBasligi(u"Tahsil Edilecek Tutar"_s);
            pay.TTUTAR = fee;
            // The fee is in TL, so the full amount in the payment currency equals the amount in
            // TL.
            pay.TDTUTAR = fee;
            pay.VDOVIZ = DovizTL;
            if (pay.exec() != TFSimple::mrOk)
                return;
            payment = OdemeBilgisi { pay.VPARA, pay.VDOVIZ, pay.VKUR, pay.PUSTU, pay.PDOVIZ };
        }
        // An empty optional becomes a null pointer, which tells sell() that no guest was asked for
        // or no payment was taken.
        sale.sell(guest ? &*guest : nullptr, payment ? &*payment : nullptr);
    });
    kartAlaninaDon();
}

void TFPMHarcamaKarti::UrunSatisi()
{
    run([this] {
        TFUrunSatis dialog(m_sdm, dictionary(), this);
        dialog.modalFlag = true;
        // The sale runs inside run(), so m_busy stays set and the desk's fields are not checked
        // while the dialog is open.
        dialog.exec();
    });
    kartAlaninaDon();
}

// The question has its own run(); if it throws, asked stays false and no loading starts.
// KrediYukle() follows outside it, as it brings its own run().
void TFPMHarcamaKarti::OtelKrediYukle()
{
    QString card;
    bool asked = false;
    run([this, &card, &asked] {
        asked = m_sdm.ui().askText(u"Otel Musterisi"_s, u"Kartı Okutunuz"_s, card);
    });
    if (asked && !card.trimmed().isEmpty())
        KrediYukle(card.trimmed(), OtelKrediFisi, true);
}

void TFPMHarcamaKarti::AnahtarVer()
{
    run([this] {
        // Without a current opener the key does nothing.
        if (vp::gui::FormOpener *opener = vp::gui::FormOpener::current()) {
            QPointer<TFormML> form;
            opener->OpenForm(u"TFPAnahtar"_s, form, 0, this);
        }
    });
}
