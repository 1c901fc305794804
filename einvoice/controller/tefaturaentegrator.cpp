// The e-invoice controller: module state, factory, SQL and counter helpers, settings.
#include "einvoice/controller/tefaturaentegrator.h"

#include "core/secretseal.h"
#include "core/tcorvanadb.h"
#include "core/userinteraction.h"
#include "einvoice/controller/efloader.h"
#include "einvoice/controller/efupkeep.h"
#include "einvoice/controller/efviews.h"
#include "einvoice/integrators/gib/tefaturaentegrasyon.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqldialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;
using vp::EfError;
using vp::sql::SqlConnection;

namespace {

// Holds the state that every controller in the process shares: the kind of host, its two database
// connections, the server and one cached setting. CreateEntegrator fills it, SetupIntegrator
// builds the adapter and loads it from CONFIG, and ApplyBranch then lays the active branch's own
// values over those. Reads and writes without a given connection choose between the host and
// accounting databases by this state, so the host kind and connections must be set before a
// setting is read. Destroying a controller normally closes the connections for the whole module.
// The remaining code hands out counters, checks earlier invoices before a send and seals
// passwords.
struct ModuleState
{
    // Kinds 1 and 3 read settings through the host connection, the others through the accounting
    // connection; see queryConnection.
    int hostKind = 1;
    QString programName = u"HOTEL"_s;
    std::unique_ptr<TCorvanaDB> accounting;
    std::unique_ptr<TCorvanaDB> host;
    vp::sql::ServerConfig server;
    bool serverGiven = false;
    // Empty until RefreshUuidBeforeSend first asks. The answer is then kept across controllers, so
    // a later change in CONFIG is not seen by the running process.
    std::optional<bool> refreshUuid;
    // Not reset when connections are released, so connection names keep counting up for the life
    // of the process.
    int connectionCount = 0;
    /// A connection of the host program lent as the host connection (the preview by id).
    SqlConnection *lentHost = nullptr;
};

// The state is built at the first call, so it does not depend on the order in which static objects
// of different sources are initialised.
ModuleState &module()
{
    static ModuleState state;
    return state;
}

/// The module's host connection: a lent one, else its own.
SqlConnection *hostOf(const ModuleState &m)
{
    // Gives null when there is neither, which callers such as queryConnection have to test for.
    return m.lentHost ? m.lentHost : static_cast<SqlConnection *>(m.host.get());
}

// Without a user interface, as in a service, the text goes to the log. It is passed as an argument
// to "%s", so a percent sign inside it is not read as a format.
void showError(const QString &text)
{
    if (vp::UserInteraction *ui = vp::efInteraction())
        ui->showMessage(vp::MessageKind::Error, text);
    else
        qWarning("%s", qPrintable(text));
}

// Gives a connection that has already been opened. While it is being prepared the unique_ptr owns
// it, so an exception on the way frees it and the caller's old pointer stays as it was.
std::unique_ptr<TCorvanaDB> connectionFor(const QString &connectionString)
{
    ModuleState &m = module();
    // A name no connection of the process has: the plug-in library's copy of the module counts
    // its own.
    QString name;
    // The number is raised before each try: if "efatura-1" is taken, the next try is "efatura-2".
    do
        name = u"efatura-%1"_s.arg(++m.connectionCount);
    while (QSqlDatabase::contains(name));
    auto c = std::make_unique<TCorvanaDB>(name);
    c->setServer(m.server);
    c->SetConnectionString(connectionString);
    c->open();
    return c;
}

// The base class holds plain pointers to these connections, so they are cleared before the objects
// are destroyed; the other order would leave them dangling for a moment. A lent host connection
// belongs to its lender and is not touched.
void releaseConnections()
{
    ModuleState &m = module();
    TEFaturaEntegratorBase::SetLogConnection(nullptr);
    TEFaturaEntegratorBase::SetConnections(nullptr, nullptr);
    if (m.host)
        m.host->close();
    m.host.reset();
    if (m.accounting)
        m.accounting->close();
    m.accounting.reset();
}

// Tells a missing object ("nil") from one without a name ("(adsız)") in the failure text of
// CreateEntegrator.
QString objectText(const QObject *o)
{
    return o ? (o->objectName().isEmpty() ? u"(adsız)"_s : o->objectName()) : u"nil"_s;
}

// For display in messages only: quotes inside the text are not doubled, so the result is not fit
// for SQL.
QString quotedArg(const QString &text) { return text.isEmpty() ? u"''"_s : u'\'' + text + u'\''; }

// A connection string can carry a password, so the message shows only whether one was given.
QString hiddenConnection(const QString &text)
{
    return text.isEmpty() ? u"''"_s : u"** Bağlantı metni gizlenmiştir **"_s;
}

// Ends with an open bracket; the callers append the database's message and the closing one.
const QString counterFailure
    = u"Sıradaki Fis No Okunamıyor; Sayaclar Dosyasına Bakım Yaptırınız.("_s;

} // namespace

// Turns the program name given by the host into the number that steers the connections and the
// name under which CONFIG keeps the settings. Case does not matter: "corvanav4" gives kind 1 and
// "HOTEL". An unknown name gives nullopt, on which CreateEntegrator refuses.
std::optional<EfHostKind> efHostKindOf(const QString &program)
{
    // KVSV4 and SERVICE differ in kind but share one name, and so one set of settings. The blank
    // at the end of "KVS " is part of the name, and SetupIntegrator spells it the same way.
    static const QList<std::pair<QString, EfHostKind>> kinds {
        { u"KVSV4"_s, { 0, u"KVS "_s } },
        { u"CORVANAV4"_s, { 1, u"HOTEL"_s } },
        { u"HALVEXA"_s, { 2, u"HALVEXA"_s } },
        { u"ENTEGRATOR"_s, { 3, u"EFaturaEnt"_s } },
        { u"SERVICE"_s, { 4, u"KVS "_s } },
    };
    for (const auto &[name, kind] : kinds) {
        if (name.compare(program, Qt::CaseInsensitive) == 0)
            return kind;
    }
    return std::nullopt;
}

// The engine's upkeep makes the views of this controller's loaders.
TEFaturaEntegrator::TEFaturaEntegrator() { vp::efInstallViewBuilder(); }

