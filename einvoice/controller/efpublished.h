// The e-invoice controller as a host sees it: an object whose properties the host sets and reads
// by name only, so that the controller linked into the program and the one of the plug-in
// library work the same way. Setting a command property runs the command.
#pragma once

#include "einvoice/model/teffatura.h"
#include "platform/sql/adoconnectionstring.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TEFaturaEntegrator;
class TFSDM;

namespace vp {
class UserInteraction;

/// What the module takes from its host before the first controller: the configured server that
/// the ADO connection strings are resolved on, and where its messages go.
struct EfModuleHost
{
    sql::ServerConfig server;
    UserInteraction *interaction = nullptr;
    /// The host's shared data module: the system password of the counter correction.
    TFSDM *dataModule = nullptr;
};

/// Gives the module (this copy of it) its host.
void efSetModuleHost(const EfModuleHost &host);
/// The host's data module given last (null when the host gave none).
TFSDM *efHostDataModule();
} // namespace vp

class EfPublishedController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString AktifSubeID READ AktifSubeID WRITE setAktifSubeID)
    Q_PROPERTY(QString AktifUserID READ AktifUserID WRITE setAktifUserID)
    Q_PROPERTY(QString FaturaPre READ FaturaPre WRITE setFaturaPre)
    Q_PROPERTY(QString FaturaOnlinePre READ FaturaOnlinePre WRITE setFaturaOnlinePre)
    Q_PROPERTY(QString ArsivPre READ ArsivPre WRITE setArsivPre)
    Q_PROPERTY(QString ArsivOnlinePre READ ArsivOnlinePre WRITE setArsivOnlinePre)
    Q_PROPERTY(QObject *AlisGrid READ AlisGrid WRITE setAlisGrid)
    Q_PROPERTY(QObject *SatisGrid READ SatisGrid WRITE setSatisGrid)
    Q_PROPERTY(QString ShowFaturaLog READ ShowFaturaLog WRITE setShowFaturaLog)
    Q_PROPERTY(int FaturaOnizle READ FaturaOnizle WRITE setFaturaOnizle)
    Q_PROPERTY(QString FisTurID READ FisTurID WRITE setFisTurID)
    Q_PROPERTY(QString KayitliKullaniciMi READ KayitliKullaniciMi WRITE setKayitliKullaniciMi)
    Q_PROPERTY(QObject *OnSubeSectir READ OnSubeSectir WRITE setOnSubeSectir)
    Q_PROPERTY(QObject *OnAksiyonOlustur READ OnAksiyonOlustur WRITE setOnAksiyonOlustur)
    Q_PROPERTY(QString FindKvsFatura READ writeOnly WRITE setFindKvsFatura)
    Q_PROPERTY(QString FindOtelFatura READ writeOnly WRITE setFindOtelFatura)
    Q_PROPERTY(TEFFatura *AktifFatura READ AktifFatura)
    Q_PROPERTY(QString EntegratorAdi READ EntegratorAdi)
    Q_PROPERTY(QString FaturaGonder READ writeOnly WRITE setFaturaGonder)
    Q_PROPERTY(QString Sorgula READ writeOnly WRITE setSorgula)
    Q_PROPERTY(QString AksiyonHazirla READ writeOnly WRITE setAksiyonHazirla)

