/*
 * Three database screens share one pattern here: a constructor lays out widgets and binds datasets
 * to grids, and an action builds a short-lived object on FDM (ParkFolyo, MusteriSorgula or
 * FolyoBalans) that does the work or supplies the SQL. The folio list is a master and detail pair:
 * scrolling the persons in tDBG reopens tFolyoIsl for the current one. The guest query moves
 * between an empty state set by YeniKart and a filled one set by goster, with musteri holding the
 * guest on show. The balance list runs its query when shown and again after booking.
 */
#include "park/gui/folyoscreens.h"

#include "core/tddsetmodel.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/formopener.h"
#include "park/parktables.h"
#include "park/tfdm.h"

#include <QBrush>
#include <QColor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace vp::park;

namespace vp::gui {

// The class and the text are given separately, so renaming a class leaves the name it is
// registered under as it was.
void registerFolioScreens(FormRegistry &registry)
{
    addModuleForm<TFParkFolyo>(registry, u"TFParkFolyo"_s);
    addModuleForm<TFMusteriSorgula>(registry, u"TFMusteriSorgula"_s);
    addModuleForm<TFFolyoBalans>(registry, u"TFFolyoBalans"_s);
}

} // namespace vp::gui

namespace {

/// The postings with the invoiced ones on a light red background.
class InvoicedRows : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Column of FATID in the source model, or -1 for no colouring. The folio form sets it anew on
    // each reset of the postings model.
    int fatIdColumn = -1;
    // The background role alone is answered here, and only for invoiced rows; other requests fall
    // through to the source model, so texts and alignment stay as they are.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::BackgroundRole && fatIdColumn >= 0) {
            // The identity proxy keeps row numbers, so the row of the index asked for is valid in
            // the source too. The whole row is coloured because the test reads FATID whichever
            // column is being painted. A FATID of 15 gives the red brush; an empty one converts to
            // 0 and gives none.
            const QVariant fat = sourceModel()->index(index.row(), fatIdColumn).data();
            if (fat.toInt() > 0)
                return QBrush(QColor(252, 197, 205));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The parent owns the new view, but setModel takes no ownership of the model, so the callers give
// their models the form as parent. The grid selects one whole row and refuses typing, which lets a
// handler work from the current row alone.
QTableView *gridOn(QWidget *parent, QAbstractItemModel *model, const QString &name)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace

TFParkFolyo::TFParkFolyo(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
    , tFolyoIsl(nullptr, &module)
    , m_sdm(module)
{
    setObjectName(u"FParkFolyo"_s);
    setWindowTitle(u"ViroDora Folyo Listesi"_s);
    tDBG.eTableName = u"REZKISI"_s;
    tDBG.addFields(tables::rezKisi());
    tDBG.eOrder = u"REZKISIID"_s;
    tFolyoIsl.eTableName = u"FOLYOISL"_s;
    tFolyoIsl.addFields(tables::folyoIsl());
    tFolyoIsl.eOrder = u"COUNTER"_s;
    // A condition no row meets, so opening the set before a person is chosen lists nothing.
    // readPostings replaces it with the person's own filter.
    tFolyoIsl.eFilter = u"1=0"_s;
    // An empty set of kinds lets no edit go out through this dataset; a reversal goes through
    // ParkFolyo::IslemIade instead.
    tFolyoIsl.eAllowedUpdateKinds = {};

    auto *form = new QFormLayout;
    // Read-only views of the current person's fields. The object name is "DB" plus the field, so
    // KNO is shown in "DBKNO".
    for (const QString &f : { u"KNO"_s, u"MKARTNO"_s, u"AD"_s, u"SOYAD"_s }) {
        auto *e = new QLineEdit(LC);
        e->setObjectName(u"DB"_s + f);
        e->setReadOnly(true);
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
    btnYeniKart = button(u"btnYeniKart"_s, u"Yeni Kart Tanıtımı"_s);
    btnManyetik = button(u"btnManyetik"_s, u"Manyetik Alan Bozulması Sebebiyle Kart Değiştirme"_s);
    btnIade = button(u"btnIade"_s, u"Seçili İşlemi İade Et"_s);
    btnFreeMenu = button(u"btnFreeMenu"_s, u"Free Menü İade et"_s);
    LCLayout->addLayout(buttons);
    m_postingsModel = new TDDSetModel(&tFolyoIsl, this);
    // The colouring proxy sits between the postings model and the grid, so the grid's indexes
    // belong to the proxy. Handlers may take their row number but should not hand the index itself
    // to m_postingsModel.
    auto *painted = new InvoicedRows(this);
    painted->setSourceModel(m_postingsModel);
    gridFolyoIsl = gridOn(LC, painted, u"gridFolyoIsl"_s);
    LCLayout->addWidget(gridFolyoIsl, 1);
    // Finds the position of FATID by comparing field addresses, since findField gives the field
    // and not its index. The column is first put back to -1, so a layout without FATID turns the
    // colouring off instead of testing an old column. The field index serves as the model column,
    // which relies on the model showing the fields in dataset order.
    connect(m_postingsModel, &QAbstractItemModel::modelReset, this, [this, painted] {
        const TDDField *f = tFolyoIsl.findField(u"FATID"_s);
        painted->fatIdColumn = -1;
        for (int i = 0; f && i < tFolyoIsl.fieldCount(); ++i)
            if (&tFolyoIsl.field(i) == f)
                painted->fatIdColumn = i;
    });
    // Turns a call on the form into a click handler that runs inside runUserAction with the
    // module's user interface. The body is captured by value in both lambdas because this helper
    // has returned long before a click comes.
    auto run = [this](auto body) {
        return [this, body] { vp::runUserAction(m_sdm.ui(), [this, body] { body(this); }); };
    };
    connect(btnYeniKart, &QPushButton::clicked, this,
        run([](TFParkFolyo *f) { f->KartDegistir(false); }));
    connect(btnManyetik, &QPushButton::clicked, this,
        run([](TFParkFolyo *f) { f->KartDegistir(true); }));
    connect(btnIade, &QPushButton::clicked, this, run([](TFParkFolyo *f) { f->IslemIade(); }));
    connect(btnFreeMenu, &QPushButton::clicked, this,
        run([](TFParkFolyo *f) { f->FreeMenuDegistir(); }));
}

TFParkFolyo::~TFParkFolyo() = default;

// Gives 0 when the list is closed or stands past its last row, and the callers treat 0 as no
// person.
int TFParkFolyo::currentPerson()
{
    if (!tDBG.isActive() || tDBG.atEnd())
        return 0;
    return tDBG.fieldByName(u"REZKISIID"_s).AsInteger();
}

// The set is closed before its filter changes and then opened, so the new condition takes part in
// a fresh query. Person 42 gives "RECID = 42"; with no person the filter becomes "RECID = 0".
void TFParkFolyo::readPostings()
{
    tFolyoIsl.close();
    tFolyoIsl.eFilter = u"RECID = "_s + QString::number(currentPerson());
    tFolyoIsl.open();
}

// The base class handles the scroll first, then the postings follow the new current row. Each
// scroll therefore costs one query.
void TFParkFolyo::tDBGAfterScroll(TDDSet &set)
{
    TFStdDev::tDBGAfterScroll(set);
    readPostings();
}

void TFParkFolyo::FormShow()
{
    TFStdDev::FormShow();
    // FDM is used by the other screens as well, so the list may be open already, and then it is
    // left as it stands.
    if (!FDM->tDepart.isActive())
        FDM->tDepart.open();
}

// Leaves without a change when there is no person, when the question is declined or when the card
// prompt is cancelled. The two reasons differ in the heading of the question and in the reason
// code handed to ParkFolyo.
void TFParkFolyo::KartDegistir(bool manyetik)
{
    // Read once, before the dialogs, so the person changed is the one selected when the command
    // began.
    const int person = currentPerson();
    if (person == 0)
        return;
    const QString lines = u"Kayıp Kart listesine kaldırılarak"_s + u'\n'
        + u"Yeni Kart tanımlanacaktır."_s + u"\n\n"_s + u"Emin misiniz?"_s;
    const QString head
        = manyetik ? u"Manyetiği BOZULAN Harcama Kartı;"_s : u"Kaybolan Harcama Kartı;"_s;
    if (!m_sdm.ConfirmMessage(head + u'\n' + lines))
        return;
    QString card;
    if (!m_sdm.ui().askText(windowTitle(), u"Kartı Okutunuz"_s, card))
        return;
    // The persons are read again only after a change that reports success, because MKARTNO on the
    // record page comes from tDBG.
    ParkFolyo folyo(*FDM);
    if (folyo.KartDegistir(person, card, manyetik ? ManyetikBozukNedeni : KayipKartNedeni))
        TDDSet::ReopenDataSet(tDBG);
}

void TFParkFolyo::IslemIade()
{
    // Page 1 is the page that carries the postings grid; on another page the selection would not
    // be visible to the user.
    if (currentPage() != 1 || !tFolyoIsl.isActive())
        return;
    const QModelIndex at = gridFolyoIsl->currentIndex();
    if (!at.isValid())
        return;
    // The proxy and the model keep the dataset's row order, so the grid row can index tFolyoIsl
    // directly. Field 0 is taken as the posting's counter, so the first column declared for
    // FOLYOISL has to remain that key.
    const int counter = tFolyoIsl.valueAt(at.row(), 0).toInt();
    if (ParkFolyo(*FDM).IslemIade(counter))
        readPostings();
}

// An empty list gives person 0 and stops here, before ParkFolyo is asked.
void TFParkFolyo::FreeMenuDegistir()
{
    const int person = currentPerson();
    if (person > 0)
        ParkFolyo(*FDM).FreeMenuDegistir(person);
}

TFMusteriSorgula::TFMusteriSorgula(
    TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
    , m_sdm(module)
    , m_detay(nullptr, &module)
{
    setObjectName(u"FMusteriSorgula"_s);
    setWindowTitle(u"Müşteri Sorgulama"_s);
    resize(900, 560);
    // Nothing is posted from this screen, so the post button is hidden and the cancel button
    // serves as close.
    BtnPost->setVisible(false);
    BtnVazgec->setText(u"&Kapat"_s);
    teKartNo = new QLineEdit(Panel3);
    teKartNo->setObjectName(u"teKartNo"_s);
    teRezKisiID = new QLineEdit(Panel3);
    teRezKisiID->setObjectName(u"teRezKisiID"_s);
    btnKartOkutunuz = new QPushButton(u"Kartı Okutunuz"_s, Panel3);
    btnKartOkutunuz->setObjectName(u"btnKartOkutunuz"_s);
    btnBlokeKaldir = new QPushButton(u"Bloke Kaldır"_s, Panel3);
    btnBlokeKaldir->setObjectName(u"btnBlokeKaldir"_s);
    // Makes a label without text; goster fills it and YeniKart empties it.
    auto label = [this](const QString &name) {
        auto *l = new QLabel(Panel3);
        l->setObjectName(name);
        return l;
    };
    lblKisi = label(u"lblKisi"_s);
    teGirisKart = label(u"teGirisKart"_s);
    lblMenu = label(u"lblMenu"_s);
    lblBloke = label(u"lblBloke"_s);
    // The model is tied to the dataset while that is still closed, so later openings need no new
    // wiring of the grid.
    m_detayModel = new TDDSetModel(&m_detay, this);
    gridDetay = gridOn(Panel3, m_detayModel, u"gridDetay"_s);
    auto *form = new QFormLayout;
    form->addRow(u"Kart No:"_s, teKartNo);
    form->addRow(u"RezKisiID Giriniz:"_s, teRezKisiID);
    form->addRow(QString(), btnKartOkutunuz);
    form->addRow(u"Misafir:"_s, lblKisi);
    form->addRow(u"Giriş Kartı:"_s, teGirisKart);
    form->addRow(u"Menü:"_s, lblMenu);
    form->addRow(u"Bloke:"_s, lblBloke);
    form->addRow(QString(), btnBlokeKaldir);
    auto *layout = new QVBoxLayout(Panel3);
    layout->addLayout(form);
    layout->addWidget(gridDetay, 1);
    // editingFinished comes on Enter and also when the edit loses focus, so the handler has to
    // cope with a call where nothing was typed.
    connect(teKartNo, &QLineEdit::editingFinished, this,
        [this] { vp::runUserAction(m_sdm.ui(), [this] { KartOkundu(); }); });
    connect(teRezKisiID, &QLineEdit::editingFinished, this,
        [this] { vp::runUserAction(m_sdm.ui(), [this] { KisiNoOkundu(); }); });
    connect(btnKartOkutunuz, &QPushButton::clicked, this, [this] { YeniKart(); });
    connect(btnBlokeKaldir, &QPushButton::clicked, this,
        [this] { vp::runUserAction(m_sdm.ui(), [this] { BlokeKaldir(); }); });
}

TFMusteriSorgula::~TFMusteriSorgula() = default;

// ensureFolyoViews comes before any lookup can be started. YeniKart then drops the guest of an
// earlier showing, so the form opens empty even when it is reused.
void TFMusteriSorgula::FormShow()
{
    TFSimple::FormShow();
    ensureFolyoViews(m_sdm, FDM->state().Ayarlar.DepartmanKoduSahadaKalanGeliri);
    YeniKart();
}

// Takes over the guest, locks both search edits until YeniKart and reads the spending. The copy in
// musteri is what BlokeKaldir later acts on. Person 42 with card 1007 is shown as "42  AD SOYAD
// 1007"; an id of 0 leaves the line empty, while the detail query still runs with that 0.
void TFMusteriSorgula::goster(const MusteriBilgisi &m)
{
    musteri = m;
    teKartNo->setEnabled(false);
    teRezKisiID->setEnabled(false);
    lblKisi->setText(m.REZKISIID > 0
            ? QString::number(m.REZKISIID) + u"  "_s + m.AD + u' ' + m.SOYAD + u"  "_s + m.MKARTNO
            : QString());
    teGirisKart->setText(m.girisKart);
    lblMenu->setText(m.menu);
    lblBloke->setText(m.bloke);
    // The old result is closed before the command text changes, as the text belongs to the next
    // opening.
    m_detay.close();
    m_detay.setCommandText(MusteriSorgula(*FDM).detaySql(m.REZKISIID));
    m_detay.open();
}

void TFMusteriSorgula::KartOkundu()
{
    const QString card = teKartNo->text().trimmed();
    if (card.isEmpty())
        return;
    // The answer is shown whether or not it carries a person, so a card that yields id 0 also
    // locks the edits until "Yeni Kart" is pressed.
    goster(MusteriSorgula(*FDM).kartIle(card));
    btnKartOkutunuz->setText(u"Yeni Kart"_s);
}

void TFMusteriSorgula::KisiNoOkundu()
{
    // The guest is read into a local record, so a refused number leaves musteri and the labels
    // untouched. The edit is emptied and focused again for another try.
    MusteriBilgisi m;
    if (!MusteriSorgula(*FDM).kisiIle(teRezKisiID->text(), m)) {
        teRezKisiID->clear();
        teRezKisiID->setFocus();
        return;
    }
    goster(m);
    btnKartOkutunuz->setText(u"Yeni Kart "_s);
}

// Serves both the button and FormShow. Resetting musteri matters as much as clearing the labels:
// with its id back at 0, BlokeKaldir does nothing until another guest is read.
void TFMusteriSorgula::YeniKart()
{
    musteri = {};
    teKartNo->setEnabled(true);
    teRezKisiID->setEnabled(true);
    teKartNo->clear();
    teRezKisiID->clear();
    lblKisi->clear();
    teGirisKart->clear();
    lblMenu->clear();
    lblBloke->clear();
    m_detay.close();
    btnKartOkutunuz->setText(u"Kartı Okutunuz"_s);
    teKartNo->setFocus();
}

// Acts on the guest on show, not on the text in the edits. An exception from blokeKaldir skips the
// two clears below, so the block text stays visible when the call fails. On success the screen is
// brought up to date without a new query.
void TFMusteriSorgula::BlokeKaldir()
{
    if (musteri.REZKISIID <= 0)
        return;
    MusteriSorgula q(*FDM);
    q.blokeKaldir(musteri.REZKISIID);
    musteri.bloke.clear();
    lblBloke->clear();
}

TFFolyoBalans::TFFolyoBalans(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
    , tBalans(nullptr, &module)
    , m_sdm(module)
{
    setObjectName(u"FFolyoBalans"_s);
    setWindowTitle(u"Günlük Folyo Balans Listesi"_s);
    resize(900, 520);
    BtnPost->setVisible(false);
    BtnVazgec->setText(u"&Kapat"_s);
    btnSahadaKalan = new QPushButton(u"Turnikeden Çıkmayanlara Sahada Kalan Geliri Bas"_s, Panel3);
    btnSahadaKalan->setObjectName(u"btnSahadaKalan"_s);
    m_model = new TDDSetModel(&tBalans, this);
    grid = gridOn(Panel3, m_model, u"grid"_s);
    auto *layout = new QVBoxLayout(Panel3);
    layout->addWidget(btnSahadaKalan);
    layout->addWidget(grid, 1);
    connect(btnSahadaKalan, &QPushButton::clicked, this,
        [this] { vp::runUserAction(m_sdm.ui(), [this] { SahadaKalanGeliriBas(); }); });
}

TFFolyoBalans::~TFFolyoBalans() = default;

// The SQL is asked for again at each call, so it follows what FolyoBalans gives at that moment.
void TFFolyoBalans::listele()
{
    tBalans.close();
    tBalans.setCommandText(FolyoBalans(*FDM).listeSql());
    tBalans.open();
}

void TFFolyoBalans::FormShow()
{
    TFSimple::FormShow();
    // Comes before listele, so that the views are in place when the list query runs.
    ensureFolyoViews(m_sdm, FDM->state().Ayarlar.DepartmanKoduSahadaKalanGeliri);
    listele();
}

// The list is read again after the booking so that it shows the new balances. If the booking
// throws, listele is skipped and the former rows stay.
void TFFolyoBalans::SahadaKalanGeliriBas()
{
    FolyoBalans(*FDM).SahadaKalanGeliriBas();
    listele();
}
