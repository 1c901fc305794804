/*
 * Connects the membership, price-list, member-card and card-check dialogs to the rules in
 * Uyelikler, UyeKarti and UyeKartKontrol. On the membership form an action first saves the shown
 * record through kaydet, passes its PUYEMID to a rule, and then reopens the data sets, because the
 * rules write to the database behind them. Member lines and prices are detail sets, re-read with a
 * new filter when their master row changes. The card dialog works on one PUYENO, which is set
 * before it is executed, and refreshes from the database after a change. The rules share the
 * program-wide FDM module, whose state also carries the kind of operation under way. Button slots
 * run inside runUserAction.
 */
#include "park/gui/uyescreens.h"

#include "core/programfolders.h"
#include "core/tddsetmodel.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/formopener.h"
#include "park/gui/tfmisrescek.h"
#include "park/gui/tfpodemealma.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "park/uyelik.h"
#include "platform/picture/gui/pictureimage.h"
#include "reports/fastreport/reportrunners.h"
#include "reports/fastreport/tffastreport3.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace vp::park;

namespace vp::gui {

// The registry keys are the class names with their leading T, while the constructors of the four
// forms defined here set object names without it, such as FPUyem for TFPUyem.
void registerMemberScreens(FormRegistry &registry)
{
    addModuleForm<TFPUyem>(registry, u"TFPUyem"_s);
    addModuleForm<TFPUyeFiyat>(registry, u"TFPUyeFiyat"_s);
    addModuleForm<TFPUyeKart>(registry, u"TFPUyeKart"_s);
    addModuleForm<TFUyeKartKontrol>(registry, u"TFUyeKartKontrol"_s);
    addModuleForm<TFMisResCek>(registry, u"TFMisResCek"_s);
}

} // namespace vp::gui