// The connections belong to the module, not to this object, so another controller still alive
// loses them too unless m_keepModuleConnections is set. The adapter is a member and is destroyed
// after this body, when the connections are already gone.
TEFaturaEntegrator::~TEFaturaEntegrator()
{
    if (!m_keepModuleConnections)
        releaseConnections();
    AlisGrid = nullptr;
    SatisGrid = nullptr;
}

// The section holds the live settings and testSection those of test mode; both are matched against
// SECTIONSTR in CONFIG.
QString TEFaturaEntegrator::section() { return u"EFaturaEnt"_s; }
QString TEFaturaEntegrator::testSection() { return u"EFaturaEnt - Test"_s; }

int TEFaturaEntegrator::hostKind() { return module().hostKind; }
void TEFaturaEntegrator::setHostKind(int kind) { module().hostKind = kind; }
QString TEFaturaEntegrator::programName() { return module().programName; }
SqlConnection *TEFaturaEntegrator::hostConnection() { return hostOf(module()); }
// Null when no accounting database was given; requireAccountingConnection is the variant that
// throws instead.
SqlConnection *TEFaturaEntegrator::accountingConnection() { return module().accounting.get(); }

// For work that cannot go on without the accounting database: the connection is reopened if
// needed, and a missing one becomes an error with a text for the user.
SqlConnection &TEFaturaEntegrator::requireAccountingConnection()
{
    SqlConnection *c = accountingConnection();
    if (!c)
        throw vp::EfError(u"Muhasebe veritabanı bağlantısı tanımlı değil."_s);
    c->ensureOpen();
    return *c;
}

// The reference holds only until SetupIntegrator or setEntegrator replaces the adapter, so it
// should not be kept across those calls.
TEFaturaEntegratorBase &TEFaturaEntegrator::RequireEntegrator() const
{
    if (!m_entegrator)
        throw vp::EfError(u"Entegratör ayarlarınızı kontrol ediniz!"_s);
    return *m_entegrator;
}

// Puts a connection of the host in place of the module's own for the life of this object. The
// former values are taken in the initialiser list, before the body overwrites them, so that the
// destructor can put them back; the accounting connection stays the same.
EfLentHostConnection::EfLentHostConnection(SqlConnection &connection)
    : m_previous(module().lentHost)
    , m_previousHost(vp::efHostConnection())
    , m_previousAccounting(vp::efAccountingConnection())
{
    module().lentHost = &connection;
    TEFaturaEntegratorBase::SetConnections(m_previousAccounting, &connection);
}

// Restores what was found rather than null, so lending can be nested as long as the inner object
// goes first. The lent connection has to live at least as long as this object.
EfLentHostConnection::~EfLentHostConnection()
{
    module().lentHost = m_previous;
    TEFaturaEntegratorBase::SetConnections(m_previousAccounting, m_previousHost);
}

// Read by connectionFor when a connection is made, so it has to be called before CreateEntegrator;
// connections already open are not changed here.
void TEFaturaEntegrator::setServer(const vp::sql::ServerConfig &server)
{
    module().server = server;
    module().serverGiven = true;
}

namespace vp {
// These three are filled by SetupIntegrator and shared by the whole process, not kept per
// controller.
bool AlindiIsaretle = false;
QString ErpKodu;
QString BelgeVersiyon;
}

// The same value again does nothing. The first value that differs from the stored one is
// remembered even without an adapter, though ApplyBranch then changes nothing.
void TEFaturaEntegrator::setAktifSubeID(const QString &value)
{
    if (value == m_aktifSubeId)
        return;
    m_aktifSubeId = value;
    ApplyBranch(value);
}

// Reads the settings, makes the adapter and loads it. A missing or unknown integrator gives false,
// or an EfError when raiseErrors is set; database errors come through in both cases, which is why
// CreateEntegrator catches SqlError itself. On each refusal the old adapter is dropped, so none
// stays in use with settings that no longer hold.
bool TEFaturaEntegrator::SetupIntegrator(bool raiseErrors)
{
    const QString s = section();
    const int kind = module().hostKind;
    // Kind 3 keeps its other settings under "EFaturaEnt" but shares this one with kind 1 under
    // "HOTEL", so the module's own program name cannot be used here.
    const QString xsltProgram = (kind == 1 || kind == 3) ? u"HOTEL"_s
        : kind == 2                                      ? u"HALVEXA"_s
                                                         : u"KVS "_s;
    // Read before the switch is tested, so that its row exists in CONFIG and can be filled in
    // while the integrator is still off.
    const QString name = GetConfigValue(s, u"Entegrator Firmasi"_s);
    vp::XsltSubeBazli
        = GetConfigValue(s, u"Default XSLT ler Sube Bazli Olsun"_s, xsltProgram, u"0"_s) == u"1"_s;
    // The default is "0": on a new database the integrator stays off until someone turns it on.
    if (GetConfigValue(s, u"Entegrator Kullaniliyor"_s, {}, u"0"_s) != u"1"_s) {
        m_entegrator.reset();
        if (raiseErrors)
            throw EfError(u"Lütfen entegratör ayarlarınızı kontrol edin."_s);
        return false;
    }
    if (name.isEmpty()) {
        m_entegrator.reset();
        if (raiseErrors)
            throw EfError(
                u"\"Entegrator Firmasi\" parametresine çalıştığınız firmanın adını yazın."_s);
        return false;
    }
    // The upper-case name serves both the factory and the key of the setting below, so the way the
    // user typed it does not matter.
    const QString upper = name.toUpper();
    vp::registerIntegratorAdapters();
    try {
        m_entegrator = CreateIntegratorByName(upper);
    } catch (const vp::SilentAbort &) {
        // The factory has said which name it does not know.
        m_entegrator.reset();
    }
    // The integrator's name is part of the key, so each integrator keeps its own answer; the
    // default is to mark.
    vp::AlindiIsaretle
        = GetConfigValue(s, u"Entegrator Fatura Alindiginda Isaretle "_s + upper, {}, u"1"_s)
        == u"1"_s;
    // For other integrators the setting is neither read nor created, and ErpKodu keeps its former
    // value.
    if (upper.contains(u"CYBERSOFT"_s))
        vp::ErpKodu = ErpKoduSetting();
    vp::BelgeVersiyon = BelgeVersiyonSetting();
    if (!m_entegrator) {
        if (raiseErrors)
            throw EfError(
                name + u" isimli entegratör desteklenmiyor yada yanlış yazılmış olabilir."_s);
        return false;
    }
    // From here on the adapter has to be in m_entegrator already, because GidenWsdl and its
    // siblings ask it for the test defaults they write into CONFIG.
    TEFaturaEntegratorBase &a = *m_entegrator;
    const bool test = IsTestMode();
    a.TestMode = test;
    a.WsdlAdres = GidenWsdl();
    a.UserName = GidenKullaniciAdi();
    a.Password = GidenParola();
    a.subeKodu = FaturaSubeKodu();
    a.ArsivWsdlAdres = ArsivWsdl();
    a.ArsivUserName = ArsivKullaniciAdi();
    a.ArsivPassword = ArsivParola();
    a.ArsivKasaKodu = ArsivKasaKodu();
    a.ArsivSubeKodu = ArsivSubeKodu();
    if (test) {
        // Their rows exist from the first set-up on, so that they can be filled in.
        TestSaticiVkn();
        TestAliciVkn();
        GelenWsdl();
        GelenKullaniciAdi();
        GelenParola();
    }
    // The adapter first says whether it can handle both formats. Only then is the setting read,
    // and it can switch the ability off but never on for an adapter that lacks it.
    if (a.XMLveUBL_TRCiftDestek)
        a.XMLveUBL_TRCiftDestek
            = GetConfigValue(s, u"Faturalar UBL_TR formatında gönderilsin"_s, {}, u"1"_s) == u"1"_s;
    ModuleState &m = module();
    // The accounting database takes the log when there is one, else the host. This is set before
    // the upkeep, which needs to know where the log table goes.
    TEFaturaEntegratorBase::SetLogConnection(
        m.accounting ? static_cast<SqlConnection *>(m.accounting.get()) : hostOf(m));
    vp::efControllerUpkeep();
    vp::efEnsureDefaultStyleSheets(vp::efProgramFolder());
    // The callbacks capture this controller. That holds because the controller owns the adapter,
    // so the adapter does not outlive it there.
    a.OnGetFaturaByUUID = [this](const QString &uuid, std::unique_ptr<TEFFatura> &invoice) {
        GetFaturaByUUID(*this, uuid, invoice);
    };
    // The last number is kept per document type, as the type is the front part of the key; it is
    // always written to the live section, also in test mode.
    a.OnSetLastDocumentNo = [this](const QString &belgeNo, const QString &belgeTipi) {
        SetConfigValue(section(), belgeTipi + u" Son Alinan Belge No"_s, belgeNo);
    };
    a.Timeout = TimeoutSetting();
    // The adapter's own settings (built-in endpoints, access codes) are e-invoice settings too.
    a.OnReadSetting = [this](const QString &key, const QString &defaultValue) {
        // A key the adapter asks for the first time is stored with the adapter's default, and so
        // becomes visible and editable in CONFIG.
        return GetConfigValue(section(), key, {}, defaultValue);
    };
    return true;
}

