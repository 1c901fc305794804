// The layout chooser: one of the reports listed for a form, or the layouts of a folder.
#pragma once

#include "forms/gui/tfsimple.h"

class QLabel;
class QListWidget;
class QToolButton;

class TFRPFSec : public TFSimple
{
    Q_OBJECT

public:
    /// Prepare the chosen report (11), or print nothing (10).
    enum ChoiceResult { mrPrepare = 11, mrNothing = 10 };

    TFRPFSec(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// The report names, the first one chosen; `listFile` is the file that lists them, which
    /// "+" opens for a new entry.
    void setReports(const QStringList &names, const QString &listFile = {});
    /// The layout files (.RPF, .LST, .RPR in any letter case) of the folder, by name.
    static QStringList layoutFiles(const QString &folder);
    QString selectedReport() const;

    void FormShow() override;
    void BtnPostClick() override;
    void BtnVazgecClick() override;
    /// "+": after the system password, the list file in the text editor.
    void SpeedButton1Click();

    QListWidget *LB;
    QToolButton *SpeedButton1;
    QLabel *LDosya;
};
