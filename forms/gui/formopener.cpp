/*
 * Creates screens by class name through a registry of factories and shows them modal, windowed
 * with a tab, or in pick mode. An opening creates or reuses a form, passes it a request if it
 * implements FormOpenTarget, checks the user's right, prepares the list dataset and only then
 * shows it. The request must come before the right check, and the check before rows are opened for
 * editing. PendingForm frees the form on the paths that do not keep it. The chosen key, the branch
 * filter and the dictionary editor's source form are program-wide state that forms and opener
 * share.
 */
#include "forms/gui/formopener.h"

#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/tfsdm.h"
#include "forms/gui/formtabstrip.h"
#include "forms/gui/tformml.h"
#include "platform/sql/sqldialect.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QStackedWidget>
#include <QTabWidget>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    // Not owned: setCurrent stores the address, and the opener's destructor clears it.
    FormOpener *currentOpener = nullptr;

    /// The right a list form opened on a record needs: change, or failing that pick.
    constexpr int updateOrPickRight = -1;

    /// Close, clear the command text, open; a table that lacks declared columns gets them and
    /// is opened again.
    void reopenList(TDDSet &set)
    {
        set.close();
        set.setCommandText({});
        // Only an SqlError leads to the repair. A second failure, in AddMissingColumns or the
        // second open, goes on to the caller.
        try {
            set.open();
        } catch (const vp::sql::SqlError &) {
            set.close();
            set.AddMissingColumns();
            set.open();
        }
    }

    void addFilter(TDDSet &set, const QString &filter)
    {
        // "A=1" with "B=2" becomes "A=1 AND B=2". No brackets are added, so a filter containing OR
        // must bring its own or AND will bind to just one part of it.
        set.eFilter = set.eFilter.isEmpty() ? filter : set.eFilter + u" AND "_s + filter;
    }

    // The search covers all descendants and accepts any widget class named "PC"; setActivePage
    // sorts out the class.
    QWidget *pageControl(TFormML *form) { return form->findChild<QWidget *>(u"PC"_s); }

    void setActivePage(QWidget *pc, int index)
    {
        // A null pointer or a widget of another class fails both casts and nothing happens.
        if (auto *tabs = qobject_cast<QTabWidget *>(pc))
            tabs->setCurrentIndex(index);
        else if (auto *stack = qobject_cast<QStackedWidget *>(pc))
            stack->setCurrentIndex(index);
    }

    /// Frees a form now, or at the next return to the event loop when it runs its own modal
    /// loop (freeing it inside that loop would pull the loop's object away under it).
    void freeForm(TFormML *form)
    {
        // Null is normal here: findOpenForm may have found nothing, or the form may have been
        // deleted already.
        if (!form)
            return;
        if (form->isModal() && form->isVisible()) {
            // Without its name the form no longer matches in findOpenForm while it waits for its
            // deletion, so a new form can take the name at once.
            form->setObjectName({});
            form->hide();
            form->deleteLater();
        } else {
            delete form;
        }
    }

    /// A form the opener made and has not handed over: it is freed, and the reference cleared,
    /// when the opening ends in any other way than a windowed show, an error included (a form
    /// left behind would be reused later without its right check).
    class PendingForm
    {
    public:
        PendingForm(TFormML *form, QPointer<TFormML> &reference)
            : m_form(form)
            , m_reference(reference)
        {
            // The caller's pointer is set at once, so it is valid while the form runs, also inside
            // exec.
            reference = form;
        }
        ~PendingForm()
        {
            if (m_kept)
                return;
            // If the form was deleted during exec, the QPointer is null here and nothing is freed
            // twice.
            freeForm(m_form);
            m_reference = nullptr;
        }
        PendingForm(const PendingForm &) = delete;
        PendingForm &operator=(const PendingForm &) = delete;
        void keep() { m_kept = true; }

    private:
        QPointer<TFormML> m_form;
        // This refers to the caller's own pointer, which must outlive the guard because the
        // destructor writes to it.
        QPointer<TFormML> &m_reference;
        bool m_kept = false;
    };

    void recomputeBranchFilter()
    {
        vp::LoginState &login = vp::loginState();
        // Branch "5" gives " (SUBEID=05 OR SUBEID IS NULL OR SUBEID=0) ", so rows without a branch
        // match too. The brackets keep the ORs together when the text is joined to other
        // conditions with AND. Without a branch, " 1=1 " keeps such a join valid and restricts
        // nothing.
        login.branchFilter = login.branchId.isEmpty()
            ? u" 1=1 "_s
            : u" (SUBEID=0"_s + login.branchId + u" OR SUBEID IS NULL OR SUBEID=0) "_s;
    }

} // namespace