// Lays the branch's row over the values from SetupIntegrator. The row comes from OTEL or SUBELER
// in the host, or from SUBELER in the accounting database; test settings override it at the end.
// An id that is not a number, or a row that is not found, leaves the adapter as it was.
void TEFaturaEntegrator::ApplyBranch(const QString &subeId)
{
    if (!m_entegrator)
        return;
    TEFaturaEntegratorBase &a = *m_entegrator;
    ModuleState &m = module();
    bool ok = false;
    const int branch = subeId.toInt(&ok);
    if (!ok)
        return;
    // Kind 1 looks in the host for any branch, kind 3 only for -1. With kind 3, branch 5 is
    // therefore looked up in the accounting database.
    const bool companyInHost = m.hostKind == 1 || (m.hostKind == 3 && branch == -1);
    QSqlRecord row;
    bool fromBranch = false;
    // Copies the first row and then frees the statement, so another query can run while the values
    // are still in use. When nothing is found, the former row stays.
    auto take = [&](SqlConnection &c, const QString &sql, const QVariantList &values) {
        QSqlQuery &q = OpenQuery(sql, &c, values);
        const bool found = q.next();
        if (found)
            row = q.record();
        q.finish();
        return found;
    };
    // Named one by one, so SUBELER must have all of them or the query fails; OTEL is read with *
    // and its columns are tested before use.
    const QString branchColumns
        = u"EFATURA_SUBEKODU, SUBEKODU, EARSIV_KASAKODU, "
          u"EFATURA_GONETIKET, EFATURA_PKUTUSU, SUBEVDNO, EFATURA_WSDL, "
          u"EFATURA_KULLANICI, EFATURA_PAROLA, EARSIV_WSDL, "
          u"EARSIV_KULLANICI, EARSIV_PAROLA, EFATURA_PREFIKS, "
          u"EARSIV_PREFIKS, EFATURA_ONLINE_PREFIKS, EARSIV_ONLINE_PREFIKS"_s;
    if (companyInHost && hostOf(m)) {
        if (!take(*hostOf(m), u"SELECT * FROM OTEL"_s, {}))
            return;
        // An OTEL table without this column leaves the labels, prefixes and tax number alone; the
        // addresses and users further down are still tried.
        if (row.indexOf(u"EFATURA_SUBEDENOKU"_s) >= 0) {
            // Here the company sends with a branch's data. The flag is tested before take replaces
            // the OTEL row with the SUBELER row, and from then on row means the branch. Id -1
            // names no certain branch, so one that has a tax number is taken.
            if (row.value(u"EFATURA_SUBEDENOKU"_s).toBool()) {
                const bool found = branch == -1
                    ? take(*hostOf(m),
                        u"SELECT TOP 1 "_s + branchColumns
                            + u" FROM SUBELER WHERE SUBEVDNO IS NOT NULL AND SUBEVDNO <> ''"_s,
                        {})
                    : take(*hostOf(m),
                        u"SELECT "_s + branchColumns + u" FROM SUBELER WHERE SUBEID = ?"_s,
                        { branch });
                if (!found)
                    return;
                fromBranch = true;
            }
            const auto text = [&](const char *column) {
                return row.value(QString::fromLatin1(column)).toString();
            };
            a.GondericiEtiket = text("EFATURA_GONETIKET");
            a.PostaKutusu = text("EFATURA_PKUTUSU");
            // The number's column has another name in each table. Blanks are removed so that "123
            // 456 7890" becomes ten characters and passes the length check below.
            a.VKN_TCKN = text(fromBranch ? "SUBEVDNO" : "VDNO").remove(u' ');
            a.subeKodu = text("EFATURA_SUBEKODU");
            FaturaPre = text("EFATURA_PREFIKS");
            FaturaOnlinePre = text("EFATURA_ONLINE_PREFIKS");
            ArsivPre = text("EARSIV_PREFIKS");
            ArsivOnlinePre = text("EARSIV_ONLINE_PREFIKS");
            // The archive's branch code also changes column: SUBEKODU in SUBELER, EARSIV_SUBEKODU
            // in OTEL.
            a.ArsivSubeKodu = text(fromBranch ? "SUBEKODU" : "EARSIV_SUBEKODU");
            a.ArsivKasaKodu = text("EARSIV_KASAKODU");
        }
    } else {
        // Id -1 is not looked up in the accounting database; the adapter then keeps the general
        // settings.
        if (branch == -1 || !m.accounting)
            return;
        if (!take(*m.accounting, u"SELECT "_s + branchColumns + u" FROM SUBELER WHERE SUBEID = ?"_s,
                { branch }))
            return;
        const auto text
            = [&](const char *column) { return row.value(QString::fromLatin1(column)).toString(); };
        a.GondericiEtiket = text("EFATURA_GONETIKET");
        a.PostaKutusu = text("EFATURA_PKUTUSU");
        a.VKN_TCKN = text("SUBEVDNO").remove(u' ');
        a.subeKodu = text("EFATURA_SUBEKODU");
        FaturaPre = text("EFATURA_PREFIKS");
        FaturaOnlinePre = text("EFATURA_ONLINE_PREFIKS");
        ArsivPre = text("EARSIV_PREFIKS");
        ArsivOnlinePre = text("EARSIV_ONLINE_PREFIKS");
        a.ArsivSubeKodu = text("SUBEKODU");
        a.ArsivKasaKodu = text("EARSIV_KASAKODU");
    }
    // Gives an empty text for a column the row does not have, so the tests below treat a missing
    // column like an empty one.
    const auto value = [&](const QString &column) {
        return row.indexOf(column) >= 0 ? row.value(column).toString() : QString();
    };
    // A blank address does not overwrite the one from the general settings, so a branch has to
    // fill in only what differs.
    if (!value(u"EFATURA_WSDL"_s).trimmed().isEmpty())
        a.WsdlAdres = value(u"EFATURA_WSDL"_s);
    if (!value(u"EARSIV_WSDL"_s).trimmed().isEmpty())
        a.ArsivWsdlAdres = value(u"EARSIV_WSDL"_s);
    // Has to come after the row's values, or the branch's live address and user would stay in
    // force in test mode. GondericiEtiket, PostaKutusu and subeKodu are not replaced and stay as
    // the row gave them.
    if (IsTestMode()) {
        a.WsdlAdres = GidenWsdl();
        a.UserName = GidenKullaniciAdi();
        a.Password = GidenParola();
        a.VKN_TCKN = TestSaticiVkn();
        a.ArsivWsdlAdres = ArsivWsdl();
        a.ArsivUserName = ArsivKullaniciAdi();
        a.ArsivPassword = ArsivParola();
        a.ArsivSubeKodu = ArsivSubeKodu();
        a.ArsivKasaKodu = ArsivKasaKodu();
    } else {
        // The password columns are kept sealed and opened only to be handed to the adapter.
        if (!value(u"EFATURA_KULLANICI"_s).isEmpty()) {
            a.UserName = value(u"EFATURA_KULLANICI"_s);
            a.Password = vp::efUnprotect(value(u"EFATURA_PAROLA"_s));
        }
        if (!value(u"EARSIV_KULLANICI"_s).isEmpty()) {
            a.ArsivUserName = value(u"EARSIV_KULLANICI"_s);
            a.ArsivPassword = vp::efUnprotect(value(u"EARSIV_PAROLA"_s));
        }
    }
    // A company's tax number has ten digits and a personal identity number eleven. Only the length
    // is tested, and the warning does not stop the work.
    if (a.VKN_TCKN.size() != 10 && a.VKN_TCKN.size() != 11) {
        if (vp::UserInteraction *ui = vp::efInteraction())
            ui->showMessage(vp::MessageKind::Warning,
                a.VKN_TCKN + u" vergi kimlik numaranızın doğru olduğundan emin olun."_s);
    } else if (FaturaPre.isEmpty()) {
        // Used only when the row gave no prefix. The key contains the tax number, so the prefix
        // follows the taxpayer; with a number of the wrong length this point is not reached and no
        // row is made for it.
        FaturaPre = GetConfigValue(section(), u"Fatura prefiks "_s + a.VKN_TCKN);
    }
}

