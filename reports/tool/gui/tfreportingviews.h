// The views chooser of the report preview ("Rapor Görünümleri"): one of the five slots into
// which the preview saves its grid layout.
#pragma once

#include "forms/gui/tformml.h"

#include <array>

class QPushButton;
class QTableWidget;

class TFReportingViews : public vp::gui::TFormML
{
    Q_OBJECT
public:
    explicit TFReportingViews(TFSDM &module, QWidget *parent = nullptr);

    /// The captions ("Görünüm n" where empty), whether each slot holds a layout, and the slot
    /// focused (1 to 5).
    void fill(
        const std::array<QString, 5> &captions, const std::array<bool, 5> &saved, int current);
    /// The focused row's slot (1 to 5).
    int chosenSlot() const;

    QTableWidget *grid;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};
