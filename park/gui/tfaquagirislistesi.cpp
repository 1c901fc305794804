/*
 * Builds two read-only admission lists and connects their menus to the corrections in
 * TGirisDuzeltme. A menu command runs as a user action, takes a key from the list's current row
 * and passes it to a TGirisDuzeltme made on FDM for that one command. The list is reopened after a
 * correction returns true, so the rows on screen follow the database. Both lists share one detail
 * setup, which ties the cards in TDBD to the current row of tDBG through GIRISID.
 */
#include "park/gui/tfaquagirislistesi.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "park/girisduzeltme.h"
#include "park/tfdm.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

/// A command of a list's menu, run as the user's action.
QAction *command(TFStdDev *form, QMenu *menu, const QString &name, const QString &caption,
    const std::function<void()> &handler)
{
    auto *a = new QAction(caption, form);
    a->setObjectName(name);
    // The form is the connection's context object, so the connection ends with the form and the
    // captured pointer is not used afterwards. The handler is captured by copy because the
    // caller's function object is a temporary.
    QObject::connect(a, &QAction::triggered, form,
        [form, handler] { vp::runUserAction(form->sdm().ui(), handler); });
    menu->addAction(a);
    // The qualified call picks QWidget's own addAction even if a form class declares another
    // function of that name.
    form->QWidget::addAction(a);
    return a;
}

/// The detail page of an entry list: the cards of the entry on the list's current row, followed
/// as the list moves.
void cardsOfTheEntry(TFStdDev &form)
{
    // The parameter in the filter has the same name as the master's field, so tDBG must carry
    // GIRISID in both lists. With entry 57 current, the detail holds the GIRISKART rows whose
    // GIRISID is 57.
    form.TDBD.eTableName = u"GIRISKART"_s;
    form.TDBD.eOrder = u"GIRISKARTID"_s;
    form.TDBD.eAllowedUpdateKinds = {};
    form.TDBD.setMaster(&form.tDBG);
    form.TDBD.eFilter = u"GIRISID=:GIRISID"_s;
    form.DBD->setDataSet(&form.TDBD);
}

/// The entry lists show stored rows only: nothing is added, edited, copied or deleted there.
void readOnly(TFStdDev &form) { form.tDBG.eAllowedUpdateKinds = {}; }

} // namespace

