// The e-invoice controller: the one object a host's invoice list talks to. It holds the host's
// two database connections, reads and writes the e-invoice settings in CONFIG, and gives the
// engine's SQL and counter helpers.
#pragma once

#include "einvoice/model/tefaturaentegratorbase.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

class QObject;
class TCorvanaDB;

namespace vp::sql {
class SqlConnection;
struct ServerConfig;
}

/// What kind of host created the controller, from the factory's program argument.
struct EfHostKind
{
    /// 0 accounting host, 1 the park/hotel host, 2 hospital host, 3 the standalone program,
    /// 4 service host on the accounting database.
    int kind = 1;
    /// The CONFIG PROGNAME under which the controller keeps its settings.
    QString programName;
};

/// The host kind of a program argument (compared without regard to case); none for a program
/// this module does not serve.
std::optional<EfHostKind> efHostKindOf(const QString &program);

/// A WHERE text with `?` marks and the values they take.
struct EfCondition
{
    QString where;
    QVariantList values;
};

class TEFaturaEntegrator
{
public:
    TEFaturaEntegrator();
    /// Frees the module's connections, unless keepModuleConnections was called.
    ~TEFaturaEntegrator();
    /// A controller made for one task leaves the module's connections to their owner.
    void keepModuleConnections() { m_keepModuleConnections = true; }
    TEFaturaEntegrator(const TEFaturaEntegrator &) = delete;
    TEFaturaEntegrator &operator=(const TEFaturaEntegrator &) = delete;

    // Settings sections and the program names of the settings that are not the controller's.
    static QString section();
    static QString testSection();

    /// The host form (owner of the controller's actions).
    QObject *hostForm() const { return m_hostForm; }

    QString AktifSubeID() const { return m_aktifSubeId; }
    /// A different value applies the branch's e-invoice account (nothing without an adapter).
    void setAktifSubeID(const QString &value);
    QString AktifUserID;
    QString FaturaPre;
    QString FaturaOnlinePre;
    QString ArsivPre;
    QString ArsivOnlinePre;
    QObject *AlisGrid = nullptr;
    QObject *SatisGrid = nullptr;
    QString FisTurID;
    TEFaturaEntegratorBase *Entegrator() const { return m_entegrator.get(); }
    /// The adapter of a command that needs one; raises "Entegratör ayarlarınızı kontrol ediniz!"
    /// without it.
    TEFaturaEntegratorBase &RequireEntegrator() const;
    void setEntegrator(std::unique_ptr<TEFaturaEntegratorBase> adapter);
    QString EntegratorAdi() const;

    // Module-wide state: one value for every controller of the program.
    static int hostKind();
    /// The loaders of the park host switch the module to it for the rest of the run.
    static void setHostKind(int kind);
    static QString programName();
    static vp::sql::SqlConnection *hostConnection();
    static vp::sql::SqlConnection *accountingConnection();
    /// The accounting connection, opened, of a command that writes there; raises "Muhasebe
    /// veritabanı bağlantısı tanımlı değil." without one.
    static vp::sql::SqlConnection &requireAccountingConnection();
    /// Where the ADO connection strings given to the factory are resolved (the program's
    /// configured server).
    static void setServer(const vp::sql::ServerConfig &server);

    // SQL helpers: every statement the engine runs on the controller's connections.
    /// The query's rows (the connection's kept statement: read them before the same text runs
    /// again), on the given connection, else the host connection for host kinds 1 and 3
    /// and the accounting connection for the others. Throws SqlError, or EfError without one.
    QSqlQuery &OpenQuery(const QString &sql, vp::sql::SqlConnection *connection = nullptr,
        const QVariantList &values = {});
    /// Rows affected; on the given connection, else the host connection when present, else the
    /// accounting connection.
    int ExecSql(const QString &sql, vp::sql::SqlConnection *connection = nullptr,
        const QVariantList &values = {});

    // Counters in SAYACLAR (default: the host connection, else the accounting connection).
    QSqlQuery &CounterRow(const QString &name, vp::sql::SqlConnection *connection = nullptr);
    void DeleteCounter(const QString &name, vp::sql::SqlConnection *connection = nullptr);
    void InsertCounter(
        qint64 value, const QString &name, vp::sql::SqlConnection *connection = nullptr);
    void IncrementCounter(const QString &name, vp::sql::SqlConnection *connection = nullptr);
    /// The stored number; a missing row or an empty value becomes 2 and 1 is given.
    qint64 PeekCounter(const QString &name, vp::sql::SqlConnection *connection = nullptr);
    /// The next number, one atomic step for every workstation: a new counter gives 1 and stores
    /// 2. A failure is raised as the counter's maintenance message.
    qint64 NextCounterNumber(const QString &name, vp::sql::SqlConnection *connection = nullptr);
    /// The tax number of a branch: for the park and the standalone host the company's in OTEL
    /// (the branch's when each branch is its own company), for the others the test receiver or
    /// the branch's in the accounting database. Raises "Şube tanımsız" for a branch without one.
    QString BranchTaxNumber(int subeId);
    /// True when the accounting database keeps a general ledger (it has QMUH_FATURA).
    bool HasAccountingLedger();

