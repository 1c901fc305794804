/*
 * Backs the commands of the e-invoice screens: it builds the command list from settings and
 * assigned grids, works out which commands are enabled, and reads and restores the rows selected
 * in a grid. A grid arrives as a plain QObject; its selection model leads to a TDDSetModel and on
 * to the dataset, whose FATID column gives the invoice ids that printing and XML saving go
 * through. The later part prepares the quick setup's datasets on the accounting and host
 * connections, with hooks that seal secrets before a row is posted. The action factory and the
 * setup form are installed from outside and kept in function-local statics.
 */
#include "einvoice/controller/efactions.h"

#include "core/secretseal.h"
#include "core/tcorvanadb.h"
#include "core/tddset.h"
#include "core/tddsetmodel.h"
#include "core/userinteraction.h"
#include "einvoice/controller/efloader.h"
#include "einvoice/controller/efpublished.h"
#include "einvoice/controller/efsending.h"
#include "einvoice/controller/efstatus.h"
#include "einvoice/controller/efupkeep.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/util/eferror.h"
#include "platform/sql/sqlsecrets.h"

#include <QDate>
#include <QItemSelectionModel>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // The static is built on the first call, so the setter may run at any point of start-up.
    EfActionFactory &actionFactory()
    {
        static EfActionFactory factory;
        return factory;
    }

    /// The selection of a list grid: the selection model over its dataset's rows.
    QItemSelectionModel *selectionOf(QObject *list)
    {
        if (!list)
            return nullptr;
        // The search goes through all descendants and the first match wins. A selection model
        // without a parent is passed over, as nothing then tells whether it belongs to a header.
        const QList<QItemSelectionModel *> models = list->findChildren<QItemSelectionModel *>();
        // The rows' selection, not that of a header over the same rows.
        for (QItemSelectionModel *m : models)
            if (qobject_cast<TDDSetModel *>(m->model()) && m->parent()
                && !m->parent()->inherits("QHeaderView"))
                return m;
        return nullptr;
    }

    // Takes null as well, so callers can pass the result of selectionOf on without a check of
    // their own.
    TDDSet *dataSetOf(QItemSelectionModel *selection)
    {
        auto *model = selection ? qobject_cast<TDDSetModel *>(selection->model()) : nullptr;
        return model ? model->dataSet() : nullptr;
    }

    int idField(const TDDSet &set)
    {
        for (int i = 0; i < set.fieldCount(); ++i)
            if (set.field(i).FieldName.compare(u"FATID"_s, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

} // namespace

// The order of the add calls is the order of the list. With only SatisGrid assigned, no adapter
// and each setting at the default passed here, the result is AGonder, ASorgula, AEFatNoVer,
// AEFirma, AEFBakim, AEFSayacBakim and AEFSayacBakimArsiv.
QList<EfActionDef> efActionDefs(TEFaturaEntegrator &ctl)
{
    const QString s = TEFaturaEntegrator::section();
    const QString program = TEFaturaEntegrator::programName();
    // Only the exact text "1" switches something on; "true" or an empty value counts as off.
    // Without a third argument the setting is asked for with an empty program name.
    const auto on = [&](const QString &key, const QString &def, const QString &prog = {}) {
        return ctl.GetConfigValue(s, key, prog, def) == u"1"_s;
    };
    const bool buttons = on(u"EFat Gonder/Al Btn Aktif"_s, u"1"_s, program);
    const bool archive = on(u"EArsiv Aktif"_s, u"0"_s, program);
    const bool sales = ctl.SatisGrid != nullptr;
    const bool purchase = ctl.AlisGrid != nullptr;
    const TEFaturaEntegratorBase *adapter = ctl.Entegrator();
    const bool manualNumbers = on(u"EFatura Manuel Numara Verilsin"_s, u"1"_s);

    QList<EfActionDef> list;
    const auto add = [&list](bool when, const QString &name, const QString &caption,
                         const QString &picture, bool grup, bool onlyImg) {
        if (when)
            list.append({ name, caption, picture, grup, onlyImg });
    };
    add(sales && buttons, u"AGonder"_s, archive ? u"E-Fatura/Arşiv Gönder"_s : u"E-Fatura Gönder"_s,
        u"imgGonder"_s, false, false);
    add(buttons, u"ASorgula"_s, u"E-Fatura Sorgula"_s, u"imgSorgula"_s, true, false);
    // The adapter may be null, so it has to be tested before its method is called.
    add(sales && adapter && adapter->UygulamaYanitiAlModu(), u"AUygulamaYaniti"_s,
        u"Uygulama Yanıtı Al"_s, u"imgFaturaAl"_s, true, true);
    add(purchase && buttons, u"AFatAl"_s, u"E-Fatura Al"_s, u"imgFaturaAl"_s, true, false);
    add(purchase && buttons, u"AKabulEt"_s, u"Kabul Et"_s, u"imgKabul"_s, false, false);
    add(purchase && buttons, u"AReddet"_s, u"Reddet"_s, u"imgRed"_s, false, false);
    add(purchase && on(u"EFatura Al Test XML"_s, u"0"_s), u"AEFatAlTest"_s, u"E-Fatura Test"_s,
        u"imgYazdır"_s, true, true);
    add(on(u"EFatura XML Kaydet Aktif"_s, u"0"_s), u"AESaveXml"_s, u"XML Olarak Sakla"_s,
        u"imgXML"_s, true, true);
    add(manualNumbers, u"AEFatNoVer"_s, u"E-Fatura No Ver"_s, u"imgNoVer"_s, true, true);
    add(true, u"AEFirma"_s, u"E-Fatura Firmalar"_s, u"imgFirma"_s, true, true);
    add(true, u"AEFBakim"_s, u"E-Fatura Bakım Yap"_s, u"imgBakim"_s, true, true);
    add(sales && manualNumbers, u"AEFSayacBakim"_s, u"Sayaç Bakımı Yap (EFatura)"_s,
        u"imgSayacBakim"_s, true, true);
    add(sales && manualNumbers, u"AEFSayacBakimArsiv"_s, u"Sayaç Bakımı Yap (EArsiv)"_s,
        u"imgSayacBakim"_s, true, true);
    add(sales && buttons && archive && on(u"EArsiv Iptal Aktif"_s, u"1"_s, program),
        u"AEArsivIptal"_s, u"EArsiv Iptal Et"_s, u"imgRed"_s, true, false);
    add(sales && on(u"Yazdır Aktif"_s, u"0"_s), u"AYazdır"_s, u"Yazdır"_s, u"imgYazdır"_s, true,
        false);
    return list;
}

// Takes one snapshot of the controller and its grids, so that efActionEnabled can decide from
// plain values without touching a widget.
EfActionState efActionState(TEFaturaEntegrator &ctl)
{
    EfActionState st;
    const TEFaturaEntegratorBase *adapter = ctl.Entegrator();
    st.hasAdapter = adapter != nullptr;
    st.fetchesResponses = adapter && adapter->UygulamaYanitiAlModu();
    st.salesAssigned = ctl.SatisGrid != nullptr;
    st.salesCanFocus = efListCanFocus(ctl.SatisGrid);
    st.salesHasSelection = !efSelectedIds(ctl.SatisGrid).isEmpty();
    st.purchaseAssigned = ctl.AlisGrid != nullptr;
    st.purchaseCanFocus = efListCanFocus(ctl.AlisGrid);
    st.purchaseHasSelection = !efSelectedIds(ctl.AlisGrid).isEmpty();
    return st;
}

// Names compare without regard to case. No value means that this function has no rule for the
// action, which is different from false.
std::optional<bool> efActionEnabled(const QString &name, const EfActionState &st)
{
    const auto is = [&name](const QString &n) { return name.compare(n, Qt::CaseInsensitive) == 0; };
    if (is(u"AGonder"_s))
        return st.hasAdapter && st.salesHasSelection;
    // Focus and selection must meet in the same list: rows selected in a hidden sales list do not
    // enable the query while the visible purchase list has none.
    if (is(u"ASorgula"_s))
        return st.hasAdapter
            && ((st.salesCanFocus && st.salesHasSelection)
                || (st.purchaseCanFocus && st.purchaseHasSelection));
    if (is(u"AFatAl"_s))
        return st.hasAdapter && st.purchaseAssigned && st.purchaseCanFocus;
    if (is(u"AKabulEt"_s) || is(u"AReddet"_s))
        return st.hasAdapter && st.purchaseHasSelection;
    if (is(u"AEFBakim"_s))
        return st.hasAdapter;
    if (is(u"AUygulamaYaniti"_s))
        return st.hasAdapter && st.fetchesResponses;
    return std::nullopt;
}

// The ids come in row order, not in the order of clicking. No grid, a closed dataset and a missing
// FATID column give an empty list, just like an empty selection.
QList<int> efSelectedIds(QObject *list)
{
    QItemSelectionModel *selection = selectionOf(list);
    const TDDSet *set = dataSetOf(selection);
    if (!set || !set->isActive())
        return {};
    const int field = idField(*set);
    if (field < 0)
        return {};
    // A row counts once however many of its cells are selected.
    QList<int> rows;
    for (const QModelIndex &i : selection->selectedIndexes())
        if (!rows.contains(i.row()))
            rows << i.row();
    // Cells picked in row 4, then row 1, then row 4 again give rows 4 and 1, sorted here to 1 and
    // 4.
    std::sort(rows.begin(), rows.end());
    QList<int> ids;
    // The selection can name a row the dataset no longer has; such a row is dropped instead of
    // read.
    for (int r : std::as_const(rows))
        if (r < set->recordCount())
            ids << set->valueAt(r, field).toInt();
    return ids;
}

// For a widget, both properties also depend on its parents, so a grid on a tab page that is not
// showing is refused here.
bool efListCanFocus(QObject *list)
{
    if (!list)
        return false;
    // A widget answers by its properties; another object has no such state to refuse it.
    const QVariant enabled = list->property("enabled");
    const QVariant visible = list->property("visible");
    return (!enabled.isValid() || enabled.toBool()) && (!visible.isValid() || visible.toBool());
}

// The purchase list wins whenever it can take the focus. The sales list is the fallback without a
// test, so the result may be hidden, disabled or null.
QObject *efActiveList(TEFaturaEntegrator &ctl)
{
    if (ctl.AlisGrid && efListCanFocus(ctl.AlisGrid))
        return ctl.AlisGrid;
    return ctl.SatisGrid;
}

// Only a dataset that is already open is reopened; a closed one stays closed.
void efRefreshList(QObject *list)
{
    if (TDDSet *set = dataSetOf(selectionOf(list)); set && set->isActive())
        TDDSet::ReopenDataSet(*set);
}

// With no ids the present selection is left alone. With ids it is cleared first, so ids that are
// no longer in the list end in an empty selection.
void efSelectIds(QObject *list, const QList<int> &ids)
{
    QItemSelectionModel *selection = selectionOf(list);
    TDDSet *set = dataSetOf(selection);
    if (!set || !set->isActive() || ids.isEmpty())
        return;
    const int field = idField(*set);
    if (field < 0)
        return;
    QAbstractItemModel *model = selection->model();
    selection->clearSelection();
    for (int r = 0; r < set->recordCount(); ++r) {
        if (!ids.contains(set->valueAt(r, field).toInt()))
            continue;
        // Select without Clear adds each row to those already chosen; the current row ends up as
        // the last one matched.
        selection->setCurrentIndex(
            model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void efRefreshLists(TEFaturaEntegrator &ctl)
{
    QObject *list = efActiveList(ctl);
    if (!list)
        return;
    // The ids must be taken before the reopen: row numbers may stand for other invoices
    // afterwards, while a FATID still finds its row.
    RememberSelection(ctl, efSelectedIds(list));
    efRefreshList(list);
    efSelectIds(list, Reselect(ctl));
}

// Series, year and counter are joined: with GIB, 2025 and 42 the result is GIB2025000000042.
QString ResponseNumber(TEFaturaEntegrator &ctl)
{
    const QString series = ctl.GetConfigValue(
        TEFaturaEntegrator::section(), u"Uygulama yaniti prefiks"_s, {}, u"GIB"_s);
    const QString year = QString::number(QDate::currentDate().year());
    // The series and year are part of the counter's name, so each pair counts on its own and a new
    // year starts a new counter.
    qint64 n = ctl.NextCounterNumber(u"EFATURAYANIT_"_s + series + year);
    if (n == 0)
        n = 1;
    // Nine digits are the least width, not a limit: a larger counter value makes the number
    // longer.
    return series + year + u"%1"_s.arg(n, 9, 10, QChar(u'0'));
}

void PrintSelected(TEFaturaEntegrator &ctl)
{
    const bool asReceived = ctl.GetConfigValue(TEFaturaEntegrator::section(),
                                u"Gelen Faturalarda Aslini Goster"_s, {}, u"0"_s)
        == u"1"_s;
    for (int id : efSelectedIds(ctl.SatisGrid)) {
        const std::unique_ptr<TEFFatura> invoice = LoadInvoice(ctl, id, {}, true);
        // The view gets a bare pointer to an invoice that is freed at the end of this round, so it
        // must not keep it after returning.
        ShowInvoiceView(ctl, invoice.get(), asReceived);
    }
}

// Watches the selection model the grid has at this moment. Without one nothing is connected, and a
// model set later is not followed, so the grid needs its model first. The connection ends with the
// receiver.
void efWatchSelection(QObject *list, QObject *receiver, const std::function<void()> &changed)
{
    if (QItemSelectionModel *selection = selectionOf(list))
        QObject::connect(selection, &QItemSelectionModel::selectionChanged, receiver, changed);
}

// An empty factory brings back the plain objects that efCreateAction makes itself.
void setEfActionFactory(EfActionFactory factory) { actionFactory() = std::move(factory); }

QObject *efCreateAction(
    QObject *owner, const QString &name, const QString &caption, std::function<void()> execute)
{
    QObject *act = nullptr;
    if (actionFactory()) {
        // The factory has to return an object, as its name and tool tip are set right below. The
        // body is moved into it and is gone from here afterwards.
        act = actionFactory()(owner, name, caption, std::move(execute));
    } else {
        act = new QObject(owner);
        act->setProperty("text", caption);
    }
    act->setObjectName(name);
    act->setProperty("toolTip", caption);
    return act;
}

void SaveSelectedAsXml(TEFaturaEntegrator &ctl)
{
    UserInteraction *u = efInteraction();
    // The name stays as chosen last for an invoice without an e-invoice number.
    QString fileName;
    for (int id : efSelectedIds(ctl.SatisGrid)) {
        const std::unique_ptr<TEFFatura> invoice = LoadInvoice(ctl, id, {}, true);
        if (!invoice->EFaturaNo.isEmpty())
            fileName = invoice->EFaturaNo + u".xml"_s;
        // Cancelling one dialog ends the whole command, not just this invoice; files already saved
        // stay. The chosen name comes back in fileName and is proposed again if the next invoice
        // has no number.
        if (!u || !u->askSaveFileName(u"E-Fatura Kaydet"_s, u"Fatura UBL_TR|*.xml"_s, fileName))
            return;
        const QByteArray text = invoice->UblDocument().toUtf8();
        // A file is written whole or left as it was.
        QSaveFile file(fileName);
        // QSaveFile replaces the target only at commit, so a short write or the exception below
        // leaves an existing file untouched.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            throw EfError(fileName + u" dosyası yazılamadı: "_s + file.errorString());
    }
}

namespace {
    EfQuickSetupForm &quickSetupForm()
    {
        static EfQuickSetupForm form;
        return form;
    }

    /// A connection string as the form shows it.
    QString shownConnection(sql::SqlConnection *c)
    {
        // Null and any connection that is no TCorvanaDB fail the cast and show as an empty text.
        const auto *db = dynamic_cast<TCorvanaDB *>(c);
        return db ? sql::maskConnectionString(db->ConnectionString()) : QString();
    }

    std::unique_ptr<TDDSet> setOn(
        sql::SqlConnection *c, const QString &table, const QString &select)
    {
        auto set = std::make_unique<TDDSet>();
        // The rows are written back into the table the select reads.
        set->eTableName = table;
        set->setConnection(c);
        set->setCommandText(select);
        return set;
    }

    /// A typed password goes to the database sealed; a sealed one stays as it is.
    void sealOnPost(TDDSet &set, const QList<EfSetupEdit> &edits)
    {
        // The edits are captured by copy because the hook lives as long as the dataset, while the
        // caller's list is a temporary.
        set.BeforePost = [edits](TDDSet &s) {
            for (const EfSetupEdit &e : edits) {
                TDDField *f = e.password ? s.findField(e.field) : nullptr;
                // The hook runs at every post, even when another field was edited; without the
                // isSealed test the stored password would be sealed a second time.
                if (f && !f->AsString().isEmpty() && !isSealed(f->AsString()))
                    f->setValue(efProtect(f->AsString()));
            }
        };
    }

    void sealSecretSettings(TDDSet &set)
    {
        // CONFIG holds one setting per row, so whether VALUESTR is secret depends on the KEYNAME
        // beside it, not on the column.
        set.BeforePost = [](TDDSet &s) {
            TDDField *key = s.findField(u"KEYNAME"_s);
            TDDField *value = s.findField(u"VALUESTR"_s);
            if (key && value && TEFaturaEntegrator::isSecretSetting(key->AsString())
                && !value->AsString().isEmpty() && !isSealed(value->AsString()))
                value->setValue(efProtect(value->AsString()));
        };
    }
} // namespace

// Either connection may be missing; its datasets then stay null and the loops below skip them. The
// columns are widened before any dataset opens, so that the rows are read from the table in its
// final shape.
EfQuickSetup::EfQuickSetup()
{
    sql::SqlConnection *accounting = TEFaturaEntegrator::accountingConnection();
    sql::SqlConnection *host = TEFaturaEntegrator::hostConnection();
    accountingText = shownConnection(accounting);
    hostText = shownConnection(host);
    // A password typed here is stored sealed, which the narrow columns of an older database do
    // not hold.
    for (sql::SqlConnection *c : { accounting, host })
        if (c)
            efWidenPasswordColumns(*c);
    if (accounting) {
        branch = setOn(accounting, u"SUBELER"_s, u"SELECT * FROM SUBELER"_s);
        accountingConfig = setOn(accounting, u"CONFIG"_s, configSql());
    }
    if (host) {
        company = setOn(host, u"OTEL"_s, u"SELECT * FROM OTEL"_s);
        hostConfig = setOn(host, u"CONFIG"_s, configSql());
    }
    for (TDDSet *set : { branch.get(), company.get() })
        if (set)
            sealOnPost(*set, set == branch.get() ? branchEdits() : companyEdits());
    for (TDDSet *set : { accountingConfig.get(), hostConfig.get() })
        if (set)
            sealSecretSettings(*set);
    // Opening comes last, when the hooks are attached, so no row can be posted without them.
    for (TDDSet *set : { branch.get(), accountingConfig.get(), company.get(), hostConfig.get() })
        if (set)
            set->open();
}

// Defined here, where TDDSet is a complete type, as deleting the owned datasets requires.
EfQuickSetup::~EfQuickSetup() = default;

QString EfQuickSetup::configSql()
{
    // The condition only limits what is read: a row added through the dataset must carry this
    // SECTIONSTR itself to be found at the next open.
    return u"SELECT * FROM [CONFIG]\r\nWHERE SECTIONSTR = 'EFaturaEnt'"_s;
}

// The third value marks a password column, and sealOnPost goes by that mark alone: a further
// secret column listed without it would be posted as typed.
QList<EfSetupEdit> EfQuickSetup::branchEdits()
{
    return { { u"Şube Adı"_s, u"SUBEADI"_s }, { u"Telefon"_s, u"TEL"_s }, { u"Faks"_s, u"FAX"_s },
        { u"Adres 1"_s, u"ADRES1"_s }, { u"Adres 2"_s, u"ADRES2"_s }, { u"İl"_s, u"IL"_s },
        { u"İlçe"_s, u"ILCE"_s }, { u"Yazışma Ünvanı"_s, u"YAZUNVANI"_s },
        { u"Vergi Dairesi"_s, u"SUBEVD"_s }, { u"Vergi No"_s, u"SUBEVDNO"_s },
        { u"E-Fatura Adresi"_s, u"EFATURA_WSDL"_s },
        { u"E-Fatura Kullanıcı"_s, u"EFATURA_KULLANICI"_s },
        { u"E-Fatura Parola"_s, u"EFATURA_PAROLA"_s, true },
        { u"Gönderici Etiketi"_s, u"EFATURA_GONETIKET"_s },
        { u"Posta Kutusu"_s, u"EFATURA_PKUTUSU"_s }, { u"Fatura Serisi"_s, u"EFATURA_PREFIKS"_s } };
}

// The e-invoice columns are named as in the branch table, but others differ: the tax number is
// VDNO here and SUBEVDNO there.
QList<EfSetupEdit> EfQuickSetup::companyEdits()
{
    return { { u"Otel Adı"_s, u"OTEL"_s }, { u"Telefon"_s, u"TEL"_s }, { u"Faks"_s, u"FAX"_s },
        { u"Adres"_s, u"ADRES"_s }, { u"İl"_s, u"IL"_s }, { u"İlçe"_s, u"ILCE"_s },
        { u"Yazışma Ünvanı"_s, u"UNVAN"_s }, { u"Vergi Dairesi"_s, u"VD"_s },
        { u"Vergi No"_s, u"VDNO"_s }, { u"E-Fatura Adresi"_s, u"EFATURA_WSDL"_s },
        { u"E-Fatura Kullanıcı"_s, u"EFATURA_KULLANICI"_s },
        { u"E-Fatura Parola"_s, u"EFATURA_PAROLA"_s, true },
        { u"Gönderici Etiketi"_s, u"EFATURA_GONETIKET"_s },
        { u"Posta Kutusu"_s, u"EFATURA_PKUTUSU"_s }, { u"Fatura Serisi"_s, u"EFATURA_PREFIKS"_s } };
}

void setEfQuickSetupForm(EfQuickSetupForm form) { quickSetupForm() = std::move(form); }

void OpenQuickSetup(TEFaturaEntegrator &)
{
    // Checked before EfQuickSetup is built, since its constructor already alters columns and opens
    // datasets.
    if (!quickSetupForm())
        throw EfError(u"E-Fatura Kolay Kurulum ekranı bu programda açılamıyor."_s);
    EfQuickSetup setup;
    // The setup lives on this stack frame, so the form must be finished with it when the call
    // returns.
    quickSetupForm()(setup);
}

void CorrectCounterCommand(
    TEFaturaEntegrator &ctl, int kind, const std::function<bool(QString &)> &chooseBranch)
{
    // The system password is the host's: without its data module nobody may move a counter.
    TFSDM *module = efHostDataModule();
    // Thrown before efCorrectCounter is reached, so no counter has changed when the user sees this
    // message.
    if (!module)
        throw EfError(u"Sayaç bakımı için sistem şifresi sorulamıyor; işlem yapılmadı."_s);
    efCorrectCounter(ctl, *module, kind, chooseBranch);
}

} // namespace vp
