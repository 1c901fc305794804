// The field chooser "Alan Seçimi": available and chosen names, moved and ordered between lists.
#pragma once

#include "forms/gui/tformml.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vp::gui {

class TFAlanSec : public TFormML
{
    Q_OBJECT

public:
    enum ModalResult { mrOk = 1, mrCancel = 2 };

    TFAlanSec(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// Adds a name with the object it stands for (a column number, a field).
    void addAvailable(const QString &name, const QVariant &object = {});
    void addChosen(const QString &name, const QVariant &object = {});
    /// The chosen names in their order.
    QStringList chosenNames() const;

    void FormShow() override;
    /// "&Aktar", before the dialog closes with the OK result.
    virtual void OKBtnClick();

    void IncludeBtnClick();
    void IncAllBtnClick();
    void ExcludeBtnClick();
    void ExcAllBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void SrcListDblClick() { IncludeBtnClick(); }
    void DstListDblClick() { ExcludeBtnClick(); }

    void reject() override;

    QListWidget *SrcList;
    QListWidget *DstList;
    QPushButton *IncludeBtn;
    QPushButton *IncAllBtn;
    QPushButton *ExcludeBtn;
    QPushButton *ExAllBtn;
    QPushButton *UpBtn;
    QPushButton *DownBtn;
    QLabel *lblSiralama;
    QComboBox *cbSiralama;
    QCheckBox *Hepsi;
    QPushButton *OkBtn;
    QPushButton *BtnVazgec;

private:
    void moveItems(QListWidget *from, QListWidget *to, bool all);
    void moveChosen(int step);
    void updateButtons();
};

} // namespace vp::gui
