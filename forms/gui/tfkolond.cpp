/*
 * Lets the user choose which columns are shown and in what order, using the two lists of the field
 * chooser. The lists are filled from a table header or from a dataset's fields; for a header, each
 * entry carries its logical index, which applyToHeader reads back to show, move and hide sections.
 */
#include "forms/gui/tfkolond.h"

#include "core/tddset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSet>

using namespace Qt::StringLiterals;

namespace vp::gui {

TFKolonD::TFKolonD(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFAlanSec(module, dictionary, parent)
{
    setObjectName(u"FKolonD"_s);
    setWindowTitle(u"Kolon Dizayn"_s);
    lblSiralama->hide();
    cbSiralama->hide();
    Hepsi->hide();
}

// Goes by visual position, so the lists start in the order the user sees. Without a model the
// titles are numbers from 1: logical index 0 becomes "1".
void TFKolonD::fillFromHeader(const QHeaderView &header)
{
    const QAbstractItemModel *model = header.model();
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        const QString title = model
            ? model->headerData(logical, header.orientation(), Qt::DisplayRole).toString()
            : QString::number(logical + 1);
        if (header.isSectionHidden(logical))
            addAvailable(title, logical);
        else
            addChosen(title, logical);
    }
}

void TFKolonD::applyToHeader(QHeaderView &header) const
{
    QSet<int> shown;
    for (int i = 0; i < DstList->count(); ++i) {
        const int logical = DstList->item(i)->data(Qt::UserRole).toInt();
        // An index the header does not have is skipped, as Qt's section calls expect a valid one.
        if (logical < 0 || logical >= header.count())
            continue;
        header.showSection(logical);
        // The next free place is the number of sections placed so far. Choosing 2, 0 from columns
        // 0, 1, 2 gives 2, 0, 1, and column 1 is then hidden below.
        header.moveSection(header.visualIndex(logical), int(shown.size()));
        shown.insert(logical);
    }
    for (int logical = 0; logical < header.count(); ++logical)
        if (!shown.contains(logical))
            header.hideSection(logical);
}

// Takes the chosen names in their given order and leaves the rest in dataset order. With fields A,
// B, C and chosen "c, A, c" the result is C, A chosen and B available; the repeated name and
// unknown ones are passed over.
void TFKolonD::fillFromFields(const TDDSet &dataset, const QStringList &chosen)
{
    QStringList available;
    for (int i = 0; i < dataset.fieldCount(); ++i)
        available << dataset.field(i).FieldName;
    for (const QString &name : chosen) {
        const auto at = std::find_if(available.cbegin(), available.cend(),
            [&](const QString &f) { return f.compare(name, Qt::CaseInsensitive) == 0; });
        if (at == available.cend())
            continue;
        addChosen(*at, *at);
        // Must follow addChosen, since removing the entry invalidates the iterator.
        available.removeAt(at - available.cbegin());
    }
    for (const QString &name : std::as_const(available))
        addAvailable(name, name);
}

void TFKolonD::FormShow()
{
    // Not the field chooser's own show (the report designer's table); the base form's is kept
    // so that the chooser is translated like every other form.
    TFormML::FormShow();
}

void TFKolonD::OKBtnClick() { }

} // namespace vp::gui
