// The column chooser "Kolon Dizayn": which columns of a view show, and in which order.
#pragma once

#include "forms/gui/tfalansec.h"

class QHeaderView;

namespace vp::gui {

class TFKolonD : public TFAlanSec
{
    Q_OBJECT

public:
    TFKolonD(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// Hidden columns go to the available list, shown ones to the chosen list in their order;
    /// each name carries its column number.
    void fillFromHeader(const QHeaderView &header);
    /// Shows the chosen columns in the chosen order and hides the others.
    void applyToHeader(QHeaderView &header) const;
    /// The dataset's fields: the chosen names in their order, the others available.
    void fillFromFields(const TDDSet &dataset, const QStringList &chosen);

    void FormShow() override;
    void OKBtnClick() override;
};

} // namespace vp::gui