namespace {

// A Qt view does not own its model, so callers give the model the form as its parent. With
// editable false just the edit triggers go; selecting rows still works.
QTableView *gridOn(QWidget *parent, QAbstractItemModel *model, const QString &name, bool editable)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    if (!editable)
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Bytes that do not decode clear the label, so the previous member's photo cannot stay beside
// another name. The picture is fitted into 160 by 200 with its proportions kept: 600 by 800
// becomes 150 by 200, and a smaller one is enlarged.
void showPhoto(QLabel *label, const QByteArray &bytes)
{
    const QImage image = vp::picture::readPicture(bytes);
    if (image.isNull()) {
        label->clear();
        return;
    }
    label->setPixmap(
        QPixmap::fromImage(image.scaled(160, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Shown for a file that cannot be opened, for a clipboard without a picture and for bytes that do
// not decode.
const QString NoPicture = QStringLiteral("Seçilen Dosya Bir Resim Değil.");
// Printing and designing both go by this name, so a design saved in the designer is the one the
// print button asks for.
const QString UyelikFormuTasarimi = QStringLiteral("PUyelikFormu.FR3");

} // namespace

TFPUyem::TFPUyem(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
    , tPUye(nullptr, &module)
    , m_sdm(module)
{
    setObjectName(u"FPUyem"_s);
    setWindowTitle(u"Üye Kartları"_s);
    tDBG.eTableName = u"PUYEM"_s;
    tDBG.addFields(tables::pUyem());
    tDBG.eOrder = u"PUYEMID"_s;
    tPUye.eTableName = u"PUYE"_s;
    tPUye.addFields(tables::pUye());
    tPUye.eOrder = u"KISINO"_s;
    // A condition that no row meets keeps the member lines empty until readLines puts in the
    // current membership's filter.
    tPUye.eFilter = u"1=0"_s;
    auto *form = new QFormLayout;
    for (const QString &f : { u"DURUM"_s, u"ADI"_s, u"SOYADI"_s, u"TCKIMLIKNO"_s, u"ADRES1"_s,
             u"ADRES2"_s, u"PUYEGRUPID"_s, u"ESAS"_s, u"ES"_s, u"CCK1"_s, u"CCK2"_s, u"BEBEK"_s,
             u"INDIRIM"_s, u"TLTOPLAM"_s, u"GTOPLAM"_s, u"FATID"_s }) {
        auto *e = new QLineEdit(LC);
        // The name is DB plus the field name. IndirimUygula, EsasUyeSifir and
        // DugmeDurumlariniAyarla find their edits by it, so renaming the edits would silently turn
        // those methods into no-ops.
        e->setObjectName(u"DB"_s + f);
        // The status, the totals and FATID are shown but not typed. INDIRIM is missing here
        // because DugmeDurumlariniAyarla locks it.
        e->setReadOnly(f == u"DURUM"_s || f == u"ESAS"_s || f == u"TLTOPLAM"_s || f == u"GTOPLAM"_s
            || f == u"FATID"_s);
        form->addRow(fieldLabel(f), e);
        bindEditor(e, f);
    }
    LCLayout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, LC);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    btnUyeKarti = button(u"btnUyeKarti"_s, u"Üye Kartı"_s);
    btnSatirSil = button(u"btnSatirSil"_s, u"Satır Sil"_s);
    btnOdeme = button(u"btnOdeme"_s, u"F5: Ödeme Al && Aktif Et"_s);
    btnFiyatlandir = button(u"btnFiyatlandir"_s, u"Fiyatlandır"_s);
    btnKopyala = button(u"btnKopyala"_s, u"ADAY Olarak Kopyala"_s);
    btnIndirim = button(u"btnIndirim"_s, u"İndirim Uygula"_s);
    LCLayout->addLayout(buttons);
    m_linesModel = new TDDSetModel(&tPUye, this);
    gridUye = gridOn(LC, m_linesModel, u"gridUye"_s, false);
    LCLayout->addWidget(gridUye, 1);
    // Makes a slot from a member function. The inner lambdas take no arguments, so the same
    // wrapper serves clicked, triggered and doubleClicked, and they copy the method pointer
    // because run's own parameter is gone when the signal comes.
    auto run = [this](void (TFPUyem::*method)()) {
        return [this, method] {
            vp::runUserAction(m_sdm.ui(), [this, method] { (this->*method)(); });
        };
    };
    connect(btnUyeKarti, &QPushButton::clicked, this, run(&TFPUyem::UyeKartlari));
    connect(btnSatirSil, &QPushButton::clicked, this, run(&TFPUyem::SatirSil));
    connect(btnOdeme, &QPushButton::clicked, this, run(&TFPUyem::OdemeAlAktifEt));
    connect(btnFiyatlandir, &QPushButton::clicked, this, run(&TFPUyem::Fiyatlandir));
    connect(btnKopyala, &QPushButton::clicked, this, run(&TFPUyem::AdayOlarakKopyala));
    connect(btnIndirim, &QPushButton::clicked, this, run(&TFPUyem::IndirimUygula));
    connect(gridUye, &QTableView::doubleClicked, this, run(&TFPUyem::UyeKartlari));
    // Keeps the current row of tPUye on the grid's current row. The selection model came into
    // being with setModel inside gridOn; giving the grid another model later would replace it and
    // lose this connection.
    connect(gridUye->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &at) {
            if (at.isValid() && tPUye.isActive())
                vp::runUserAction(m_sdm.ui(), [this, at] { tPUye.setCurrentRow(at.row()); });
        });
    m_adres.bagla(tPUye);
    actEsasUyeSifir = new QAction(u"Esas Üye Sıfır"_s, LC);
    actEsasUyeSifir->setObjectName(u"actEsasUyeSifir"_s);
    actEsasUyeSifir->setShortcut(Qt::Key_F5);
    actEsasUyeSifir->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    LC->addAction(actEsasUyeSifir);
    // With this policy Qt builds the right-click menu of LC from the actions added to it, so no
    // menu object is needed.
    LC->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actEsasUyeSifir, &QAction::triggered, this, run(&TFPUyem::EsasUyeSifir));
}

TFPUyem::~TFPUyem() = default;

// Zero stands for no membership. kaydet and AdayOlarakKopyala stop on it, and readLines filters by
// it.
int TFPUyem::currentMembership()
{
    if (!tDBG.isActive() || tDBG.atEnd())
        return 0;
    return tDBG.fieldByName(u"PUYEMID"_s).AsInteger();
}

// Membership 12 gives the filter PUYEMID = 12, and none gives PUYEMID = 0. The value is an
// integer, so it needs no quoting in the condition. The set is closed first and opened again so
// that the new filter is the one queried.
void TFPUyem::readLines()
{
    tPUye.close();
    tPUye.eFilter = u"PUYEMID = "_s + QString::number(currentMembership());
    tPUye.open();
}

// The order matters: reopening loses the position, so locate comes next, and both the editors and
// the line filter are taken from the record it lands on.
void TFPUyem::yenidenOku(int puyemId)
{
    // The rules wrote the membership: the list, the editors and the lines show it again.
    TDDSet::ReopenDataSet(tDBG);
    tDBG.locate(u"PUYEMID"_s, puyemId);
    loadEditors();
    readLines();
    DugmeDurumlariniAyarla();
}

// With no membership shown the four buttons set here are off. A membership with FATID 51 and a
// status other than UyeDurumAday keeps just the card button. The pricing and copy buttons are not
// touched, because their methods check for an id themselves.
void TFPUyem::DugmeDurumlariniAyarla()
{
    const bool open = tDBG.isActive() && !tDBG.atEnd();
    const bool unpaid = open && tDBG.fieldByName(u"FATID"_s).AsInteger() == 0;
    btnOdeme->setEnabled(unpaid);
    btnUyeKarti->setEnabled(unpaid || open);
    btnSatirSil->setEnabled(unpaid);
    btnIndirim->setEnabled(open && tDBG.fieldByName(u"DURUM"_s).AsString() == UyeDurumAday);
    // Locked again after a scroll or a reload, so the unlocking done by IndirimUygula does not
    // carry over to the next membership.
    if (auto *discount = findChild<QLineEdit *>(u"DBINDIRIM"_s))
        discount->setReadOnly(true);
}

// Unlocks the edit and nothing more. The typed discount reaches the record through postEditors in
// kaydet, which also prices a candidate that has a group again.
void TFPUyem::IndirimUygula()
{
    if (auto *discount = findChild<QLineEdit *>(u"DBINDIRIM"_s)) {
        discount->setReadOnly(false);
        discount->setFocus();
    }
}

// Opens the ESAS edit, read-only since the constructor, for typing. No value is written here; the
// count is stored by the next kaydet.
void TFPUyem::EsasUyeSifir()
{
    if (auto *esas = findChild<QLineEdit *>(u"DBESAS"_s)) {
        esas->setReadOnly(false);
        esas->setFocus();
    }
}

// Both refusals stand before the delete of the lines and rely on AbortWithMessage not returning,
// so a refused membership keeps its lines. The lines go while the membership row still exists.
void TFPUyem::tDBGBeforeDelete(TDDSet &set)
{
    TFStdDev::tDBGBeforeDelete(set);
    const int id = set.fieldByName(u"PUYEMID"_s).AsInteger();
    if (set.fieldByName(u"DURUM"_s).AsString() == UyeDurumAktif)
        m_sdm.AbortWithMessage(u"AKTİF ÜYE silinemez"_s);
    vp::sql::SqlConnection &db = m_sdm.DB;
    // ISNULL makes a missing card number count like an empty one. Lines with NULL, '' and '1234'
    // give 1, which is enough to refuse.
    if (db.scalar(
              u"SELECT COUNT(*) FROM PUYE WHERE PUYEMID = ? AND ISNULL(KARTNO, '') <> ''"_s, { id })
            .toInt()
        > 0)
        m_sdm.AbortWithMessage(u"Kart Verilmiş. Silinemez!"_s);
    db.execute(u"DELETE FROM PUYE WHERE PUYEMID = ?"_s, { id });
}

// Runs when the list moves to another record, so the lines and the buttons follow the membership
// without a call from the list itself.
void TFPUyem::tDBGAfterScroll(TDDSet &set)
{
    TFStdDev::tDBGAfterScroll(set);
    readLines();
    DugmeDurumlariniAyarla();
}

// The starting status, ESAS, currency and dates come from the rules' yeni, so the form holds no
// defaults of its own for them. FATID starts at 0, which DugmeDurumlariniAyarla reads as unpaid.
void TFPUyem::tDBGNewRecord(TDDSet &set)
{
    TFStdDev::tDBGNewRecord(set);
    const UyelikKaydi u = Uyelikler(*FDM).yeni();
    set.fieldByName(u"DURUM"_s).setValue(u.DURUM);
    set.fieldByName(u"ESAS"_s).setValue(u.ESAS);
    set.fieldByName(u"ES"_s).setValue(0);
    set.fieldByName(u"CCK1"_s).setValue(0);
    set.fieldByName(u"CCK2"_s).setValue(0);
    set.fieldByName(u"FATID"_s).setValue(0);
    set.fieldByName(u"VDOVIZ"_s).setValue(u.VDOVIZ);
    // The rule gives plain dates and the field takes a date with time, so midnight at the start of
    // the day is stored. An invalid date leaves the field unset.
    if (u.UYELIKTARIHI.isValid())
        set.fieldByName(u"UYELIKTARIHI"_s).setValue(u.UYELIKTARIHI.startOfDay());
    if (u.BITISTARIHI.isValid())
        set.fieldByName(u"BITISTARIHI"_s).setValue(u.BITISTARIHI.startOfDay());
}

// The editors go into the data set first, then the set is posted if it is being edited or
// inserted, and the id is read after that. A result of 0 tells the callers to stop: the set is
// closed, there is no membership, or the rules could not read or save it.
int TFPUyem::kaydet()
{
    if (!tDBG.isActive())
        return 0;
    postEditors();
    if (tDBG.state() == vp::DataSetState::Edit || tDBG.state() == vp::DataSetState::Insert)
        tDBG.post();
    const int id = currentMembership();
    if (id == 0)
        return 0;
    Uyelikler u(*FDM);
    // The rules work on a stored membership, so the row just posted is read back by its id rather
    // than built from the editors.
    std::optional<UyelikKaydi> m = u.oku(id);
    if (!m || !u.kaydet(*m))
        return 0;
    // A changed group, count or discount gives a candidate its price again.
    if (m->DURUM == UyeDurumAday && m->PUYEGRUPID > 0)
        u.Fiyatlandir(id);
    return id;
}

// Saves first, so the lines are made from the group and counts on the screen. The dialog is modal
// and lives on the stack, so it is gone when this method returns.
void TFPUyem::UyeKartlari()
{
    const int id = kaydet();
    if (id == 0)
        return;
    if (!Uyelikler(*FDM).UyeKartlariOlustur(id))
        return;
    yenidenOku(id);
    // The lines were just reopened, so the grid may have no current row; the first line is taken
    // then.
    const QModelIndex at = gridUye->currentIndex();
    const int row = at.isValid() ? at.row() : 0;
    if (tPUye.atEnd() && row == 0 && !tPUye.isActive())
        return;
    // Column 0 is taken as the PUYENO here and in SatirSil, so that key must stay the first of the
    // fields in tables::pUye().
    const int puyeNo = tPUye.valueAt(row, 0).toInt();
    if (puyeNo == 0)
        return;
    TFPUyeKart dialog(m_sdm, nullptr, this);
    dialog.setPuyeNo(puyeNo);
    dialog.exec();
    // The dialog writes cards through its own rules object, not through tPUye, so the lines are
    // read again.
    readLines();
}

// Takes the line from the grid's current row and does not save the membership first. The lines are
// re-read just when the rule reports success.
void TFPUyem::SatirSil()
{
    const QModelIndex at = gridUye->currentIndex();
    if (!at.isValid())
        return;
    if (Uyelikler(*FDM).SatirSil(tPUye.valueAt(at.row(), 0).toInt()))
        readLines();
}

// kaydet prices just candidates that have a group; here the rule is asked whatever the status or
// group, and the screen reloads if it agrees.
void TFPUyem::Fiyatlandir()
{
    const int id = kaydet();
    if (id > 0 && Uyelikler(*FDM).Fiyatlandir(id))
        yenidenOku(id);
}

// Three ways out: a VIP membership is activated without a payment, a total of zero ends quietly,
// and otherwise the payment dialog must be accepted. Cancelling it keeps what kaydet saved but
// activates nothing.
void TFPUyem::OdemeAlAktifEt()
{
    const int id = kaydet();
    if (id == 0)
        return;
    Uyelikler u(*FDM);
    // Set in the shared module state before the rule or the payment dialog runs, so both work with
    // the operation already marked as a membership payment.
    FDM->state().AktifIslemTuru = IslemUyelikOdeme;
    bool done = false;
    if (u.vip(id)) {
        done = u.OdemeAlAktifEt(id, nullptr);
    } else {
        const UyelikKaydi m = *u.oku(id);
        if (m.GTOPLAM == 0)
            return;
        const UyelikOdemeIstegi ask = u.odemeIstegi(m);
        TFPOdemeAlma dialog(m_sdm, nullptr, this);
        dialog.TTUTAR = ask.tutar;
        dialog.TDTUTAR = ask.tutar;
        dialog.VPARA = ask.VPARA;
        dialog.VDOVIZ = ask.VDOVIZ;
        dialog.PUSTU = ask.PUSTU;
        dialog.setTamTutarDovizi(DovizTL);
        dialog.setOdemeDovizi(ask.VDOVIZ);
        dialog.setDovizTutarlari(ask.usd, ask.euro, ask.gbp);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Taken from the dialog after it closes, not from the request that filled it, so what was
        // settled there counts. The values are positional and must keep the member order of
        // OdemeBilgisi.
        const OdemeBilgisi paid { dialog.VPARA, dialog.VDOVIZ, dialog.VKUR, dialog.PUSTU,
            dialog.PDOVIZ };
        done = u.OdemeAlAktifEt(id, &paid);
    }
    if (done)
        yenidenOku(id);
}

// Allowed on the list page alone. The id returned by the rule goes to yenidenOku, so the form
// moves from the source membership to the copy.
void TFPUyem::AdayOlarakKopyala()
{
    if (currentPage() != 0) {
        m_sdm.ShowMessageForm(u"Listede iken yapiniz."_s);
        return;
    }
    const int id = currentMembership();
    if (id == 0)
        return;
    yenidenOku(Uyelikler(*FDM).AdayOlarakKopyala(id));
}

TFPUyeFiyat::TFPUyeFiyat(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
    , tGrup(nullptr, &module)
    , tFiyat(nullptr, &module)
    , m_sdm(module)
{
    setObjectName(u"FPUyeFiyat"_s);
    setWindowTitle(u"Üye Grup ve Fiyat Listesi"_s);
    resize(800, 480);
    BtnPost->setText(u"Kaydet"_s);
    BtnVazgec->setText(u"&Kapat"_s);
    tGrup.eTableName = u"PUYEGRUP"_s;
    tGrup.addFields(tables::pUyeGrup());
    tGrup.eOrder = u"PUYEGRUPID"_s;
    tFiyat.eTableName = u"PUYEFIYAT"_s;
    tFiyat.addFields(tables::pUyeFiyat());
    tFiyat.eOrder = u"KISINO"_s;
    tFiyat.eFilter = u"1=0"_s;
    // A price row typed into the grid gets the current group's key. Without it the row would fall
    // outside the group filter and vanish at the next readPrices.
    tFiyat.OnNewRecord = [this](TDDSet &set) {
        if (tGrup.isActive() && !tGrup.atEnd())
            set.fieldByName(u"PUYEGRUPID"_s).setValue(tGrup.fieldByName(u"PUYEGRUPID"_s).Value());
    };
    btnFiyatEkle = new QPushButton(u"Fiyat Ekle"_s, Panel3);
    btnFiyatEkle->setObjectName(u"btnFiyatEkle"_s);
    gridGrup = gridOn(Panel3, new TDDSetModel(&tGrup, this), u"gridGrup"_s, true);
    gridFiyat = gridOn(Panel3, new TDDSetModel(&tFiyat, this), u"gridFiyat"_s, true);
    auto *layout = new QHBoxLayout(Panel3);
    layout->addWidget(gridGrup, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(btnFiyatEkle);
    right->addWidget(gridFiyat, 1);
    layout->addLayout(right, 2);
    connect(btnFiyatEkle, &QPushButton::clicked, this,
        [this] { vp::runUserAction(m_sdm.ui(), [this] { FiyatEkle(); }); });
    // Moves tGrup to the clicked row before the prices are read, because readPrices takes the
    // group from the current record. Column 0 must therefore stay PUYEGRUPID.
    connect(gridGrup, &QTableView::clicked, this, [this](const QModelIndex &at) {
        vp::runUserAction(m_sdm.ui(), [this, at] {
            tGrup.locate(u"PUYEGRUPID"_s, tGrup.valueAt(at.row(), 0));
            readPrices();
        });
    });
}

TFPUyeFiyat::~TFPUyeFiyat() = default;

// The same close, filter and open as for the member lines; with no current group the filter asks
// for group 0.
void TFPUyeFiyat::readPrices()
{
    tFiyat.close();
    const int grup
        = tGrup.isActive() && !tGrup.atEnd() ? tGrup.fieldByName(u"PUYEGRUPID"_s).AsInteger() : 0;
    tFiyat.eFilter = u"PUYEGRUPID = "_s + QString::number(grup);
    tFiyat.open();
}

// The groups are reopened on showing, so changes made elsewhere appear. The prices come second
// because their filter depends on the group.
void TFPUyeFiyat::FormShow()
{
    TFSimple::FormShow();
    tGrup.close();
    tGrup.open();
    readPrices();
}

void TFPUyeFiyat::FiyatEkle()
{
    if (!tGrup.isActive() || tGrup.atEnd())
        return;
    // A group still being typed is stored first, so the rule gets the key of a saved group.
    if (tGrup.state() != vp::DataSetState::Browse)
        tGrup.post();
    UyeFiyatEkle(m_sdm, tGrup.fieldByName(u"PUYEGRUPID"_s).AsInteger());
    readPrices();
}

// Groups are posted before prices, so a new group is stored before rows that refer to it. Sets in
// the Browse state have nothing pending and are left alone.
void TFPUyeFiyat::BtnPostClick()
{
    if (tGrup.isActive() && tGrup.state() != vp::DataSetState::Browse)
        tGrup.post();
    if (tFiyat.isActive() && tFiyat.state() != vp::DataSetState::Browse)
        tFiyat.post();
}

TFPUyeKart::TFPUyeKart(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
    , m_sdm(module)
{
    setObjectName(u"FPUyeKart"_s);
    setWindowTitle(u"Üye Bilgi Kartı"_s);
    resize(560, 360);
    // There is nothing to post: card and photo actions write as they run, so just the close button
    // remains.
    BtnPost->setVisible(false);
    BtnVazgec->setText(u"&Kapat"_s);
    teKartNo = new QLineEdit(Panel3);
    teKartNo->setObjectName(u"teKartNo"_s);
    teKartNo->setReadOnly(true);
    lblUye = new QLabel(Panel3);
    lblUye->setObjectName(u"lblUye"_s);
    imgResim = new QLabel(Panel3);
    imgResim->setObjectName(u"imgResim"_s);
    imgResim->setMinimumSize(160, 200);
    auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, Panel3);
        b->setObjectName(name);
        return b;
    };
    btnKartBas = button(u"btnKartBas"_s, u"Kart Bas"_s);
    btnTekrarKartBas = button(u"btnTekrarKartBas"_s, u"Tekrar Kart Basımı"_s);
    btnResimSec = button(u"btnResimSec"_s, u"Resim Seç"_s);
    btnYapistir = button(u"btnYapistir"_s, u"Yapıştır"_s);
    btnResimCek = button(u"btnResimCek"_s, u"Resim Çek"_s);
    btnUyelikFormu = button(u"btnUyelikFormu"_s, u"Üyelik Formunu Yazdır"_s);
    actTasarla = new QAction(u"Tasarla"_s, btnUyelikFormu);
    actTasarla->setObjectName(u"actTasarla"_s);
    btnUyelikFormu->addAction(actTasarla);
    btnUyelikFormu->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *form = new QFormLayout;
    form->addRow(u"Üye:"_s, lblUye);
    form->addRow(u"Kart No:"_s, teKartNo);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b :
        { btnKartBas, btnTekrarKartBas, btnResimCek, btnResimSec, btnYapistir, btnUyelikFormu })
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(Panel3);
    layout->addLayout(form, 1);
    layout->addWidget(imgResim);
    layout->addLayout(buttons);
    connect(btnKartBas, &QPushButton::clicked, this,
        [this] { vp::runUserAction(m_sdm.ui(), [this] { KartBas(); }); });
    connect(btnTekrarKartBas, &QPushButton::clicked, this,
        [this] { vp::runUserAction(m_sdm.ui(), [this] { TekrarKartBas(); }); });
    connect(btnResimCek, &QPushButton::clicked, this,
        [this] { vp::runUserAction(m_sdm.ui(), [this] { ResimCek(); }); });
    connect(btnYapistir, &QPushButton::clicked, this,
        [this] { vp::runUserAction(m_sdm.ui(), [this] { Yapistir(); }); });
    connect(btnUyelikFormu, &QPushButton::clicked, this,
        [this] { vp::runUserAction(m_sdm.ui(), [this] { UyelikFormunuYazdir(); }); });
    connect(actTasarla, &QAction::triggered, this,
        [this] { vp::runUserAction(m_sdm.ui(), [this] { UyelikFormunuTasarla(); }); });
    // The file dialog filters by extension, while resimKaydet later judges the content. A
    // cancelled dialog returns an empty path and nothing happens.
    connect(btnResimSec, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, u"Resim Seçiniz"_s, QString(), u"Resim (*.jpg *.jpeg *.png *.jp2 *.j2k)"_s);
        if (!path.isEmpty())
            vp::runUserAction(m_sdm.ui(), [this, path] { ResimDosyasi(path); });
    });
}

