// The printer choice before a raw print: the printer list, Print and Cancel.
#pragma once

#include "forms/gui/tformml.h"
#include "platform/print/ttranprn.h"

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class TPrnComboBox;

class TFDosCikti : public vp::gui::TFormML
{
    Q_OBJECT

public:
    enum ModalResult { mrOk = 1, mrCancel = 2 };

    TFDosCikti(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// Shows the dialog modally over the printers (the print system's when none are given), with
    /// `preselected` chosen when it is listed or names a file; the chosen printer, nothing when
    /// the user cancelled.
    static std::optional<QString> choosePrinter(TFSDM *module, vp::TranslationEngine *dictionary,
        const QStringList &printers, const QString &preselected, QWidget *parent = nullptr);

    /// Opens the form's language file Lng\<first 8 letters of its name>.Lng in the text editor.
    void FormDblClick();

    QLabel *Label1;
    TPrnComboBox *PCB;
    QPushButton *BitBtn1;
    QPushButton *BtnVazgec;
    QProgressBar *ProgressBar1;
    TTranPrn TranPrn1;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void updateButtons();
};
