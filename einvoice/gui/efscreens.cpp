/*
 * Builds the dialogs the e-invoice engine needs and hands them to it as callbacks.
 * installEInvoiceScreens registers one EfScreens object and several function hooks; afterwards the
 * engine calls in through them, and each call opens a dialog over the active window and gives back
 * plain values. The progress dialog differs from the others: it is kept between calls in
 * m_progress, refilled each time, and lives until closeProgress. The parameter, log and branch
 * dialogs keep their own copy of the rows they were given and find a row again by its position or
 * by an id stored in the item.
 */
#include "einvoice/gui/efscreens.h"

#include "einvoice/controller/efactions.h"
#include "einvoice/controller/efimport.h"
#include "einvoice/controller/efstatus.h"
#include "einvoice/gui/tdlgalinanbelgeler.h"
#include "einvoice/gui/tfefaturadlgpreview.h"
#include "einvoice/gui/tfhesapsec.h"
#include "einvoice/gui/tfkayitlifirma.h"
#include "einvoice/gui/tfkolaykurulum.h"
#include "einvoice/model/teffatura.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

/// The colour "money green" of the progress dialog and of the selected branch card.
const QColor moneyGreen(0xC0, 0xDC, 0xC0);

// Parent for the dialogs, taken at the moment of the call. It is null when no window of the
// program is active, and the dialog is then a top-level window without a parent.
QWidget *mainForm() { return QApplication::activeWindow(); }

} // namespace

// --- Progress -----------------------------------------------------------------------------------

