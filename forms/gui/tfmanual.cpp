/*
 * Edits the topics of a manual, each with an index, a title, a page number, a text and a picture.
 * The text fields are bound to the dataset through the base form, while the picture is read from
 * and written to the RESIM field by hand. Navigation, insertion and saving go through postRow, so
 * typed changes are stored before another row becomes current. ShowCurrentTopic then brings
 * editors and picture in line with the row the dataset stands on.
 */
#include "forms/gui/tfmanual.h"

#include "core/tabledefs.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/listgrid.h"

#include <QBuffer>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFManual::TFManual(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdAdo(module, dictionary, parent)
{
    setObjectName(u"FManual"_s);
    setWindowTitle(u"Manual"_s);
    tDBG.eTableName = u"MANUAL"_s;
    tDBG.eOrder = u"KONUNO"_s;
    tDBG.addFields(vp::tables::manual());
    tDBG.setDisplayLabel(u"KONUNO"_s, u"Index"_s);
    tDBG.setDisplayLabel(u"KONU"_s, u"Konu"_s);
    tDBG.setDisplayLabel(u"SAYFANO"_s, u"Sayfa"_s);
    // Creates the editors, so it has to run before the bindEditor calls that use them.
    buildRecordPage();
    bindEditor(EKONUNO, u"KONUNO"_s);
    bindEditor(EKONU, u"KONU"_s);
    bindEditor(ESAYFANO, u"SAYFANO"_s);
    bindEditor(MMETIN, u"METIN"_s);
    // Coming to the record tab shows the row chosen in the list meanwhile; TSR is tested first, as
    // it may be null.
    connect(PC, &QTabWidget::currentChanged, this, [this] {
        if (TSR && PC->currentWidget() == TSR.data())
            ShowCurrentTopic();
    });
}