// Null is allowed and leaves the controller without an adapter. No setting is loaded into the new
// one here; SetupIntegrator and ApplyBranch do that.
void TEFaturaEntegrator::setEntegrator(std::unique_ptr<TEFaturaEntegratorBase> adapter)
{
    m_entegrator = std::move(adapter);
}

// Gives an empty text without an adapter, where RequireEntegrator would throw.
QString TEFaturaEntegrator::EntegratorAdi() const
{
    return m_entegrator ? m_entegrator->EntegratorAdi() : QString();
}

// Entry point for the host program, which owns the controller it gets. Errors are shown and not
// thrown. Null comes back when the program is unknown or the constructor fails; an error after
// construction is shown, but the controller is still returned.
TEFaturaEntegrator *CreateEntegrator(QObject *app, QObject *sender, const QString &program,
    const QString &kvsDb, const QString &otelDb, QObject *alisGrid, QObject *satisGrid,
    const QString &subeId, const QString &fisTurId)
{
    TEFaturaEntegrator *result = nullptr;
    const std::optional<EfHostKind> kind = efHostKindOf(program);
    if (!kind) {
        showError(u"'"_s + program + u"' Progamının bu sürümü modülde desteklenmemektedir.\n\n"_s
            + u"Güncel sürüme yükseltmek için bayiniz ile irtibat kurunuz."_s);
    } else {
        try {
            result = new TEFaturaEntegrator;
            result->m_hostForm = sender;
            // The kind and name go in first, because each setting read below depends on them to
            // find its database and its rows.
            ModuleState &m = module();
            m.hostKind = kind->kind;
            m.programName = kind->programName;
            // An empty connection string leaves the module's connection as it is and does not
            // close it.
            if (!kvsDb.isEmpty())
                m.accounting = connectionFor(kvsDb);
            if (!otelDb.isEmpty())
                m.host = connectionFor(otelDb);
            // The log's place as the set-up gives it, so that the upkeep makes EFATURA_LOG there
            // (a park host has no accounting database).
            TEFaturaEntegratorBase::SetLogConnection(
                m.accounting ? static_cast<SqlConnection *>(m.accounting.get()) : hostOf(m));
            TEFaturaEntegratorBase::SetConnections(m.accounting.get(), m.host.get());
            result->AlisGrid = alisGrid;
            result->SatisGrid = satisGrid;
            result->FisTurID = fisTurId;
            // Without a database there is nothing to set up and no setting to read.
            if (m.accounting || m.host) {
                // SetupIntegrator can fail after it has stored the adapter, so the catch removes
                // it; a half-loaded adapter would otherwise look ready. Other exceptions go on to
                // the outer handler.
                try {
                    result->SetupIntegrator(false);
                } catch (const vp::sql::SqlError &) {
                    // Set up without raising: the controller stays without an adapter.
                    result->setEntegrator(nullptr);
                }
                // Comes after the set-up, because the branch's values have to overwrite the
                // general ones.
                result->setAktifSubeID(subeId);
                const QString s = TEFaturaEntegrator::section();
                // The results are not used: the calls create both rows with their defaults, so
                // that they can be changed before CheckOlderUnsent first needs them.
                result->GetConfigValue(s,
                    u"EFaturalarda Onceki Tarihli Gonderilmemis Fatura Kontrolu Yapilsin"_s, {},
                    u"0"_s);
                result->GetConfigValue(s,
                    u"EFaturalarda Onceki Tarihli Gonderilmemis Fatura Varsa Durdur"_s, {}, u"1"_s);
            }
        } catch (const std::exception &e) {
            showError(u"'"_s + program
                + u"' Programı 'CreateEntegrator' fonksiyonu içerisinde bir hata oluştu!\n\n"_s
                + u"Hata Detayı:\n"_s + vp::sql::errorMessage(e));
        }
    }
    // Reached only without a controller. The message lists the arguments so that the caller can be
    // corrected, with both connection strings hidden.
    if (!result) {
        showError(
            u"Entegrator OLUŞTURULAMADI!\r\n\r\nUYARI: Çağıran uygulama içerisindefonksiyonun 'nil' dönüşünü kontrol ediniz!\r\n\r\nHata Detayı:\r\nCreateEntegrator(\r\n"_s
            + u"App = "_s + objectText(app) + u",\r\n"_s + u"Sender = "_s + objectText(sender)
            + u",\r\n"_s + u"AProgram = "_s + quotedArg(program) + u",\r\n"_s + u"AKVSDB = "_s
            + hiddenConnection(kvsDb) + u",\r\n"_s + u"AOTELDB = "_s + hiddenConnection(otelDb)
            + u",\r\n"_s + u"AAlisGrid = "_s + objectText(alisGrid) + u",\r\n"_s
            + u"ASatisGrid = "_s + objectText(satisGrid) + u",\r\n"_s + u"ASubeID = "_s
            + quotedArg(subeId) + u",\r\n"_s + u"AFisTurID = "_s + quotedArg(fisTurId)
            + u",\r\n)\r\n\r\nresult: CreateEntegrator = nil"_s);
    }
    return result;
}

