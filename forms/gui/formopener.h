// Opening the program's screens by class name: rights, modal or windowed with reuse, pick mode.
#pragma once

#include "core/tddset.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QWidget;
class TFSDM;

namespace vp {
class TranslationEngine;
}

namespace vp::gui {

class FormTabStrip;
class TFormML;

/// What the opener hands to a form it creates, before the right check and the show.
struct FormOpenRequest
{
    /// The class the form is registered under ("TFRehber").
    QString className;
    /// -1 a list form on a new record; 0 normally (a list form on its list page); 1 a list form
    /// on the records that the filter selects, on its record page.
    int mode = 0;
    /// OpenForm: the caller's filter text; ShowPickForm: the extra filter (" 1=1 " when empty).
    QString filter;
    /// The caller's modal flag (a dialog's modal flag).
    bool modal = false;
    /// The form is shown modally (the modal flag, or every form while the window mode is off):
    /// the shown-modally flag of a list form.
    bool shownModally = false;
    /// Pick mode: a list form leaves the key of the row the user chooses in chosenKey().
    bool pick = false;
    /// The start page of a list form: 0 the list page, 1 the record page.
    int startPage = 0;
    QWidget *callingForm = nullptr;
};

/// What a form offers the opener beyond TFormML. A form that does not implement it is opened
/// as a plain form (right 3, no filter).
class FormOpenTarget
{
public:
    virtual ~FormOpenTarget() = default;
    /// Takes the filter, flags and start page; called once per opening, before the right check.
    virtual void receiveOpenRequest(const FormOpenRequest &request) = 0;
    /// The dataset behind the list grid of a list form (TFStdDev, TFStdAdo); null on any other
    /// form. The opener writes its eFilter and may open it before the form is first shown, so it
    /// must be configured (table, columns, connection) by the time this returns.
    virtual TDDSet *listDataset() { return nullptr; }
    /// Mode 1: whether the record page has a row to show; false gives the warning
    /// "Aradığınız kayıt bulunmadı ! (...)". By default: the list dataset is open and not empty.
    virtual bool hasRecord()
    {
        TDDSet *set = listDataset();
        return set && set->isActive() && !set->isEmpty();
    }
    /// Pick mode: the user chose a row (its key is in chosenKey()), whatever closed the form.
    virtual bool rowPicked() const { return false; }
};

/// Makes a form of one class for the module and dictionary (either may be null in tests).
using FormFactory = std::function<TFormML *(TFSDM *module, vp::TranslationEngine *dictionary)>;

/// The classes the openers can create, by class name. Screens register their factories from
/// main() (static libraries drop self-registering objects); tests register their own forms.
class FormRegistry
{
public:
    void add(const QString &className, FormFactory factory);
    void remove(const QString &className);
    bool contains(const QString &className) const { return m_factories.contains(className); }
    /// Every registered class name, sorted.
    QStringList classNames() const;
    /// A new form of the class, without parent; null for a class nobody registered.
    TFormML *create(
        const QString &className, TFSDM *module, vp::TranslationEngine *dictionary) const;

private:
    QHash<QString, FormFactory> m_factories;
};

/// Registers a form class made on the data module, `Form(TFSDM &, vp::TranslationEngine *)`:
/// without a module it gives no form.
template <typename Form> void addModuleForm(FormRegistry &registry, const QString &className)
{
    registry.add(className, [](TFSDM *module, vp::TranslationEngine *dictionary) -> TFormML * {
        return module ? new Form(*module, dictionary) : nullptr;
    });
}

/// The program's registry.
FormRegistry &formRegistry();
/// The form whose texts the dictionary editor shows.
QPointer<QWidget> &langDictSourceForm();

/// The report designer "TFRaporTas" of the list screens, modal, with the list's SQL as a line of
/// its editor, after the operation password "Rapor Tasarıma Giriş Şifresi". Nothing while the
/// program has no designer registered.
void OpenListReportDesigner(TFSDM &module, vp::TranslationEngine *dictionary, const QString &sql);

/// The key a list form in pick mode leaves for the caller; emptied before every opening.
QString &chosenKey();

/// The component name of a form: the class name in upper case without its first character
/// ("TFPFatura" gives "FPFATURA").
QString formNameOfClass(const QString &className);

/// The shortcut of a standard toolbar button of the list forms: setting "Sistem"/"Standart Form "
/// + its caption + " Kısayolu" (created empty on first use). A value such as "Ctrl+K" becomes
/// the shortcut and is shown after the hint in brackets.
void ApplyButtonShortcut(TFSDM &module, QAction *button);

/// Modal results beyond the dialog's own: a row was picked.
inline constexpr int mrPicked = 99;

/// OpenForm, ShowFormModal and ShowPickForm with the form tab strip of the main window. The
/// program has one (current()); screens open others through it.
class FormOpener
{
public:
    explicit FormOpener(TFSDM &module, vp::TranslationEngine *dictionary = nullptr,
        FormRegistry &registry = formRegistry());
    ~FormOpener();
    FormOpener(const FormOpener &) = delete;
    FormOpener &operator=(const FormOpener &) = delete;

