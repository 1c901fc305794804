/*
 * Connects an e-invoice controller to an invoice list form, with a factory linked into the program
 * or one resolved from a plugin library. Both attach functions check the working method, bind the
 * shared TEFaturaHandle to the form and its bar, and let attachWith call the factory and set the
 * controller's properties by name. Through those properties the controller receives the handle,
 * which places actions on the bar and asks for a branch. As the handle is shared, its form and bar
 * are those of the last attach. The preview uses a controller of its own instead.
 */
#include "park/gui/efaturamodulu.h"

#include "core/loginstate.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "einvoice/controller/efloader.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/gui/efscreens.h"
#include "einvoice/model/efdialogs.h"
#include "park/parkfatura.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    // The single handle lives until the program ends, so controllers can hold a pointer to it
    // beyond one attach. The slot is empty until handleFor() first runs.
    std::unique_ptr<TEFaturaHandle> &handleSlot()
    {
        static std::unique_ptr<TEFaturaHandle> handle;
        return handle;
    }

    TEFaturaHandle &handleFor(TFSDM &sdm)
    {
        std::unique_ptr<TEFaturaHandle> &h = handleSlot();
        if (!h)
            h = std::make_unique<TEFaturaHandle>(sdm);
        // Set on each call, because a kept handle may have been made for another module.
        h->setModule(sdm);
        return *h;
    }

    using Factory = std::function<QObject *(QObject *app, QObject *sender, const QString &program,
        const QString &kvsDb, const QString &otelDb, QObject *alisGrid, QObject *satisGrid,
        const QString &subeId, const QString &fisTurId)>;

    // A form that has both names yields cxStdGrid; one with neither yields null, which is passed
    // on to the factory.
    QObject *listGridOf(QWidget *form)
    {
        if (QObject *grid = form->findChild<QObject *>(u"cxStdGrid"_s))
            return grid;
        // Our list forms name their list grid "DBG".
        return form->findChild<QObject *>(u"DBG"_s);
    }

    // Setting by name needs no knowledge of the controller's class, which may come from a library.
    // A name the class does not declare becomes a dynamic property instead of an error.
    void setByName(QObject *o, const char *property, const QVariant &value)
    {
        o->setProperty(property, value);
    }

    QVariant objectValue(QObject *o) { return QVariant::fromValue(o); }

    /// The steps both attach procedures share, once the factory is known.
    void attachWith(TFSDM &sdm, TEFaturaHandle &h, const Factory &factory, const QString &program,
        QObject *&controller, QWidget *form)
    {
        QObject *grid = listGridOf(form);
        QObject *c = nullptr;
        // The text id wins when there is one; with an empty text, user number 7 becomes "7".
        const QString userId = loginState().userIdText.isEmpty()
            ? QString::number(loginState().userId)
            : loginState().userIdText;
        if (program == u"CORVANAV4"_s) {
            // Here the connection goes into the otelDb place and the grid only into satisGrid;
            // KVSV4 below uses kvsDb and passes the same grid for both directions.
            c = factory(qApp, form, program, QString(), sdm.DB.ConnectionString(), nullptr, grid,
                u"-1"_s, QString());
            // When the factory gives nothing, the caller's controller pointer keeps its former
            // value.
            if (!c)
                return;
            controller = c;
            // The field is read only if the query call succeeded; a failed one is treated like a
            // cleared flag and leads to branch -1.
            const bool perBranch = sdm.OpenReportQueryOn(u"SELECT EFATURA_SUBEDENOKU FROM OTEL"_s)
                && sdm.qRapor.field(0).AsBoolean();
            setByName(c, "AktifUserID", userId);
            if (perBranch) {
                // The branch with the lowest SUBEID is active at first; the handle set below lets
                // the controller ask for another.
                const int first
                    = sdm.SqlScalarInt(u"SELECT TOP 1 SUBEID FROM SUBELER ORDER BY SUBEID ASC"_s);
                setByName(c, "AktifSubeID", QString::number(first));
                setByName(c, "OnSubeSectir", objectValue(&h));
            } else {
                setByName(c, "AktifSubeID", u"-1"_s);
            }
        } else if (program == u"KVSV4"_s) {
            // The form's class name gives only the default: TFFaturaStok in any letter case means
            // Stok, any other class Hizmet. A configured value takes its place.
            const QString kind = QString::fromLatin1(form->metaObject()->className()).toUpper()
                    == u"TFFATURASTOK"_s
                ? u"Stok"_s
                : u"Hizmet"_s;
            const QString fisTur = sdm.ReadConfigValue(u"EFaturaEnt"_s,
                u"Fatura Alirken Kullanilacak Varsayilan Fatura Turu (Stok/Hizmet)"_s, kind);
            c = factory(qApp, form, program, sdm.DB.ConnectionString(), QString(), grid, grid,
                u"-1"_s, fisTur);
            if (!c)
                return;
            controller = c;
            setByName(c, "AktifUserID", userId);
            // With no branch on the connection the property is not set, which leaves the -1 given
            // to the factory.
            if (!sdm.DB.eSUBEID.isEmpty())
                setByName(c, "AktifSubeID", sdm.DB.eSUBEID);
            setByName(c, "OnSubeSectir", objectValue(&h));
        }
        if (c)
            setByName(c, "OnAksiyonOlustur", objectValue(&h));
    }

    /// Step 1 and 2 of both: the working method, the form's bar and column made visible. False
    /// when the working method attaches nothing.
    bool prepare(TFSDM &sdm)
    {
        park::ReadEInvoiceWorkingMethod(sdm);
        const int method = park::EInvoiceWorkingMethod();
        // Any other method ends the attach before the form's bar or column is touched.
        return method == 1 || method == 3;
    }

    void showForm(TEFaturaHandle &h, QWidget *form)
    {
        h.form = form;
        // Assigned even when null, so that a form without this bar does not leave the handle
        // pointing at the previous form's bar.
        h.bar = form->findChild<QToolBar *>(u"BMBarEfatura"_s);
        if (h.bar)
            h.bar->setVisible(true);
        if (QObject *column = form->findChild<QObject *>(u"DBGEFATNO"_s))
            column->setProperty("visible", true);
    }

    EfModuleHost moduleHost(TFSDM &sdm) { return { sdm.serverConfiguration(), &sdm.ui(), &sdm }; }

} // namespace