// ---- SQL helpers ----

SqlConnection &TEFaturaEntegrator::queryConnection(SqlConnection *given) const
{
    // The default for reading follows the host kind: 1 and 3 use the host, the others the
    // accounting database, even when both are open.
    ModuleState &m = module();
    SqlConnection *c = given;
    if (!c)
        c = (m.hostKind == 1 || m.hostKind == 3) ? hostOf(m) : m.accounting.get();
    if (!c)
        throw EfError(u"E-Fatura veritabanı bağlantısı tanımlı değil."_s);
    c->ensureOpen();
    return *c;
}

SqlConnection &TEFaturaEntegrator::execConnection(SqlConnection *given) const
{
    // The default for writing is the host whenever there is one, whatever the kind. With kind 0
    // and both databases open, a read goes to accounting and a write to the host, so code that
    // must write where it has read passes the connection itself.
    ModuleState &m = module();
    SqlConnection *c = given;
    if (!c)
        c = hostOf(m) ? hostOf(m) : m.accounting.get();
    if (!c)
        throw EfError(u"E-Fatura veritabanı bağlantısı tanımlı değil."_s);
    c->ensureOpen();
    return *c;
}

QSqlQuery &TEFaturaEntegrator::OpenQuery(
    const QString &sql, SqlConnection *connection, const QVariantList &values)
{
    // The connection's kept statement: its rows are read before the same text runs again.
    return queryConnection(connection).query(sql, values);
}

int TEFaturaEntegrator::ExecSql(
    const QString &sql, SqlConnection *connection, const QVariantList &values)
{
    // Without values the text goes to the server as it stands; with values they are bound to its
    // question marks in order.
    SqlConnection &c = execConnection(connection);
    return values.isEmpty() ? c.execute(sql) : c.execute(sql, values);
}

// Uses the writing connection for a read, so that the counter is looked up in the database where
// DeleteCounter and InsertCounter change it. The caller still has to call next().
QSqlQuery &TEFaturaEntegrator::CounterRow(const QString &name, SqlConnection *connection)
{
    return OpenQuery(u"SELECT SIRANO FROM SAYACLAR WHERE [TABLENAME] = ?"_s,
        &execConnection(connection), { name });
}

void TEFaturaEntegrator::DeleteCounter(const QString &name, SqlConnection *connection)
{
    ExecSql(u"DELETE FROM SAYACLAR WHERE [TABLENAME] = ?"_s, connection, { name });
}

// The parameters are value first, name second; the list bound to the statement has them the other
// way round, in the order of the columns.
void TEFaturaEntegrator::InsertCounter(qint64 value, const QString &name, SqlConnection *connection)
{
    ExecSql(
        u"INSERT INTO SAYACLAR ([TABLENAME], SIRANO) VALUES (?, ?)"_s, connection, { name, value });
}

// A NULL number counts as 0 and becomes 1. When the counter has no row nothing is changed, and no
// error is given.
void TEFaturaEntegrator::IncrementCounter(const QString &name, SqlConnection *connection)
{
    ExecSql(u"UPDATE SAYACLAR SET SIRANO = ISNULL(SIRANO, 0) + 1 WHERE [TABLENAME] = ?"_s,
        connection, { name });
}

