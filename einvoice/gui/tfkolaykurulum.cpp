/*
 * Offers the quick setup as a dialog with four tabs: database texts, branch rows, company rows and
 * two parameter grids. The branch and company tabs bind line edits to the current row of a TDDSet:
 * typing writes to the field, and showRow() copies the row back to the edits. The grids work
 * through a TDDSetModel instead. One row of buttons serves all tabs, with navigate(), post() and
 * cancel() choosing their target by the tab index. The data sets belong to the EfQuickSetup, which
 * is held by reference and must outlive the dialog.
 */
#include "einvoice/gui/tfkolaykurulum.h"

#include "core/tddset.h"
#include "core/tddsetmodel.h"
#include "core/userinteraction.h"
#include "einvoice/model/tefaturaentegratorbase.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Passed to navigate() by the four movement buttons.
enum Where { First, Prior, Next, Last };

/// Runs a navigator button's work; a refused change is shown.
template <typename Body> void guarded(Body &&body)
{
    // With no interaction object there is nobody to show a message to, so the work runs through
    // runAbortable instead.
    if (vp::UserInteraction *ui = vp::efInteraction())
        vp::runUserAction(*ui, body);
    else
        vp::runAbortable(body);
}

/// A model whose refused change is told to the user.
TDDSetModel *modelOf(TDDSet *set, QObject *parent)
{
    auto *model = new TDDSetModel(set, parent);
    // The model is also the context object, so the connection ends when the model is destroyed.
    QObject::connect(model, &TDDSetModel::writeFailed, model, [](const QString &message) {
        if (vp::UserInteraction *ui = vp::efInteraction())
            ui->showMessage(vp::MessageKind::Error, message);
    });
    return model;
}

} // namespace

