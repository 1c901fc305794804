// The check-list chooser "Liste": the caller's rows with their ticks, taken over or left as they
// were.
#pragma once

#include "forms/gui/tformml.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace vp::gui {

/// "Seçili Olanları &Aktar" ends with OK and the caller applies the ticks; "&Kapat" and Esc
/// cancel, so the caller keeps what it had.
class TFLCSecim : public TFormML
{
    Q_OBJECT

public:
    enum ModalResult { mrOk = 1, mrCancel = 2 };

    TFLCSecim(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void addItem(const QString &text, bool ticked);
    void setItems(const QStringList &rows, const QList<bool> &ticks);
    QList<bool> ticks() const;

    /// "&Tümünü Seç": every item ticked or cleared with the box.
    void CheckBox1Click();
    void reject() override;

    /// Shows the chooser modally on the rows; true with the new ticks when they were taken over.
    static bool pick(TFSDM *module, vp::TranslationEngine *dictionary, const QStringList &rows,
        QList<bool> &ticks);

    QGroupBox *GroupBox1;
    QListWidget *CLB;
    QPushButton *BtnAktar;
    QPushButton *BtnKapat;
    QCheckBox *CheckBox1;
};

} // namespace vp::gui
