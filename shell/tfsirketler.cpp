/*
 * Lists the companies of the SIRKETLER table over the set-up connection and lets their connection
 * strings be edited, in the grid or through a dialog. Both ways work on the dataset tDBG, and
 * connectionStringWithoutSecret is applied on display, when a cell editor is filled and before a
 * record is written. The constructor must add the fields before it looks up the column for the
 * delegate.
 */
#include "shell/tfsirketler.h"

#include "core/gui/connectionstringdialog.h"
#include "core/setupdatabase.h"
#include "core/tfsdm.h"
#include "forms/gui/listgrid.h"

#include <QAction>
#include <QLayout>
#include <QMenuBar>
#include <QStyledItemDelegate>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

/// Shows a connection string without its password, also in the cell's editor, so a password
/// that an older program stored never reaches the screen.
class SecretFreeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        // Null keeps Qt's own display instead of being turned into a string first.
        if (value.isNull())
            return QStyledItemDelegate::displayText(value, locale);
        return vp::connectionStringWithoutSecret(value.toString());
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The base class fills the editor first; its text is then replaced. An editor without a
        // "text" property keeps what it was given.
        QStyledItemDelegate::setEditorData(editor, index);
        if (editor->metaObject()->indexOfProperty("text") < 0)
            return;
        const QString text = editor->property("text").toString();
        if (!text.isEmpty())
            editor->setProperty("text", vp::connectionStringWithoutSecret(text));
    }
};

} // namespace

TFSIRKETLER::TFSIRKETLER(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
{
    setObjectName(u"FSIRKETLER"_s);
    setWindowTitle(u"Şirket Tanımları"_s);
    tDBG.setConnection(&module.DBSetup);
    tDBG.eTableName = u"SIRKETLER"_s;
    // Only the columns every company table has: older set-up databases lack the others.
    for (const vp::ColumnDef &c : vp::tables::setup::sirketler().columns)
        if (c.name == u"SIRKETID"_s || c.name == u"SIRKETADI"_s || c.name == u"SIRKETCS"_s)
            tDBG.addField(c);
    setFieldLabel(u"SIRKETADI"_s, u"Şirket Adı"_s);
    setFieldLabel(u"SIRKETCS"_s, u"Bağlantı Dizesi"_s);

    menu = new QMenuBar(this);
    menu->setObjectName(u"MainMenu"_s);
    BaglantiSozdizesiTanimla1 = menu->addAction(u"Bağlantı Sözdizesi Tanımla"_s);
    BaglantiSozdizesiTanimla1->setObjectName(u"BaglantiSozdizesiTanimla1"_s);
    connect(BaglantiSozdizesiTanimla1, &QAction::triggered, this,
        [this] { runAction([this] { BaglantiSozdizesiTanimla1Click(); }); });
    // Needs the layout to exist already; this constructor creates none and relies on the base
    // class's.
    layout()->setMenuBar(menu);

    // The view doesn't take ownership of a column delegate, so the delegate gets the view as its
    // parent.
    DBG->view()->setItemDelegateForColumn(
        columnOf(u"SIRKETCS"_s), new SecretFreeDelegate(DBG->view()));
}

// The field's index in tDBG serves as its grid column. An unknown name gives -1, and callers pass
// the result on unchecked, so ask only for fields added in the constructor.
int TFSIRKETLER::columnOf(const QString &fieldName) const
{
    for (int i = 0; i < tDBG.fieldCount(); ++i)
        if (tDBG.field(i).FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TFSIRKETLER::tDBGAfterOpen(TDDSet &set)
{
    TFStdDev::tDBGAfterOpen(set);
    // The key only serves the writes; the list shows the name and the connection.
    DBG->view()->setColumnHidden(columnOf(u"SIRKETID"_s), true);
}

void TFSIRKETLER::tDBGBeforePost(TDDSet &set)
{
    TFStdDev::tDBGBeforePost(set);
    TDDField &cs = set.fieldByName(u"SIRKETCS"_s);
    // A null connection stays null rather than becoming an empty string.
    if (cs.IsNull())
        return;
    const QString clean = vp::connectionStringWithoutSecret(cs.AsString());
    if (clean != cs.AsString())
        cs.setValue(clean);
}

void TFSIRKETLER::BaglantiSozdizesiTanimla1Click()
{
    TFSDM &m = sdm();
    // The code below reads the current record, so it relies on this call not returning.
    if (!tDBG.isActive() || tDBG.isEmpty() || tDBG.currentRow() < 0)
        m.ShowMessageAndAbort(u"Önce Şirket Kaydı Oluşturunuz"_s);
    const QString current = tDBG.fieldByName(u"SIRKETCS"_s).AsString();
    vp::ConnectionStringDialog editor(vp::connectionStringWithoutSecret(current), this);
    editor.setWindowTitle(m.TranslateText(u"Veri Baglantisi"_s));
    if (editor.exec() != QDialog::Accepted)
        return;
    // An empty result leaves the stored connection untouched.
    const QString text = editor.connectionString();
    if (text.isEmpty())
        return;
    if (!m.ConfirmMessageFmt(u"%s Adlı Şirketin Bağlantı Bilgisi Kaydedilsin mi ?"_s,
            { tDBG.fieldByName(u"SIRKETADI"_s).AsString() }))
        return;
    // Editing starts only after the last early return, so backing out at the dialog or the
    // question leaves no edit open.
    tDBG.edit();
    try {
        tDBG.fieldByName(u"SIRKETCS"_s).setValue(vp::connectionStringWithoutSecret(text));
        tDBG.post();
    } catch (...) {
        // A failed assignment or post drops the pending edit, then the error goes on to the
        // caller.
        tDBG.cancel();
        throw;
    }
}

namespace vp::gui {

void registerCompanyList(FormRegistry &registry)
{
    addModuleForm<TFSIRKETLER>(registry, u"TFSIRKETLER"_s);
}

} // namespace vp::gui
