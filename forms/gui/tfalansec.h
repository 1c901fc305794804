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

    /// The fields of a table of the module's main connection, in field order, as the names to
    /// choose from and the order fields (an empty order first). False with the reason in `error`
    /// for a name that is no table name or a table that cannot be read; nothing is loaded then.
    bool loadTableFields(TFSDM &module, const QString &table, QString *error = nullptr);
    /// The SELECT of the choice: the chosen fields (all with "Tüm Alanları Seç (*)") from the
    /// table, "WHERE 1=1 " and the order field.
    QString selectStatement(const QString &table) const;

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
