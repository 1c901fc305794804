// The report preview: the page view with navigation and zoom, and the modal window around it
// with printing, the prepared report files, exports and mail.
#pragma once

#include "platform/report/frontend.h"
#include "platform/report/prepared.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QPrinter;
class QToolBar;

namespace vp::report {

class ReportPreviewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPreviewWidget(QWidget *parent = nullptr);
    ~ReportPreviewWidget() override;

    /// Shows a copy of the report from its first page.
    void setReport(const PreparedReport &report);
    const PreparedReport &report() const { return m_report; }
    /// Drops the pages (before a new run of the report).
    void clear();

    int pageCount() const;
    int currentPage() const;
    void setCurrentPage(int page);
    double zoom() const;
    void setZoom(double factor);
    /// ±0.25, never below 0.25.
    void zoomIn();
    void zoomOut();
    /// "Sayfa Genişliği" and "Tam Sayfa".
    void fitToWidth();
    void fitWholePage();
    /// "150 %", "150%" or "150" as 1.5; false for anything else.
    static bool parseZoom(const QString &text, double &factor);
    /// "Hazır - <current> / <pages>".
    QString statusText() const;
    QPrintPreviewWidget *view() const { return m_view; }

signals:
    void statusChanged(const QString &text);

private:
    void paintPages(QPrinter *printer);
    void updateStatus();

    PreparedReport m_report;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_view = nullptr;
};

class ReportPreviewWindow : public QDialog
{
    Q_OBJECT
public:
    ReportPreviewWindow(const PreparedReport &report,
        const ReportFrontEnd::PreviewOptions &options = {}, QWidget *parent = nullptr);

    ReportPreviewWidget *preview() const { return m_preview; }
    /// Asks for a file name: the caption, the filter, and whether it is for saving. Tests and
    /// hosts may replace the file dialog.
    std::function<QString(const QString &caption, const QString &filter, bool save)> chooseFile;
    /// Tells the user what went wrong (a message box by default).
    std::function<void(const QString &text)> showError;
    /// How "Yazdır" prints (the print dialog by default).
    PrintOptions printOptions;

    QAction *printAction() const { return m_print; }
    QAction *exportAction(ExportKind kind) const;
    QAction *openAction() const { return m_open; }
    QAction *saveAction() const { return m_save; }
    QAction *mailAction() const { return m_mail; }
    QAction *editAction() const { return m_edit; }
    QComboBox *zoomBox() const { return m_zoomBox; }
    QLabel *statusLabel() const { return m_status; }

    void printReport();
    bool exportTo(ExportKind kind);
    void openPrepared();
    void savePrepared();

private:
    void applyZoomText();
    void updateZoomText();

    ReportFrontEnd::PreviewOptions m_options;
    ReportPreviewWidget *m_preview = nullptr;
    QToolBar *m_tools = nullptr;
    QAction *m_print = nullptr;
    QAction *m_open = nullptr;
    QAction *m_save = nullptr;
    QAction *m_mail = nullptr;
    QAction *m_edit = nullptr;
    QMenu *m_exportMenu = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace vp::report
