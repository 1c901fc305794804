/*
 * Lists the log rows read-only and shows the current one in a record page beside its commands.
 * Moving in the list or showing the record page ends in showRecord, which copies the current row
 * into plain editors bound to no field. What the screen shows of the content and change texts
 * passes through shownText, which masks it; the two commands work from rowText, the stored text.
 * Row -1 stands for no current row throughout and yields empty texts.
 */
#include "forms/gui/tflog.h"

#include "core/logviewer.h"
#include "core/tfsdm.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/maskedcolumndelegate.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Finds a field by name without regard to case, or gives -1, which rowText answers with an empty
// text.
int fieldIndex(const TDDSet &set, const QString &name)
{
    for (int i = 0; i < set.fieldCount(); ++i) {
        if (set.field(i).FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// The constructor reads this to enable the command and the click handler reads it again, so it has
// to be set before the window is built to have an effect on the menu.
std::function<void(const QString &sql)> &TFLog::reportDesigner()
{
    static std::function<void(const QString &)> designer;
    return designer;
}

TFLog::TFLog(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
{
    setObjectName(u"FLog"_s);
    setWindowTitle(u"Log Listesi"_s);
    tDBG.eTableName = u"LOGLISTESI"_s;
    tDBG.eOrder = u"TARIH DESC,SAAT DESC"_s;
    tDBG.eColumns = u"LOGID,TARIH,SAAT,KULLANICI,ISLEM,TABLOADI,ICERIK1,KAYITNO,DEGISIKLIK"_s;
    tDBG.addField(u"LOGID"_s, vp::FieldKind::Integer);
    tDBG.addField(u"TARIH"_s, vp::FieldKind::DateTime);
    tDBG.addField(u"SAAT"_s, vp::FieldKind::Text, 11);
    tDBG.addField(u"KULLANICI"_s, vp::FieldKind::Text, 15);
    tDBG.addField(u"ISLEM"_s, vp::FieldKind::Text, 25);
    tDBG.addField(u"TABLOADI"_s, vp::FieldKind::Text, 15);
    tDBG.addField(u"ICERIK1"_s, vp::FieldKind::Memo);
    tDBG.addField(u"KAYITNO"_s, vp::FieldKind::Text, 25);
    tDBG.addField(u"DEGISIKLIK"_s, vp::FieldKind::Text, 100);
    // The list only shows what was logged.
    tDBG.eAllowedUpdateKinds = {};
    tDBG.AutoEdit = false;
    setFieldLabel(u"LOGID"_s, u"Log No"_s);
    setFieldLabel(u"TARIH"_s, u"Tarih"_s);
    setFieldLabel(u"SAAT"_s, u"Saat"_s);
    setFieldLabel(u"KULLANICI"_s, u"Kullanıcı"_s);
    setFieldLabel(u"ISLEM"_s, u"İşlem"_s);
    setFieldLabel(u"TABLOADI"_s, u"Table"_s);
    setFieldLabel(u"ICERIK1"_s, u"İçerik"_s);
    setFieldLabel(u"KAYITNO"_s, u"Kayıt No"_s);
    setFieldLabel(u"DEGISIKLIK"_s, u"Değişiklik"_s);

    menu = new QMenuBar(this);
    menu->setObjectName(u"MainMenu"_s);
    SQLRaporTasarimaGonder = menu->addAction(u"SQL Rapor Tasarıma Gönder"_s);
    SQLRaporTasarimaGonder->setObjectName(u"SQLRaporTasarimaGonder"_s);
    if (!reportDesigner()) {
        // The command comes with the report designer; its place is kept.
        SQLRaporTasarimaGonder->setEnabled(false);
        SQLRaporTasarimaGonder->setProperty("vpSeam", true);
    }
    layout()->setMenuBar(menu);

    auto *box = new QGroupBox(LC);
    box->setObjectName(u"GBLog"_s);
    auto *form = new QFormLayout(box);
    // Adds one labelled, read-only line to the group box; the order of the calls below is the
    // order on screen.
    auto line = [box, form](const QString &name, const QString &label) {
        auto *e = new QLineEdit(box);
        e->setObjectName(name);
        e->setReadOnly(true);
        form->addRow(label, e);
        return e;
    };
    DBTARIH = line(u"DBTARIH"_s, u"Tarih"_s);
    DBSAAT = line(u"DBSAAT"_s, u"Saat"_s);
    DBTABLOADI = line(u"DBTABLOADI"_s, u"Dosya"_s);
    DBKULLANICI = line(u"DBKULLANICI"_s, u"Kullanıcı"_s);
    DBDEGISIKLIK = line(u"DBDEGISIKLIK"_s, u"Değişiklik"_s);
    LCLayout->addWidget(box);
    DBICERIK1 = new QPlainTextEdit(LC);
    DBICERIK1->setObjectName(u"DBICERIK1"_s);
    DBICERIK1->setReadOnly(true);
    DBICERIK1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    LCLayout->addWidget(DBICERIK1, 1);
    btnGeriAl = new QPushButton(u"Silinen Kayıdı Geri Al"_s, LC);
    btnGeriAl->setObjectName(u"btnGeriAl"_s);
    LCLayout->addWidget(btnGeriAl, 0, Qt::AlignLeft);
    // The record page shows the row; its editors belong to no field.
    LC->show();

    // The list must not show more than the record page, so both masked columns draw their text
    // through shownText. This has to follow the addField calls, as fieldIndex finds no column
    // before them. The lambda keeps its own copy of f, because the loop variable is gone when the
    // view paints.
    for (const QString &f : { u"ICERIK1"_s, u"DEGISIKLIK"_s }) {
        DBG->view()->setItemDelegateForColumn(fieldIndex(tDBG, f),
            new vp::gui::MaskedColumnDelegate(
                [this, f](int row) { return shownText(row, f); }, {}, this));
    }

    // Opening a row shows it; nothing is edited here.
    disconnect(DBG->view(), &QAbstractItemView::doubleClicked, this, nullptr);
    // The base form's double-click connection was removed just above; without that, both actions
    // would run.
    connect(DBG->view(), &QAbstractItemView::doubleClicked, this,
        [this] { runAction(&TFStdDev::AGorExecute); });
    connect(SQLRaporTasarimaGonder, &QAction::triggered, this,
        [this] { runAction([this] { SQLRaporTasarimaGonderClick(); }); });
    connect(btnGeriAl, &QPushButton::clicked, this,
        [this] { runAction([this] { btnGeriAlClick(); }); });
}

// Gives the stored text of a cell, unmasked. A closed dataset, an unknown field or a row outside
// the list gives an empty string, so callers may pass -1.
QString TFLog::rowText(int row, const QString &field) const
{
    const int column = fieldIndex(tDBG, field);
    if (!tDBG.isActive() || column < 0 || row < 0 || row >= tDBG.recordCount())
        return {};
    return tDBG.field(column).textOf(tDBG.valueAt(row, column));
}

QString TFLog::shownText(int row, const QString &field) const
{
    const QString text = rowText(row, field);
    if (field.compare(u"ICERIK1"_s, Qt::CaseInsensitive) != 0
        && field.compare(u"DEGISIKLIK"_s, Qt::CaseInsensitive) != 0)
        return text;
    // Masking needs the row's table name and its full content besides the text itself, so a change
    // text is judged together with the record it belongs to.
    return vp::maskedLogText(rowText(row, u"TABLOADI"_s), text, rowText(row, u"ICERIK1"_s));
}

// Without a current row each editor is emptied, so nothing of an earlier row stays on screen.
void TFLog::showRecord()
{
    const int row = tDBG.isActive() && !tDBG.isEmpty() ? tDBG.currentRow() : -1;
    DBTARIH->setText(rowText(row, u"TARIH"_s));
    DBSAAT->setText(rowText(row, u"SAAT"_s));
    DBTABLOADI->setText(rowText(row, u"TABLOADI"_s));
    DBKULLANICI->setText(rowText(row, u"KULLANICI"_s));
    DBDEGISIKLIK->setText(shownText(row, u"DEGISIKLIK"_s));
    // Setting a text leaves the cursor at its end; going back to 0 shows the beginning of a long
    // one.
    DBDEGISIKLIK->setCursorPosition(0);
    QString content = shownText(row, u"ICERIK1"_s);
    // The pair is replaced before the single character: a CR LF b becomes a LF b, whereas the
    // other order would turn the pair into two line breaks.
    content.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    DBICERIK1->setPlainText(content);
    // The base form disables the record page while the row is not being edited; here nothing
    // is edited, and the memo scrolls and the put-back button works in browse state.
    LC->setEnabled(true);
}

// The base form goes first, so that what it sets up for editing is switched off here afterwards.
// An action the base does not have is passed over.
void TFLog::FormShow()
{
    TFStdDev::FormShow();
    DBG->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG->setInsertingAllowed(false);
    DBG->setNewItemRowVisible(false);
    tDBG.AutoEdit = false;
    for (const char16_t *name : { u"AEkle", u"ASil", u"ACogalt" }) {
        if (QAction *a = action(QString::fromUtf16(name)))
            a->setEnabled(false);
    }
    showRecord();
}

void TFLog::RecordShow()
{
    TFStdDev::RecordShow();
    showRecord();
}

void TFLog::tDBGAfterScroll(TDDSet &set)
{
    TFStdDev::tDBGAfterScroll(set);
    showRecord();
}

void TFLog::SQLRaporTasarimaGonderClick()
{
    // The SQL is derived from the stored texts, not the masked ones. An empty result or a missing
    // designer ends the command before the password is asked.
    const int row = tDBG.isActive() && !tDBG.isEmpty() ? tDBG.currentRow() : -1;
    const QString sql = vp::designerSqlText(rowText(row, u"ISLEM"_s), rowText(row, u"ICERIK1"_s));
    if (sql.isEmpty() || !reportDesigner())
        return;
    if (!sdm().AskOperationPassword(u"Rapor Tasarıma Giriş Şifresi"_s, QString()))
        return;
    reportDesigner()(sql);
}

// Hands over the stored content: shownText would put the mask in place of the real values, and
// these would then go back into the table.
void TFLog::btnGeriAlClick()
{
    const int row = tDBG.isActive() && !tDBG.isEmpty() ? tDBG.currentRow() : -1;
    if (row < 0)
        return;
    vp::restoreDeletedRecord(
        sdm(), rowText(row, u"ISLEM"_s), rowText(row, u"TABLOADI"_s), rowText(row, u"ICERIK1"_s));
}