// Gives the stored number without raising it: with 7 stored it returns 7 and leaves 7. A missing
// or NULL counter returns 1 and stores 2.
qint64 TEFaturaEntegrator::PeekCounter(const QString &name, SqlConnection *connection)
{
    try {
        QSqlQuery &q = CounterRow(name, connection);
        if (q.next() && !q.value(0).isNull())
            return q.value(0).toLongLong();
        q.finish();
        // Removes a row whose number is NULL before the new one goes in, so the name does not end
        // up with two rows.
        DeleteCounter(name, connection);
        InsertCounter(2, name, connection);
        return 1;
    } catch (const vp::sql::SqlError &e) {
        throw EfError(counterFailure + e.message() + u')');
    }
}

// Unlike PeekCounter, this takes the number at once, so a number whose document is then given up
// is not handed out again.
qint64 TEFaturaEntegrator::NextCounterNumber(const QString &name, SqlConnection *connection)
{
    try {
        SqlConnection &c = execConnection(connection);
        // The key allocator reads and raises the stored number in one statement on the
        // server, so that two workstations never get one number; a new counter gives 1.
        return c.allocateKey(name, QString());
    } catch (const vp::sql::SqlError &e) {
        throw EfError(counterFailure + e.message() + u')');
    }
}

// Gives the tax number of the company or the branch. With kinds 1 and 3, OTEL decides whether its
// own VDNO or the branch's number counts; with the others, a test number comes before the
// branch's. No OTEL row gives an empty text, while a branch without a number is an error.
QString TEFaturaEntegrator::BranchTaxNumber(int subeId)
{
    ModuleState &m = module();
    const auto branchNumber = [&](SqlConnection *c) {
        if (!c)
            throw EfError(u"Şube tanımsız"_s);
        QSqlQuery &q = OpenQuery(u"SELECT SUBEVDNO FROM SUBELER WHERE SUBEID = ?"_s, c, { subeId });
        const QString number = q.next() ? q.value(0).toString().trimmed() : QString();
        q.finish();
        if (number.isEmpty())
            throw EfError(u"Şube tanımsız"_s);
        return number;
    };
    if (m.hostKind == 1 || m.hostKind == 3) {
        QSqlQuery &q = OpenQuery(u"SELECT * FROM OTEL"_s, hostOf(m));
        if (!q.next())
            return {};
        // The record is a copy, so it can still be read after the statement is freed and another
        // one has run.
        const QSqlRecord row = q.record();
        q.finish();
        // The column can be missing from OTEL; the index is then -1 and the company's own number
        // is used.
        const int own = row.indexOf(u"EFATURA_SUBEDENOKU"_s);
        if (own >= 0 && row.value(own).toBool())
            return branchNumber(hostOf(m));
        return row.value(u"VDNO"_s).toString();
    }
    // Empty outside test mode, so the branch is then asked.
    const QString test = TestAliciVkn();
    return test.isEmpty() ? branchNumber(m.accounting.get()) : test;
}

// True for a table as well as for a view of that name; false without an accounting database, so
// callers need no test of their own.
bool TEFaturaEntegrator::HasAccountingLedger()
{
    SqlConnection *c = module().accounting.get();
    if (!c)
        return false;
    c->ensureOpen();
    return c->tableExists(u"QMUH_FATURA"_s) || c->viewExists(u"QMUH_FATURA"_s);
}

// ---- settings ----

bool TEFaturaEntegrator::isSecretSetting(const QString &key)
{
    // The keys are compared exactly, case included, and in either section. A new password setting
    // has to be added here, or it is stored in clear text; taking one out would hand its sealed
    // text to the adapter as the password.
    static const QStringList keys { u"Parola"_s, u"Parola Arsiv"_s,
        u"Test Entegrator Giden Parola"_s, u"Test Entegrator Arsiv Giden Parola"_s,
        u"Test Entegrator Gelen Parola"_s, TEFaturaEntegrasyon::erisimKoduKey(),
        u"E-Arsiv Iptal Sifresi"_s };
    return keys.contains(key);
}

// Looks a setting up and creates it when missing, so this read can also write. The default counts
// only the first time: once the row exists its value is returned, even an empty one, and changing
// the default in the code no longer affects that database.
QString TEFaturaEntegrator::GetConfigValue(const QString &section, const QString &key,
    const QString &programName, const QString &defaultValue)
{
    // An empty program name means the module's own; SetupIntegrator passes another to share the
    // style sheet setting.
    const QString prog = programName.isEmpty() ? module().programName : programName;
    const bool secret = isSecretSetting(key);
    QSqlQuery &q = OpenQuery(
        u"SELECT VALUESTR FROM CONFIG WHERE PROGNAME = ? AND SECTIONSTR = ? AND KEYNAME = ?"_s,
        nullptr, { prog, section, key });
    if (q.next()) {
        const QString value = q.value(0).toString();
        // The value is copied before the statement is freed, and opened only afterwards, since
        // opening can throw.
        q.finish();
        return secret ? vp::efUnprotect(value) : value;
    }
    q.finish();
    // Written where it was looked for, so that the next read finds it.
    ExecSql(u"INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) VALUES (?, ?, ?, ?)"_s,
        &queryConnection(nullptr),
        { prog, section, key, secret ? vp::efProtect(defaultValue) : defaultValue });
    return defaultValue;
}

// Updates the row or inserts it when missing, always under the module's own program name. Secret
// values are sealed first, so CONFIG does not receive them in clear text.
void TEFaturaEntegrator::SetConfigValue(
    const QString &section, const QString &key, const QString &value)
{
    const QString prog = module().programName;
    const QString stored = isSecretSetting(key) ? vp::efProtect(value) : value;
    QSqlQuery &q = OpenQuery(
        u"SELECT CONFIGID FROM CONFIG WHERE PROGNAME = ? AND SECTIONSTR = ? AND KEYNAME = ?"_s,
        nullptr, { prog, section, key });
    const bool found = q.next();
    // The id is read before the statement is freed; the update then goes to this one row.
    const QVariant id = found ? q.value(0) : QVariant();
    q.finish();
    if (!found) {
        ExecSql(
            u"INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) VALUES (?, ?, ?, ?)"_s,
            &queryConnection(nullptr), { prog, section, key, stored });
    } else {
        ExecSql(u"UPDATE CONFIG SET VALUESTR = ? WHERE CONFIGID = ?"_s, &queryConnection(nullptr),
            { stored, id });
    }
}

