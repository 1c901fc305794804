/*
 * Lets a host drive the e-invoice controller through properties written by name and through
 * toolbar actions. Property writes that run a command go through command(), which shows a failure
 * instead of passing it to the host. Action clicks and the send and query properties meet in
 * DispatchAction, which has runAction pick the work and then sets the enabled states again.
 * buildActions makes the actions and starts watching the lists, so the lists belong in place
 * before it runs. The server, message target and data module given to efSetModuleHost are shared
 * state, not kept per controller.
 */
#include "einvoice/controller/efpublished.h"

#include "core/userinteraction.h"
#include "einvoice/controller/efactions.h"
#include "einvoice/controller/efanswers.h"
#include "einvoice/controller/efimport.h"
#include "einvoice/controller/efloader.h"
#include "einvoice/controller/efsending.h"
#include "einvoice/controller/efstatus.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/util/eferror.h"

using namespace Qt::StringLiterals;

namespace vp {

namespace {
    // Returns a reference to the static pointer, so the same function serves for reading it and
    // for assigning it in efSetModuleHost.
    TFSDM *&hostDataModule()
    {
        static TFSDM *module = nullptr;
        return module;
    }
} // namespace

// A later call replaces all three values, and a null data module clears the one held before. Only
// the pointer of the data module is kept, so the host must keep the object alive.
void efSetModuleHost(const EfModuleHost &host)
{
    TEFaturaEntegrator::setServer(host.server);
    setEfInteraction(host.interaction);
    hostDataModule() = host.dataModule;
}

TFSDM *efHostDataModule() { return hostDataModule(); }

namespace {
    // Works on its own copy and drops braces wherever they stand: "{12AB-34}" becomes "12AB-34".
    QString withoutBraces(QString uuid)
    {
        uuid.remove(u'{');
        uuid.remove(u'}');
        return uuid;
    }

    // Without an interaction the text goes to the log through "%s", so that a percent sign in the
    // message is not read as a format.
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

// The actions call back into this controller: they go with it.
EfPublishedController::~EfPublishedController() { qDeleteAll(actions()); }

// The silent abort has its own handler ahead of the general one, so a cancelled choice ends the
// command without a message. Code after a command() call therefore also runs when the body failed.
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
// Setting a list does not watch its selection; the next buildActions does. A list given after the
// actions were built needs AksiyonHazirla written again.
void EfPublishedController::setAlisGrid(QObject *grid) { m_controller->AlisGrid = grid; }
QObject *EfPublishedController::SatisGrid() const { return m_controller->SatisGrid; }
void EfPublishedController::setSatisGrid(QObject *grid) { m_controller->SatisGrid = grid; }
QString EfPublishedController::FisTurID() const { return m_controller->FisTurID; }
void EfPublishedController::setFisTurID(const QString &value) { m_controller->FisTurID = value; }

void EfPublishedController::setShowFaturaLog(const QString &uuid)
{
    // Kept before the command runs, so the property reads back the UUID even when there is no
    // adapter and nothing is shown.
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
        // The empty UUID makes the loader choose by fatId. A missing invoice comes back as null
        // instead of raising, and ShowInvoiceView then tells the user.
        const std::unique_ptr<TEFFatura> invoice
            = LoadInvoice(*m_controller, fatId, QString(), false);
        // Only the value "1" asks for the invoice as it came; any other text counts as no.
        const bool asReceived = m_controller->GetConfigValue(TEFaturaEntegrator::section(),
                                    u"Gelen Faturalarda Aslini Goster"_s, {}, u"0"_s)
            == u"1"_s;
        ShowInvoiceView(*m_controller, invoice.get(), asReceived);
    });
}

void EfPublishedController::setKayitliKullaniciMi(const QString &vkn)
{
    // Reset first, so that a missing adapter or a failed check reads as "False" and not as the
    // answer for the previous tax number.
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
    // Dropped before the search, so a failed load leaves no invoice instead of the previous one. A
    // pointer read earlier from AktifFatura is invalid from here on.
    m_aktifFatura.reset();
    command([&] {
        m_aktifFatura = QMUH_EFATURAOku(*m_controller, -1, vp::withoutBraces(uuid), false);
    });
}

void EfPublishedController::setFindOtelFatura(const QString &uuid)
{
    // Same order as in setFindKvsFatura: the old invoice goes first, and the -1 is only a
    // placeholder because the UUID chooses.
    m_aktifFatura.reset();
    command(
        [&] { m_aktifFatura = VW_EFATURAOku(*m_controller, -1, vp::withoutBraces(uuid), false); });
}

