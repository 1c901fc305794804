// The controller's actions as the host shows them: the list the settings enable, the rules
// that enable each from the adapter and the host's selection, and the host's invoice lists read
// without a screen (the selected invoice ids, a refresh that keeps the selection).
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TDDSet;
class TEFaturaEntegrator;

namespace vp {

/// One entry of the action list.
struct EfActionDef
{
    QString name;
    QString caption;
    /// The picture resource's name; this program holds none of them.
    QString picture;
    /// A group separator goes in front of it.
    bool grup = false;
    /// The host shows only its picture.
    bool onlyImg = false;
};

/// The actions the controller's settings enable, in their order (their SiraNo is the index).
QList<EfActionDef> efActionDefs(TEFaturaEntegrator &ctl);

/// What the enabling rules look at.
struct EfActionState
{
    bool hasAdapter = false;
    bool fetchesResponses = false;
    bool salesAssigned = false;
    bool salesCanFocus = false;
    bool salesHasSelection = false;
    bool purchaseAssigned = false;
    bool purchaseCanFocus = false;
    bool purchaseHasSelection = false;
};

/// The state of the controller and its lists now.
EfActionState efActionState(TEFaturaEntegrator &ctl);
/// Whether the action of that name (compared without regard to case) is enabled; none for
/// the actions that keep their state.
std::optional<bool> efActionEnabled(const QString &name, const EfActionState &state);

// The host's invoice lists: a list grid over a dataset with the field FATID, whose selected
// rows are the selection.
/// The selected invoice ids in row order (empty for no list or a list without FATID).
QList<int> efSelectedIds(QObject *list);
/// Whether the list is there, shown and enabled.
bool efListCanFocus(QObject *list);
/// The purchase list when it can take the focus, else the sales list.
QObject *efActiveList(TEFaturaEntegrator &ctl);
/// Reads the list's rows again from the database.
void efRefreshList(QObject *list);
/// Selects the rows of these ids (the last found becomes the current row).
void efSelectIds(QObject *list, const QList<int> &ids);
/// Calls `changed` (in the receiver's life) whenever the list's selection changes.
void efWatchSelection(QObject *list, QObject *receiver, const std::function<void()> &changed);
/// The refresh after a command: the active list's selection is remembered, the list read
/// again and the same invoices selected.
void efRefreshLists(TEFaturaEntegrator &ctl);

/// The number of an application response: the series of "Uygulama yaniti prefiks" (default
/// "GIB"), the current year and the next number of its counter in nine digits.
QString ResponseNumber(TEFaturaEntegrator &ctl);

/// Shows each selected sales invoice as the integrator or its style sheet draws it; an
/// incoming one as it came when "Gelen Faturalarda Aslini Goster" is "1". Raises for an id
/// without an invoice and without an adapter.
void PrintSelected(TEFaturaEntegrator &ctl);

/// Saves the UBL-TR text of each selected sales invoice to a file the user chooses; a cancelled
/// dialog ends the command, files saved before stay.
void SaveSelectedAsXml(TEFaturaEntegrator &ctl);
/// The quick set-up form over the connections, the branch, the company and the settings.
void OpenQuickSetup(TEFaturaEntegrator &ctl);

/// One data-aware edit of the quick set-up's branch or company page.
struct EfSetupEdit
{
    QString caption;
    QString field;
    /// Shown masked; a typed password is stored sealed.
    bool password = false;
};

/// What the quick set-up form works on: the branches (SUBELER) and the e-invoice settings of
/// the accounting connection, the company row (OTEL) and the settings of the host connection,
/// and both connection strings as shown (passwords masked). Only the datasets of a connection
/// that exists are opened. A password typed into a branch, the company or a secret setting is
/// sealed before it is written.
class EfQuickSetup
{
public:
    EfQuickSetup();
    ~EfQuickSetup();
    EfQuickSetup(const EfQuickSetup &) = delete;
    EfQuickSetup &operator=(const EfQuickSetup &) = delete;

    /// The settings rows each grid shows.
    static QString configSql();
    static QList<EfSetupEdit> branchEdits();
    static QList<EfSetupEdit> companyEdits();

    QString accountingText;
    QString hostText;
    std::unique_ptr<TDDSet> branch;
    std::unique_ptr<TDDSet> accountingConfig;
    std::unique_ptr<TDDSet> company;
    std::unique_ptr<TDDSet> hostConfig;
};

/// Shows the quick set-up form modally (set by the screens).
using EfQuickSetupForm = std::function<void(EfQuickSetup &setup)>;
void setEfQuickSetupForm(EfQuickSetupForm form);
/// The counter correction command of e-Fatura (kind 1) or e-Arşiv (kind 2) numbers from the bar.
void CorrectCounterCommand(
    TEFaturaEntegrator &ctl, int kind, const std::function<bool(QString &)> &chooseBranch);

/// Makes the action objects on the host form (set by the screens: actions a toolbar can show);
/// `execute` runs when the action is triggered. Without screens a plain object carries the
/// action's name and caption.
using EfActionFactory = std::function<QObject *(
    QObject *owner, const QString &name, const QString &caption, std::function<void()> execute)>;
void setEfActionFactory(EfActionFactory factory);
QObject *efCreateAction(
    QObject *owner, const QString &name, const QString &caption, std::function<void()> execute);

} // namespace vp