void TFManual::buildRecordPage()
{
    auto *page = new QWidget(Panel3);
    page->setObjectName(u"PManual"_s);
    auto *v = new QVBoxLayout(page);
    auto *fields = new QFormLayout;
    EKONUNO = new QLineEdit(page);
    EKONUNO->setObjectName(u"EKONUNO"_s);
    EKONUNO->setMaxLength(15);
    EKONU = new QLineEdit(page);
    EKONU->setObjectName(u"EKONU"_s);
    EKONU->setMaxLength(255);
    ESAYFANO = new QDoubleSpinBox(page);
    ESAYFANO->setObjectName(u"ESAYFANO"_s);
    // A spin box ends at 99.99 by default and would cut page 150 down to that, so the range is
    // widened.
    ESAYFANO->setRange(-1e9, 1e9);
    ESAYFANO->setDecimals(2);
    fields->addRow(u"Index"_s, EKONUNO);
    fields->addRow(u"Konu"_s, EKONU);
    fields->addRow(u"Sayfa"_s, ESAYFANO);
    v->addLayout(fields);

    PCMetin = new QTabWidget(page);
    PCMetin->setObjectName(u"PCMetin"_s);
    // Made without a parent, because addTab hands it over to the tab widget.
    MMETIN = new QPlainTextEdit;
    MMETIN->setObjectName(u"MMETIN"_s);
    PCMetin->addTab(MMETIN, u"Metin"_s);
    auto *picturePage = new QWidget;
    auto *pv = new QVBoxLayout(picturePage);
    IRESIM = new QLabel(picturePage);
    IRESIM->setObjectName(u"IRESIM"_s);
    // A label takes no focus by default, and without focus it would get no key presses; the event
    // filter below needs them to catch Delete.
    IRESIM->setFocusPolicy(Qt::StrongFocus);
    IRESIM->setAlignment(Qt::AlignCenter);
    IRESIM->installEventFilter(this);
    pv->addWidget(IRESIM, 1);
    BHafizadanAl = new QPushButton(u"Hafızadan Al"_s, picturePage);
    BHafizadanAl->setObjectName(u"BHafizadanAl"_s);
    // Despite its name, SatirSil puts the clipboard's picture into the row.
    connect(BHafizadanAl, &QPushButton::clicked, this, &TFManual::SatirSil);
    pv->addWidget(BHafizadanAl, 0, Qt::AlignLeft);
    PCMetin->addTab(picturePage, u"Resim"_s);
    v->addWidget(PCMetin, 1);

    DBNavigator = new QWidget(page);
    DBNavigator->setObjectName(u"DBNavigator"_s);
    auto *n = new QHBoxLayout(DBNavigator);
    n->setContentsMargins(0, 0, 0, 0);
    // Buttons stand in the order they are made here, with the hint as tooltip.
    auto button = [this, n](const QString &name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, DBNavigator);
        b->setObjectName(name);
        b->setToolTip(hint);
        n->addWidget(b);
        return b;
    };
    NavFirst = button(u"NavFirst"_s, u"|<"_s, u"İlk Kayıt"_s);
    NavPrior = button(u"NavPrior"_s, u"<"_s, u"Önceki Kayıt"_s);
    NavNext = button(u"NavNext"_s, u">"_s, u"Sonraki Kayıt"_s);
    NavLast = button(u"NavLast"_s, u">|"_s, u"Son Kayıt"_s);
    NavInsert = button(u"NavInsert"_s, u"+"_s, u"Yeni Kayıt"_s);
    NavDelete = button(u"NavDelete"_s, u"-"_s, u"Kaydı Sil"_s);
    NavPost = button(u"NavPost"_s, u"Kaydet"_s, u"Kaydet"_s);
    NavCancel = button(u"NavCancel"_s, u"Vazgeç"_s, u"Vazgeç"_s);
    n->addStretch();
    connect(NavFirst, &QPushButton::clicked, this, [this] { move(&TDDSet::first); });
    connect(NavPrior, &QPushButton::clicked, this, [this] { move(&TDDSet::prior); });
    connect(NavNext, &QPushButton::clicked, this, [this] { move(&TDDSet::next); });
    connect(NavLast, &QPushButton::clicked, this, [this] { move(&TDDSet::last); });
    connect(NavInsert, &QPushButton::clicked, this, &TFManual::NavInsertClick);
    connect(NavDelete, &QPushButton::clicked, this, &TFManual::NavDeleteClick);
    connect(NavPost, &QPushButton::clicked, this, &TFManual::NavPostClick);
    connect(NavCancel, &QPushButton::clicked, this, &TFManual::NavCancelClick);
    v->addWidget(DBNavigator);

    // Above the base form's record grid and totals, which the manual does not use.
    if (auto *layout = qobject_cast<QVBoxLayout *>(Panel3->layout()))
        layout->insertWidget(1, page, 1);
}

void TFManual::FormShow()
{
    TFStdAdo::FormShow();
    ShowCurrentTopic();
}

void TFManual::ShowCurrentTopic()
{
    loadEditors();
    showPicture();
}

// Empty without an open dataset or a current row, as well as for a row without a picture.
QByteArray TFManual::shownPicture() const
{
    TDDSet *set = listSet();
    if (!set || !set->isActive() || set->currentRow() < 0)
        return {};
    return set->fieldByName(u"RESIM"_s).Value().toByteArray();
}

// Bytes that are no readable image clear the label too, so the picture of the row before does not
// linger.
void TFManual::showPicture()
{
    const QImage image = pictureImage(shownPicture());
    if (image.isNull())
        IRESIM->clear();
    else
        IRESIM->setPixmap(QPixmap::fromImage(image));
}

// Takes the step as a pointer to a TDDSet method, so four buttons share one path. The row is saved
// first; if that throws, the step is not taken and the unsaved row stays current.
void TFManual::move(void (TDDSet::*step)())
{
    TDDSet *set = listSet();
    if (!set || !set->isActive() || set->isEmpty())
        return;
    vp::runUserAction(sdm().ui(), [&] {
        postRow();
        (set->*step)();
    });
    ShowCurrentTopic();
}