void FormRegistry::add(const QString &className, FormFactory factory)
{
    // A second registration under the same name replaces the first.
    m_factories.insert(className, std::move(factory));
}

void FormRegistry::remove(const QString &className) { m_factories.remove(className); }

QStringList FormRegistry::classNames() const
{
    QStringList names = m_factories.keys();
    // QHash returns its keys in no defined order.
    names.sort();
    return names;
}

TFormML *FormRegistry::create(
    const QString &className, TFSDM *module, vp::TranslationEngine *dictionary) const
{
    const auto it = m_factories.constFind(className);
    // An empty factory counts as an unregistered class; calling it would throw.
    if (it == m_factories.constEnd() || !*it)
        return nullptr;
    return (*it)(module, dictionary);
}

FormRegistry &formRegistry()
{
    // Built on the first call, so it is ready whenever the first registration comes.
    static FormRegistry registry;
    return registry;
}

void OpenListReportDesigner(TFSDM &module, vp::TranslationEngine *dictionary, const QString &sql)
{
    // The registry is asked first, so the user is not asked for a password when there is no
    // designer to open.
    if (!formRegistry().contains(u"TFRaporTas"_s)
        || !module.AskOperationPassword(u"Rapor Tasarıma Giriş Şifresi"_s, QString()))
        return;
    std::unique_ptr<TFormML> form(formRegistry().create(u"TFRaporTas"_s, &module, dictionary));
    if (!form)
        return;
    // Set before exec, so the form can read the SQL while it is running. The form lives until this
    // function returns.
    form->setProperty("ListSql", sql);
    form->exec();
}

QString &chosenKey()
{
    static QString key;
    return key;
}

// The result is also the object name that findOpenForm compares letter for letter.
// QString::toUpper ignores the system locale, so "i" becomes "I" on a Turkish system as well. A
// name of one character or none gives an empty string.
QString formNameOfClass(const QString &className) { return className.mid(1).toUpper(); }

void ApplyButtonShortcut(TFSDM &module, QAction *button)
{
    if (!button)
        return;
    // The setting's name contains the button's current text, so changing the text selects another
    // setting.
    const QString value = module.ReadConfigValue(
        u"Sistem"_s, u"Standart Form "_s + button->text() + u" Kısayolu"_s, QString());
    if (value.isEmpty())
        return;
    button->setShortcut(QKeySequence::fromString(value));
    // With "Ctrl+K" the hint "Yeni" becomes "Yeni (Ctrl+K)". Each call adds another bracket, so
    // call this once per button.
    button->setToolTip(button->toolTip() + u" ("_s + value + u')');
}

FormOpener::FormOpener(TFSDM &module, vp::TranslationEngine *dictionary, FormRegistry &registry)
    : m_module(module)
    , m_dictionary(dictionary)
    , m_registry(registry)
{
}

FormOpener::~FormOpener()
{
    // Another opener may have become current in the meantime; it must stay so.
    if (currentOpener == this)
        currentOpener = nullptr;
}

FormOpener *FormOpener::current() { return currentOpener; }

void FormOpener::setCurrent(FormOpener *opener) { currentOpener = opener; }

void FormOpener::setMainWindow(QWidget *window) { m_mainWindow = window; }

void FormOpener::trace(const char *label) { m_module.AddSqlTrace(QString::fromLatin1(label)); }

TFormML *FormOpener::findOpenForm(const QString &formName) const
{
    // Hidden forms are found too, provided they are not marked for deletion on close.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        auto *form = qobject_cast<TFormML *>(w);
        // A form that closed to be freed is on its way out and is not reused.
        if (form && form->objectName() == formName
            && !(form->testAttribute(Qt::WA_DeleteOnClose) && !form->isVisible()))
            return form;
    }
    return nullptr;
}