// Asked from the database each time, so a change takes effect at the next read. Any value other
// than "1" means off.
bool TEFaturaEntegrator::IsTestMode()
{
    return GetConfigValue(testSection(), u"Test Devrede"_s, {}, u"0"_s) == u"1"_s;
}

bool TEFaturaEntegrator::AutoNumberOnSend()
{
    return GetConfigValue(section(), u"Gonderimde Otomatik E-Fatura Numarasi Ver"_s, {}, u"1"_s)
        == u"1"_s;
}

bool TEFaturaEntegrator::RefreshUuidBeforeSend()
{
    // A reference into the module's state, so the answer stored below outlives this controller.
    std::optional<bool> &cached = module().refreshUuid;
    if (!cached)
        cached = GetConfigValue(section(), u"Fatura gondermeden once UUID yenilensin"_s, {}, u"0"_s)
            == u"1"_s;
    return *cached;
}

// In test mode the test setting wins if it is not empty; a blank one falls back to the live
// setting. With the test user left blank, for example, the live user is sent to the test address.
QString TEFaturaEntegrator::testOrProduction(
    const QString &testKey, const QString &productionKey, const QString &testDefault)
{
    if (IsTestMode()) {
        const QString test = GetConfigValue(testSection(), testKey, {}, testDefault);
        if (!test.isEmpty())
            return test;
    }
    return GetConfigValue(section(), productionKey);
}

// The test default comes from the adapter. In test mode this should be asked only once an adapter
// is set, because without one an empty default is written to CONFIG and found there from then on.
QString TEFaturaEntegrator::GidenWsdl()
{
    const TEFaturaEntegratorBase *a = m_entegrator.get();
    return testOrProduction(u"Test Entegrator Giden Wsdl Adresi"_s, u"Entegrator Wsdl Adresi"_s,
        a ? a->TestGidenWsdl() : QString());
}

QString TEFaturaEntegrator::ArsivWsdl()
{
    const TEFaturaEntegratorBase *a = m_entegrator.get();
    return testOrProduction(u"Test Entegrator Arsiv Giden Wsdl Adresi"_s,
        u"Entegrator Arsiv Wsdl Adresi"_s, a ? a->TestGidenArsivWsdl() : QString());
}

// Gives an empty text outside test mode without touching the row, so BranchTaxNumber can take
// empty as "use the real number".
QString TEFaturaEntegrator::TestAliciVkn()
{
    if (!IsTestMode())
        return {};
    const TEFaturaEntegratorBase *a = m_entegrator.get();
    return GetConfigValue(
        testSection(), u"Test Entegrator Alici Vergi No"_s, {}, a ? a->TestAliciVKN() : QString());
}

QString TEFaturaEntegrator::TestSaticiVkn()
{
    if (!IsTestMode())
        return {};
    const TEFaturaEntegratorBase *a = m_entegrator.get();
    return GetConfigValue(testSection(), u"Test Entegrator Satici Vergi No"_s, {},
        a ? a->TestGonderenVKN() : QString());
}

QString TEFaturaEntegrator::GidenKullaniciAdi()
{
    const TEFaturaEntegratorBase *a = m_entegrator.get();
    return testOrProduction(u"Test Entegrator Giden Kullanici Adi"_s, u"Kullanici Adi"_s,
        a ? a->TestGidenKullaniciAdi() : QString());
}

QString TEFaturaEntegrator::GidenParola()
{
    const TEFaturaEntegratorBase *a = m_entegrator.get();
    return testOrProduction(
        u"Test Entegrator Giden Parola"_s, u"Parola"_s, a ? a->TestGidenParola() : QString());
}

QString TEFaturaEntegrator::ArsivKullaniciAdi()
{
    const TEFaturaEntegratorBase *a = m_entegrator.get();
    return testOrProduction(u"Test Entegrator Arsiv Giden Kullanici Adi"_s,
        u"Kullanici Adi Arsiv"_s, a ? a->TestGidenArsivKullaniciAdi() : QString());
}

QString TEFaturaEntegrator::ArsivParola()
{
    const TEFaturaEntegratorBase *a = m_entegrator.get();
    return testOrProduction(u"Test Entegrator Arsiv Giden Parola"_s, u"Parola Arsiv"_s,
        a ? a->TestGidenArsivParola() : QString());
}

// Receiving has its own test key but shares the live user with sending; the same holds for
// GelenParola and GelenWsdl.
QString TEFaturaEntegrator::GelenKullaniciAdi()
{
    const TEFaturaEntegratorBase *a = m_entegrator.get();
    return testOrProduction(u"Test Entegrator Gelen Kullanici Adi"_s, u"Kullanici Adi"_s,
        a ? a->TestGelenKullaniciAdi() : QString());
}

QString TEFaturaEntegrator::GelenParola()
{
    const TEFaturaEntegratorBase *a = m_entegrator.get();
    return testOrProduction(
        u"Test Entegrator Gelen Parola"_s, u"Parola"_s, a ? a->TestGelenParola() : QString());
}

QString TEFaturaEntegrator::GelenWsdl()
{
    const TEFaturaEntegratorBase *a = m_entegrator.get();
    return testOrProduction(u"Test Entegrator Gelen Wsdl Adresi"_s, u"Entegrator Wsdl Adresi"_s,
        a ? a->TestGelenWsdl() : QString());
}

QString TEFaturaEntegrator::FaturaSubeKodu()
{
    return testOrProduction(u"Test Entegrator Fatura Sube Kodu"_s, u"Fatura Sube Kodu"_s);
}

// Does not go through testOrProduction, because the live setting needs a default here too:
// "MERKEZ" for both, where that helper gives the live key an empty one.
QString TEFaturaEntegrator::ArsivKasaKodu()
{
    if (IsTestMode()) {
        const QString test
            = GetConfigValue(testSection(), u"Test Entegrator Arsiv Kasa Kodu"_s, {}, u"MERKEZ"_s);
        if (!test.isEmpty())
            return test;
    }
    return GetConfigValue(section(), u"Arsiv Kasa Kodu"_s, {}, u"MERKEZ"_s);
}