public:
    explicit EfPublishedController(std::unique_ptr<TEFaturaEntegrator> controller);
    ~EfPublishedController() override;

    TEFaturaEntegrator &controller() { return *m_controller; }

    QString AktifSubeID() const;
    void setAktifSubeID(const QString &value);
    QString AktifUserID() const;
    void setAktifUserID(const QString &value);
    QString FaturaPre() const;
    void setFaturaPre(const QString &value);
    QString FaturaOnlinePre() const;
    void setFaturaOnlinePre(const QString &value);
    QString ArsivPre() const;
    void setArsivPre(const QString &value);
    QString ArsivOnlinePre() const;
    void setArsivOnlinePre(const QString &value);
    QObject *AlisGrid() const;
    void setAlisGrid(QObject *grid);
    QObject *SatisGrid() const;
    void setSatisGrid(QObject *grid);
    QString ShowFaturaLog() const { return m_showFaturaLog; }
    /// Shows the history of the UUID (with an adapter).
    void setShowFaturaLog(const QString &uuid);
    int FaturaOnizle() const { return m_faturaOnizle; }
    void setFaturaOnizle(int fatId);
    QString FisTurID() const;
    void setFisTurID(const QString &value);
    /// "True" when the adapter says the last tax number written is a registered e-invoice user.
    QString KayitliKullaniciMi() const { return m_kayitliKullaniciMi; }
    void setKayitliKullaniciMi(const QString &vkn);
    /// The host's branch chooser: an object with the invokable `QString SubeSectir(QString)`.
    QObject *OnSubeSectir() const { return m_onSubeSectir; }
    void setOnSubeSectir(QObject *handler) { m_onSubeSectir = handler; }
    /// The host's toolbar handler: an object with the invokable
    /// `void AksiyonOlustur(QObject *act, int siraNo, bool grup, bool onlyImg, QVariant img)`.
    /// Setting it builds the action list.
    QObject *OnAksiyonOlustur() const { return m_onAksiyonOlustur; }
    void setOnAksiyonOlustur(QObject *handler);
    /// The accounting program's invoice of the UUID (braces removed) becomes `AktifFatura`.
    void setFindKvsFatura(const QString &uuid);
    /// The park's (hotel program's) invoice of the UUID becomes `AktifFatura`.
    void setFindOtelFatura(const QString &uuid);
    /// The invoice the last find found, none when it found none; kept by the controller until
    /// the next find or its end.
    TEFFatura *AktifFatura() const { return m_aktifFatura.get(); }
    QString EntegratorAdi() const;
    void setFaturaGonder(const QString &any);
    void setSorgula(const QString &any);
    void setAksiyonHazirla(const QString &any);
    QString writeOnly() const { return {}; }

    /// The working branch from the host's chooser ("-999" asks); a cancelled choice ends the
    /// running command silently (vp::SilentAbort).
    QString askBranch(const QString &subeId = QStringLiteral("-999"));

    /// Runs the command of an action by its name (compared without regard to case), then sets
    /// the actions' enabled states again.
    void DispatchAction(const QString &name);
    /// Sets each action's enabled state from the adapter and the lists' selection.
    void UpdateActions();
    /// The actions made on the host form so far.
    QList<QObject *> actions() const;

private:
    /// Runs a command as the controller's own: its failure is shown, never raised to the host.
    template <typename Body> void command(Body &&body);
    void buildActions();
    void runAction(const QString &name);
    /// The host's branch chooser as the commands take it (empty when the host set none).
    std::function<bool(QString &)> branchChoice();

    std::unique_ptr<TEFaturaEntegrator> m_controller;
    QString m_showFaturaLog;
    int m_faturaOnizle = 0;
    QString m_kayitliKullaniciMi = QStringLiteral("False");
    std::unique_ptr<TEFFatura> m_aktifFatura;
    QPointer<QObject> m_onSubeSectir;
    QPointer<QObject> m_onAksiyonOlustur;
    QList<QPointer<QObject>> m_actions;
    /// The lists whose selection changes are watched.
    QList<QPointer<QObject>> m_watched;
};

Q_DECLARE_METATYPE(TEFFatura *)

/// The factory as a host calls it (in the program and exported by the plug-in library): the
/// controller of CreateEntegrator behind its published properties, or none when the factory
/// gave none.
EfPublishedController *CreatePublishedEntegrator(QObject *app, QObject *sender,
    const QString &program, const QString &kvsDb, const QString &otelDb, QObject *alisGrid,
    QObject *satisGrid, const QString &subeId, const QString &fisTurId);

/// The plug-in library's exports, looked up by name: "CreateEntegrator" (texts as zero-terminated
/// UTF-16) and "SetEntegratorHost", which the host calls once after loading it.
using EfCreateEntegratorExport = QObject *(*)(QObject *App, QObject *Sender,
    const char16_t *AProgram, const char16_t *AKVSDB, const char16_t *AOTELDB, QObject *AAlisGrid,
    QObject *ASatisGrid, const char16_t *ASubeID, const char16_t *AFisTurID);
using EfSetEntegratorHostExport = void (*)(const vp::EfModuleHost *host);
