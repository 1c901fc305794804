#include "einvoice/controller/efpublished.h"

#include "core/userinteraction.h"
#include "einvoice/controller/efloader.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/util/eferror.h"

using namespace Qt::StringLiterals;

namespace vp {

void efSetModuleHost(const EfModuleHost &host)
{
    TEFaturaEntegrator::setServer(host.server);
    setEfInteraction(host.interaction);
}

namespace {
    // What a command cannot do yet in this build, said as the controller's own message.
    [[noreturn]] void notYet(const QString &what)
    {
        throw EfError(what + u" bu sürümde henüz yapılamıyor."_s);
    }

    void showFailure(const std::exception &e)
    {
        if (UserInteraction *ui = efInteraction())
            showActionError(*ui, e);
        else
            qWarning("%s", e.what());
    }
} // namespace

} // namespace vp

EfPublishedController::EfPublishedController(std::unique_ptr<TEFaturaEntegrator> controller)
    : m_controller(std::move(controller))
{
    setObjectName(u"EFaturaEntegrator"_s);
}

EfPublishedController::~EfPublishedController() = default;

template <typename Body> void EfPublishedController::command(Body &&body)
{
    try {
        body();
    } catch (const vp::SilentAbort &) {
    } catch (const std::exception &e) {
        vp::showFailure(e);
    }
}

QString EfPublishedController::AktifSubeID() const { return m_controller->AktifSubeID(); }

void EfPublishedController::setAktifSubeID(const QString &value)
{
    command([&] { m_controller->setAktifSubeID(value); });
}

QString EfPublishedController::AktifUserID() const { return m_controller->AktifUserID; }
void EfPublishedController::setAktifUserID(const QString &value)
{
    m_controller->AktifUserID = value;
}
QString EfPublishedController::FaturaPre() const { return m_controller->FaturaPre; }
void EfPublishedController::setFaturaPre(const QString &value) { m_controller->FaturaPre = value; }
QString EfPublishedController::FaturaOnlinePre() const { return m_controller->FaturaOnlinePre; }
void EfPublishedController::setFaturaOnlinePre(const QString &value)
{
    m_controller->FaturaOnlinePre = value;
}
QString EfPublishedController::ArsivPre() const { return m_controller->ArsivPre; }
void EfPublishedController::setArsivPre(const QString &value) { m_controller->ArsivPre = value; }
QString EfPublishedController::ArsivOnlinePre() const { return m_controller->ArsivOnlinePre; }
void EfPublishedController::setArsivOnlinePre(const QString &value)
{
    m_controller->ArsivOnlinePre = value;
}
QObject *EfPublishedController::AlisGrid() const { return m_controller->AlisGrid; }
void EfPublishedController::setAlisGrid(QObject *grid) { m_controller->AlisGrid = grid; }
QObject *EfPublishedController::SatisGrid() const { return m_controller->SatisGrid; }
void EfPublishedController::setSatisGrid(QObject *grid) { m_controller->SatisGrid = grid; }
QString EfPublishedController::FisTurID() const { return m_controller->FisTurID; }
void EfPublishedController::setFisTurID(const QString &value) { m_controller->FisTurID = value; }

void EfPublishedController::setShowFaturaLog(const QString &uuid)
{
    m_showFaturaLog = uuid;
    command([&] {
        if (m_controller->Entegrator())
            TEFaturaEntegratorBase::ShowLogByUUID(uuid);
    });
}

void EfPublishedController::setFaturaOnizle(int fatId)
{
    m_faturaOnizle = fatId;
    command([this, fatId] {
        const std::unique_ptr<TEFFatura> invoice
            = LoadInvoice(*m_controller, fatId, QString(), false);
        const bool asReceived = m_controller->GetConfigValue(TEFaturaEntegrator::section(),
                                    u"Gelen Faturalarda Aslini Goster"_s, {}, u"0"_s)
            == u"1"_s;
        ShowInvoiceView(*m_controller, invoice.get(), asReceived);
    });
}

void EfPublishedController::setKayitliKullaniciMi(const QString &vkn)
{
    m_kayitliKullaniciMi = u"False"_s;
    command([&] {
        if (TEFaturaEntegratorBase *adapter = m_controller->Entegrator();
            adapter && adapter->KayitliKullaniciMi(vkn))
            m_kayitliKullaniciMi = u"True"_s;
    });
}

void EfPublishedController::setOnAksiyonOlustur(QObject *handler)
{
    m_onAksiyonOlustur = handler;
    command([this] { buildActions(); });
}

void EfPublishedController::setFindKvsFatura(const QString &uuid)
{
    Q_UNUSED(uuid);
    command([] { vp::notYet(u"Faturanın UUID ile bulunması"_s); });
}

void EfPublishedController::setFindOtelFatura(const QString &uuid)
{
    Q_UNUSED(uuid);
    command([] { vp::notYet(u"Faturanın UUID ile bulunması"_s); });
}

QString EfPublishedController::EntegratorAdi() const { return m_controller->EntegratorAdi(); }

void EfPublishedController::setFaturaGonder(const QString &)
{
    command([] { vp::notYet(u"E-Fatura gönderimi"_s); });
}

void EfPublishedController::setSorgula(const QString &)
{
    command([] { vp::notYet(u"E-Fatura durum sorgulaması"_s); });
}

void EfPublishedController::setAksiyonHazirla(const QString &)
{
    command([this] { buildActions(); });
}

void EfPublishedController::buildActions()
{
    vp::notYet(u"E-Fatura işlem düğmelerinin hazırlanması"_s);
}

QString EfPublishedController::askBranch(const QString &subeId)
{
    QString chosen = subeId;
    if (m_onSubeSectir) {
        QMetaObject::invokeMethod(m_onSubeSectir, "SubeSectir", Qt::DirectConnection,
            Q_RETURN_ARG(QString, chosen), Q_ARG(QString, subeId));
    }
    if (chosen == u"0"_s)
        throw vp::SilentAbort();
    return chosen;
}

EfPublishedController *CreatePublishedEntegrator(QObject *app, QObject *sender,
    const QString &program, const QString &kvsDb, const QString &otelDb, QObject *alisGrid,
    QObject *satisGrid, const QString &subeId, const QString &fisTurId)
{
    std::unique_ptr<TEFaturaEntegrator> c(CreateEntegrator(
        app, sender, program, kvsDb, otelDb, alisGrid, satisGrid, subeId, fisTurId));
    if (!c)
        return nullptr;
    return new EfPublishedController(std::move(c));
}
