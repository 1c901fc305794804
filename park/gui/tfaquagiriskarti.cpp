/*
 * The entry sale form is a view over one TGirisSatis, held in m_satis, which keeps the entry,
 * prices and promotions. Input travels in a circle: oku copies the widgets into the sale,
 * FiyatHesapla prices it, and Goster writes the result back. m_updating marks the times when the
 * program itself changes widgets, so that their signals start no new round. The entry kind is
 * chosen before the form is shown, and FormuHazirla arranges the fields for it. Payment and card
 * commands check the sale, collect the cards in a second dialog and then save.
 */
#include "park/gui/tfaquagiriskarti.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "park/gui/girisbicim.h"
#include "park/gui/tfpkartoku.h"
#include "park/gui/tfpodemealma.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"
#include "reports/gui/screenreportoutputs.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vp::gui::paraMetni;
using namespace vp::park;

namespace {

QLineEdit *lineEdit(QWidget *parent, const QString &name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

QLabel *label(QWidget *parent, const QString &name, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The buttons take no focus, so a click leaves the cursor in the field being typed in. They are no
// auto-default buttons either, so Enter in a field does not press one of them. As a click thus
// ends no editing, the commands call oku themselves before they use the entry.
QPushButton *command(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

/// A row of a label and its field that is shown or hidden as one.
QWidget *row(QWidget *parent, QLabel *caption, QWidget *field)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    caption->setMinimumWidth(110);
    caption->setBuddy(field);
    l->addWidget(caption);
    l->addWidget(field, 1);
    return w;
}

QString levelCaption(double value)
{
    return u'&' + QString::number(value, 'g', 10).replace(u'.', u',');
}

} // namespace

// The sale starts as a local walk-in entry, so the form has a valid m_satis even when no kind
// comes with the open request.
TFAquaGirisKarti::TFAquaGirisKarti(
    TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
    , m_sdm(module)
    , m_satis(std::make_unique<TGirisSatis>(*FDM, GirisYerliMunferit))
    , m_ciktilar(std::make_unique<vp::gui::ScreenReportOutputs>(module, dictionary, this))
{
    // No widget's change handler runs while the widgets are being made.
    m_updating = true;
    setObjectName(u"FAquaGirisKarti"_s);
    setWindowTitle(u"Aqua Giriş Kartı"_s);
    resize(760, 640);
    BtnPost->hide();
    BtnVazgec->setText(u"ESC: Kapat"_s);

    lblTarih = label(Panel3, u"lblTarih"_s);
    cbAcenta = new QComboBox(Panel3);
    cbAcenta->setObjectName(u"cbAcenta"_s);
    lblDoviz = label(Panel3, u"lblDoviz"_s);
    auto *agency = new QWidget(Panel3);
    auto *agencyRow = new QHBoxLayout(agency);
    agencyRow->setContentsMargins(0, 0, 0, 0);
    agencyRow->addWidget(cbAcenta, 1);
    agencyRow->addWidget(lblDoviz);
    edAd = lineEdit(Panel3, u"edAd"_s, 50);
    edSoyad = lineEdit(Panel3, u"edSoyad"_s, 50);
    lblIkinci = label(Panel3, u"lblIkinci"_s);
    edVoucher = lineEdit(Panel3, u"edVoucher"_s, 50);
    edTcKimlik = lineEdit(Panel3, u"edTcKimlik"_s, 20);
    cbUlke = new QComboBox(Panel3);
    cbUlke->setObjectName(u"cbUlke"_s);
    auto *second = new QWidget(Panel3);
    auto *secondRow = new QHBoxLayout(second);
    secondRow->setContentsMargins(0, 0, 0, 0);
    secondRow->addWidget(edVoucher);
    secondRow->addWidget(edTcKimlik);
    secondRow->addWidget(cbUlke);
    edAdres = lineEdit(Panel3, u"edAdres"_s, 200);

    QWidget *agencyLine = row(Panel3, label(Panel3, u"lblAcenta"_s, u"&Acenta"_s), agency);
    agencyLine->setObjectName(u"rowAcenta"_s);
    QWidget *nameLine = row(Panel3, label(Panel3, u"lblAd"_s, u"&Adı"_s), edAd);
    nameLine->setObjectName(u"rowAd"_s);
    QWidget *surnameLine = row(Panel3, label(Panel3, u"lblSoyad"_s, u"&Soyadı"_s), edSoyad);
    surnameLine->setObjectName(u"rowSoyad"_s);
    QWidget *secondLine = row(Panel3, lblIkinci, second);
    QWidget *addressLine = row(Panel3, label(Panel3, u"lblAdres"_s, u"Ad&res"_s), edAdres);
    addressLine->setObjectName(u"rowAdres"_s);

    // Each box is appended to sayilar as it is made, so the order of creation fixes its index.
    auto spin = [this](const QString &name) {
        auto *s = new QSpinBox(Panel3);
        s->setObjectName(name);
        s->setRange(0, 9999);
        sayilar << s;
        return s;
    };
    // This order is a contract with the count arrays in oku and Goster, which run from TKISI at 0
    // to TFREECCKM at 7. Moving a name here without moving it there would put counts into the
    // wrong fields.
    for (const char *name : { "sbTKISI", "sbTCCK", "sbTKISIM", "sbTCCKM", "sbTFREEKISI",
             "sbTFREECCK", "sbTFREEKISIM", "sbTFREECCKM" })
        spin(QString::fromLatin1(name));
    auto *persons = new QGroupBox(u"Kişi Sayıları"_s, Panel3);
    auto *personForm = new QFormLayout(persons);
    personForm->addRow(u"&Yetişkin"_s, sayilar[0]);
    personForm->addRow(u"Ç&ocuk"_s, sayilar[1]);
    // The menu group takes the boxes 2, 3, 6 and 7, so the free guests with a menu stand here and
    // not in the free group, which holds 4 and 5.
    gbMenu = new QGroupBox(u"Menülü"_s, Panel3);
    gbMenu->setObjectName(u"gbMenu"_s);
    auto *menuForm = new QFormLayout(gbMenu);
    menuForm->addRow(u"Yetişkin"_s, sayilar[2]);
    menuForm->addRow(u"Çocuk"_s, sayilar[3]);
    menuForm->addRow(u"Free Yetişkin"_s, sayilar[6]);
    menuForm->addRow(u"Free Çocuk"_s, sayilar[7]);
    gbFree = new QGroupBox(u"Free"_s, Panel3);
    gbFree->setObjectName(u"gbFree"_s);
    auto *freeForm = new QFormLayout(gbFree);
    freeForm->addRow(u"Yetişkin"_s, sayilar[4]);
    freeForm->addRow(u"Çocuk"_s, sayilar[5]);
    auto *counts = new QHBoxLayout;
    counts->addWidget(persons);
    counts->addWidget(gbMenu);
    counts->addWidget(gbFree);

    gbTutar = new QGroupBox(u"Tutar"_s, Panel3);
    gbTutar->setObjectName(u"gbTutar"_s);
    lblFiyat = label(gbTutar, u"lblFiyat"_s);
    lblTDTutar = label(gbTutar, u"lblTDTutar"_s);
    lblTTutar = label(gbTutar, u"lblTTutar"_s);
    QFont big = lblTTutar->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lblTTutar->setFont(big);
    lblUsd = label(gbTutar, u"lblUsd"_s);
    lblEuro = label(gbTutar, u"lblEuro"_s);
    lblGbp = label(gbTutar, u"lblGbp"_s);
    auto *totals = new QFormLayout(gbTutar);
    totals->addRow(u"Fiyat"_s, lblFiyat);
    totals->addRow(u"Döviz Tutarı"_s, lblTDTutar);
    totals->addRow(u"Toplam TL"_s, lblTTutar);
    totals->addRow(u"USD"_s, lblUsd);
    totals->addRow(u"EURO"_s, lblEuro);
    totals->addRow(u"GBP"_s, lblGbp);

    // Builds five radio buttons in a group box of their own. Radio buttons exclude one another
    // within one parent, so the adult and child levels are chosen independently. The position in
    // items is the discount level that oku and Goster use.
    auto levels = [this](const QString &name, const QString &title, QList<QRadioButton *> &items) {
        auto *g = new QGroupBox(title, Panel3);
        g->setObjectName(name);
        auto *l = new QHBoxLayout(g);
        for (int i = 0; i < 5; ++i) {
            auto *r = new QRadioButton(u"&0"_s, g);
            r->setObjectName(name + QString::number(i));
            items << r;
            l->addWidget(r);
            // A change of level sends toggled twice, from the button that goes off and from the
            // one that goes on. Going from level 1 to level 3, only the signal of 3 passes this
            // test, so the price is worked out once.
            connect(r, &QRadioButton::toggled, this, [this](bool on) {
                if (on && !m_updating)
                    run([this] { hesaplaVeGoster(); });
            });
        }
        // Level 0 is the start. m_updating is still set, so this check triggers no calculation.
        items.first()->setChecked(true);
        return g;
    };
    gbYetiskinIndirimi = levels(u"rgYetiskin"_s, u"&Yetişkin İndirimi"_s, yetiskinIndirimleri);
    gbCocukIndirimi = levels(u"rgCocuk"_s, u"&Çocuk İndirimi"_s, cocukIndirimleri);

    gbPromosyon = new QGroupBox(u"Promosyon Kodu"_s, Panel3);
    gbPromosyon->setObjectName(u"gbPromosyon"_s);
    edPromosyonKodu = lineEdit(gbPromosyon, u"edPromosyonKodu"_s, 60);
    lblKisiInd = label(gbPromosyon, u"lblKisiInd"_s);
    lblCckInd = label(gbPromosyon, u"lblCckInd"_s);
    lblTInd = label(gbPromosyon, u"lblTInd"_s);
    gridPromosyon = new QTableWidget(0, 4, gbPromosyon);
    gridPromosyon->setObjectName(u"gridPromosyon"_s);
    gridPromosyon->setHorizontalHeaderLabels(
        { u"Promosyon Kodu"_s, u"Veriliş Tarihi"_s, u"İndirim %"_s, u"Gün"_s });
    gridPromosyon->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPromosyon->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridPromosyon->horizontalHeader()->setStretchLastSection(true);
    btnPSil = command(gbPromosyon, u"btnPSil"_s, u"P. Sil"_s);
    auto *promo = new QVBoxLayout(gbPromosyon);
    auto *promoTop = new QHBoxLayout;
    promoTop->addWidget(edPromosyonKodu, 1);
    promoTop->addWidget(btnPSil);
    promo->addLayout(promoTop);
    auto *promoLabels = new QHBoxLayout;
    promoLabels->addWidget(lblKisiInd);
    promoLabels->addWidget(lblCckInd);
    promoLabels->addWidget(lblTInd);
    promo->addLayout(promoLabels);
    promo->addWidget(gridPromosyon);
    // Stays hidden until PromosyonKoduGir puts it in the place of the two discount groups.
    gbPromosyon->hide();

    btnF3 = command(Panel3, u"btnF3"_s, u"F3: Promosyon Kodu Gir"_s);
    btnF5 = command(Panel3, u"btnF5"_s, u"F5: Nakit Ödeme"_s);
    btnF6 = command(Panel3, u"btnF6"_s, u"F6: VISA Ödeme"_s);
    btnF7 = command(Panel3, u"btnF7"_s, u"F7: Kart Tanımlama"_s);
    btnF8 = command(Panel3, u"btnF8"_s, u"F8 : |||||"_s);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : { btnF3, btnF5, btnF6, btnF7, btnF8 })
        buttons->addWidget(b);

    auto *form = new QVBoxLayout;
    for (QWidget *w : { agencyLine, nameLine, surnameLine, secondLine, addressLine })
        form->addWidget(w);
    auto *layout = new QVBoxLayout(Panel3);
    layout->addWidget(lblTarih);
    layout->addLayout(form);
    layout->addLayout(counts);
    layout->addWidget(gbTutar);
    layout->addWidget(gbYetiskinIndirimi);
    layout->addWidget(gbCocukIndirimi);
    layout->addWidget(gbPromosyon);
    layout->addStretch();
    layout->addLayout(buttons);

    // Creates one action for a function key and its button. The button triggers the action instead
    // of calling the handler, so disabling the action stops both ways in. addAction is needed for
    // the shortcut to work in this window, and the reference parameter stores the action in its
    // member.
    auto action = [this](QAction *&a, const QString &name, const QString &caption, int key,
                      QPushButton *b, void (TFAquaGirisKarti::*handler)()) {
        a = new QAction(caption, this);
        a->setObjectName(name);
        a->setShortcut(QKeySequence(key));
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
    };
    action(aF3, u"aF3"_s, u"F3: Promosyon Kodu Gir"_s, Qt::Key_F3, btnF3,
        &TFAquaGirisKarti::PromosyonKoduGir);
    action(aF5, u"aF5"_s, u"F5: Nakit Ödeme"_s, Qt::Key_F5, btnF5, &TFAquaGirisKarti::NakitOdeme);
    action(aF6, u"aF6"_s, u"F6: VISA Ödeme"_s, Qt::Key_F6, btnF6, &TFAquaGirisKarti::VisaOdeme);
    action(aF7, u"aF7"_s, u"F7: Kart Tanımlama"_s, Qt::Key_F7, btnF7,
        &TFAquaGirisKarti::KartTanimlama);
    action(aF8, u"aF8"_s, u"F8: Karekod"_s, Qt::Key_F8, btnF8, &TFAquaGirisKarti::Karekod);
    connect(btnPSil, &QPushButton::clicked, this, [this] { PromosyonSil(); });

    // textEdited is sent for typing but not for setText, so Goster can fill these edits without a
    // call back. Names and addresses do not affect the price, so the entry is read but not
    // calculated.
    for (QLineEdit *e : { edAd, edSoyad, edVoucher, edTcKimlik, edAdres })
        connect(e, &QLineEdit::textEdited, this, [this] { oku(); });
    // valueChanged is also sent when the program sets a value, unlike the text signal above, so
    // this handler needs the m_updating test.
    for (QSpinBox *s : std::as_const(sayilar))
        connect(s, &QSpinBox::valueChanged, this, [this] {
            if (!m_updating)
                run([this] { hesaplaVeGoster(); });
        });
    // activated comes from a choice by the user and not from setCurrentIndex, so no guard is
    // needed here.
    connect(cbAcenta, &QComboBox::activated, this, [this] { run([this] { acentaSecildi(); }); });
    connect(cbUlke, &QComboBox::activated, this, [this] { oku(); });
    // The signal comes on Enter and again when the edit loses focus. The code is taken out and the
    // edit emptied before it is handled, so a second signal finds no text and the same code is not
    // entered twice.
    connect(edPromosyonKodu, &QLineEdit::editingFinished, this, [this] {
        const QString code = edPromosyonKodu->text().trimmed();
        if (code.isEmpty())
            return;
        edPromosyonKodu->clear();
        run([this, code] {
            // Typed values go into the sale first, because Goster below rewrites the widgets from
            // it.
            oku();
            m_satis->PromosyonKoduGir(code);
            Goster();
        });
    });
    m_updating = false;
}

TFAquaGirisKarti::~TFAquaGirisKarti() = default;

// The filter text of the request carries the entry kind as a number: " 2 " selects kind 2. Empty
// or other text fails the conversion and leaves the present kind in place.
void TFAquaGirisKarti::receiveOpenRequest(const vp::gui::FormOpenRequest &request)
{
    TFSimple::receiveOpenRequest(request);
    bool ok = false;
    const int kind = request.filter.trimmed().toInt(&ok);
    if (ok)
        setGirisTuru(kind);
}

// A kind belongs to a sale for its whole life, so changing it means a new TGirisSatis and the loss
// of the entry in progress. The code reader callback is copied out first because it hangs on the
// old object. The report outputs stay owned by the form and the sale gets a plain pointer. The
// fields are not rearranged here; FormuHazirla does that.
void TFAquaGirisKarti::setGirisTuru(int girisTuru)
{
    const auto kodOku = m_satis->KodOku;
    m_satis = std::make_unique<TGirisSatis>(*FDM, girisTuru);
    m_satis->KodOku = kodOku;
    m_satis->ciktilar = m_ciktilar.get();
    setWindowTitle(m_satis->baslik());
}

// Keeps exceptions of an action from reaching the Qt event loop. SilentAbort ends the action
// without a message, and the others are shown with their text. The std::exception handler stands
// last because it would otherwise take any of the earlier types that derive from it. After a throw
// the rest of the body is skipped, including a closing Goster.
void TFAquaGirisKarti::run(const std::function<void()> &body)
{
    try {
        body();
    } catch (const vp::SilentAbort &) {
    } catch (const vp::sql::SqlError &e) {
        m_sdm.ShowMessageForm(u" Hata : "_s + e.message());
    } catch (const vp::sql::DialectError &e) {
        m_sdm.ShowMessageForm(u" Hata : "_s + e.message());
    } catch (const std::exception &e) {
        m_sdm.ShowMessageForm(u" Hata : "_s + QString::fromUtf8(e.what()));
    }
}

void TFAquaGirisKarti::FormShow()
{
    TFSimple::FormShow();
    m_satis->onlineBiletModu = false;
    run([this] { FormuHazirla(); });
}

// Arranges the form for the kind of the sale, then lets the sale prepare itself, and finally shows
// it. It may run again for a form that was used before, so it sets each visibility outright and
// refills the lists.
void TFAquaGirisKarti::FormuHazirla()
{
    const int kind = m_satis->girisTuru();
    const bool agency = kind == GirisAcenta;
    const bool walkIn = m_satis->munferit();
    // Needed here as well as in setGirisTuru, since the sale made by the constructor has not been
    // given the outputs.
    m_satis->ciktilar = m_ciktilar.get();
    setWindowTitle(m_satis->baslik());
    Panel2->setText(windowTitle());
    lblTarih->setText(QLocale(QLocale::Turkish, QLocale::Turkey)
                          .toString(m_sdm.ProgramDate(), QLocale::ShortFormat));

    m_updating = true;
    cbAcenta->clear();
    for (const Secenek &a : m_satis->acentaListesi())
        cbAcenta->addItem(a.ad, a.id);
    cbUlke->clear();
    // A blank entry with id 0 stands for no country. It is also where Goster lands when the stored
    // id is not in the list.
    cbUlke->addItem(QString(), 0);
    if (kind == GirisYabanciMunferit) {
        for (const Secenek &u : m_satis->ulkeListesi())
            cbUlke->addItem(u.ad, u.id);
    }
    m_updating = false;
    // The agency of a foreign walk-in entry cannot be changed by the user; the sale sets it.
    cbAcenta->setEnabled(kind != GirisYabanciMunferit);

    // The rows are found by the object names given in the constructor, and the result is used
    // without a null test, so both spellings have to stay equal.
    findChild<QWidget *>(u"rowAd"_s)->setVisible(walkIn);
    findChild<QWidget *>(u"rowSoyad"_s)->setVisible(walkIn);
    findChild<QWidget *>(u"rowAdres"_s)->setVisible(kind == GirisYerliMunferit);
    // One row serves three purposes: a voucher for agencies, an identity number for local walk-ins
    // and a country for foreign ones. The label and the visible field must be switched together.
    lblIkinci->setText(
        agency ? u"&Voucher"_s : (kind == GirisYerliMunferit ? u"&TC KimlikNo"_s : u"&Ülke"_s));
    edVoucher->setVisible(agency);
    edTcKimlik->setVisible(kind == GirisYerliMunferit);
    cbUlke->setVisible(kind == GirisYabanciMunferit);
    gbMenu->setVisible(agency);
    gbFree->setVisible(kind != GirisYerliMunferit);
    gbTutar->setVisible(walkIn);
    gbYetiskinIndirimi->setVisible(walkIn);
    gbCocukIndirimi->setVisible(walkIn);
    // Undoes the swap made by PromosyonKoduGir: the discount groups come back for walk-ins and the
    // code group goes.
    gbPromosyon->hide();
    for (QWidget *w : { static_cast<QWidget *>(btnF5), static_cast<QWidget *>(btnF6) })
        w->setVisible(walkIn);
    for (QWidget *w : { static_cast<QWidget *>(btnF7), static_cast<QWidget *>(btnF8) })
        w->setVisible(agency);
    // Hiding a button does not disable its shortcut, so the actions are switched too. aF3 stays
    // enabled for both kinds because its handler passes an agency entry on to Karekod.
    aF5->setEnabled(walkIn);
    aF6->setEnabled(walkIn);
    aF7->setEnabled(agency);
    aF8->setEnabled(agency);

    // Comes before the captions, which are read from the sale's discount lists. Level 0 is skipped
    // and keeps its "0"; a level missing from the list also shows 0.
    m_satis->FormuHazirla();
    for (int i = 1; i < 5; ++i) {
        yetiskinIndirimleri[i]->setText(levelCaption(m_satis->kisiIndirimleri.value(i)));
        cocukIndirimleri[i]->setText(levelCaption(m_satis->cocukIndirimleri.value(i)));
    }
    Goster();
    ilkAlanaGit();
}

// Copies the widgets into the sale. It does nothing while Goster is writing, since half of the
// widgets would still hold old values. The agency is not read here; acentaSecildi stores it.
void TFAquaGirisKarti::oku()
{
    if (m_updating)
        return;
    GirisKaydi &g = m_satis->giris;
    // A hidden field is not read, so the entry keeps what it holds for it instead of taking over
    // stale text. isVisibleTo asks about visibility within the form, so the answer is right even
    // while the window itself is not on screen.
    if (edAd->isVisibleTo(this))
        g.AD = edAd->text().trimmed();
    if (edSoyad->isVisibleTo(this))
        g.SOYAD = edSoyad->text().trimmed();
    if (edVoucher->isVisibleTo(this))
        g.VOUCHER = edVoucher->text().trimmed();
    if (edTcKimlik->isVisibleTo(this))
        g.VATNO = edTcKimlik->text().trimmed();
    if (edAdres->isVisibleTo(this))
        g.ADRES = edAdres->text().trimmed();
    if (cbUlke->isVisibleTo(this))
        g.ULKEID = cbUlke->currentData().toInt();
    GirisSayilari &n = g.sayilar;
    // Pointers in the order of sayilar, so that one loop can store the eight counts: sayilar[3],
    // for example, goes to TCCKM.
    int *counts[] = { &n.TKISI, &n.TCCK, &n.TKISIM, &n.TCCKM, &n.TFREEKISI, &n.TFREECCK,
        &n.TFREEKISIM, &n.TFREECCKM };
    for (int i = 0; i < 8; ++i)
        *counts[i] = sayilar[i]->value();
    for (int i = 0; i < 5; ++i) {
        if (yetiskinIndirimleri[i]->isChecked())
            m_satis->kisiIndirimSeviyesi = i;
        if (cocukIndirimleri[i]->isChecked())
            m_satis->cocukIndirimSeviyesi = i;
    }
}

// The order matters: FiyatHesapla works on the sale and not on the widgets, so they have to be
// read before it and redrawn after it.
void TFAquaGirisKarti::hesaplaVeGoster()
{
    oku();
    m_satis->FiyatHesapla();
    Goster();
}

// Stores the agency first, because its prices are fetched for the id in the entry. A combo box
// without a current item gives no id rather than 0. When the prices are refused, the total is not
// calculated and the cursor returns to the agency list.
void TFAquaGirisKarti::acentaSecildi()
{
    const QVariant id = cbAcenta->currentData();
    m_satis->giris.ACENTAID = id.isValid() ? std::optional<int>(id.toInt()) : std::nullopt;
    oku();
    if (!m_satis->AcentaFiyatlariniAl()) {
        Goster();
        cbAcenta->setFocus();
        return;
    }
    m_satis->FiyatHesapla();
    Goster();
}

void TFAquaGirisKarti::Goster()
{
    // Without this mark the first setValue below would start hesaplaVeGoster, and its oku would
    // read the boxes not yet written back into the entry, replacing the new counts with the old
    // ones.
    m_updating = true;
    const GirisKaydi &g = m_satis->giris;
    // Index -1 leaves the box blank, both for an entry without an agency and for an id that is not
    // in the list.
    cbAcenta->setCurrentIndex(g.ACENTAID ? cbAcenta->findData(*g.ACENTAID) : -1);
    lblDoviz->setText(m_satis->fiyatlar.DOVIZ);
    edAd->setText(g.AD);
    edSoyad->setText(g.SOYAD);
    edVoucher->setText(g.VOUCHER);
    edTcKimlik->setText(g.VATNO);
    edAdres->setText(g.ADRES);
    cbUlke->setCurrentIndex(qMax(0, cbUlke->findData(g.ULKEID)));
    const GirisSayilari &n = g.sayilar;
    const int counts[] = { n.TKISI, n.TCCK, n.TKISIM, n.TCCKM, n.TFREEKISI, n.TFREECCK,
        n.TFREEKISIM, n.TFREECCKM };
    // The boxes hold 0 to 9999 and clamp other numbers, so a count outside that range would be
    // shown, and later read back, as the limit.
    for (int i = 0; i < 8; ++i)
        sayilar[i]->setValue(counts[i]);
    // The levels have to lie between 0 and 4, as value() gives a null pointer for an index outside
    // the list.
    yetiskinIndirimleri.value(m_satis->kisiIndirimSeviyesi)->setChecked(true);
    cocukIndirimleri.value(m_satis->cocukIndirimSeviyesi)->setChecked(true);

    const AcentaFiyatlari &f = m_satis->fiyatlar;
    const GirisTutarlari &t = m_satis->tutarlar;
    // An entry without a price currency is shown in DovizTL. The fallback is for display and is
    // not stored in the sale.
    const QString doviz = f.DOVIZ.isEmpty() ? DovizTL : f.DOVIZ;
    lblFiyat->setText(
        u"Yetişkin: "_s + paraMetni(f.FKISI) + u"  Çocuk: "_s + paraMetni(f.FCCK) + u' ' + doviz);
    lblTDTutar->setText(paraMetni(t.TDTUTAR) + u' ' + doviz);
    lblTTutar->setText(paraMetni(t.TTUTAR));
    lblUsd->setText(dovizKarsiligiMetni(m_satis->dovizToplami(u"USD"_s)));
    lblEuro->setText(dovizKarsiligiMetni(m_satis->dovizToplami(u"EURO"_s)));
    lblGbp->setText(dovizKarsiligiMetni(m_satis->dovizToplami(u"GBP"_s)));
    // The title repeats the chosen level as money, so a level of 12.5 reads "12,50" followed by
    // the currency, while its button shows "12,5".
    gbYetiskinIndirimi->setTitle(u"&Yetişkin İndirimi  "_s
        + paraMetni(m_satis->kisiIndirimleri.value(m_satis->kisiIndirimSeviyesi)) + u' ' + doviz);
    gbCocukIndirimi->setTitle(u"&Çocuk İndirimi  "_s
        + paraMetni(m_satis->cocukIndirimleri.value(m_satis->cocukIndirimSeviyesi)) + u' ' + doviz);
    lblKisiInd->setText(u"Kişi İnd: "_s + paraMetni(t.promosyonKisiIndirimi));
    lblCckInd->setText(u"Çck İnd: "_s + paraMetni(t.promosyonCocukIndirimi));
    lblTInd->setText(u"T. İnd: "_s + paraMetni(t.promosyonKisiIndirimi + t.promosyonCocukIndirimi));

    // The grid is emptied and rebuilt from the sale's list, so a grid row equals the index in
    // promosyonlar. PromosyonSil depends on this.
    gridPromosyon->setRowCount(0);
    for (const PromosyonSatiri &p : std::as_const(m_satis->promosyonlar)) {
        // The row count before the insertion is the index of the new row.
        const int r = gridPromosyon->rowCount();
        gridPromosyon->insertRow(r);
        const QStringList cells { p.PROMOSYONKODU, p.VTARIHI.toString(u"dd.MM.yyyy"_s),
            QString::number(p.INDYUZDE), QString::number(p.GUN) };
        for (int c = 0; c < cells.size(); ++c)
            gridPromosyon->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    // Selects the last code, so "P. Sil" pressed right after an entry removes the one just added.
    // Three codes make row 2 current.
    if (!m_satis->promosyonlar.isEmpty())
        gridPromosyon->setCurrentCell(int(m_satis->promosyonlar.size()) - 1, 0);
    m_updating = false;
}

// Takes the field name that SatisaHazir reports and moves the cursor there. An unknown name gives
// a null widget, and a field hidden for this kind is passed over, so the focus then stays where it
// was.
void TFAquaGirisKarti::alanaGit(const QString &alan)
{
    const QHash<QString, QWidget *> fields { { u"ACENTAID"_s, cbAcenta }, { u"AD"_s, edAd },
        { u"SOYAD"_s, edSoyad }, { u"VATNO"_s, edTcKimlik }, { u"ADRES"_s, edAdres },
        { u"VOUCHER"_s, edVoucher }, { u"TKISI"_s, sayilar[0] } };
    if (QWidget *w = fields.value(alan); w && w->isVisibleTo(this))
        w->setFocus();
}

void TFAquaGirisKarti::ilkAlanaGit()
{
    if (m_satis->girisTuru() == GirisAcenta)
        cbAcenta->setFocus();
    else
        edAd->setFocus();
}

// Switches an agency entry between voucher and ticket layout. It changes widgets only, so the
// caller sets the flag of the same name in the sale. Once the personal fields are visible, oku
// starts to read them as well.
void TFAquaGirisKarti::onlineBiletModu(bool on)
{
    // The entry read from online tickets shows the guest's names, identity and address.
    const bool agency = m_satis->girisTuru() == GirisAcenta;
    if (!agency)
        return;
    edVoucher->setVisible(!on);
    edTcKimlik->setVisible(on);
    lblIkinci->setText(on ? u"Vat. No:"_s : u"&Voucher"_s);
    findChild<QWidget *>(u"rowAd"_s)->setVisible(on);
    findChild<QWidget *>(u"rowSoyad"_s)->setVisible(on);
    findChild<QWidget *>(u"rowAdres"_s)->setVisible(on);
}

// Common end of the sale commands: the card dialog gets the guest counts, and kaydet runs only if
// it is accepted. The callback runs before this method returns, so callers may capture their
// locals by reference. Its result is not used; Goster redraws from the sale in each case, so an
// unsaved entry remains on screen and a cancelled dialog loses nothing.
void TFAquaGirisKarti::kartlarlaKaydet(const std::function<bool(const TKartOkuma &)> &kaydet)
{
    TFPKartOku cards(m_sdm, dictionary(), this);
    cards.modalFlag = true;
    cards.girisAta(m_satis->giris.sayilar);
    if (cards.exec() == TFSimple::mrOk)
        kaydet(cards.okuma());
    Goster();
    ilkAlanaGit();
}

// For an agency the key means reading a ticket code. For a walk-in the code box takes the place of
// the discount levels, which return at the next FormuHazirla.
void TFAquaGirisKarti::PromosyonKoduGir()
{
    if (m_satis->girisTuru() == GirisAcenta) {
        Karekod();
        return;
    }
    gbYetiskinIndirimi->hide();
    gbCocukIndirimi->hide();
    gbPromosyon->show();
    edPromosyonKodu->setFocus();
}

// Passes the grid row on as the index in the sale's list; with no current row that index is -1.
// Typed fields survive the redraw because oku has stored them as they were edited.
void TFAquaGirisKarti::PromosyonSil()
{
    run([this] {
        m_satis->PromosyonSil(gridPromosyon->currentRow());
        Goster();
    });
}

// Cash sale of a walk-in entry: check, payment dialog, cards, save. Leaving either dialog without
// OK ends the command before anything is saved and keeps the entry.
void TFAquaGirisKarti::NakitOdeme()
{
    if (!m_satis->munferit())
        return;
    run([this] {
        oku();
        QString alan;
        // A refusal names the field at fault in alan. The redraw comes first and the focus second,
        // so the cursor ends in that field.
        if (!m_satis->SatisaHazir(&alan)) {
            Goster();
            alanaGit(alan);
            return;
        }
        const GirisTutarlari &t = m_satis->tutarlar;
        TFPOdemeAlma pay(m_sdm, dictionary(), this);
        pay.modalFlag = true;
        pay.setBakiyeBasligi(u"Tutar"_s);
        // The dialog works on its own copies of the totals, so what is typed there does not alter
        // the sale. It opens with nothing paid and DovizTL as the currency.
        pay.TTUTAR = t.TTUTAR;
        pay.TDTUTAR = t.TDTUTAR;
        pay.VPARA = 0;
        pay.PUSTU = 0;
        pay.VDOVIZ = DovizTL;
        pay.setDovizTutarlari(dovizKarsiligiMetni(m_satis->dovizToplami(u"USD"_s)),
            dovizKarsiligiMetni(m_satis->dovizToplami(u"EURO"_s)),
            dovizKarsiligiMetni(m_satis->dovizToplami(u"GBP"_s)));
        pay.setTamTutarDovizi(m_satis->fiyatlar.DOVIZ);
        if (pay.exec() != TFSimple::mrOk)
            return;
        // The values are positional and must follow the member order of OdemeBilgisi. The payment
        // is fixed here, before the cards are read.
        const OdemeBilgisi odeme { pay.VPARA, pay.VDOVIZ, pay.VKUR, pay.PUSTU, pay.PDOVIZ };
        kartlarlaKaydet([this, &odeme](const TKartOkuma &k) {
            // The department depends on the currency paid in; the false marks a cash payment,
            // where VisaOdeme passes true.
            return m_satis->MunferitKaydet(
                odeme, m_satis->tahsilatDepartmani(odeme.VDOVIZ, false), k);
        });
    });
}

// Needs no payment dialog, as the amount is the full total, so a plain question comes first
// instead. Declining it stops the command before the sale is checked.
void TFAquaGirisKarti::VisaOdeme()
{
    if (!m_satis->munferit())
        return;
    run([this] {
        oku();
        if (!m_sdm.ConfirmMessage(u"VISA Kasasına Alınan Ödeme İşlenecek. Emin misiniz?"_s))
            return;
        QString alan;
        if (!m_satis->SatisaHazir(&alan)) {
            Goster();
            alanaGit(alan);
            return;
        }
        kartlarlaKaydet([this](const TKartOkuma &k) {
            // Built inside the callback, so the total is the one in force when the cards have been
            // read. The payment is the whole TTUTAR at a rate of 1 with PUSTU at 0.
            const OdemeBilgisi odeme { m_satis->tutarlar.TTUTAR, DovizVisa, 1, 0, DovizTL };
            return m_satis->MunferitKaydet(odeme, m_satis->tahsilatDepartmani(DovizVisa, true), k);
        });
    });
}

// Agency counterpart of the payment commands: no money is taken here, so it goes from the check
// straight to the cards. The false given to AcentaGirisiKaydet separates this entry from one read
// from tickets, for which Karekod passes true.
void TFAquaGirisKarti::KartTanimlama()
{
    if (m_satis->girisTuru() != GirisAcenta)
        return;
    run([this] {
        oku();
        QString alan;
        if (!m_satis->SatisaHazir(&alan, false)) {
            Goster();
            alanaGit(alan);
            return;
        }
        kartlarlaKaydet(
            [this](const TKartOkuma &k) { return m_satis->AcentaGirisiKaydet(false, k); });
    });
}

void TFAquaGirisKarti::Karekod()
{
    if (m_satis->girisTuru() != GirisAcenta)
        return;
    // Kept outside the body because run catches exceptions and reports nothing back. The flag
    // tells the code below whether a ticket was begun, even if the body broke off in the middle.
    bool read = false;
    run([this, &read] {
        oku();
        // An unset reader callback counts as an empty code. Then nothing has been changed, and the
        // entry in progress stays as it is.
        const QString code = m_satis->KodOku ? m_satis->KodOku() : QString();
        if (code.isEmpty())
            return;
        // Set before the code is processed, so a refused code or an exception still leads to the
        // reset below.
        read = true;
        if (!m_satis->PromosyonKoduGir(code)) {
            Goster();
            return;
        }
        // The sale and the form each have their own switch, and both are set before Goster so that
        // the ticket's names and identity number appear in visible fields.
        m_satis->onlineBiletModu = true;
        onlineBiletModu(true);
        Goster();
        QString alan;
        // A sale that is not ready gets no focus on the field at fault, unlike in the other
        // commands, because the entry is dropped just below.
        if (m_satis->SatisaHazir(&alan))
            kartlarlaKaydet(
                [this](const TKartOkuma &k) { return m_satis->AcentaGirisiKaydet(true, k); });
    });
    if (!read)
        return;
    // Saved or not, the entry of the tickets is dropped and a fresh one starts.
    m_satis->onlineBiletModu = false;
    onlineBiletModu(false);
    // A second run, so that an error while starting the fresh entry is shown like any other and
    // does not leave the handler.
    run([this] {
        m_satis->YeniGiris();
        Goster();
        ilkAlanaGit();
    });
}
