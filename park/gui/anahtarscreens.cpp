/*
 * Puts up the locker key screens: selling a key, taking keys back, maintaining the key list and
 * viewing the state by block. The sale and return screens show each row of their dataset as a
 * button; a click passes the key to the FDM module, and the grid is then rebuilt from a new query.
 * The sale opens the return screen when the module answers with ReturnForm. The key rules
 * themselves come from LockerKeyRules, and the return screen takes its person from the module's
 * shared state. The screens are registered by name at the end.
 */
#include "park/gui/anahtarscreens.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/formopener.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const int KeyColumns = 10;

/// One button per row of the dataset, `onClick` with its id and number.
QList<QPushButton *> fillKeyGrid(QWidget *owner, QGridLayout *grid, QList<QPushButton *> old,
    TDDSet &keys, const std::function<void(int, const QString &)> &onClick)
{
    // The old buttons are destroyed at once, even when the dataset turns out to be closed, so the
    // caller must replace its list with the returned one.
    qDeleteAll(old);
    QList<QPushButton *> buttons;
    if (!keys.isActive())
        return buttons;
    keys.first();
    while (!keys.atEnd()) {
        // Id and number are copied for the click handler, because the dataset has moved on to
        // another row by the time a button is pressed.
        const int id = keys.fieldByName(u"PANAHTARID"_s).AsInteger();
        const QString no = keys.fieldByName(u"ANAHTARNO"_s).AsString();
        auto *b = new QPushButton(no, owner);
        b->setObjectName(u"Anahtar"_s + no);
        QObject::connect(b, &QPushButton::clicked, owner, [onClick, id, no] { onClick(id, no); });
        // Fills row by row from the count so far: with ten columns, the thirteenth button has
        // index 12 and lands in row 1, column 2.
        grid->addWidget(b, int(buttons.size()) / KeyColumns, int(buttons.size()) % KeyColumns);
        buttons << b;
        keys.next();
    }
    return buttons;
}

QGridLayout *keyGridIn(QWidget *form, QVBoxLayout *layout)
{
    auto *area = new QScrollArea(form);
    area->setWidgetResizable(true);
    auto *inner = new QWidget(area);
    auto *grid = new QGridLayout(inner);
    // Keeps a few buttons together in the top left corner, where they would otherwise spread over
    // the whole area.
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    area->setWidget(inner);
    layout->addWidget(area, 1);
    return grid;
}

void openSummary(TFSDM &sdm, vp::TranslationEngine *dictionary, QWidget *caller)
{
    vp::gui::TFormML *f = vp::gui::formRegistry().create(u"TFPAnahtarDurum"_s, &sdm, dictionary);
    if (!f)
        return;
    // The form is shown without blocking and no pointer to it is kept, so it has to delete itself
    // when closed.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->setCallingForm(caller);
    f->show();
}

} // namespace

// ---- key sale ----

TFPAnahtar::TFPAnahtar(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : vp::gui::TFormML(&module, dictionary, parent)
    , tAnahtar(this, &module)
    , m_sdm(module)
    , m_islem(*FDM)
{
    setObjectName(u"FPAnahtar"_s);
    setWindowTitle(u"Dolap Anahtar Satışı"_s);
    // Held as a function member, so the way a card is read can be replaced. A cancelled prompt and
    // a blank answer both give an empty text, which AnahtarVer takes as giving up.
    KartOku = [this](const QString &anahtarNo) {
        QString kart;
        if (!m_sdm.ui().askText(anahtarNo, u"Kartı Okutunuz"_s, kart))
            return QString();
        return kart.trimmed();
    };

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(u"Anahtar No:"_s, this));
    AnahtarNo = new QLineEdit(this);
    AnahtarNo->setObjectName(u"AnahtarNo"_s);
    bar->addWidget(AnahtarNo);
    auto *iade = new QPushButton(u"F6: Anahtar İade"_s, this);
    iade->setObjectName(u"btnAnahtarIade"_s);
    iade->setShortcut(QKeySequence(Qt::Key_F6));
    auto *durum = new QPushButton(u"Blok Bazında Anahtar Durumları"_s, this);
    durum->setObjectName(u"btnAnahtarDurum"_s);
    auto *kapat = new QPushButton(u"&Kapat"_s, this);
    kapat->setObjectName(u"btnKapat"_s);
    bar->addWidget(iade);
    bar->addWidget(durum);
    bar->addStretch();
    bar->addWidget(kapat);
    layout->addLayout(bar);
    m_grid = keyGridIn(this, layout);

    // The free keys are queried again at every change of the text, so the grid narrows while the
    // number is being typed.
    connect(AnahtarNo, &QLineEdit::textChanged, this, [this] { run([this] { AnahtarlariAc(); }); });
    connect(iade, &QPushButton::clicked, this, [this] {
        // The return runs for the key the grid shows first, as the sale's card read names it.
        const QString no = m_buttons.isEmpty() ? QString() : m_buttons.first()->text();
        // No key is chosen yet at this point, hence the id 0; the keys to give back are picked in
        // the return form.
        AnahtarVer(u"Iade"_s, 0, no);
    });
    connect(durum, &QPushButton::clicked, this,
        [this] { openSummary(m_sdm, this->dictionary(), this); });
    connect(kapat, &QPushButton::clicked, this, &QDialog::close);
    run([this] { AnahtarlariAc(); });
}