// With no current row a new one is started to hold the picture. The editors are written to the row
// before the picture, so text typed so far is kept with it. Empty bytes are stored as a null
// value, which is how ClearPicture removes a picture.
void TFManual::setPicture(const QByteArray &bytes)
{
    TDDSet *set = listSet();
    if (!set || !set->isActive())
        return;
    if (set->currentRow() < 0)
        DBG->startNewRow([set] { set->insert(); });
    postEditors();
    // The picture goes into the row being typed; a browsing row goes into edit for it.
    set->fieldByName(u"RESIM"_s).setValue(bytes.isEmpty() ? QVariant() : QVariant(bytes));
    showPicture();
}

void TFManual::SatirSil()
{
    const QImage image = QGuiApplication::clipboard()->image();
    // Without an image on the clipboard the user is told so and the row's picture stays as it is.
    if (image.isNull()) {
        sdm().ShowMessageForm(u"Hafızada Resim Yok !"_s);
        return;
    }
    vp::runUserAction(sdm().ui(), [&] { setPicture(pictureBytes(image)); });
}

void TFManual::ClearPicture()
{
    vp::runUserAction(sdm().ui(), [&] { setPicture({}); });
}

// The row being edited is saved first, and if that throws no new row is started. The focus then
// goes to the index, the first field to type.
void TFManual::NavInsertClick()
{
    vp::runUserAction(sdm().ui(), [&] {
        postRow();
        if (TDDSet *set = listSet(); set && set->isActive())
            DBG->startNewRow([set] { set->insert(); });
    });
    ShowCurrentTopic();
    EKONUNO->setFocus();
}

// The state is read after postEditors, since text still in the editors can put the row into edit.
// A row in browse state has nothing to save. The check of required fields stands before the post,
// so an exception from it keeps an incomplete row out of the table.
void TFManual::postRow()
{
    TDDSet *set = listSet();
    if (!set || !set->isActive())
        return;
    postEditors();
    if (set->state() == vp::DataSetState::Browse)
        return;
    ZorunluAlanKontrol();
    set->post();
    RecordNoShow();
}

void TFManual::NavPostClick()
{
    vp::runUserAction(sdm().ui(), [this] { postRow(); });
    ShowCurrentTopic();
}

// A row still being inserted is not in the table yet, so it is dropped without a question. For a
// stored row the user is asked first; a refusal leaves a running edit as it is, and consent
// cancels the edit before the record is deleted.
void TFManual::NavDeleteClick()
{
    TDDSet *set = listSet();
    if (!set || !set->isActive() || set->isEmpty() || set->currentRow() < 0)
        return;
    vp::runUserAction(sdm().ui(), [&] {
        if (set->state() == vp::DataSetState::Insert) {
            set->cancel();
            return;
        }
        if (!sdm().ConfirmMessage(u"Kayıt Silinecektir; Emin misiniz ?"_s))
            return;
        if (set->state() != vp::DataSetState::Browse)
            set->cancel();
        set->deleteRecord();
        RecordNoShow();
    });
    ShowCurrentTopic();
}

// Cancels an insert or edit under way; in browse state it merely loads the editors and the picture
// again from the row.
void TFManual::NavCancelClick()
{
    if (TDDSet *set = listSet(); set && set->isActive() && set->state() != vp::DataSetState::Browse)
        set->cancel();
    ShowCurrentTopic();
}

// Delete on the focused picture removes it, and true ends the event there. Other keys and other
// widgets go on to the base form.
bool TFManual::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == IRESIM && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        ClearPicture();
        return true;
    }
    return TFStdAdo::eventFilter(watched, event);
}

// Writes the image as BMP into a byte array through a buffer. A null image gives empty bytes,
// which setPicture would store as no picture.
QByteArray TFManual::pictureBytes(const QImage &image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The format is recognised from the data itself, so a stored picture need not be a BMP as long as
// Qt can read it.
QImage TFManual::pictureImage(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}