QString EfPublishedController::EntegratorAdi() const { return m_controller->EntegratorAdi(); }

// The written value is ignored; the write itself is the trigger and takes the same path as a click
// on the action.
void EfPublishedController::setFaturaGonder(const QString &) { DispatchAction(u"AGonder"_s); }

void EfPublishedController::setSorgula(const QString &) { DispatchAction(u"ASorgula"_s); }

void EfPublishedController::setAksiyonHazirla(const QString &)
{
    command([this] { buildActions(); });
}

// Can run repeatedly: with a host form, only actions the form lacks are made and reported, and
// each list is connected once. A handler set later is thus not told of actions already on the
// form.
void EfPublishedController::buildActions()
{
    QObject *form = m_controller->hostForm();
    const QList<vp::EfActionDef> defs = vp::efActionDefs(*m_controller);
    for (int siraNo = 0; siraNo < defs.size(); ++siraNo) {
        // siraNo is the place in the full definition list, not a count of new actions: if the form
        // already holds the first two, the first one reported has siraNo 2.
        const vp::EfActionDef &d = defs.at(siraNo);
        // An action the form already holds (made by an earlier run or placed by the host) stays
        // as it is, and the host is not told of it again.
        if (form && form->findChild<QObject *>(d.name))
            continue;
        // The action may belong to the form and not to this object, so the callback holds a
        // guarded pointer and does nothing once the controller is gone. The name is copied because
        // defs ends with this method.
        QObject *act = vp::efCreateAction(
            form ? form : this, d.name, d.caption, [self = QPointer(this), name = d.name] {
                if (self)
                    self->DispatchAction(name);
            });
        m_actions.append(act);
        if (m_onAksiyonOlustur) {
            // No picture resource is held by this program: the host gives its own.
            QMetaObject::invokeMethod(m_onAksiyonOlustur, "AksiyonOlustur", Qt::DirectConnection,
                Q_ARG(QObject *, act), Q_ARG(int, siraNo), Q_ARG(bool, d.grup),
                Q_ARG(bool, d.onlyImg), Q_ARG(QVariant, QVariant()));
        }
    }
    for (QObject *list : { m_controller->SatisGrid, m_controller->AlisGrid }) {
        // Also covers one object serving as both lists; connecting it twice would run
        // UpdateActions twice for each change.
        if (!list || m_watched.contains(list))
            continue;
        m_watched.append(list);
        vp::efWatchSelection(list, this, [this] { UpdateActions(); });
    }
    UpdateActions();
}

// Leaves out actions destroyed elsewhere, for instance together with the form, so callers and the
// destructor never touch a dead one.
QList<QObject *> EfPublishedController::actions() const
{
    QList<QObject *> list;
    for (const QPointer<QObject> &a : m_actions)
        if (a)
            list.append(a);
    return list;
}

void EfPublishedController::UpdateActions()
{
    // Read once and used for all actions, so they are judged on the same selection. An action for
    // which efActionEnabled gives no value keeps its current state.
    const vp::EfActionState state = vp::efActionState(*m_controller);
    for (QObject *act : actions())
        if (const std::optional<bool> on = vp::efActionEnabled(act->objectName(), state))
            act->setProperty("enabled", *on);
}

std::function<bool(QString &)> EfPublishedController::branchChoice()
{
    if (!m_onSubeSectir)
        return {};
    // Always reports true, since a cancelled choice leaves through the SilentAbort of askBranch.
    // The function holds this controller and must not outlive it.
    return [this](QString &subeId) {
        subeId = askBranch(subeId);
        return true;
    };
}

void EfPublishedController::DispatchAction(const QString &name)
{
    command([&] { runAction(name); });
    UpdateActions();
}