TFPUyeKart::~TFPUyeKart() = default;

// Built at the first call and then kept, so FDM has to be set by that call, not when the dialog is
// constructed.
vp::park::UyeKarti &TFPUyeKart::kart()
{
    if (!m_kart)
        m_kart = std::make_unique<vp::park::UyeKarti>(*FDM);
    return *m_kart;
}

// Call this before exec: the card, photo and print actions use the number kept here, which is 0
// until then.
void TFPUyeKart::setPuyeNo(int puyeNo)
{
    m_puyeNo = puyeNo;
    yenile();
}

// Reads the card, name and photo from the database rather than from the caller's data set, so it
// also shows what a rule has just written. An unknown number gives empty texts.
void TFPUyeKart::yenile()
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    const QString card
        = db.scalar(u"SELECT KARTNO FROM PUYE WHERE PUYENO = ?"_s, { m_puyeNo }).toString();
    lblUye->setText(
        db.scalar(u"SELECT ISNULL(ADI, '') + ' ' + ISNULL(SOYADI, '') FROM PUYE WHERE PUYENO = ?"_s,
              { m_puyeNo })
            .toString());
    teKartNo->setText(card);
    showPhoto(imgResim, kart().Resim(m_puyeNo));
}

void TFPUyeKart::FormShow()
{
    TFSimple::FormShow();
    FDM->state().YeniKisiFolyoTuru = FolyoUye;
    yenile();
}