QString eInvoicePluginFile()
{
    // The plugin is looked for beside the executable, the only folder loadLibrary() accepts.
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"EFaturaEntModul.so"_s);
}

TEFaturaHandle::TEFaturaHandle(TFSDM &sdm)
    : m_sdm(&sdm)
{
    setObjectName(u"EFaturaHandle"_s);
}

QString TEFaturaHandle::SubeSectir(const QString &subeId)
{
    Q_UNUSED(subeId);
    // Whatever the id asks, the user chooses; 0 is no choice.
    return QString::number(ChooseEInvoiceBranch(m_sdm->tSube));
}

int eInvoiceActionImageIndex(const QString &actionName)
{
    static const QHash<QString, int> indexes
        = { { u"AEFBakim"_s, 92 }, { u"AFatAl"_s, 93 }, { u"AEFirma"_s, 94 }, { u"AGonder"_s, 95 },
              { u"AEFatNoVer"_s, 97 }, { u"AEFSayacBakimArsiv"_s, 98 }, { u"AEFSayacBakim"_s, 99 },
              { u"ASorgula"_s, 100 }, { u"AKabulEt"_s, 102 }, { u"AReddet"_s, 103 } };
    // -1 stands for an unknown action; AksiyonOlustur then sets no image number.
    return indexes.value(actionName, -1);
}