QString TEFaturaEntegrator::ArsivSubeKodu()
{
    if (IsTestMode()) {
        const QString test
            = GetConfigValue(testSection(), u"Test Entegrator Arsiv Sube Kodu"_s, {}, u"MERKEZ"_s);
        if (!test.isEmpty())
            return test;
    }
    return GetConfigValue(section(), u"Arsiv Sube Kodu"_s, {}, u"MERKEZ"_s);
}

QString TEFaturaEntegrator::ErpKoduSetting()
{
    return GetConfigValue(section(), u"Entegrator ERPKodu"_s, {},
        module().hostKind == 2 ? u"HLX30002"_s : u"CRV30002"_s);
}

QString TEFaturaEntegrator::BelgeVersiyonSetting()
{
    return GetConfigValue(section(), u"Entegrator Belge Versiyon"_s, {}, u"1.2"_s);
}

// The zero in front makes an empty text readable: "" becomes 0 and "30" becomes "030", which is 30
// in base ten. Something like "-5" becomes "0-5", cannot be read and gives 0.
int TEFaturaEntegrator::TimeoutSetting()
{
    const QString text = GetConfigValue(section(), u"Baglanti timeout"_s, {}, u"0"_s).trimmed();
    bool ok = false;
    const int value = (u"0"_s + text).toInt(&ok);
    return ok ? value : 0;
}

// ---- checks before a send ----

void TEFaturaEntegrator::checkPrevious(const QString &view, const EfCondition &condition,
    const QString &eDevletDurum, const QString &checkKey, const QString &stopKey,
    const QString &textPart, bool stopByMessage)
{
    // One flag carries both behaviours: the larger-number check is on by default and stops with a
    // shown message, the unsent check is off by default and stops with an EfError.
    const QString checkDefault = stopByMessage ? u"1"_s : u"0"_s;
    if (GetConfigValue(section(), checkKey, {}, checkDefault) != u"1"_s)
        return;
    // The view name and the condition's text become part of the statement, so they must come from
    // code and not from input; only the values are bound. The first row found is enough, as one
    // earlier invoice already decides.
    QSqlQuery &q = OpenQuery(u"SELECT TARIH, FATID FROM "_s + view + u" WHERE "_s + condition.where,
        nullptr, condition.values);
    if (!q.next())
        return;
    // When the column does not hold a date, its text is shown as it is instead of an empty date.
    const QDate date = q.value(0).toDate();
    const QString text = (date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : q.value(0).toString())
        + u" Tarihli "_s + q.value(1).toString() + textPart
        + (eDevletDurum == u"2"_s ? u"EArşiv"_s : u"EFatura"_s) + u" Faturanız Mevcut!"_s;
    q.finish();
    vp::UserInteraction *ui = vp::efInteraction();
    // With the stop setting on, the send ends here in one of two ways: an EfError that carries the
    // text, or the text shown at once and a SilentAbort that carries none, so it is not reported
    // twice.
    if (GetConfigValue(section(), stopKey, {}, u"1"_s) == u"1"_s) {
        if (!stopByMessage)
            throw EfError(text);
        if (ui)
            ui->showMessage(vp::MessageKind::Error, text);
        throw vp::SilentAbort();
    }
    // Without a user interface nobody can agree, so the send is stopped as if the answer were no.
    if (!ui || !ui->confirm(text + u"\n Devam Edilsinmi"_s))
        throw vp::SilentAbort();
}

// For FATID 17 the text has "17 ID li Gönderilmemiş Bir EFatura Faturanız Mevcut!" after the date.
// Both keys get the same defaults here as in CreateEntegrator, so it does not matter which creates
// them.
void TEFaturaEntegrator::CheckOlderUnsent(
    const QString &view, const EfCondition &condition, const QString &eDevletDurum)
{
    checkPrevious(view, condition, eDevletDurum,
        u"EFaturalarda Onceki Tarihli Gonderilmemis Fatura Kontrolu Yapilsin"_s,
        u"EFaturalarda Onceki Tarihli Gonderilmemis Fatura Varsa Durdur"_s,
        u" ID li Gönderilmemiş Bir "_s, false);
}

// Runs unless it is switched off in CONFIG, since numbers are expected to rise with the date.
void TEFaturaEntegrator::CheckLargerNumber(
    const QString &view, const EfCondition &condition, const QString &eDevletDurum)
{
    checkPrevious(view, condition, eDevletDurum,
        u"EFaturalarda Onceki Tarihli Buyuk EFaturanosu Kontrolu Yapilsin"_s,
        u"EFaturalarda Onceki Tarihli Buyuk EFaturanosu Varsa Durdur"_s,
        u" ID li EFaturanosu Aktif Sıradan Büyük Bir "_s, true);
}

// ---- protected passwords ----

namespace vp {

namespace {

    /// The sealing's failures in the e-invoice module's own words.
    template <typename F> QString sealing(F &&f)
    {
        // Runs the given function and turns each SealError into an EfError, so callers of the
        // module have one error type to handle. Key errors name the key file; a value that cannot
        // be opened asks the user to enter the password again.
        try {
            return f();
        } catch (const SealError &e) {
            switch (e.kind()) {
            case SealError::Kind::Library:
                throw EfError(e.message());
            case SealError::Kind::KeyBroken:
                throw EfError(u"E-Fatura şifre anahtarı bozuk: "_s + e.keyFile());
            case SealError::Kind::KeyNotWritten:
                throw EfError(u"E-Fatura şifre anahtarı yazılamadı: "_s + e.keyFile());
            case SealError::Kind::NotOpened:
                break;
            }
            throw EfError(u"Kayıtlı e-fatura şifresi çözülemedi; şifreyi yeniden girin."_s);
        }
    }

} // namespace

QString efSecretKeyFile() { return secretKeyFile(); }

// Has to be set before the first password is sealed or opened, as both work with the key file in
// force at that moment.
void setEfSecretKeyFile(const QString &path) { setSecretKeyFile(path); }

// Gives the form to be stored. GetConfigValue and SetConfigValue call it for the keys in
// isSecretSetting, so their callers handle clear text only.
QString efProtect(const QString &clear)
{
    return sealing([&] { return sealSecret(clear); });
}

// Counterpart of efProtect, also used for the password columns of a branch. It throws an EfError
// when the value cannot be opened, so a wrong password is not sent on silently.
QString efUnprotect(const QString &stored)
{
    return sealing([&] { return openSecret(stored); });
}

} // namespace vp