// A cancelled prompt changes nothing. Spaces or a line end around the text from the card are
// trimmed before the rule gets it.
void TFPUyeKart::KartBas()
{
    QString card;
    if (!m_sdm.ui().askText(windowTitle(), u"Kartı Okutunuz"_s, card))
        return;
    kart().KartBas(m_puyeNo, card.trimmed());
    yenile();
}

void TFPUyeKart::TekrarKartBas()
{
    QString card;
    // Answering no skips the prompt and passes an empty card text with yeni false, so the rule
    // must go by the flag and not by the text. Cancelling the prompt after yes stops the reprint.
    const bool yeni = m_sdm.ConfirmMessage(u"KartNo Yenilensin mi?"_s);
    if (yeni && !m_sdm.ui().askText(windowTitle(), u"Kartı Okutunuz"_s, card))
        return;
    kart().TekrarKartBas(m_puyeNo, yeni, card.trimmed());
    yenile();
}

void TFPUyeKart::UyelikFormunuYazdir()
{
    vp::fastreport::ReportRunners *runners = vp::fastreport::ReportRunners::current();
    if (!runners)
        return;
    // The filter leaves the report this one member line. The set is local, so the pointer given to
    // the report must not be used after this call.
    TDDSet line(nullptr, &m_sdm);
    line.eTableName = u"PUYE"_s;
    line.addFields(tables::pUye());
    line.eFilter = u"PUYENO = "_s + QString::number(m_puyeNo);
    line.open();
    runners->RunFastReport(UyelikFormuTasarimi, &line);
}