TFormML *FormOpener::createForm(const QString &className, const QString &formName)
{
    // The new form has no parent; callers hand it to a PendingForm right away so that it cannot
    // leak.
    TFormML *form = m_registry.create(className, &m_module, m_dictionary);
    if (!form) {
        m_module.ShowMessageForm(className + u" formu tanımlı değil"_s);
        return nullptr;
    }
    form->setObjectName(formName);
    // The form is the context object, so the connections end with it. The lambdas use this opener,
    // which must therefore outlive the forms it made.
    QObject::connect(form, &TFormML::dictionaryEditorRequested, form,
        [this](QWidget *source) { OpenLangDictForForm(source); });
    QObject::connect(form, &TFormML::rightsEditorRequested, form,
        [this, form](const QString &caption, const QString &) {
            // Read when the signal arrives, so an editor set after the form was created is used as
            // well.
            if (rightsEditor)
                vp::runAbortable([&] { rightsEditor(caption, form); });
        });
    return form;
}

QPointer<QWidget> &langDictSourceForm()
{
    static QPointer<QWidget> form;
    return form;
}

void FormOpener::OpenLangDictForForm(QWidget *form)
{
    if (!m_module.Settings.SqlServerMode)
        return;
    // Stored before the opening, so the dictionary editor can read its source form while it is
    // being created.
    langDictSourceForm() = form;
    OpenForm(u"TFLangDict"_s, m_langDict, 0, nullptr, false, QString());
}

bool FormOpener::allowed(TFormML *form, int right, bool skipCheck)
{
    if (skipCheck)
        return true;
    // Rights are looked up by login code and window title, so the form must have its final title
    // before this call.
    const QString code = vp::loginRightsCode();
    const QString caption = form->windowTitle();
    switch (right) {
    case 1:
        return HasListRight(m_module, code, caption);
    case updateOrPickRight:
        // The pick right is asked for only when the update right is missing.
        return HasUpdateRight(m_module, code, caption) || HasPickRight(m_module, code, caption);
    default:
        return HasFormRight(m_module, code, caption, right);
    }
}

void FormOpener::refuse(TFormML *form, bool plainLetters)
{
    // A configured message replaces both standard texts.
    const QString custom = m_module.startup.noSpecialRightMessage;
    if (!custom.isEmpty()) {
        m_module.ShowMessageForm(custom);
        return;
    }
    const QString code = vp::loginRightsCode();
    const QString caption = form->windowTitle();
    if (plainLetters)
        m_module.ShowMessageForm(
            code + u" Kodlu Grup veya Kullanicinin "_s + caption + u" Formunu Acma Yetkisi Yok"_s);
    else
        m_module.ShowMessageForm(
            code + u" Kodlu Grup veya Kullanıcının "_s + caption + u" Formunu Açma Yetkisi Yok"_s);
}