void TFPAnahtar::run(const std::function<void()> &body) { vp::runUserAction(m_sdm.ui(), body); }

void TFPAnahtar::AnahtarlariAc()
{
    tAnahtar.close();
    tAnahtar.setCommandText(vp::park::LockerKeyRules::freeKeysSql(AnahtarNo->text()));
    tAnahtar.open();
    m_buttons = fillKeyGrid(this, m_grid, m_buttons, tAnahtar,
        [this](int id, const QString &no) { AnahtarVer(u"Ver"_s, id, no); });
}

// Serves both sale and return, told apart by islem. Nothing reaches the module until a card number
// has been read.
void TFPAnahtar::AnahtarVer(const QString &islem, int anahtarId, const QString &anahtarNo)
{
    run([&] {
        const QString kart = KartOku ? KartOku(anahtarNo) : QString();
        if (kart.isEmpty())
            return;
        vp::park::KeySaleResult r = vp::park::KeySaleResult::Cancelled;
        try {
            r = m_islem.AnahtarVer(islem, anahtarId, anahtarNo, kart);
        } catch (...) {
            // The grid is brought up to date before the error goes on, since a failed sale can
            // mean that the keys shown are no longer the free ones.
            AnahtarlariAc();
            throw;
        }
        if (r == vp::park::KeySaleResult::ReturnForm) {
            // The form runs modally, so the refresh below already takes in the keys returned in
            // it.
            TFAnahtarIade form(m_sdm, dictionary(), m_islem.folioNo(), this);
            form.exec();
        }
        // NoCard leaves the grid as it is; every other result, Cancelled included, reads the keys
        // again.
        if (r != vp::park::KeySaleResult::NoCard)
            AnahtarlariAc();
    });
}

// ---- key return ----

TFAnahtarIade::TFAnahtarIade(
    TFSDM &module, vp::TranslationEngine *dictionary, int folyoNo, QWidget *parent)
    : vp::gui::TFormML(&module, dictionary, parent)
    , tAnahtar(this, &module)
    , m_sdm(module)
    , m_islem(*FDM)
    , m_folyoNo(folyoNo)
{
    setObjectName(u"FAnahtarIade"_s);
    setWindowTitle(u"Anahtar Iade"_s);
    auto *layout = new QVBoxLayout(this);
    m_grid = keyGridIn(this, layout);
}

void TFAnahtarIade::showEvent(QShowEvent *event)
{
    vp::gui::TFormML::showEvent(event);
    // Loaded on showing and not in the constructor, so the person is read from the shared state as
    // it stands when the form appears.
    vp::runUserAction(m_sdm.ui(), [this] { AnahtarlariAc(); });
}

void TFAnahtarIade::AnahtarlariAc()
{
    const ParkRunState &s = dmState();
    tAnahtar.close();
    tAnahtar.setCommandText(
        vp::park::LockerKeyRules::personKeysSql(s.AktifKisiId, s.AnahtarSubeId));
    tAnahtar.open();
    m_buttons = fillKeyGrid(this, m_grid, m_buttons, tAnahtar,
        [this](int id, const QString &no) { returnKey(id, no); });
}