void TFPUyeKart::UyelikFormunuTasarla()
{
    vp::fastreport::ReportRunners *runners = vp::fastreport::ReportRunners::current();
    if (!runners)
        return;
    TFFastReport3 report(m_sdm, runners->host().frontEnd());
    // Looked up without regard to case, so a design stored as puyelikformu.fr3 is opened instead
    // of a second file being made beside it.
    const QString path = vp::resolvePathNoCase(m_sdm.Fr3Folder(), UyelikFormuTasarimi);
    QString error;
    // A design not made yet starts from the built-in one, saved under its name.
    if (!QFileInfo::exists(path)) {
        report.LoadBuiltInDesign();
        if (!report.SaveToFile(path, &error))
            m_sdm.AbortWithMessage(error);
    }
    if (!report.LoadFromFile(path, &error))
        m_sdm.AbortWithMessage(error);
    report.DesignReport();
}

// The common last step for a file, the clipboard and the camera. The bytes are decoded just as a
// check and are stored as they came, so a PNG file stays a PNG.
bool TFPUyeKart::resimKaydet(const QByteArray &bytes)
{
    if (vp::picture::readPicture(bytes).isNull()) {
        m_sdm.ShowMessageForm(NoPicture);
        return false;
    }
    kart().ResimKaydet(m_puyeNo, bytes);
    yenile();
    return true;
}