TdlgProgress::TdlgProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // The window is frameless, so it has no title bar to close it by. Kapat stays disabled while
    // lines are still arriving; ShowFinished enables it.
    setObjectName(u"dlgProgress"_s);
    QPalette p = palette();
    p.setColor(QPalette::Window, moneyGreen);
    setPalette(p);
    setAutoFillBackground(true);
    resize(520, 360);
    auto *layout = new QVBoxLayout(this);
    Tree = new QTreeWidget(this);
    Tree->setObjectName(u"Tree"_s);
    Tree->setHeaderHidden(true);
    layout->addWidget(Tree);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    btnClose = new QPushButton(u"Kapat"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    btnClose->setEnabled(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
}

// Appends one line to what is already shown. A child goes under the last top-level line; when the
// tree is still empty it becomes a top-level line itself, so no text is lost.
void TdlgProgress::AddLine(const QString &text, bool child)
{
    QTreeWidgetItem *item = nullptr;
    const int top = Tree->topLevelItemCount();
    if (child && top > 0)
        item = new QTreeWidgetItem(Tree->topLevelItem(top - 1), { text });
    else
        item = new QTreeWidgetItem(Tree, { text });
    Tree->expandAll();
    Tree->setCurrentItem(item);
    if (!isVisible())
        show();
    // The caller goes on working without returning to the event loop, so pending events are
    // handled here or the new line would not be painted. Other events are delivered too, so slots
    // can run before this returns.
    QCoreApplication::processEvents();
}

// Replaces the whole tree by the given state, unlike AddLine, so the caller passes all lines each
// time and not just the new ones.
void TdlgProgress::setLines(const EfProgress &progress)
{
    Tree->clear();
    for (const EfProgressLine &line : progress.lines) {
        auto *top = new QTreeWidgetItem(Tree, { line.text });
        for (const QString &c : line.children)
            new QTreeWidgetItem(top, { c });
    }
    Tree->expandAll();
    // The newest entry becomes the current one so that the tree scrolls to it: the last child of
    // the last line, or the line itself when it has no children. With lines A and B, where B has
    // children b1 and b2, that is b2.
    if (const int n = Tree->topLevelItemCount()) {
        QTreeWidgetItem *last = Tree->topLevelItem(n - 1);
        Tree->setCurrentItem(last->childCount() ? last->child(last->childCount() - 1) : last);
    }
    if (!isVisible())
        show();
    QCoreApplication::processEvents();
}

// Turns the running display into a modal dialog and returns when the user closes it. The window is
// hidden first because Qt ignores a change of modality on a visible window; exec then shows it
// again as modal.
void TdlgProgress::ShowFinished()
{
    hide();
    btnClose->setEnabled(true);
    exec();
}

// Closing only hides the dialog; the object stays until EfScreens::closeProgress deletes it.
void TdlgProgress::ClearAndClose()
{
    Tree->clear();
    close();
}

// --- Query parameters ---------------------------------------------------------------------------

TFaturaDlgQuery::TFaturaDlgQuery(const QList<vp::EfQueryParamRow> &rows, QWidget *parent)
    : QDialog(parent)
    , m_rows(rows)
{
    setObjectName(u"FaturaDlgQuery"_s);
    setWindowTitle(u"Sorgulama"_s);
    auto *layout = new QVBoxLayout(this);
    // The dialog always takes the size its layout asks for, so its height follows the number of
    // rows and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(u"Tamam"_s, this);
    auto *cancel = new QPushButton(u"İptal"_s, this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Builds one line per parameter and appends its editor to m_editors in the same order.
    // values() and editor() rely on this: the editor at index i belongs to m_rows[i], so a row
    // must not be skipped here.
    for (const vp::EfQueryParamRow &row : std::as_const(m_rows)) {
        auto *item = new QWidget(this);
        item->setObjectName(u"pnlItem"_s);
        item->setToolTip(QString::fromLatin1(row.property));
        auto *h = new QHBoxLayout(item);
        h->setContentsMargins(16, 3, 8, 3);
        auto *caption = new QLabel(row.caption, item);
        caption->setMinimumWidth(123);
        h->addWidget(caption);
        QWidget *editor = nullptr;
        int height = 20;
        switch (row.editor) {
        case vp::EfParamEditor::CheckBox: {
            auto *e = new QCheckBox(item);
            e->setChecked(row.value.toBool());
            editor = e;
            break;
        }
        case vp::EfParamEditor::DateTime: {
            auto *e = new QDateTimeEdit(row.value.toDateTime(), item);
            e->setCalendarPopup(true);
            editor = e;
            break;
        }
        case vp::EfParamEditor::Memo: {
            auto *e = new QPlainTextEdit(item);
            e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            editor = e;
            height = 80;
            break;
        }
        case vp::EfParamEditor::SpinBox: {
            auto *e = new QSpinBox(item);
            // The range is set before the value because a new spin box allows only 0 to 99 and
            // would clamp: a stored 250 would show as 99.
            e->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            e->setValue(row.value.toInt());
            editor = e;
            break;
        }
        case vp::EfParamEditor::LineEdit:
            editor = new QLineEdit(row.value.toString(), item);
            break;
        case vp::EfParamEditor::ComboBox:
            editor = new QComboBox(item);
            break;
        }
        // The property name is also the editor's object name, so the widget can be found by the
        // parameter it edits.
        editor->setObjectName(QString::fromLatin1(row.property));
        editor->setMinimumSize(200, std::max(height, 20));
        h->addWidget(editor, 1);
        // The 8 extra pixels hold the 3-pixel margins above and below the editor: a memo line is
        // 88 high, the others 28.
        item->setFixedHeight(height + 8);
        layout->addWidget(item);
        m_editors << editor;
    }
}

// Gives a copy of the rows with only the value replaced, so property, caption and editor kind
// still match what efWriteQueryParams gets. The widget's type decides how its value is read.
QList<vp::EfQueryParamRow> TFaturaDlgQuery::values() const
{
    QList<vp::EfQueryParamRow> out = m_rows;
    for (qsizetype i = 0; i < out.size(); ++i) {
        QWidget *e = m_editors.value(i);
        QVariant v;
        if (auto *c = qobject_cast<QCheckBox *>(e))
            v = c->isChecked();
        else if (auto *d = qobject_cast<QDateTimeEdit *>(e))
            v = d->dateTime();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(e)) {
            // Memo text becomes a string list, one entry per line: "A", line break, "B" gives two
            // entries. Empty text leaves the value invalid, since split would give a list holding
            // one empty string.
            const QString text = m->toPlainText();
            if (!text.isEmpty())
                v = text.split(u'\n');
        } else if (auto *s = qobject_cast<QSpinBox *>(e))
            v = s->value();
        else if (auto *l = qobject_cast<QLineEdit *>(e))
            v = l->text();
        out[i].value = v;
    }
    return out;
}

// The editor of the first row with this property name, or null when no row has it.
QWidget *TFaturaDlgQuery::editor(const QByteArray &property) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].property == property)
            return m_editors.value(i);
    }
    return nullptr;
}

// --- History ------------------------------------------------------------------------------------

