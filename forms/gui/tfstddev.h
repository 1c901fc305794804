// The table-maintenance base form: list, record and detail pages configured by the form's FORMLAR
// row, its standard actions under the user's rights, and pick mode.
#pragma once

#include "core/tddset.h"
#include "forms/filtercriteria.h"
#include "forms/gui/fieldeditors.h"
#include "forms/gui/formopener.h"
#include "forms/gui/tformml.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QDateEdit;
class QMenu;
class QLabel;
class QLineEdit;
class QMenuBar;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class TFStdBelge;

namespace vp {
class ListGrid;
}
namespace vp::sql {
class SqlError;
}
namespace vp::stddev {
struct FormRow;
}

/// A descendant declares its table, fields, labels and record-page editors in its constructor;
/// the base form opens the list, applies its FORMLAR row and the rights, and runs the actions.
class TFStdDev : public vp::gui::TFormML, public vp::gui::FormOpenTarget
{
    Q_OBJECT
public:
    TFStdDev(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFStdDev() override;

    TFSDM &sdm() const { return m_sdm; }

    // Components; descendants and the opener find them by name as well.
    QTabWidget *PC = nullptr;
    QWidget *TSG = nullptr;
    QPointer<QWidget> TSR;
    QPointer<QWidget> TSD;
    vp::ListGrid *DBG = nullptr;
    QTabBar *TabG = nullptr;
    /// The record page's editors go here (hidden until a descendant binds one).
    QWidget *LC = nullptr;
    QVBoxLayout *LCLayout = nullptr;
    vp::ListGrid *RDBD = nullptr;
    vp::ListGrid *DBD = nullptr;
    QToolBar *BMBarCaption = nullptr;
    QToolBar *BMBarSmlStd = nullptr;
    QToolBar *BMBarDBNav = nullptr;
    QToolBar *PStdT = nullptr;
    QLabel *mnuFormCaption = nullptr;
    QLabel *mnuRecInfo = nullptr;
    QLineEdit *BESubeler = nullptr;
    QAction *BESubelerItem = nullptr;
    QDateEdit *SDTP1 = nullptr;
    QDateEdit *SDTP2 = nullptr;
    /// The period menu of the date bar ("Bugün", "Bu Hafta", "Bu Ay", "Geçen Ay", "Bu Yıl").
    QMenu *mnuDatePeriods = nullptr;
    QAction *BBBuay = nullptr;
    QAction *bbOncekGun = nullptr;
    QStatusBar *SBar = nullptr;

    /// The list dataset and the detail dataset of the base layout.
    TDDSet tDBG;
    TDDSet TDBD;

    /// A standard action by its name ("AEkle", "ASil", ...); null for an unknown name.
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QStringList actionNames() const { return m_actionOrder; }

    // Design values, set by a descendant before the first show.
    /// The date field the date bar filters on (what the layout names on the date bar).
    void setDesignDateField(const QString &field) { m_designDateField = field; }
    /// The date period code of the date bar (1 today, 2 this month, 3 this year, 4 rest of month).
    void setDesignPeriodCode(int code) { m_periodCode = code; }
    void setRecordCaptionDefault(const QString &text) { m_recordCaptionDefault = text; }
    void setDetailCaptionDefault(const QString &text) { m_detailCaptionDefault = text; }
    /// The display label of a field: the required-field message and the list's header show it.
    void setFieldLabel(const QString &field, const QString &label);
    QString fieldLabel(const QString &field) const;
    /// Fields ACogalt never copies.
    QStringList copyExclusions;
    /// The record grid's dataset (none by default).
    void setRecordDataSet(TDDSet *set);
    TDDSet *recordDataSet() const { return m_recordSet; }
    /// Binds a record-page editor (QLineEdit, QPlainTextEdit, QComboBox, QDateEdit) to a list
    /// field; the record page shows the editors' area from then on.
    void bindEditor(QWidget *editor, const QString &fieldName);
    /// The editors show the current row.
    void loadEditors();
    /// The editors' values go into the current row (the dataset goes into edit with AutoEdit).
    void postEditors();

    // What the opener hands over.
    void receiveOpenRequest(const vp::gui::FormOpenRequest &request) override;
    TDDSet *listDataset() override { return &tDBG; }
    bool rowPicked() const override { return m_chosen; }
    void setStartPage(int page) { m_startPage = page; }
    void setShownModally(bool on) { m_shownModally = on; }
    void setPickMode(bool on) { m_pick = on; }
    /// The opener's filter: kept for descendants and put into the list dataset's eFilter.
    void setOpenerFilter(const QString &filter);
    int startPage() const { return m_startPage; }
    bool shownModally() const { return m_shownModally; }
    bool pickMode() const { return m_pick; }
    QString openerFilter() const { return m_filterText; }
    /// The key of the row chosen in pick mode or saved on the record page.
    QString chosenKeyText() const { return m_chosenKey; }

    // The configuration as applied.
    bool recordPageActive() const { return m_recordPageActive; }
    bool designActive() const { return m_designActive; }
    QString detailTable() const { return m_detailTable; }
    QString listCaption() const { return m_listCaption; }
    QString recordCaption() const { return m_recordCaption; }
    QString captionField() const { return m_captionField; }
    QString dateField() const { return m_dateField; }
    QString maxRows() const { return m_maxRows; }
    QString groupField() const { return m_groupField; }
    QString requiredFields() const { return m_requiredFields; }
    QString userFilter() const { return m_userFilter; }
    QString tabCondition() const { return m_tabCondition; }
    QString dateCondition() const { return m_dateCondition; }
    /// Right flags 2 to 9 (add, edit, delete, choose, copy, print, send, detail).
    bool rightFlag(int digit) const;
    /// The page shown: 0 list, 1 record, 2 detail.
    int currentPage() const;
    void setPage(int page);
    /// Whether the page is one of the form's (pages it does not need are taken out at show).
    bool hasPage(QWidget *page) const;

    // Virtual operations of the form.
    virtual void BtnVazgecClick();
    virtual void RecordShow();
    virtual void RecordNoShow();
    virtual void PCChange();
    virtual void ADetayExecute();
    /// "Yazdır": the report chooser on the screen's designs in RPRTSR\<form name>.
    virtual void AYazdirExecute();
    /// The same from the detail page.
    virtual void ADYazdirExecute();
    /// "Gönder": the preview of what the active grid shows, titled with the form's caption.
    virtual void AListeleExecute();
    virtual void OpenList();
    virtual void DoAfterSave() { }
    virtual void DoAfterCancel() { }

    // Handlers of the layout; a descendant's override calls the base first.
    void FormCreate() override;
    void FormShow() override;
    void FormClose(CloseAction &action) override;
    virtual bool FormCloseQuery();
    virtual void tDBGBeforeOpen(TDDSet &) { }
    virtual void tDBGAfterOpen(TDDSet &);
    virtual void tDBGBeforePost(TDDSet &) { }
    virtual void tDBGAfterPost(TDDSet &) { }
    virtual void tDBGBeforeDelete(TDDSet &) { }
    virtual void tDBGCalcFields(TDDSet &) { }
    virtual void tDBGNewRecord(TDDSet &) { }
    virtual void tDBGAfterScroll(TDDSet &);
    virtual void tDBGAfterCancel(TDDSet &) { DoAfterCancel(); }
    virtual void TDBDBeforeOpen(TDDSet &) { }

    // Actions.
    void AEkleExecute();
    void AYenileExecute();
    void AGorExecute();
    void ASecExecute();
    void ACogaltExecute();
    void ASilExecute();
    /// The record grid's "delete the current row", after its question.
    void ARecSatirSilExecute();
    void AKaydetExecute();
    void KapatExecute();
    void ADgeriExecute();
    void ADYenileExecute();
    void AOncekiExecute();
    void ASonrakiExecute();
    void AIlkKayitExecute();
    void ASonKayitExecute();
    void AOtoEditExecute();
    void AZorunluExecute();
    void AFilitreExecute();
    void BESubelerButtonClick();
    void TabGChange(int index);
    void DBGDataControllerFilterBeforeChange(const vp::FilterGroup &criteria);
    void DBGDataControllerSortingChanged(const QList<vp::SortColumn> &columns);

    // Periods, layouts, history and output.
    /// Chooses an item of the period menu (0 "Bugün" .. 4 "Bu Yıl") and reopens the list.
    void DatePeriodClick(int item);
    /// Loads the stored layouts of the grids (views without a stored one keep their design).
    void AlanlariOku();
    /// The layout file of the form (per user when the setting says so).
    QString layoutFilePath() const;
    void AFormTasKaydetExecute();
    void AKolonTasSifirlaExecute();
    void AOtoKolonGenisExecute();
    void AEkranaSigExecute();
    void ATumunuSecExecute();
    void ATumBirakExecute();
    void ACopyClipExecute();
    void AAltBilgiExecute();
    void AGruplamaExecute();
    void AGrupAltBilgiExecute();
    void AHizliModExecute();
    void AGFilitreExecute();
    void AExceleGonderExecute();
    void ATextGonderExecute();
    void AHTMLGonderExecute();
    void AXMLGonderExecute();
    void AElExcelExecute();
    void ADexcelExecute();
    void AKayitGecmisiExecute();
    void AExceldenOkuExecute();
    /// "&Belgeler": the documents of the current row in the one documents window.
    void ABelgelerExecute();
    /// The folder of the screen's report designs (created when missing).
    QString reportFolder() const;
    /// The documents window of the application, once the documents action has made it.
    static TFStdBelge *documentsForm();
    /// The name the documents of a row are kept under; a descendant may set it, otherwise the
    /// text of the current row's first field is used.
    QString documentKey;
    void AFormTasAcExecute();
    void AFormSilExecute();
    void btnFormBoyutlariniKaydetClick();
    void btnFormCalismaParametreleriClick();
    void AYetkilerExecute();
    /// The report designer on the active dataset's SQL.
    void ARaporlamaExecute();
    void ADilTabloExecute();
    void AShowSQLExecute();
    /// A failed post of the list dataset: the counter repair on a key conflict, or the message.
    /// Always ends the save silently; the user saves again.
    [[noreturn]] virtual void tDBGPostError(TDDSet &set, const QString &errorText);
    /// The grid of the page shown and its dataset.
    vp::ListGrid *activeGrid() const;
    TDDSet *activeDataSet() const;
    /// Opens an exported file with its program; by default a second later through the desktop.
    std::function<void(const QString &path)> openExportedFile;
    /// The file-open dialog of the commands that read a file; SelectOpenFile by default.
    std::function<QString(const QString &filter, const QString &title)> chooseOpenFile;
    /// "Dosyadan Oku": the rows of a rowset XML file appended to the record grid's dataset.
    void BBDosyadanOkuClick();
    /// The file the last export wrote.
    QString lastExportPath() const { return m_lastExport; }

    // Steps of creation and show.
    void ReadFormValues();
    void BuildTabs();
    void OpenListTable();
    void ApplyFormRights(const QString &rightsCode, const QString &formCaption);
    void ZorunluAlanKontrol();
    /// Re-evaluates the enabling rules of the actions.
    void updateActions();

signals:
    /// Ctrl+Shift+F11: the address book is to open modally.
    void addressBookRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void reject() override;
    /// The form's main menu, whose top-level items follow the menu rights; none by default.
    virtual QMenuBar *formMenu() const;
    void runAction(void (TFStdDev::*handler)());
    /// Runs a step that Qt called: a silent abort ends it, errors are shown.
    void runAction(const std::function<void()> &body);

private:
    void buildLayout();
    // The parts of the layout, top to bottom: the bars, the pages, the navigation bar.
    QToolBar *buildCaptionBar();
    QToolBar *buildStandardBar();
    QToolBar *buildDateBar();
    QWidget *buildListPage();
    QWidget *buildRecordPage();
    QWidget *buildDetailPage();
    QToolBar *buildNavigationBar();
    /// The list grid's requests and signals reach the form's handlers.
    void connectListGrid();
    void buildActions();
    QAction *addAction(const QString &name, const QString &caption, void (TFStdDev::*handler)(),
        const QKeySequence &shortcut = {});
    void bindDataSetHooks();
    void presetDates(int code);
    void applyRowCaption();
    QString rowCaption() const;
    void readConfiguration(const vp::stddev::FormRow &row);
    QString formName() const;
    bool listReadOnly() const;
    bool hasRow() const;
    bool recordGridVisible() const;
    bool listEditing() const;
    bool listModified() const;
    void requireRight(int digit);
    void saveRecord(bool navigating);
    /// Writes the changes a batch-optimistic dataset holds (its group's batch).
    static void writeBatch(TDDSet &set);
    /// Cancels the row being edited and, for a batch-optimistic dataset, every held change.
    static void cancelBatch(TDDSet &set);
    void navigate(void (TDDSet::*move)());
    void openListOrThrow();
    void reportDeleteError(const vp::sql::SqlError &error, const QStringList &keyFields,
        const QVariantList &keyValues);
    void syncGridRow();
    void closeForm(int result);
    void updateStateText();
    void exportActiveGrid(int kind);
    void restoreLayout(vp::ListGrid *grid, const QString &name);
    void keepLayoutOverReopen(vp::ListGrid *grid);
    bool handleKey(QWidget *focus, QKeyEvent *key);

    TFSDM &m_sdm;
    QHash<QString, QAction *> m_actions;
    QStringList m_actionOrder;
    QHash<QString, QString> m_labels;
    vp::gui::FieldEditors m_editors;
    TDDSet *m_recordSet = nullptr;
    std::function<void(TDDSet &)> m_recordBeforeInsert;

    // The configuration.
    /// The caption of the design, under which rights and FORMLAR's CAPTION are kept.
    QString m_formCaption;
    bool m_recordPageActive = false;
    bool m_designActive = true;
    QString m_detailTable;
    QString m_detailKey;
    QString m_masterKey;
    QString m_maxRows;
    QString m_listCaption;
    QString m_recordCaption;
    QString m_captionField;
    QString m_recordCaptionDefault;
    QString m_detailCaptionDefault;
    QString m_designDateField;
    QString m_dateField;
    int m_periodCode = 1;
    QString m_groupField;
    QString m_groupSql;
    QString m_groupTexts;
    int m_tabWidth = 0;
    QString m_requiredFields;
    QStringList m_requiredList;
    bool m_listEditable = false;
    bool m_detailEditable = false;
    bool m_growToMainWindow = true;
    bool m_resizing = false;

    // The list query.
    QString m_userFilter;
    QString m_dateCondition;
    QString m_tabCondition;

    // Rights and the opener's hand-over.
    bool m_rights[10] = { true, true, true, true, true, true, true, true, true, true };
    int m_startPage = 0;
    bool m_shownModally = false;
    bool m_pick = false;
    bool m_chosen = false;
    QString m_chosenKey;
    QString m_filterText;
    bool m_navigating = false;
    bool m_printing = false;
    bool m_closing = false;
    bool m_syncing = false;
    /// The current row's values right after insert, to tell an untouched new row.
    QVariantList m_insertedValues;
    QString m_lastExport;
    /// The date bar's items: the toolbar hides the editors themselves when it is too narrow.
    QAction *m_firstDateItem = nullptr;
    QAction *m_secondDateItem = nullptr;
    QHash<vp::ListGrid *, QByteArray> m_layoutOverReopen;
};