// Places one action on the current form. It takes over the button named "btn" plus the action's
// name if the form has one, otherwise it is inserted into the bar at siraNo.
void TEFaturaHandle::AksiyonOlustur(
    QObject *actObject, int siraNo, bool grup, bool onlyImg, const QVariant &img)
{
    auto *act = qobject_cast<QAction *>(actObject);
    if (!act || !form)
        return;
    const QString buttonName = u"btn"_s + act->objectName();
    // A button the form placed itself keeps its caption and gives its place to the action.
    if (QAction *placed = form->findChild<QAction *>(buttonName); placed && placed != act) {
        act->setText(placed->text());
        for (QObject *o : placed->associatedObjects()) {
            if (auto *tb = qobject_cast<QToolBar *>(o)) {
                // Inserted first, while the placed action still marks the position. The loop runs
                // over a returned list, so the removal does not disturb it.
                tb->insertAction(placed, act);
                tb->removeAction(placed);
            }
        }
        return;
    }
    if (!bar)
        return;
    act->setToolTip(act->text());
    // The position counts the bar's items; a group's separator stays in front of its item.
    const QList<QAction *> present = bar->actions();
    QAction *before = nullptr;
    // For a bar of A, separator, B and siraNo 1, the loop skips the separator, stops at B and
    // picks the separator as the mark, giving A, new, separator, B. A negative or too large siraNo
    // leaves the mark null, and the action is appended.
    for (int i = 0, item = 0; siraNo >= 0 && i < present.size(); ++i) {
        if (present.at(i)->isSeparator())
            continue;
        if (item++ == siraNo) {
            before = i > 0 && present.at(i - 1)->isSeparator() ? present.at(i - 1) : present.at(i);
            break;
        }
    }
    // Both insertions use the same mark, so the separator ends up directly in front of the new
    // action.
    if (grup)
        bar->insertSeparator(before);
    bar->insertAction(before, act);
    // The bar creates the button during the insertion, so it can be named and styled only now.
    if (QWidget *button = bar->widgetForAction(act)) {
        button->setObjectName(buttonName);
        if (auto *tool = qobject_cast<QToolButton *>(button))
            tool->setToolButtonStyle(
                onlyImg ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
    // A picture handed over wins. Without one only the number is noted as a property, for example
    // 93 for AFatAl.
    if (img.canConvert<QImage>() && !img.value<QImage>().isNull())
        act->setIcon(QIcon(QPixmap::fromImage(img.value<QImage>())));
    else if (const int index = eInvoiceActionImageIndex(act->objectName()); index >= 0)
        act->setProperty("ImageIndex", index);
}

bool TEFaturaHandle::loadLibrary(const QString &path, QString *why)
{
    // Once loaded, the library serves later attaches, and the path is no longer looked at.
    if (libraryLoaded())
        return true;
    const QFileInfo file(path);
    // The folder is resolved like the file; if the program were reached through a link, comparing
    // an unresolved folder would refuse the right library. A missing file resolves to an empty
    // path and is refused too.
    const QString folder = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    const QString real = file.canonicalFilePath();
    // Only the library of the installation: a file of another folder, or one that the program's
    // folder only links to, is never run.
    if (real.isEmpty() || QFileInfo(real).absolutePath() != folder) {
        if (why)
            *why = u"E-Fatura modülü yalnızca program klasöründen yüklenir: "_s + path;
        return false;
    }
    auto library = std::make_unique<QLibrary>(real);
    // The reason stays empty here, so the caller shows its general message. The member is set only
    // after a successful load, which is why a later attach can try again.
    if (!library->load())
        return false;
    m_library = std::move(library);
    return true;
}

EfCreateEntegratorExport TEFaturaHandle::libraryFactory()
{
    if (!libraryLoaded())
        return nullptr;
    auto host
        = reinterpret_cast<EfSetEntegratorHostExport>(m_library->resolve("SetEntegratorHost"));
    auto create
        = reinterpret_cast<EfCreateEntegratorExport>(m_library->resolve("CreateEntegrator"));
    // Both exports are required: the library is given its host before its factory is handed out.
    // The host structure is local and lasts only for that call.
    if (!host || !create)
        return nullptr;
    const EfModuleHost given = moduleHost(*m_sdm);
    host(&given);
    return create;
}

TEFaturaHandle *eInvoiceHandle() { return handleSlot().get(); }

void AttachEInvoiceToForm(TFSDM &sdm, const QString &program, QObject *&controller, QWidget *form)
{
    if (!prepare(sdm))
        return;
    TEFaturaHandle &h = handleFor(sdm);
    showForm(h, form);
    // The host and the screens are set up before attachWith runs the factory.
    efSetModuleHost(moduleHost(sdm));
    installEInvoiceScreens();
    attachWith(sdm, h, CreatePublishedEntegrator, program, controller, form);
}

void AttachEInvoiceToFormDll(
    TFSDM &sdm, const QString &program, QObject *&controller, QWidget *form)
{
    if (!prepare(sdm))
        return;
    const QString file = eInvoicePluginFile();
    // A plugin that is not installed ends the attach silently and leaves the form as it was; one
    // that cannot be loaded is reported below.
    if (!QFileInfo::exists(file))
        return;
    TEFaturaHandle &h = handleFor(sdm);
    QString why;
    const bool loaded = h.loadLibrary(file, &why);
    showForm(h, form);
    EfCreateEntegratorExport create = loaded ? h.libraryFactory() : nullptr;
    if (!create) {
        sdm.ui().showMessage(MessageKind::Error, why.isEmpty() ? u"Fonksiyon bulunamadı !"_s : why);
        return;
    }
    // Adapts the exported function to Factory. The strings cross as UTF-16 pointers into the
    // caller's QStrings, so they are valid only during the call.
    const Factory factory = [create](QObject *app, QObject *sender, const QString &p,
                                const QString &kvs, const QString &otel, QObject *alis,
                                QObject *satis, const QString &sube, const QString &fisTur) {
        return create(app, sender, reinterpret_cast<const char16_t *>(p.utf16()),
            reinterpret_cast<const char16_t *>(kvs.utf16()),
            reinterpret_cast<const char16_t *>(otel.utf16()), alis, satis,
            reinterpret_cast<const char16_t *>(sube.utf16()),
            reinterpret_cast<const char16_t *>(fisTur.utf16()));
    };
    attachWith(sdm, h, factory, program, controller, form);
}

void PreviewEInvoice(TFSDM &sdm, int fatId, const QString &uuid)
{
    vp::runUserAction(sdm.ui(), [&] {
        installEInvoiceScreens();
        // A controller of its own for the one invoice, on the program's main connection; the
        // module's connections stay as they were.
        TEFaturaEntegrator controller;
        controller.keepModuleConnections();
        // The order of declaration counts: the invoice is destroyed first, then the lent
        // connection, then the controller, so both are still there while the preview runs.
        const EfLentHostConnection lent(sdm.DB);
        const std::unique_ptr<TEFFatura> invoice = VW_EFATURAOku(controller, fatId, uuid, false);
        if (invoice)
            invoice->ShowPreview();
    });
}

} // namespace vp::gui
