// How the park's invoice screen takes the e-invoice module in: the company's working method
// decides, the controller is linked into the program or comes from the plug-in library in the
// program's folder, and it gets the user, the branch and the screen's two handlers (the branch
// chooser and the toolbar buttons). Also the e-invoice preview by invoice id.
#pragma once

#include "einvoice/controller/efpublished.h"

#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class QToolBar;
class QWidget;
class TFSDM;

namespace vp::gui {

/// The plug-in library's file in the program's folder.
QString eInvoicePluginFile();

/// The handlers the controller calls back and the plug-in library once loaded; one per run.
class TEFaturaHandle : public QObject
{
    Q_OBJECT
public:
    explicit TEFaturaHandle(TFSDM &sdm);
    /// The shared data module of the form attached last.
    void setModule(TFSDM &sdm) { m_sdm = &sdm; }

    /// The branch chooser whatever the id asks; the chosen id as text, "0" when none.
    Q_INVOKABLE QString SubeSectir(const QString &subeId);
    /// Puts one controller action on the e-invoice bar of the form attached last: an action
    /// already on the form as "btn" + the action's name gives it its caption and takes its place.
    Q_INVOKABLE void AksiyonOlustur(
        QObject *act, int siraNo, bool grup, bool onlyImg, const QVariant &img);

    /// Loads the library at `path` (once per run); refused unless the file lies in the
    /// program's folder itself, also through a link: then `why` says so. A library that does not
    /// load leaves `why` empty.
    bool loadLibrary(const QString &path, QString *why);
    bool libraryLoaded() const { return m_library && m_library->isLoaded(); }
    /// The library's factory (null when it has none).
    EfCreateEntegratorExport libraryFactory();

    /// The form attached last and its e-invoice bar.
    QPointer<QWidget> form;
    QPointer<QToolBar> bar;

private:
    TFSDM *m_sdm;
    std::unique_ptr<QLibrary> m_library;
};

/// The handle of this run (null before the first attach).
TEFaturaHandle *eInvoiceHandle();

/// The toolbar picture index of an action by its name (-1 for the others).
int eInvoiceActionImageIndex(const QString &actionName);

/// Attaches the controller linked into the program to the form when the working method is 1 or
/// 3; `controller` gets it (the caller owns it).
void AttachEInvoiceToForm(TFSDM &sdm, const QString &program, QObject *&controller, QWidget *form);
/// The same with the controller of the plug-in library in the program's folder: nothing when the
/// file is not there, "Fonksiyon bulunamadı !" when it cannot be loaded or has no factory.
void AttachEInvoiceToFormDll(
    TFSDM &sdm, const QString &program, QObject *&controller, QWidget *form);

/// The e-invoice preview of an invoice id (or UUID) on the program's main connection.
void PreviewEInvoice(TFSDM &sdm, int fatId, const QString &uuid);

} // namespace vp::gui