void TFAnahtarIade::returnKey(int anahtarId, const QString &anahtarNo)
{
    vp::runUserAction(m_sdm.ui(), [&] {
        if (tAnahtar.isEmpty())
            return;
        try {
            m_islem.returnKey(anahtarId, anahtarNo, m_folyoNo);
        } catch (...) {
            AnahtarlariAc();
            throw;
        }
        // Reading the keys again decides whether the form stays: with two keys held, the first
        // return leaves one button and the second closes the form.
        AnahtarlariAc();
        if (tAnahtar.isEmpty())
            close();
    });
}

// ---- key list and block summary ----

TFPAnahtarTanimlari::TFPAnahtarTanimlari(
    TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(module, dictionary, u"FPAnahtarTanimlari"_s, u"Dolap Anahtar Tanımları"_s,
        u"PANAHTAR"_s, vp::park::tables::pAnahtar(), parent)
{
    tDBG.eOrder = u"ANAHTARNO"_s;
    tDBG.setDisplayLabel(u"ANAHTARNO"_s, u"Anahtar No"_s);
    tDBG.setDisplayLabel(u"BLOK"_s, u"Blok"_s);
    tDBG.setDisplayLabel(u"DURUM"_s, u"Durum"_s);
    tDBG.setDisplayLabel(u"SATILABILIR"_s, u"Satılabilir"_s);
    tDBG.setDisplayLabel(u"VERTARIH"_s, u"Veriliş Tarihi"_s);
    tDBG.setDisplayLabel(u"REZKISIID"_s, u"RezKisiID"_s);

    auto *menu = new QMenuBar(this);
    menu->setObjectName(u"MainMenu"_s);
    // Makes one menu command whose handler goes through runAction. The action is added to the form
    // as well as to the menu, so its shortcut belongs to the window.
    auto command = [this, menu](const QString &name, const QString &caption,
                       const QKeySequence &key, const std::function<void()> &handler) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, handler] { runAction(handler); });
        menu->addAction(a);
        QWidget::addAction(a);
    };
    command(u"MSatisaAc"_s, u"Anahtarları Satışa Aç"_s, QKeySequence(Qt::Key_F3),
        [this] { SatisaAc(); });
    command(u"MSatisaKapat"_s, u"Anahtarları Satışa Kapat"_s, {}, [this] { SatisaKapat(); });
    command(u"MAnahtarDurum"_s, u"Blok Bazında Anahtar Durumları"_s, {},
        [this] { openSummary(sdm(), this->dictionary(), this); });
    layout()->setMenuBar(menu);
}

void TFPAnahtarTanimlari::SatisaAc() { vp::park::LockerKeyRules::setSellable(tDBG, 1); }

void TFPAnahtarTanimlari::SatisaKapat() { vp::park::LockerKeyRules::setSellable(tDBG, 0); }

void TFPAnahtarTanimlari::tDBGBeforePost(TDDSet &set)
{
    TDDField &f = set.fieldByName(u"REZKISIID"_s);
    // An empty holder is accepted. A number that fails the rule is put back to its old value after
    // the message, and the post then goes on with the other changes of the row.
    if (!f.IsNull() && !vp::park::LockerKeyRules::holderIdValid(f.AsInteger())) {
        sdm().ShowMessageForm(u"Hatalı bilgi"_s);
        f.setValue(f.OldValue());
    }
}

TFPAnahtarDurum::TFPAnahtarDurum(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(module, dictionary, u"FPAnahtarDurum"_s, u"Blok Bazında Anahtar Durumları"_s,
        u"QAQ_PANAHTAR_DURUM"_s, {}, parent)
{
    tDBG.eOrder = u"BLOK"_s;
    // The summary is for viewing only: no kind of update is allowed on it.
    tDBG.eAllowedUpdateKinds = {};
}

namespace vp::gui {

// openSummary asks for TFPAnahtarDurum by this same text, so a changed name has to be changed in
// both places.
void registerLockerScreens(FormRegistry &registry)
{
    addModuleForm<TFPAnahtar>(registry, u"TFPAnahtar"_s);
    addModuleForm<TFAnahtarIade>(registry, u"TFAnahtarIade"_s);
    addModuleForm<TFPAnahtarTanimlari>(registry, u"TFPAnahtarTanimlari"_s);
    addModuleForm<TFPAnahtarDurum>(registry, u"TFPAnahtarDurum"_s);
}

} // namespace vp::gui