bool TFPUyeKart::ResimDosyasi(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_sdm.ShowMessageForm(NoPicture);
        return false;
    }
    return resimKaydet(f.readAll());
}

bool TFPUyeKart::Yapistir()
{
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull()) {
        m_sdm.ShowMessageForm(NoPicture);
        return false;
    }
    // A clipboard picture has no file bytes of its own, so it is encoded as JPEG to suit the
    // byte-based resimKaydet.
    return resimKaydet(vp::picture::jpegBytes(image));
}

bool TFPUyeKart::ResimCek()
{
    if (!m_sdm.ConfirmMessage(u"Lütfen Kamerayı Bilgisayarına Bağlayıp, Açınız"_s))
        return false;
    TFMisResCek camera(m_sdm, nullptr, this);
    // A source set by the caller goes first, which lets the form run without Qt Multimedia's
    // camera. Closing the camera form without a kept picture returns false and leaves the stored
    // photo as it was.
    camera.setSource(kameraKaynagi ? kameraKaynagi() : vp::camera::multimediaCameraSource());
    if (camera.exec() != TFSimple::mrOk || camera.resim.isNull())
        return false;
    return resimKaydet(vp::picture::jpegBytes(camera.resim));
}

TFUyeKartKontrol::TFUyeKartKontrol(
    TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
    , m_sdm(module)
{
    setObjectName(u"FUyeKartKontrol"_s);
    setWindowTitle(u"Üye Kart Kontrol"_s);
    resize(560, 320);
    BtnPost->setVisible(false);
    BtnVazgec->setText(u"&Kapat"_s);
    teKartNo = new QLineEdit(Panel3);
    teKartNo->setObjectName(u"teKartNo"_s);
    lblAdSoyad = new QLabel(Panel3);
    lblAdSoyad->setObjectName(u"lblAdSoyad"_s);
    lblBilgi = new QLabel(Panel3);
    lblBilgi->setObjectName(u"lblBilgi"_s);
    imgResim = new QLabel(Panel3);
    imgResim->setObjectName(u"imgResim"_s);
    imgResim->setMinimumSize(160, 200);
    auto *form = new QFormLayout;
    form->addRow(u"Kart No:"_s, teKartNo);
    form->addRow(u"Adı Soyadı:"_s, lblAdSoyad);
    form->addRow(QString(), lblBilgi);
    auto *layout = new QHBoxLayout(Panel3);
    layout->addLayout(form, 1);
    layout->addWidget(imgResim);
    // Qt sends editingFinished on Enter and also when the edit loses focus, so KartOkundu has to
    // cope with being called on an empty edit.
    connect(teKartNo, &QLineEdit::editingFinished, this,
        [this] { vp::runUserAction(m_sdm.ui(), [this] { KartOkundu(); }); });
}

TFUyeKartKontrol::~TFUyeKartKontrol() = default;

void TFUyeKartKontrol::FormShow()
{
    TFSimple::FormShow();
    teKartNo->setFocus();
}

void TFUyeKartKontrol::KartOkundu()
{
    // An empty edit returns before the clearing below, so leaving the field does not wipe the
    // member on display.
    const QString card = teKartNo->text().trimmed();
    if (card.isEmpty())
        return;
    // Cleared before the check, so a refused card leaves a blank form and not the previous
    // member's data.
    uye = {};
    lblAdSoyad->clear();
    lblBilgi->clear();
    imgResim->clear();
    const bool member = vp::park::UyeKartKontrol(*FDM, card, uye);
    // Emptied and focused again even when the card is refused, so the next card can be read at
    // once and does not run on behind the old number.
    teKartNo->clear();
    teKartNo->setFocus();
    if (!member)
        return;
    lblAdSoyad->setText(uye.ADI + u' ' + uye.SOYADI);
    // Empty entries keep their place as blank lines: without a MESLEK the second line is blank and
    // MHALI is still the third.
    lblBilgi->setText(QStringList { uye.CINSIYETI, uye.MESLEK, uye.MHALI, uye.EVLILIKYILDONUMU,
        uye.DTARIHI, uye.KANGRUBU, uye.EMAIL1, uye.EMAIL2, uye.EVADRES, uye.EVTEL }
                          .join(u'\n'));
    showPhoto(imgResim, uye.resim);
}