TFKolayKurulum::TFKolayKurulum(vp::EfQuickSetup &setup, QWidget *parent)
    : QDialog(parent)
    , m_setup(setup)
{
    setObjectName(u"FKolayKurulum"_s);
    setWindowTitle(u"E-Fatura Kolay Kurulum"_s);
    resize(720, 560);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    layout->addWidget(PageControl1);

    auto *database = new QWidget;
    auto *dbForm = new QFormLayout(database);
    edtKvsDB = new QLineEdit(setup.accountingText);
    edtKvsDB->setObjectName(u"edtKvsDB"_s);
    edtOtelDB = new QLineEdit(setup.hostText);
    edtOtelDB->setObjectName(u"edtOtelDB"_s);
    for (QLineEdit *e : { edtKvsDB, edtOtelDB }) {
        e->setReadOnly(true);
        // Puts the cursor at the start, so a text longer than the field shows its beginning.
        e->setCursorPosition(0);
    }
    dbForm->addRow(u"Muhasebe Veritabanı"_s, edtKvsDB);
    dbForm->addRow(u"Otel Veritabanı"_s, edtOtelDB);
    PageControl1->addTab(database, u"Veritabanı"_s);

    // The order of the tabs is fixed by the code below: index 1 must be the branch, 2 the company
    // and 3 the parameters, as currentRowSet(), currentGridModel() and navigate() test these
    // numbers.
    PageControl1->addTab(
        rowPage(setup.branch.get(), vp::EfQuickSetup::branchEdits(), false), u"Şube Tanımları"_s);
    PageControl1->addTab(
        rowPage(setup.company.get(), vp::EfQuickSetup::companyEdits(), true), u"Otel Tanımları"_s);

    auto *params = new QWidget;
    auto *paramsLayout = new QVBoxLayout(params);
    paramsLayout->addWidget(new QLabel(u"Muhasebe Veritabanı"_s));
    grdKvsParams = grid(setup.accountingConfig.get(), u"grdKvsParams"_s);
    paramsLayout->addWidget(grdKvsParams);
    paramsLayout->addWidget(new QLabel(u"Otel Veritabanı"_s));
    grdOtelParams = grid(setup.hostConfig.get(), u"grdOtelParams"_s);
    paramsLayout->addWidget(grdOtelParams);
    PageControl1->addTab(params, u"Parametreler"_s);

    auto *buttons = new QHBoxLayout;
    const auto button = [&](QPushButton *&b, const QString &name, const QString &text) {
        b = new QPushButton(text, this);
        b->setObjectName(name);
        // Keeps Enter in a line edit from clicking one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(btnFirst, u"btnFirst"_s, u"|<"_s);
    button(btnPrior, u"btnPrior"_s, u"<"_s);
    button(btnNext, u"btnNext"_s, u">"_s);
    button(btnLast, u"btnLast"_s, u">|"_s);
    button(btnPost, u"btnPost"_s, u"Kaydet"_s);
    button(btnCancel, u"btnCancel"_s, u"Vazgeç"_s);
    buttons->addStretch();
    button(btnKapat, u"btnKapat"_s, u"Kapat"_s);
    layout->addLayout(buttons);
    connect(btnFirst, &QPushButton::clicked, this, [this] { navigate(First); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { navigate(Prior); });
    connect(btnNext, &QPushButton::clicked, this, [this] { navigate(Next); });
    connect(btnLast, &QPushButton::clicked, this, [this] { navigate(Last); });
    connect(btnPost, &QPushButton::clicked, this, [this] { post(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::accept);
}

TFKolayKurulum::~TFKolayKurulum() = default;

void TFKolayKurulum::ShowQuickSetup(vp::EfQuickSetup &setup)
{
    TFKolayKurulum form(setup, QApplication::activeWindow());
    form.exec();
}

// Builds one line edit per described field and records it under its field name in the list that
// showRow() and edit() search. A null or closed set still gives a full page, but with every edit
// disabled. The set passed must be the one showRow() picks for the same `company` value.
QWidget *TFKolayKurulum::rowPage(TDDSet *set, const QList<vp::EfSetupEdit> &edits, bool company)
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    const bool open = set && set->isActive();
    QList<std::pair<QString, QLineEdit *>> &list = company ? m_companyEdits : m_branchEdits;
    for (const vp::EfSetupEdit &e : edits) {
        auto *edit = new QLineEdit;
        edit->setObjectName(u"edt"_s + e.field);
        if (e.password)
            edit->setEchoMode(QLineEdit::Password);
        TDDField *field = open ? set->findField(e.field) : nullptr;
        // textEdited is used because showRow() fills the edits with setText(); with textChanged,
        // showing a row would write its values back and put it into edit. The field name is copied
        // into the lambda, since `e` refers to the caller's list.
        if (field) {
            // What the user types goes into the current row (which goes into edit).
            connect(edit, &QLineEdit::textEdited, this, [set, name = e.field](const QString &text) {
                guarded([&] { set->fieldByName(name).setValue(text); });
            });
        } else {
            // The column is not in this database.
            edit->setEnabled(false);
        }
        form->addRow(e.caption, edit);
        list.append({ e.field, edit });
    }
    // Goes to the first row before showing it; the edits must already be in the list, as showRow()
    // walks that list.
    if (open)
        set->first();
    showRow(company);
    return page;
}

// Copies the current row into the edits. A closed set, a set without a current row or an unknown
// column gives empty text, so values of a row shown earlier do not linger.
void TFKolayKurulum::showRow(bool company)
{
    TDDSet *set = company ? m_setup.company.get() : m_setup.branch.get();
    for (const auto &[name, edit] : company ? m_companyEdits : m_branchEdits) {
        TDDField *f
            = set && set->isActive() && set->currentRow() >= 0 ? set->findField(name) : nullptr;
        edit->setText(f ? f->AsString() : QString());
        edit->setCursorPosition(0);
    }
}

QTableView *TFKolayKurulum::grid(TDDSet *set, const QString &name)
{
    auto *view = new QTableView;
    view->setObjectName(name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setStretchLastSection(true);
    // The view is the model's parent, so both are destroyed together. For a closed set the view
    // gets no model, which currentGridModel() then reports as null.
    if (set && set->isActive())
        view->setModel(modelOf(set, view));
    else
        view->setEnabled(false);
    return view;
}

// Finds the edit by field name, ignoring case; null when the page has no such field.
QLineEdit *TFKolayKurulum::edit(bool company, const QString &field) const
{
    for (const auto &[name, e] : company ? m_companyEdits : m_branchEdits)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

// Null on the database and parameter tabs, which tells the callers that no row page is shown.
TDDSet *TFKolayKurulum::currentRowSet() const
{
    switch (PageControl1->currentIndex()) {
    case 1:
        return m_setup.branch.get();
    case 2:
        return m_setup.company.get();
    default:
        return nullptr;
    }
}

TDDSetModel *TFKolayKurulum::currentGridModel() const
{
    if (PageControl1->currentIndex() != 3)
        return nullptr;
    // The grid the user worked in last; the host's settings otherwise.
    QTableView *view
        = grdKvsParams->hasFocus() && grdKvsParams->model() ? grdKvsParams : grdOtelParams;
    return qobject_cast<TDDSetModel *>(view->model());
}

// On a row page this moves the data set and refreshes the edits; on the parameters tab it only
// moves the grid's current cell. On the database tab there is no model, so nothing happens.
void TFKolayKurulum::navigate(int where)
{
    if (PageControl1->currentIndex() == 1 || PageControl1->currentIndex() == 2) {
        TDDSet *set = currentRowSet();
        if (!set || !set->isActive())
            return;
        guarded([&] {
            // A changed row is kept before another is shown.
            set->post();
            switch (where) {
            case First:
                set->first();
                break;
            case Prior:
                set->prior();
                break;
            case Next:
                set->next();
                break;
            default:
                set->last();
            }
        });
        showRow(PageControl1->currentIndex() == 2);
        return;
    }
    TDDSetModel *model = currentGridModel();
    // A null model also selects grdOtelParams here, but the check below returns before the view is
    // used.
    QTableView *view = model && model == grdKvsParams->model() ? grdKvsParams : grdOtelParams;
    if (!model || model->rowCount() == 0)
        return;
    // Without a current cell, counting starts at row 0, so Next goes to row 1 when there is one.
    const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
    const int last = model->rowCount() - 1;
    // Movement stops at the ends: with five rows `last` is 4, so Next on row 4 gives min(4, 5) = 4
    // and Prior on row 0 gives max(0, -1) = 0.
    const int to = where == First ? 0
        : where == Prior          ? std::max(0, row - 1)
        : where == Next           ? std::min(last, row + 1)
                                  : last;
    view->setCurrentIndex(model->index(to, 0));
}

// Posts the row set on the branch and company tabs and submits the grid's model on the parameters
// tab. A closed row set falls through to currentGridModel(), which is null on those tabs, so
// nothing is done.
void TFKolayKurulum::post()
{
    guarded([&] {
        if (TDDSet *set = currentRowSet(); set && set->isActive())
            set->post();
        else if (TDDSetModel *model = currentGridModel())
            model->submit();
    });
    // The edits are read again from the set, so they show the values it now holds and not merely
    // the text typed.
    if (currentRowSet())
        showRow(PageControl1->currentIndex() == 2);
}

// Mirrors post(), with cancel() for a row set and revert() for a grid model.
void TFKolayKurulum::cancel()
{
    guarded([&] {
        if (TDDSet *set = currentRowSet(); set && set->isActive())
            set->cancel();
        else if (TDDSetModel *model = currentGridModel())
            model->revert();
    });
    // The line edits are not linked to the set in this direction, so the discarded text would stay
    // visible without this refresh.
    if (currentRowSet())
        showRow(PageControl1->currentIndex() == 2);
}