    // Settings in CONFIG.
    /// The value of a setting; a missing row is written with the default (under the program
    /// name it was looked up with) and the default is given. Password settings are kept
    /// protected and given back in clear.
    QString GetConfigValue(const QString &section, const QString &key,
        const QString &programName = {}, const QString &defaultValue = {});
    void SetConfigValue(const QString &section, const QString &key, const QString &value);
    /// Whether a setting holds a password (stored protected, typed masked, never shown).
    static bool isSecretSetting(const QString &key);

    // Settings getters of the flows.
    bool IsTestMode();
    bool AutoNumberOnSend();
    bool RefreshUuidBeforeSend();
    QString GidenWsdl();
    QString ArsivWsdl();
    QString TestAliciVkn();
    QString TestSaticiVkn();
    QString GidenKullaniciAdi();
    QString GidenParola();
    QString ArsivKullaniciAdi();
    QString ArsivParola();
    QString GelenKullaniciAdi();
    QString GelenParola();
    QString GelenWsdl();
    QString FaturaSubeKodu();
    QString ArsivKasaKodu();
    QString ArsivSubeKodu();
    QString ErpKoduSetting();
    QString BelgeVersiyonSetting();
    /// The time-out of the adapter in milliseconds ("Baglanti timeout", empty means 0).
    int TimeoutSetting();

    /// Creates and configures the adapter of the chosen integrator from the settings. With
    /// raiseErrors a switched-off, unnamed or unknown integrator raises its message (EfError);
    /// without it the controller is simply left without an adapter. True with an adapter.
    bool SetupIntegrator(bool raiseErrors);
    /// Puts the branch's (or the company's) e-invoice account, labels and series into the
    /// adapter and the series properties; "-1" is no branch. Nothing without an adapter.
    void ApplyBranch(const QString &subeId);

    /// Before an invoice is sent: an earlier unsent invoice (or one with a larger number) of the
    /// view under the condition stops the command or asks whether to go on, as the settings say.
    /// `eDevletDurum` "2" names e-Arşiv invoices. Throws EfError (stop) or vp::SilentAbort.
    void CheckOlderUnsent(
        const QString &view, const EfCondition &condition, const QString &eDevletDurum);
    void CheckLargerNumber(
        const QString &view, const EfCondition &condition, const QString &eDevletDurum);

    /// The invoice ids selected before a refresh, in selection order (efstatus.h).
    QList<int> RememberedIds;

private:
    friend TEFaturaEntegrator *CreateEntegrator(QObject *, QObject *, const QString &,
        const QString &, const QString &, QObject *, QObject *, const QString &, const QString &);

    vp::sql::SqlConnection &queryConnection(vp::sql::SqlConnection *given) const;
    vp::sql::SqlConnection &execConnection(vp::sql::SqlConnection *given) const;
    QString testOrProduction(
        const QString &testKey, const QString &productionKey, const QString &testDefault = {});
    void checkPrevious(const QString &view, const EfCondition &condition,
        const QString &eDevletDurum, const QString &checkKey, const QString &stopKey,
        const QString &textPart, bool stopByMessage);

    QObject *m_hostForm = nullptr;
    bool m_keepModuleConnections = false;
    QString m_aktifSubeId;
    std::unique_ptr<TEFaturaEntegratorBase> m_entegrator;
};

/// The host program's connection lent to the module as its host connection while the object
/// lives (the preview by id on the program's main connection); the module's own connections
/// are neither closed nor freed, and the previous host connection comes back at the end.
class EfLentHostConnection
{
public:
    explicit EfLentHostConnection(vp::sql::SqlConnection &connection);
    ~EfLentHostConnection();
    EfLentHostConnection(const EfLentHostConnection &) = delete;
    EfLentHostConnection &operator=(const EfLentHostConnection &) = delete;

private:
    vp::sql::SqlConnection *m_previous;
    vp::sql::SqlConnection *m_previousHost;
    vp::sql::SqlConnection *m_previousAccounting;
};

/// The factory a host calls. The program argument chooses the host kind; the two ADO connection
/// strings (empty when that database is not used) become the module's connections. A program
/// this module does not serve gets its message and none; the caller owns the controller.
TEFaturaEntegrator *CreateEntegrator(QObject *app, QObject *sender, const QString &program,
    const QString &kvsDb, const QString &otelDb, QObject *alisGrid, QObject *satisGrid,
    const QString &subeId, const QString &fisTurId);

namespace vp {
/// Engine-wide values the controller sets up for the adapters: tell the integrator that a
/// fetched invoice was taken, and the ERP code and document version one integrator expects.
extern bool AlindiIsaretle;
extern QString ErpKodu;
extern QString BelgeVersiyon;
}

/// Protection of the e-invoice passwords kept in the database: sealed with a key held in a file
/// outside the database, readable by the program's user only.
namespace vp {
/// The key file; by default "efatura.key" in the user's application configuration folder.
QString efSecretKeyFile();
void setEfSecretKeyFile(const QString &path);
/// The stored form of a password: "ENC1:" + base64 of nonce and sealed text; empty stays empty.
QString efProtect(const QString &clear);
/// The password again; a value not in the stored form (written by hand) is given as it is.
/// Throws EfError when the value was sealed with another key or was altered.
QString efUnprotect(const QString &stored);
}
