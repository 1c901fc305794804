// The page settings of a report grid's print ("Sayfa Ayarları"): paper, orientation, margins and
// the texts of the page header and footer.
#pragma once

#include "reports/tool/gridview.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

class PageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PageSetupDialog(QWidget *parent = nullptr);

    void setSettings(const vp::reporttool::GridPageSettings &settings);
    vp::reporttool::GridPageSettings settings() const;

    QDoubleSpinBox *paperWidth;
    QDoubleSpinBox *paperHeight;
    QCheckBox *landscape;
    /// Left, right, top, bottom, header and footer distance, in millimetres.
    std::array<QDoubleSpinBox *, 6> margins;
    /// Left, centre and right texts of the header, then of the footer.
    std::array<QLineEdit *, 6> texts;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};

/// Edits the settings in the dialog; false (and the settings as they were) when cancelled.
bool editPageSettings(vp::reporttool::GridPageSettings &settings, QWidget *parent = nullptr);