    /// The opener the screens use; set in main() (and by tests), null until then.
    static FormOpener *current();
    static void setCurrent(FormOpener *opener);

    /// The window whose bottom edge carries the tab strip "PCForms"; without one windowed forms
    /// open without a tab.
    void setMainWindow(QWidget *window);
    QWidget *mainWindow() const { return m_mainWindow; }

    TFSDM &module() const { return m_module; }
    vp::TranslationEngine *dictionary() const { return m_dictionary; }

    /// Opens a form of the class (mode -1, 0, 1 as in FormOpenRequest). Modal (the flag, or the
    /// window mode "MDI Sistem Std Olarak Aktif" off): shown, freed, its modal result returned,
    /// `reference` cleared. Windowed: shown with a tab and kept in `reference`; an open
    /// instance of the class is reused. 0 when refused or not shown modally.
    int OpenForm(const QString &className, QPointer<TFormML> &reference, int mode = 0,
        QWidget *callingForm = nullptr, bool modal = false, const QString &filter = {});
    /// Always modal and freed afterwards; `pageIndex` is the active page of its "PC".
    int ShowFormModal(const QString &className, QPointer<TFormML> &reference, int pageIndex = 0,
        QWidget *callingForm = nullptr);
    /// A list form in pick mode: mrPicked when the user chose a row, whose key is then in
    /// chosenKey(); otherwise the modal result (0 when refused).
    int ShowPickForm(
        const QString &className, QPointer<TFormML> &reference, const QString &extraFilter = {});

    /// Ctrl+Alt+L on a form: in server mode the dictionary editor "TFLangDict" opens for it (list
    /// mode, not modal, without filter); the form becomes the editor's source form.
    void OpenLangDictForForm(QWidget *form);
    /// Ctrl+Alt+Y on a form the opener made (after the system password): the rights editor on
    /// the form's caption. The program sets it; without one nothing opens.
    std::function<void(const QString &formCaption, QWidget *form)> rightsEditor;

    /// The main window's strip, created on it when missing; null without a main window.
    FormTabStrip *EnsureFormTabStrip();
    void AddFormTab(const QString &caption, QWidget *form);
    void SetFormTabCaption(const QString &caption, QWidget *form);
    void SelectFormTab(QWidget *form);
    void RemoveFormTab(QWidget *form);

private:
    TFormML *findOpenForm(const QString &formName) const;
    QPointer<TFormML> m_langDict;
    TFormML *createForm(const QString &className, const QString &formName);
    bool allowed(TFormML *form, int right, bool skipCheck);
    void refuse(TFormML *form, bool plainLetters);
    void trace(const char *label);

    TFSDM &m_module;
    vp::TranslationEngine *m_dictionary;
    FormRegistry &m_registry;
    QPointer<QWidget> m_mainWindow;
};

} // namespace vp::gui
