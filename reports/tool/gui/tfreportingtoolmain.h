// The reporting tool's main window ("Raporlama Aracı"): the report tree of the set-up database
// or of the central standard reports, and the design frame; with the entries through which the
// program opens the tool, runs a report by its GUID and designs one definition.
#pragma once

#include "forms/gui/tformml.h"
#include "reports/tool/tcrvreportdesigner.h"

#include <QPointer>

#include <memory>

class QAction;
class QComboBox;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QLineEdit;
class TfrmDesign;
class TfrmTree;

namespace vp::gui {
class FormRegistry;
}

class TFReportingToolMain : public vp::gui::TFormML
{
    Q_OBJECT
public:
    TFReportingToolMain(TFSDM &module, vp::TranslationEngine *dictionary = nullptr);
    ~TFReportingToolMain() override;

    /// The tree window on the connections: the tree read (a missing table is made after its
    /// message), the frames bound. `central` is owned by the window (server mode).
    void setUp(vp::sql::SqlConnection &data, int moduleId, const QString &databaseName,
        vp::sql::SqlConnection *list, const QString &rightsCode,
        std::unique_ptr<vp::sql::SqlConnection> central = {});
    /// The design window of one definition.
    void setUpDesign(TCrvReportDesigner &definition, const QString &databaseName);

    QString databaseName() const { return m_database; }
    vp::sql::SqlConnection *dataConnection() const { return m_data; }
    vp::sql::SqlConnection *listConnection() const { return m_list; }

    QTabWidget *Ribbon;
    QStackedWidget *PC;
    TfrmTree *frmTree1;
    TfrmDesign *frmDesign1;
    QPushButton *cxButton1;
    QLineEdit *txtColumnCaption;
    /// "Varsayılan Rapor Çıktısı": the design's default output kind.
    QComboBox *dxBarListItem1;
    QAction *mnuRaporla;
    QAction *ARaporDuzenle;
    QAction *ADownload;
    QAction *ABakim;
    QAction *Action1;

    /// The ribbon's tabs by index.
    enum Tab { rTabTreeMain = 0, rTabTreeDesign, rTabDesign, rTabGridTasarim, rTabServis };
    /// The caption of the two context tabs, "Grid Tasarım" (the design grid's) and "Ağaç
    /// Tasarım" (the tree's), shown while their control has the focus.
    static constexpr const char16_t *ContextCaption = u"Tasarım Yardımcısı";

    void mnuRaporlaClick();
    void dxBarLargeButton16Click();
    void dxBarLargeButton17Click();
    void RibbonTabChanged(int index);

    void FormClose(CloseAction &action) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template <typename Body> void guarded(Body &&body);
    void bindFrames();
    /// The context tab shown, or hidden unless the focus went into the ribbon.
    void showContext(int tab, bool show);
    bool focusInRibbon() const;

    vp::sql::SqlConnection *m_data = nullptr;
    vp::sql::SqlConnection *m_list = nullptr;
    std::unique_ptr<vp::sql::SqlConnection> m_central;
    QString m_rightsCode;
    QString m_database = QStringLiteral("NEMRASETUP");
    int m_moduleId = 0;
    bool m_switching = false;
};

/// "Raporlama Programı": the tool on the set-up database of the program connection.
TFReportingToolMain *OpenReportingTool(TFSDM &module);
/// The tool on the central server's standard reports (server mode).
TFReportingToolMain *OpenStandardReportingTool(TFSDM &module);
/// Brings the open tree window forward, or makes and shows one.
TFReportingToolMain *ShowReportingToolMain(TFSDM &module, vp::sql::SqlConnection &data,
    int moduleId, const QString &databaseName, vp::sql::SqlConnection *list,
    const QString &rightsCode, std::unique_ptr<vp::sql::SqlConnection> central = {});
/// The modal design window of one definition.
void OpenReportDesign(TCrvReportDesigner &definition, const QString &databaseName);
/// Loads the report by its GUID for the login's rights code, asks for its criteria and output
/// and shows the result; the definition is freed when the dialog closes.
void RunReport(TFSDM &module, const QString &guidText, vp::sql::SqlConnection *data = nullptr,
    vp::sql::SqlConnection *list = nullptr);

/// "Yeni Rapor Formatı" of the query form: a definition made for the file's name (the central
/// server's copy included when one is set) runs by its GUID; otherwise the file becomes a new
/// definition on the main connection and opens for design on the set-up database.
void OpenRprInReportingTool(TFSDM &module, const QString &rprFullPath);

/// Registers the tool's window under its class name.
void registerReportingToolScreens(vp::gui::FormRegistry &registry);
