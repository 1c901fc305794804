/*
 * Lets the user pick one of five layout slots from a table with a fixed number of rows. The
 * constructor puts in default captions, so fill is needed just to show real names and marks, and
 * chosenSlot is read once the dialog is accepted. Slots count from 1 for callers and from 0 as
 * table rows; fill and chosenSlot convert between them.
 */
#include "reports/tool/gui/tfreportingviews.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFReportingViews::TFReportingViews(TFSDM &module, QWidget *parent)
    : TFormML(&module, nullptr, parent)
{
    setObjectName(u"FReportingViews"_s);
    setWindowTitle(u"Rapor Görünümleri"_s);
    auto *layout = new QVBoxLayout(this);
    grid = new QTableWidget(5, 2, this);
    grid->setObjectName(u"grid"_s);
    grid->setHorizontalHeaderLabels({ u"Görünüm Adı"_s, QString() });
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->setSortingEnabled(false);
    layout->addWidget(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(u"Tamam"_s, this);
    btnCancel = new QPushButton(u"Vazgeç"_s, this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    fill({}, {}, 1);
}

void TFReportingViews::fill(
    const std::array<QString, 5> &captions, const std::array<bool, 5> &saved, int current)
{
    for (int i = 0; i < 5; ++i) {
        const QString caption
            = captions[size_t(i)].isEmpty() ? u"Görünüm %1"_s.arg(i + 1) : captions[size_t(i)];
        // The table owns its items and deletes the one it replaces, so fill can be called again.
        grid->setItem(i, 0, new QTableWidgetItem(caption));
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled);
        check->setCheckState(saved[size_t(i)] ? Qt::Checked : Qt::Unchecked);
        grid->setItem(i, 1, check);
    }
    // A slot outside the range is clamped: 0 selects row 0 and 9 selects row 4.
    grid->setCurrentCell(qBound(1, current, 5) - 1, 0);
}

// Without a current row the table reports -1, which becomes slot 1.
int TFReportingViews::chosenSlot() const { return qMax(0, grid->currentRow()) + 1; }