// Raises EfError for a missing selection or unknown name and relies on DispatchAction to show it,
// so it should not be called outside command().
void EfPublishedController::runAction(const QString &name)
{
    TEFaturaEntegrator &ctl = *m_controller;
    // "asorgula" matches "ASorgula" too.
    const auto is = [&name](const QString &n) { return name.compare(n, Qt::CaseInsensitive) == 0; };
    const QList<int> sales = vp::efSelectedIds(ctl.SatisGrid);
    const bool parkPath
        = TEFaturaEntegrator::hostKind() == 1 || TEFaturaEntegrator::hostKind() == 3;
    // The commands that change rows leave the list read again with the same invoices selected.
    const auto refreshing = [&ctl](auto &&body) {
        // The lists are read again after a failure as well, because some rows may have changed
        // before it; the original exception then goes on to command().
        try {
            body();
        } catch (...) {
            vp::efRefreshLists(ctl);
            throw;
        }
        vp::efRefreshLists(ctl);
    };
    if (is(u"AGonder"_s)) {
        // Checked outside refreshing, so an empty selection gives the message without reading the
        // lists again.
        if (sales.isEmpty())
            throw vp::EfError(u"Gönderilecek fatura seçilmemiş."_s);
        refreshing([&] { vp::efSendSelected(ctl, sales); });
    } else if (is(u"ASorgula"_s)) {
        // Querying works on the active list, while sending above always takes the sales selection.
        const QList<int> ids = vp::efSelectedIds(vp::efActiveList(ctl));
        if (ids.isEmpty())
            throw vp::EfError(u"Sorgulanacak fatura seçilmemiş."_s);
        refreshing([&] { vp::FaturaSorgula(ctl, ids); });
    } else if (is(u"AEFatNoVer"_s)) {
        refreshing([&] { vp::efNumberSelected(ctl, sales, parkPath); });
    } else if (is(u"AEArsivIptal"_s)) {
        refreshing([&] { vp::efCancelSelected(ctl, sales); });
    } else if (is(u"AEFirma"_s)) {
        vp::OpenRegisteredUsers(ctl, branchChoice());
    } else if (is(u"AEFBakim"_s)) {
        TEFaturaEntegratorBase *adapter = ctl.Entegrator();
        if (!adapter)
            throw vp::EfError(u"Entegratör ayarlarınızı kontrol ediniz!"_s);
        adapter->ShowProgress(u"Bakım yapılıyor..."_s);
        TEFaturaEntegratorBase::SetConnections(
            TEFaturaEntegrator::accountingConnection(), TEFaturaEntegrator::hostConnection());
        adapter->CloseProgress();
    } else if (is(u"AYazdır"_s)) {
        vp::PrintSelected(ctl);
    } else if (is(u"AKabulEt"_s) || is(u"AReddet"_s)) {
        const vp::EfAnswer answer = is(u"AKabulEt"_s) ? vp::EfAnswer::Kabul : vp::EfAnswer::Ret;
        refreshing([&] {
            vp::AnswerSelected(ctl, vp::efSelectedIds(ctl.AlisGrid), answer);
            // The state is queried after the answer and inside the same refreshing, so the lists
            // are read again once, when both steps are done.
            vp::FaturaSorgula(ctl, vp::efSelectedIds(vp::efActiveList(ctl)));
        });
    } else if (is(u"AUygulamaYaniti"_s)) {
        refreshing([&] { vp::FetchResponses(ctl); });
    } else if (is(u"AFatAl"_s)) {
        refreshing([&] { vp::FetchIncomingCommand(ctl, branchChoice()); });
    } else if (is(u"AEFatAlTest"_s)) {
        refreshing([&] { vp::TestImportCommand(ctl, branchChoice()); });
    } else if (is(u"AESaveXml"_s)) {
        vp::SaveSelectedAsXml(ctl);
    } else if (is(u"AEFKolayKurulum"_s)) {
        vp::OpenQuickSetup(ctl);
    } else if (is(u"AEFSayacBakim"_s) || is(u"AEFSayacBakimArsiv"_s)) {
        vp::CorrectCounterCommand(ctl, is(u"AEFSayacBakim"_s) ? 1 : 2, branchChoice());
    } else {
        // Each action defined in efActionDefs needs a branch above, or its click ends here.
        throw vp::EfError(u"Tanınmayan e-fatura işlemi: "_s + name);
    }
}

QString EfPublishedController::askBranch(const QString &subeId)
{
    // Starts as the given branch, which is what comes back when the host set no chooser.
    QString chosen = subeId;
    if (m_onSubeSectir) {
        QMetaObject::invokeMethod(m_onSubeSectir, "SubeSectir", Qt::DirectConnection,
            Q_RETURN_ARG(QString, chosen), Q_ARG(QString, subeId));
    }
    // "0" stands for a cancelled choice; the exception unwinds the whole command, so nothing after
    // the question runs.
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
    // Created without a parent, so the caller owns it; deleting it also deletes its actions and
    // the wrapped controller.
    return new EfPublishedController(std::move(c));
}
