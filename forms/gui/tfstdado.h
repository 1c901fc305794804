// The grid form: a second base of table-maintenance screens, laid out by its layout file
// Tnm/<name>.Tnm (columns, captions, required fields, value tabs, date filter, row limit), with
// a filter row over the list, a search box, value tabs and the user's rights on its buttons.
#pragma once

#include "core/tddset.h"
#include "forms/gui/fieldeditors.h"
#include "forms/gui/formopener.h"
#include "forms/gui/tformml.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QKeyEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace vp {
struct ColumnLook;
class IniFile;
class ListGrid;
class ReportOutputs;
}

/// A descendant sets the list dataset's table (or points DBG at its own dataset) in its
/// constructor and may put designed controls into Panel3 (the record page) and give DBD a
/// dataset (the detail page); pages without content are taken out at the first show.
class TFStdAdo : public vp::gui::TFormML, public vp::gui::FormOpenTarget
{
    Q_OBJECT
public:
    TFStdAdo(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFStdAdo() override;

    TFSDM &sdm() const { return m_sdm; }

    // Components; descendants find them by name as well.
    QMenuBar *StdMenu = nullptr;
    QGroupBox *Panel1 = nullptr;
    QLabel *LOGO = nullptr;
    QLabel *LogImage = nullptr;
    QLabel *GuvenlikImage = nullptr;
    QLabel *RapImg = nullptr;
    QTabWidget *PC = nullptr;
    QPointer<QWidget> TSG;
    QPointer<QWidget> TSR;
    QPointer<QWidget> TSD;
    QGroupBox *Panel4 = nullptr;
    QPushButton *NewRec = nullptr;
    QPushButton *EditRec = nullptr;
    QPushButton *DeleteRec = nullptr;
    QPushButton *SelectRec = nullptr;
    QPushButton *CloneRec = nullptr;
    QPushButton *PrintRec = nullptr;
    QPushButton *Report = nullptr;
    QPushButton *BtnDetay = nullptr;
    QPushButton *btnFilitrele = nullptr;
    QPushButton *BtnPost = nullptr;
    vp::ListGrid *DBG = nullptr;
    QToolButton *SBSil = nullptr;
    QTabBar *TabG = nullptr;
    QGroupBox *GBALt = nullptr;
    QLabel *LBul = nullptr;
    QLineEdit *EAra = nullptr;
    QPushButton *BBul = nullptr;
    QLabel *LCount = nullptr;
    QCheckBox *cbTarihFiltreVar = nullptr;
    QLabel *EkFilitre = nullptr;
    QToolButton *SBEkFilitre = nullptr;
    QPointer<QPushButton> BitBtn10;
    QPointer<QPushButton> BitBtn22;
    QPointer<QPushButton> KYaz;
    QPointer<QPushButton> BtnKaydet;
    QPointer<QPushButton> BtnVazgec;
    /// The record page: a descendant's designed controls go here. The record and detail pages'
    /// components are null once their page is taken out.
    QPointer<QWidget> Panel3;
    QPointer<QWidget> SCB;
    QPointer<vp::ListGrid> RDBD;
    QPointer<QWidget> PAltToplam;
    QPointer<vp::ListGrid> DBD;
    QPointer<QLineEdit> EAraD;
    QPointer<QLabel> LCountD;
    QPointer<QLabel> DBakiye;
    QPointer<QPushButton> BtnAdd;
    QPointer<QPushButton> BitBtn1;
    QPointer<QPushButton> BitBtn3;
    QPointer<QPushButton> BitBtn4;
    QPointer<QPushButton> BitBtn5;
    QPointer<QPushButton> BitBtn6;
    QPointer<QPushButton> BitBtn7;
    QPointer<QPushButton> BitBtn8;
    QPointer<QPushButton> BitBtn9;
    QMenu *PupM = nullptr;

    /// The list dataset of the base layout (main connection).
    TDDSet tDBG;
    /// The dataset the list grid shows (tDBG unless a descendant set its own).
    TDDSet *listSet() const;

    // What the opener hands over.
    void receiveOpenRequest(const vp::gui::FormOpenRequest &request) override;
    TDDSet *listDataset() override { return listSet(); }
    bool rowPicked() const override { return m_chosen; }
    void setOpenMode(int mode) { m_openMode = mode; }
    int openMode() const { return m_openMode; }
    bool pickMode() const { return m_pick; }

    // The layout as read.
    QString layoutBaseName() const;
    QString layoutFilePath() const;
    bool dateFilterActive() const { return m_dateFilter; }
    QString dateFieldName() const { return m_dateField; }
    bool dateFieldHasTime() const { return m_dateHasTime; }
    QString listCaption() const { return m_listCaption; }
    QString cardCaption() const { return m_cardCaption; }
    QString detailCaption() const { return m_detailCaption; }
    QStringList requiredFields() const { return m_required; }
    QString tabField() const { return m_tabField; }
    /// The record-detail grid's column with an ellipsis button and the one whose drop-down
    /// opens by itself (upper case; empty without a bound record-detail grid).
    QString editButtonColumn() const { return m_editButtonColumn; }
    QString autoOpenColumn() const { return m_autoOpenColumn; }
    QString tabFilterText() const { return m_tabFilter; }
    QString fullFilterText() const { return m_fullFilter; }
    QString extraFilter() const { return m_extraFilter; }
    /// The column the list is sorted on (empty: the dataset's own order).
    QString sortColumn() const { return m_sortColumn; }
    /// The layout's list columns in file order (fields of the list that the file names).
    QStringList listColumns() const { return m_columns; }
    /// The filter editor above a list column, by field name (null when none).
    QLineEdit *filterEditor(const QString &fieldName) const;
    /// The page shown: 0 list, 1 record, 2 detail.
    int currentPage() const;
    bool hasPage(QWidget *page) const;

    /// The key left by a save in open mode 1 or -1 or by a choice in pick mode.
    QString chosenKeyText() const { return m_chosenKey; }

    /// Binds a record-page editor to a list field: the editor shows the row on the record page
    /// and its value goes into the row before the row is saved.
    void bindEditor(QWidget *editor, const QString &fieldName);
    void loadEditors();
    void postEditors();

    // Virtual operations.
    virtual void RecordNoShow();
    virtual void PCChange();
    virtual void OpenList();
    virtual void RecordShow();
    /// The detail caption with each ":NAME" token replaced by the current list row's value.
    QString expandedDetailCaption() const;

    // Record actions.
    void ZorunluAlanKontrol();
    void NewRecClick();
    void EditRecClick();
    void CloneRecClick();
    void KayitSil();
    void BtnKaydetClick();
    void BtnVazgecClick();
    void BitBtn10Click();
    void KYazClick();
    /// The record print of "Kaydet ve Yazdır".
    virtual void PrintRecClick();
    void SatirSil();
    void BtnDetayClick();
    void BitBtn1Click();
    void BtnAddClick();
    void BitBtn3Click();
    void BitBtn9Click();
    void BitBtn4Click();
    void BitBtn6Click();
    void SelectRecClick();
    void FormClose(CloseAction &action) override;

    // Output.
    /// The name of a layout in Tsr: `prefix`, the first `length` characters of the component
    /// name, and `extension`.
    QString textLayoutName(const QString &prefix, int length, const QString &extension) const;
    void ReportClick();
    /// Writes the list layout from the list grid unless it exists; true when written.
    bool buildListLayout();
    void ListektsnOtomaikDizaynEt1Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void RaporFormat1Click();
    void YazdrFormat1Click();
    void DetayRaporFormu1Click();
    void DetayYazdrFormu1Click();

    // Tools.
    void KaytTarihesiLog1Click();
    void YetkiTanmlar1Click();
    void LOGOClick();
    /// "Aktif Parametreler": after the system password, the form's working parameters (its
    /// name and caption, the list's table, pick mode, the filters in force, the list's and the
    /// detail's statements) in the message window.
    void AktifParametrelerClick();
    QString activeParameters() const;
    void BtncevirClick();
    void SBHelpClick();

    // Handlers of the layout.
    void FormCreate() override;
    void FormShow() override;
    void AlanlariOku();
    /// The tag of a list field by name, kept by its dataset across reopens (0 when unset):
    /// 99 leaves the field out of a built record page, 98 starts a new row there.
    static void setFieldTag(TDDSet &set, const QString &fieldName, int tag);
    static int fieldTag(const TDDSet &set, const QString &fieldName);
    /// Builds a record page in SCB from the list dataset's fields (tag 99: left out, tag 98:
    /// starts a new row), two fields to a row; a designed page is left alone, and a list of
    /// fewer than five fields takes the record page out instead.
    void RFOlustur();
    /// Asks a new caption for a label of the built record page; the caption is not stored.
    void LClickEvent(QLabel *label);
    void ApplyFormRights(const QString &userCode, const QString &formCaption, QMenuBar *menu);
    void ListeAlanlarnKaydet1Click();
    void ListeAlanlar1Click();
    void AlanlarListedenSe1Click();
    void LanguageDesign1Click();
    void btnFilitreleClick() { OpenList(); }
    void SBSilClick();
    void DBGTitleClick(const QString &fieldName);
    void TabGChange(int index);
    void cbTarihFiltreVarClick();
    void SBEkFilitreClick();
    void EAraChange();
    void BBulClick();
    void Bul();
    /// The program manual "TFManual", modal on its list.
    void Manual1Click();
    /// Selects every list row from the current one to the last.
    void HepsiniSe1Click();
    void elefonRehberi1Click();
    void HesapMakinesi1Click();

protected:
    /// The input box of the extra filter; a test answers it.
    virtual bool askExtraFilter(const QString &title, const QString &prompt, QString &text);
    /// The column chooser on the list's fields, `chosen` in and out; false when cancelled.
    virtual bool chooseColumns(QStringList &chosen);
    bool eventFilter(QObject *watched, QEvent *event) override;
    /// The form's key handler; true when the key is consumed.
    virtual bool FormKeyDown(QWidget *focus, QKeyEvent *key);
    /// The output kind chooser of the list print; 2 cancels.
    virtual int chooseOutputKind();
    /// The record print's layout chooser on the keys of "Raporlar"; -1 when cancelled.
    virtual int chooseRecordLayout(const QStringList &keys);
    /// The outputs the text reports go to (null: nothing is printed).
    virtual vp::ReportOutputs *textOutputs();
    /// The dataset of the record-detail grid and of the detail grid (null when unbound).
    TDDSet *recordDetailSet() const;
    TDDSet *detailSet() const;

private:
    void buildLayout();
    void buildMenu();
    void applyColumnLayout();
    /// Gives a grid's column its look and typing from its field: the date mask, right-aligned
    /// number titles, "Evet;Hayır" on Boolean fields, the colours of lookup and calculated
    /// columns.
    void prepareColumn(vp::ListGrid *grid, const QString &fieldName, vp::ColumnLook look);
    void readTabSettings(vp::IniFile &ini);
    /// Lays out a detail grid's columns from `section`, first filled from the grid as
    /// designed when empty; true when the section was written.
    bool layoutGridColumns(vp::ListGrid *grid, vp::IniFile &ini, const QString &section);
    /// Puts a detail grid's columns as its layout says, again after each reopening.
    void applyGridLayout(vp::ListGrid *grid);
    void writeLayoutFromGrid(vp::IniFile &ini);
    void openListAtShow();
    void openRecordGridAtShow();
    void runGuarded(const std::function<void()> &body);
    void setFilterToday(QLineEdit *editor);
    void showPage(QWidget *page);
    void openRecordDetail();
    void closeRecordDetailUnlessOpen();
    void showDetailBalance(TDDSet &detail);
    bool listHasRow() const;
    void deleteSelected(vp::ListGrid *grid, TDDSet &set, bool applyBatch);
    void recordGridEntered();
    void detailGridLeft();
    void closeForm(int result);
    bool gridEnter(vp::ListGrid *grid);
    bool editingWithChanges() const;
    int columnOf(const QString &fieldName) const;
    QString translated(const QString &text) const;

    TFSDM &m_sdm;
    int m_openMode = 0;
    bool m_pick = false;
    bool m_chosen = false;
    bool m_listWasOpen = false;
    bool m_recordGridWasOpen = false;
    bool m_dateFilter = false;
    QString m_dateField = QStringLiteral("TARIH");
    bool m_dateHasTime = false;
    QString m_listCaption;
    QString m_cardCaption;
    QString m_detailCaption;
    QStringList m_required;
    QStringList m_columns;
    QList<int> m_widths;
    QStringList m_captions;
    QString m_tabField;
    QString m_editButtonColumn;
    /// The detail grids' columns by grid: field name, caption and width, in file order.
    QHash<const vp::ListGrid *, QList<std::pair<QString, std::pair<QString, int>>>> m_gridLayouts;
    QString m_autoOpenColumn;
    QString m_tabFilter;
    QString m_fullFilter;
    QString m_extraFilter;
    QString m_sortColumn;
    bool m_applyingLayout = false;
    bool m_saveAndNew = false;
    bool m_printing = false;
    bool m_leavingDetail = false;
    bool m_closing = false;
    QString m_chosenKey;
    vp::gui::FieldEditors m_editors;
    std::unique_ptr<vp::ReportOutputs> m_outputs;
    void openTextLayout(const QString &layoutName);
    void printText(const QString &layoutName, TDDSet *header, TDDSet *detail);
};