TdlgEFaturaLog::TdlgEFaturaLog(const QList<vp::EfLogRow> &rows, QWidget *parent)
    : QDialog(parent)
    , m_rows(rows)
{
    setObjectName(u"dlgEFaturaLog"_s);
    setWindowTitle(vp::efInvoiceLogCaption(rows));
    resize(560, 320);
    auto *layout = new QVBoxLayout(this);
    StringGrid1 = new QTableWidget(int(rows.size()), 6, this);
    StringGrid1->setObjectName(u"StringGrid1"_s);
    // The six headers, the six widths and the six cells built for each row go together by
    // position; a new column needs a change in all of them.
    StringGrid1->setHorizontalHeaderLabels(
        { QString(), u"Tarih"_s, u"İşlem"_s, u"Durum"_s, u"Açıklama"_s, u"Hata Mesajı"_s });
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const int widths[] = { 25, 100, 90, 80, 105, 105 };
    for (int c = 0; c < 6; ++c)
        StringGrid1->setColumnWidth(c, widths[c]);
    for (int r = 0; r < rows.size(); ++r) {
        const vp::EfLogRow &row = rows[r];
        // The id in this cell is for display, padded with 14 spaces in a column 25 pixels wide.
        // The click handler takes the id from m_rows instead of parsing this text.
        const QStringList cells = { QString(14, u' ') + QString::number(row.id),
            row.tarih.toString(u"dd.MM.yyyy HH:mm"_s), row.islem, row.durum, row.aciklama,
            row.hataMesaji };
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // The first column is the grid's fixed column, drawn as its header.
            if (c == 0)
                item->setBackground(palette().button());
            StringGrid1->setItem(r, c, item);
        }
    }
    layout->addWidget(StringGrid1);
    // A click on a row's fixed cell shows what was sent or received; a double-click a cell's text.
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // The grid row is used directly as an index into m_rows, so the grid must keep the order
        // it was filled in. Sorting it would show the content of another record.
        if (column != 0 || row < 0 || row >= m_rows.size())
            return;
        QMessageBox::information(
            this, windowTitle(), vp::efInvoiceLogXml(m_rows[row].id), QMessageBox::Ok);
    });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (QTableWidgetItem *item = StringGrid1->item(row, column))
            QMessageBox::information(this, windowTitle(), item->text(), QMessageBox::Ok);
    });
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *close = new QPushButton(u"Kapat"_s, this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

// --- Branch chooser -----------------------------------------------------------------------------

TFEFaturaSubeSec::TFEFaturaSubeSec(const QList<vp::EfBranchCard> &cardList, QWidget *parent)
    : QDialog(parent)
    , m_cards(cardList)
{
    setObjectName(u"FEFaturaSubeSec"_s);
    setWindowTitle(u"Lütfen işlem şubenizi seçin"_s);
    resize(640, 360);
    auto *layout = new QVBoxLayout(this);
    cards = new QListWidget(this);
    cards->setObjectName(u"cards"_s);
    cards->setViewMode(QListView::IconMode);
    cards->setFlow(QListView::LeftToRight);
    cards->setWrapping(true);
    cards->setResizeMode(QListView::Adjust);
    cards->setMovement(QListView::Static);
    cards->setSpacing(6);
    cards->setSelectionMode(QAbstractItemView::SingleSelection);
    cards->setStyleSheet(u"QListWidget { background: white; } QListWidget::item:selected "
                         u"{ background: #C0DCC0; color: black; }"_s);
    for (const vp::EfBranchCard &c : std::as_const(m_cards)) {
        auto *item = new QListWidgetItem(cards);
        // The branch id travels with the item; selectedBranch reads it back from here, so the
        // order of the cards does not matter.
        item->setData(Qt::UserRole, c.id);
        // An item does not take its size from the widget placed on it, so the card size is given
        // here.
        item->setSizeHint(QSize(280, 96));
        auto *label = new QLabel(cards);
        // The label covers the whole card. Without this it would take the mouse clicks itself, and
        // the list would neither select the card nor see the double-click that accepts the dialog.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setTextFormat(Qt::RichText);
        // The label reads its text as HTML, so the database texts are escaped: a name like "A & B
        // <C>" would otherwise lose its last part as a tag. All five values go into one arg call,
        // so a "%2" inside a name is not replaced by the next value.
        label->setText(u"<b>%1</b><br>Vergi Dairesi : %2<br>Vergi Numarası : %3<br>%4<br>%5"_s.arg(
            c.name.toHtmlEscaped(), c.taxOffice.toHtmlEscaped(), c.taxNumber.toHtmlEscaped(),
            c.address.toHtmlEscaped(), QString::number(c.id)));
        // The item keeps the name as its own text but draws it transparent, or it would show
        // through behind the label.
        item->setText(c.name);
        item->setForeground(Qt::transparent);
        cards->setItemWidget(item, label);
    }
    // The first card is chosen in advance, so Tamam works without a click. An empty list has no
    // current item, and selectedBranch then gives 0.
    if (cards->count() > 0) {
        cards->setCurrentRow(0);
        cards->setFocus();
    }
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *ok = new QPushButton(u"Tamam"_s, this);
    auto *cancel = new QPushButton(u"Vazgeç"_s, this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cards, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addWidget(cards);
    layout->addLayout(bottom);
}

int TFEFaturaSubeSec::selectedBranch() const
{
    QListWidgetItem *item = cards->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// --- The engine's screens -----------------------------------------------------------------------

namespace vp::gui {

// Parameters are written back only after Tamam; after İptal the object is left as it was and false
// is returned.
bool EditQueryParams(QObject &params)
{
    TFaturaDlgQuery dialog(efQueryParamRows(params), mainForm());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    efWriteQueryParams(params, dialog.values());
    return true;
}

void ShowEInvoiceLog(const QString &uuid)
{
    TdlgEFaturaLog dialog(efInvoiceLogRows(uuid), mainForm());
    dialog.exec();
}

void EfScreens::showProgress(const EfProgress &progress)
{
    if (!m_progress)
        m_progress = new TdlgProgress(mainForm());
    m_progress->setLines(progress);
}

// Blocks until the user closes the finished dialog. The dialog object is kept afterwards, hidden,
// and a later showProgress fills and shows it again; closeProgress frees it.
void EfScreens::showProgressModal(const EfProgress &progress)
{
    if (!m_progress)
        m_progress = new TdlgProgress(mainForm());
    m_progress->setLines(progress);
    m_progress->ShowFinished();
}

// Does nothing when no progress was shown. The pointer is reset after the delete, so the next
// showProgress builds a new dialog.
void EfScreens::closeProgress()
{
    if (!m_progress)
        return;
    m_progress->ClearAndClose();
    delete m_progress;
    m_progress = nullptr;
}

bool EfScreens::editQueryParams(QObject &params) { return EditQueryParams(params); }

// 0 means no branch, both for a cancelled dialog and for an empty list, so a caller must not treat
// 0 as a branch id.
int EfScreens::chooseBranch(const QList<vp::EfBranchCard> &cards)
{
    TFEFaturaSubeSec dialog(cards, mainForm());
    return dialog.exec() == QDialog::Accepted ? dialog.selectedBranch() : 0;
}

// The result comes back through the third argument, between the two input lists. All three have
// the same type, so the compiler would not notice them swapped.
TEFFaturaListesi EfScreens::chooseInvoices(
    TEFaturaEntegratorBase *adapter, const TEFFaturaListesi &offered, const TEFFaturaListesi &all)
{
    TEFFaturaListesi chosen;
    TdlgAlinanBelgeler::ShowReceivedInvoices(adapter, offered, chosen, all);
    return chosen;
}

TEFUygulamaYanitiListesi EfScreens::chooseResponses(
    TEFaturaEntegratorBase *adapter, const TEFUygulamaYanitiListesi &all)
{
    TEFUygulamaYanitiListesi chosen;
    TdlgAlinanBelgeler::ShowReceivedResponses(adapter, all, chosen);
    return chosen;
}

namespace {
    // Holds the one installed screens object, null until installEInvoiceScreens has run. It is
    // reached through a reference so that the installer can set it.
    EfScreens *&installed()
    {
        static EfScreens *screens = nullptr;
        return screens;
    }
} // namespace

// Connects the engine to the screens. A second call returns at once, so hooks replaced after the
// first call are not overwritten.
void installEInvoiceScreens()
{
    if (installed())
        return;
    // Static because its address is handed to the engine and must stay valid after this function
    // returns.
    static EfScreens screens;
    installed() = &screens;
    setEfEngineUi(&screens);
    efInvoiceHooks().showLog = [](const QString &uuid) { ShowEInvoiceLog(uuid); };
    registerEInvoiceDialogs();
    setEfRegisteredUsersForm(
        [](TEFaturaEntegrator &ctl) { TFKayitliFirma::ShowRegisteredUsers(&ctl); });
    // The receive commands choose or create a supplier's account in the picker.
    setEfAccountPicker([](TEFaturaEntegrator &ctl, sql::SqlConnection &c, const QString &caption,
                           const QString &fallbackCode, const QString &startCode) {
        return TFHesapSec::ChooseAccount(&ctl, c, caption, fallbackCode, startCode);
    });
    setEfQuickSetupForm([](EfQuickSetup &setup) { TFKolayKurulum::ShowQuickSetup(setup); });
    // The controller's actions are actions a toolbar shows.
    setEfActionFactory([](QObject *owner, const QString &, const QString &caption,
                           std::function<void()> execute) -> QObject * {
        // The owner deletes the action as its child. The action is also the context of the
        // connection, so the stored command goes away with it. The lambda drops the checked flag
        // that triggered sends.
        auto *act = new QAction(caption, owner);
        QObject::connect(act, &QAction::triggered, act, [execute] { execute(); });
        return act;
    });
}

// Null before installEInvoiceScreens has run.
EfScreens *eInvoiceScreens() { return installed(); }

} // namespace vp::gui