int FormOpener::OpenForm(const QString &className, QPointer<TFormML> &reference, int mode,
    QWidget *callingForm, bool modal, const QString &filter)
{
    const QString formName = formNameOfClass(className);
    trace("FCSR_1  ");
    // With windowed forms switched off every opening is modal, whatever the caller asked for.
    const bool showModal = modal || !m_module.startup.windowedForms;

    if (!showModal) {
        EnsureFormTabStrip();
        trace("FCSR_2  ");
        if (TFormML *open = findOpenForm(formName)) {
            reference = open;
            auto *target = dynamic_cast<FormOpenTarget *>(open);
            TDDSet *list = target ? target->listDataset() : nullptr;
            // The rows are read again only when the filter differs; with the same filter the list
            // keeps its rows and position.
            if (list && list->eFilter != filter) {
                trace("FCSR_3  ");
                list->eFilter = filter;
                reopenList(*list);
                trace("FCSR_4  ");
            }
            // An empty or closed list has no row to edit.
            if (list && mode == 1 && list->isActive() && !list->isEmpty())
                list->edit();
            trace("FCSR_5  ");
            if (open->isMinimized())
                open->showNormal();
            else
                open->show();
            open->raise();
            open->activateWindow();
            trace("FCSR_6  ");
            SelectFormTab(open);
            // A reused form gets no new request; only its filter, edit state and visibility
            // change.
            return 0;
        }
    }

    trace("FCSR_7  ");
    if (showModal) {
        freeForm(findOpenForm(formName));
        // Cleared by hand, because a form whose deletion is deferred still exists and would keep
        // the pointer set.
        reference = nullptr;
    }
    trace("FCSR_8  ");
    TFormML *form = findOpenForm(formName);
    if (form) {
        form->hide();
    } else {
        trace("FCSR_8.1  ");
        form = createForm(className, formName);
        if (!form)
            return 0;
    }
    trace("FCSR_9  ");
    // From here on each return or error frees the form unless keep() was called.
    PendingForm pending(form, reference);

    // FormOpenTarget is not a QObject, so qobject_cast cannot find it. A form counts as a list
    // form when it returns a dataset.
    auto *target = dynamic_cast<FormOpenTarget *>(form);
    TDDSet *list = target ? target->listDataset() : nullptr;
    const bool listForm = list != nullptr;
    form->setCallingForm(callingForm);
    trace("FCSR_10  ");
    // Brought up to date before the form receives its request, so the form sees the filter of the
    // current branch.
    recomputeBranchFilter();
    trace("FCSR_11  ");
    FormOpenRequest request;
    request.className = className;
    request.mode = mode;
    request.filter = filter;
    request.modal = modal;
    request.callingForm = callingForm;
    if (pageControl(form))
        request.startPage = std::abs(mode);
    trace("FCSR_12  ");
    // Differs from the modal flag when windowed forms are off: a call with modal false is then
    // still shown modally.
    request.shownModally = showModal;
    trace("FCSR_13  ");
    if (target)
        target->receiveOpenRequest(request);

    bool ok;
    if (listForm) {
        trace("FCSR_14  ");
        // Mode 0 needs the list right; modes -1 and 1 lead to the record page and need update or
        // pick.
        ok = allowed(form, mode == 0 ? 1 : updateOrPickRight, false);
        trace("FCSR_15  ");
    } else {
        // Plain forms need right 3; the class TFLogin2 opens without a check.
        ok = allowed(form, 3, className == u"TFLogin2"_s);
    }
    trace("FCSR_16  ");
    if (!ok) {
        refuse(form, false);
        trace("FCSR_17  ");
        return 0;
    }

    trace("FCSR_18  ");
    // A key left from an earlier pick must not be taken for a result of this opening.
    chosenKey().clear();
    trace("FCSR_19  ");
    if (listForm && mode == -1) {
        // The condition matches no row, so the dataset opens empty and the new record starts
        // without loading the table.
        list->eFilter = u"1=0"_s;
        trace("FCSR_20  ");
        reopenList(*list);
        list->insert();
        trace("FCSR_21  ");
    } else if (listForm && mode == 1) {
        // Replaces any filter the form set itself, unlike mode 0, which adds to it.
        list->eFilter = filter;
        trace("FCSR_22  ");
        reopenList(*list);
        trace("FCSR_23  ");
        // Where modification is not allowed the record is shown without entering edit state.
        if (list->eAllowedUpdateKinds.testFlag(ukModify) && !list->isEmpty())
            list->edit();
        trace("FCSR_24  ");
        if (!target->hasRecord()) {
            m_module.ShowWarningMessage(
                u"Aradığınız kayıt bulunmadı ! ("_s + list->CommandText() + u')');
            if (!showModal) {
                form->hide();
                // In windowed mode the form stays alive but hidden, without a tab, and the
                // caller's reference stays set. A modal form is freed.
                pending.keep();
            }
            return 0;
        }
    } else if (listForm && mode == 0 && !filter.isEmpty()) {
        // An open dataset still shows rows of the old filter. It is closed here and not reopened,
        // so the combined filter applies from the next opening.
        if (list->isActive())
            list->close();
        addFilter(*list, filter);
    } else if (!listForm) {
        m_module.RegisterFormCaption(form->windowTitle());
    }

    trace("FCSR_25  ");
    if (!showModal) {
        form->show();
        trace("FCSR_26  ");
        // Comes after show, so an error while showing still frees the form.
        pending.keep();
        AddFormTab(form->windowTitle(), form);
        trace("FCSR_27  ");
        return 0;
    }
    // The result is copied before the guard frees the form at the end of the function.
    const int result = form->exec();
    trace("FCSR_29  ");
    return result;
}