TFAquaGirisListesi2::TFAquaGirisListesi2(
    TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(module, dictionary, u"FAquaGirisListesi2"_s, u"Aqua Giriş Kart Listesi"_s,
        u"QAQ_GIRISKART"_s, {}, parent)
{
    readOnly(*this);
    cardsOfTheEntry(*this);
    // The latest entry comes first, while cards within an entry stay in ascending order. If entry
    // 7 has cards 20 and 21 and entry 8 has card 22, the rows run 22, 20, 21.
    tDBG.eOrder = u"GIRISID DESC, GIRISKARTID"_s;
    for (const auto &[field, caption] :
        QList<std::pair<QString, QString>> { { u"GIRISID"_s, u"Giriş No"_s },
            { u"KARTNO"_s, u"Kart No"_s }, { u"ILKTARIH"_s, u"Tarih"_s }, { u"AD"_s, u"Adı"_s },
            { u"SOYAD"_s, u"Soyadı"_s }, { u"KISITURU"_s, u"Kişi Türü"_s },
            { u"ACENTEKODU"_s, u"Acenta Kodu"_s }, { u"ACENTEUNVANI"_s, u"Acenta"_s },
            { u"VOUCHER"_s, u"Voucher"_s }, { u"TDTUTAR"_s, u"Döviz Tutar"_s },
            { u"DOVIZ"_s, u"Döviz"_s }, { u"TTUTAR"_s, u"Tutar"_s } })
        tDBG.setDisplayLabel(field, caption);

    PStdT->addWidget(new QLabel(u"Kart No:"_s, this));
    edKartNo = new QLineEdit(this);
    edKartNo->setObjectName(u"edKartNo"_s);
    edKartNo->setMaxLength(25);
    PStdT->addWidget(edKartNo);
    aGirisBul = new QAction(u"Giriş Bul"_s, this);
    aGirisBul->setObjectName(u"aGirisBul"_s);
    connect(
        aGirisBul, &QAction::triggered, this, [this] { runAction([this] { GirisBulClick(); }); });
    // Enter triggers the action instead of calling the search directly, so it takes the same
    // runAction path as the button and does nothing while the action is disabled.
    connect(edKartNo, &QLineEdit::returnPressed, aGirisBul, &QAction::trigger);
    PStdT->addAction(aGirisBul);

    auto *bar = new QMenuBar(this);
    bar->setObjectName(u"MainMenu"_s);
    QMenu *menu = bar->addMenu(u"Giriş İşlemleri"_s);
    using vp::park::TGirisDuzeltme;
    aAcentaGirisFiyatlandir
        = command(this, menu, u"aAcentaGirisFiyatlandir"_s, u"Acenta Giriş Fiyatlandır"_s, [this] {
              // The key is read before the correction starts and captured by value, so the
              // correction keeps working on this entry whatever happens to the current row.
              const int id = secili(u"GIRISID"_s);
              duzelt([id](TGirisDuzeltme &d) { return d.AcentaGirisFiyatlandir(id); });
          });
    // This command does not go through duzelt because the agency has to be picked between the
    // check and the change.
    aAcentaDegistir = command(
        this, menu, u"aAcentaDegistir"_s, u"Acenta Değiştir"_s, [this] { AcentaDegistirClick(); });
    aGirisKartIptali = command(this, menu, u"aGirisKartIptali"_s, u"Giriş Kart İptali"_s, [this] {
        // Commands on a single card pass GIRISKARTID and commands on a whole entry pass GIRISID.
        // Both are plain integers, so the compiler would not notice a swap, and the correction
        // would address another record.
        const int kart = secili(u"GIRISKARTID"_s);
        duzelt([kart](TGirisDuzeltme &d) { return d.GirisKartIptali(kart); });
    });
    aBlokeKaldir = command(this, menu, u"aBlokeKaldir"_s, u"Bloke Kaldır"_s, [this] {
        const int kart = secili(u"GIRISKARTID"_s);
        duzelt([kart](TGirisDuzeltme &d) { return d.BlokeKaldir(kart); });
    });
    aVoucherDegisikligi
        = command(this, menu, u"aVoucherDegisikligi"_s, u"Voucher Değişikliği"_s, [this] {
              const int id = secili(u"GIRISID"_s);
              duzelt([id](TGirisDuzeltme &d) { return d.VoucherDegisikligi(id); });
          });
    aFreeNormal = command(this, menu, u"aFreeNormal"_s, u"Giriş Free <> Normal Değiştir"_s, [this] {
        const int kart = secili(u"GIRISKARTID"_s);
        duzelt([kart](TGirisDuzeltme &d) { return d.FreeNormalDegistir(kart); });
    });
    layout()->setMenuBar(bar);

    // Held as a replaceable function so that the picker can be exchanged without touching
    // AcentaDegistirClick. A missing opener, a closed picker and a key that is not a number all
    // give 0, which the caller takes as no choice.
    acentaSec = [this] {
        vp::gui::FormOpener *opener = vp::gui::FormOpener::current();
        if (!opener)
            return 0;
        // QPointer turns null by itself if the picker form is destroyed, so no dangling pointer
        // remains after the call.
        QPointer<vp::gui::TFormML> list;
        if (opener->ShowPickForm(u"TFParkAcenta"_s, list) != vp::gui::mrPicked)
            return 0;
        return vp::gui::chosenKey().toInt();
    };
}

int TFAquaGirisListesi2::secili(const QString &field)
{
    // Zero stands for no current row. The menu handlers still call duzelt then, and the correction
    // receives 0 as its key.
    if (!tDBG.isActive() || tDBG.recordCount() == 0)
        return 0;
    return tDBG.fieldByName(field).AsInteger();
}

void TFAquaGirisListesi2::duzelt(const std::function<bool(vp::park::TGirisDuzeltme &)> &correction)
{
    if (!FDM)
        return;
    vp::park::TGirisDuzeltme d(*FDM);
    // A false result leaves the list as it is, without another query.
    if (correction(d))
        TDDSet::ReopenDataSet(tDBG);
}

void TFAquaGirisListesi2::GirisBulClick()
{
    const QString kartNo = edKartNo->text().trimmed();
    // A blank number leaves the present filter and rows alone; it does not bring back the full
    // list.
    if (kartNo.isEmpty())
        return;
    // The filter has to be set before the reopening, because setting it does not reload the rows.
    setOpenerFilter(vp::park::TGirisDuzeltme::GirisBulFiltresi(kartNo));
    TDDSet::ReopenDataSet(tDBG);
}

void TFAquaGirisListesi2::AcentaDegistirClick()
{
    if (!FDM)
        return;
    const int id = secili(u"GIRISID"_s);
    vp::park::TGirisDuzeltme d(*FDM);
    // The check comes before the picker, so the user is not asked for an agency when the entry
    // cannot be changed.
    if (!d.AcentaDegistirKontrol(id))
        return;
    const int acenta = acentaSec ? acentaSec() : 0;
    if (acenta <= 0) {
        // Takes effect at the list's next refresh.
        setOpenerFilter(vp::park::TGirisDuzeltme::DuzeltilmemisFiltresi());
        return;
    }
    if (d.AcentaDegistir(id, acenta))
        TDDSet::ReopenDataSet(tDBG);
}

TFAquaGirisListesi::TFAquaGirisListesi(
    TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(
        module, dictionary, u"FAquaGirisListesi"_s, u"Aqua Giriş Listesi"_s, u"GIRIS"_s, {}, parent)
{
    readOnly(*this);
    cardsOfTheEntry(*this);
    tDBG.eOrder = u"GIRISID DESC"_s;
    // The edit page shows the entry's guest, agency and counts; the list keeps them read-only.
    auto *page = new QWidget(LC);
    page->setObjectName(u"PGiris"_s);
    auto *fields = new QFormLayout(page);
    // Each field name serves as row label, as binding key and, with an E in front, as object name:
    // VOUCHER gives the editor EVOUCHER. Renaming a field here therefore changes all three.
    for (const QString &field : { u"ACENTAID"_s, u"ILKTARIH"_s, u"AD"_s, u"SOYAD"_s, u"ADRES"_s,
             u"VATNO"_s, u"VOUCHER"_s, u"TKISI"_s, u"TCCK"_s, u"TKISIM"_s, u"TCCKM"_s,
             u"TFREEKISI"_s, u"TFREECCK"_s, u"TFREEKISIM"_s, u"TFREECCKM"_s }) {
        auto *e = new QLineEdit(page);
        e->setObjectName(u"E"_s + field);
        e->setReadOnly(true);
        fields->addRow(field, e);
        bindEditor(e, field);
    }
    LCLayout->addWidget(page);
    auto *bar = new QMenuBar(this);
    bar->setObjectName(u"MainMenu"_s);
    QMenu *menu = bar->addMenu(u"Giriş İşlemleri"_s);
    aGirisKartIptali = command(this, menu, u"aGirisKartIptali"_s, u"Giriş Kart İptali"_s, [this] {
        // The guard stands here because this handler uses neither duzelt nor secili; without a
        // current row it ends before the correction object is made.
        if (!FDM || !tDBG.isActive() || tDBG.recordCount() == 0)
            return;
        vp::park::TGirisDuzeltme d(*FDM);
        // A row of this list is an entry and names no single card, so GIRISID is passed and the
        // card itself comes from the reading at the desk.
        if (d.KartOkutarakIptal(tDBG.fieldByName(u"GIRISID"_s).AsInteger()))
            TDDSet::ReopenDataSet(tDBG);
    });
    layout()->setMenuBar(bar);
}