int FormOpener::ShowFormModal(
    const QString &className, QPointer<TFormML> &reference, int pageIndex, QWidget *callingForm)
{
    // Makes a new form each time and does not look for an open one.
    TFormML *form = createForm(className, formNameOfClass(className));
    if (!form)
        return 0;
    PendingForm pending(form, reference);
    if (QWidget *pc = pageControl(form))
        setActivePage(pc, pageIndex);
    // The name of class "TFLogin" is "FLOGIN", which matches here because case is ignored; that
    // form skips the right check.
    const bool login = form->objectName().compare(u"FLogin"_s, Qt::CaseInsensitive) == 0;
    if (auto *target = dynamic_cast<FormOpenTarget *>(form)) {
        FormOpenRequest request;
        request.className = className;
        request.modal = true;
        request.shownModally = true;
        request.startPage = pageIndex;
        request.callingForm = callingForm;
        target->receiveOpenRequest(request);
    }
    int result = 0;
    // Page 0 needs the list right, any other page right 3. On refusal the result stays 0.
    const bool ok = allowed(form, pageIndex != 0 ? 3 : 1, login);
    form->setCallingForm(callingForm);
    if (ok)
        result = form->exec();
    else
        refuse(form, true);
    return result;
}

int FormOpener::ShowPickForm(
    const QString &className, QPointer<TFormML> &reference, const QString &extraFilter)
{
    TFormML *form = createForm(className, formNameOfClass(className));
    if (!form)
        return 0;
    PendingForm pending(form, reference);
    auto *target = dynamic_cast<FormOpenTarget *>(form);
    TDDSet *list = target ? target->listDataset() : nullptr;
    if (target) {
        FormOpenRequest request;
        request.className = className;
        request.filter = extraFilter;
        request.modal = true;
        request.shownModally = true;
        request.pick = true;
        request.startPage = 0;
        target->receiveOpenRequest(request);
    }
    if (QWidget *pc = pageControl(form))
        setActivePage(pc, 0);
    // Gives addFilter a condition that is always true, so an existing filter never ends in a bare
    // AND.
    const QString filter = extraFilter.isEmpty() ? u" 1=1 "_s : extraFilter;
    int result = 0;
    if (allowed(form, list ? 1 : 3, false)) {
        chosenKey().clear();
        if (list)
            addFilter(*list, filter);
        else
            m_module.RegisterFormCaption(form->windowTitle());
        // The form may be deleted while exec runs. The target is part of the same object, so the
        // guard must be tested before rowPicked is called.
        const QPointer<TFormML> guard(form);
        result = form->exec();
        // A picked row overrides the dialog's own result, so callers can test for mrPicked alone.
        if (guard && target && target->rowPicked())
            result = mrPicked;
    } else {
        refuse(form, true);
    }
    return result;
}

FormTabStrip *FormOpener::EnsureFormTabStrip()
{
    if (!m_mainWindow)
        return nullptr;
    if (auto *strip = m_mainWindow->findChild<FormTabStrip *>(u"PCForms"_s))
        return strip;
    // The main window is the parent and owns the strip; later calls find it by its object name.
    auto *strip = new FormTabStrip(&m_module, m_mainWindow);
    strip->show();
    return strip;
}

void FormOpener::AddFormTab(const QString &caption, QWidget *form)
{
    if (FormTabStrip *strip = EnsureFormTabStrip())
        strip->AddFormTab(caption, form);
}

void FormOpener::SetFormTabCaption(const QString &caption, QWidget *form)
{
    if (FormTabStrip *strip = EnsureFormTabStrip())
        strip->SetFormTabCaption(caption, form);
}

void FormOpener::SelectFormTab(QWidget *form)
{
    if (FormTabStrip *strip = EnsureFormTabStrip())
        strip->SelectFormTab(form);
}

void FormOpener::RemoveFormTab(QWidget *form)
{
    // Looks for the strip without creating one, since a missing strip has no tab to remove.
    if (m_mainWindow)
        if (auto *strip = m_mainWindow->findChild<FormTabStrip *>(u"PCForms"_s))
            strip->RemoveFormTab(form);
}

} // namespace vp::gui
