/*
 * Shows a prepared report in a Qt print preview and wraps it in a modal window with a toolbar. The
 * widget keeps its own copy of the report; whenever the view rebuilds its pages it asks for
 * painting, and paintPages draws them from that copy. Page changes and rebuilds end in
 * statusChanged, which the window shows in its label. The window's actions work on the widget's
 * current report, so after a prepared file is opened, printing, exports and mail use that one.
 * File dialogs and error messages go through replaceable callbacks.
 */
#include "platform/report/gui/reportpreview.h"

#include "platform/report/gui/reportoutput.h"
#include "platform/report/gui/reportpainter.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp::report {

ReportPreviewWidget::ReportPreviewWidget(QWidget *parent)
    : QWidget(parent)
    , m_printer(std::make_unique<QPrinter>(QPrinter::ScreenResolution))
{
    // The preview's printer only lays the pages out; it never prints.
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    // Makes the painter start at the paper's corner, as the page coordinates of the report expect.
    m_printer->setFullPage(true);
    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The view emits this each time it rebuilds, so updatePreview() is what leads to paintPages.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this,
        [this](QPrinter *printer) { paintPages(printer); });
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, [this] { updateStatus(); });
}

// Defined here because the unique_ptr needs the complete QPrinter type to delete it, and the
// header only declares that class.
ReportPreviewWidget::~ReportPreviewWidget() = default;

// The copy and the page layout must be in place before updatePreview(), which repaints from both.
// The first page's size and orientation serve for the whole preview.
void ReportPreviewWidget::setReport(const PreparedReport &report)
{
    m_report = report;
    if (!m_report.isEmpty()) {
        const PreparedPage &p = m_report.pages.first();
        // The size goes in as portrait with the orientation apart, so a page 297 wide and 210 high
        // is passed as 210 x 297, Landscape.
        const bool landscape = p.widthMm > p.heightMm;
        m_printer->setPageLayout(QPageLayout(
            QPageSize(landscape ? QSizeF(p.heightMm, p.widthMm) : QSizeF(p.widthMm, p.heightMm),
                QPageSize::Millimeter),
            landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    }
    m_view->updatePreview();
    m_view->setCurrentPage(1);
    updateStatus();
}

// With no pages left, paintPages draws nothing and the status becomes "Hazır - 0 / 0".
void ReportPreviewWidget::clear()
{
    m_report.clear();
    m_view->updatePreview();
    updateStatus();
}

void ReportPreviewWidget::paintPages(QPrinter *printer)
{
    if (m_report.isEmpty())
        return;
    QPainter painter(printer);
    const double scale = printer->resolution() / PixelsPerInch;
    for (int i = 0; i < m_report.pages.size(); ++i) {
        // The painter has already opened the first page, so only the later ones need newPage().
        if (i > 0)
            printer->newPage();
        // Each page starts again from the unscaled transform; without the restore the scales would
        // multiply.
        painter.save();
        painter.scale(scale, scale);
        painter.fillRect(
            QRectF(0, 0, m_report.pages[i].widthPx(), m_report.pages[i].heightPx()), Qt::white);
        paintPage(painter, m_report.pages[i], printer);
        painter.restore();
    }
}

// An empty report counts as 0 pages here, whatever the view itself answers.
int ReportPreviewWidget::pageCount() const { return m_report.isEmpty() ? 0 : m_view->pageCount(); }

int ReportPreviewWidget::currentPage() const
{
    return m_report.isEmpty() ? 0 : m_view->currentPage();
}

void ReportPreviewWidget::setCurrentPage(int page)
{
    m_view->setCurrentPage(page);
    updateStatus();
}

double ReportPreviewWidget::zoom() const { return m_view->zoomFactor(); }

void ReportPreviewWidget::setZoom(double factor)
{
    // Leaves the fit modes first; in those the view works out the factor itself from its size.
    m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_view->setZoomFactor(qMax(0.25, factor));
}

void ReportPreviewWidget::zoomIn() { setZoom(zoom() + 0.25); }

// At 0.25 the step would give 0, and setZoom lifts it back to 0.25.
void ReportPreviewWidget::zoomOut() { setZoom(zoom() - 0.25); }

void ReportPreviewWidget::fitToWidth() { m_view->fitToWidth(); }

void ReportPreviewWidget::fitWholePage() { m_view->fitInView(); }

// Takes a comma or a point as the decimal mark: "12,5 %" gives 0.125. Text around the number, a
// minus sign and zero are refused, and factor then keeps its old value. The lower zoom limit is
// not applied here but in setZoom.
bool ReportPreviewWidget::parseZoom(const QString &text, double &factor)
{
    static const QRegularExpression re(u"^\\s*(\\d+(?:[.,]\\d+)?)\\s*%?\\s*$"_s);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const double percent = m.captured(1).replace(u',', u'.').toDouble(&ok);
    if (!ok || percent <= 0)
        return false;
    factor = percent / 100.0;
    return true;
}

QString ReportPreviewWidget::statusText() const
{
    return u"Hazır - %1 / %2"_s.arg(currentPage()).arg(pageCount());
}

void ReportPreviewWidget::updateStatus() { emit statusChanged(statusText()); }

// ---- the window ---------------------------------------------------------------------------

ReportPreviewWindow::ReportPreviewWindow(
    const PreparedReport &report, const ReportFrontEnd::PreviewOptions &options, QWidget *parent)
    : QDialog(parent)
    , m_options(options)
{
    // The caption wins, then the report's name, then the general title.
    setWindowTitle(options.caption.isEmpty() ? (report.name.isEmpty() ? u"Önizleme"_s : report.name)
                                             : options.caption);
    setModal(true);
    resize(900, 700);
    // A default only: the member is public, so the owner can change it before the window runs.
    printOptions.showDialog = true;
    // Both callbacks return or show plain text, so a host can replace them without touching the
    // actions. An empty file name means the user cancelled.
    chooseFile = [this](const QString &caption, const QString &filter, bool save) {
        return save ? QFileDialog::getSaveFileName(this, caption, QString(), filter)
                    : QFileDialog::getOpenFileName(this, caption, QString(), filter);
    };
    showError = [this](const QString &text) { QMessageBox::warning(this, windowTitle(), text); };

    m_preview = new ReportPreviewWidget(this);
    m_tools = new QToolBar(this);
    m_status = new QLabel(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_tools);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_status);

    m_print = m_tools->addAction(u"Yazdır"_s, this, [this] { printReport(); });
    m_open = m_tools->addAction(u"Aç"_s, this, [this] { openPrepared(); });
    m_save = m_tools->addAction(u"Kaydet"_s, this, [this] { savePrepared(); });
    m_exportMenu = new QMenu(u"Dışa Aktar"_s, this);
    for (const ExportFilter &f : exportFilters()) {
        QAction *a = m_exportMenu->addAction(f.caption);
        // The kind is stored on the action so that exportAction can find it again; the handler
        // keeps its own copy of the kind.
        a->setData(int(f.kind));
        connect(a, &QAction::triggered, this, [this, kind = f.kind] { exportTo(kind); });
    }
    auto *exportButton = new QToolButton(m_tools);
    exportButton->setText(u"Dışa Aktar"_s);
    exportButton->setMenu(m_exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    m_tools->addWidget(exportButton);
    // The report is fetched at the click, so the mail carries whatever the preview shows then.
    m_mail = m_tools->addAction(u"E-Posta"_s, this, [this] {
        if (m_options.mail)
            m_options.mail(m_preview->report());
    });
    // Without a mail callback the action stays hidden, yet it exists and mailAction() is not null.
    m_mail->setVisible(bool(m_options.mail));
    m_tools->addSeparator();
    m_tools->addAction(u"Uzaklaştır"_s, this, [this] {
        m_preview->zoomOut();
        updateZoomText();
    });
    m_zoomBox = new QComboBox(m_tools);
    m_zoomBox->setEditable(true);
    m_zoomBox->addItems({ u"50 %"_s, u"75 %"_s, u"100 %"_s, u"150 %"_s, u"200 %"_s });
    m_tools->addWidget(m_zoomBox);
    // Choosing from the list arrives through textActivated, typed text through editingFinished on
    // Enter or loss of focus. Both may fire for one entry, which does no harm because the same
    // text gives the same zoom.
    connect(m_zoomBox, &QComboBox::textActivated, this, [this] { applyZoomText(); });
    connect(m_zoomBox->lineEdit(), &QLineEdit::editingFinished, this, [this] { applyZoomText(); });
    m_tools->addAction(u"Yakınlaştır"_s, this, [this] {
        m_preview->zoomIn();
        updateZoomText();
    });
    // The fit modes let the view choose the factor, so the box is refreshed afterwards with the
    // value it reached.
    m_tools->addAction(u"Sayfa Genişliği"_s, this, [this] {
        m_preview->fitToWidth();
        updateZoomText();
    });
    m_tools->addAction(u"Tam Sayfa"_s, this, [this] {
        m_preview->fitWholePage();
        updateZoomText();
    });
    m_tools->addSeparator();
    m_tools->addAction(u"İlk Sayfa"_s, this, [this] { m_preview->setCurrentPage(1); });
    m_tools->addAction(u"Önceki Sayfa"_s, this,
        [this] { m_preview->setCurrentPage(qMax(1, m_preview->currentPage() - 1)); });
    m_tools->addAction(u"Sonraki Sayfa"_s, this, [this] {
        // On the last page the target is held at the page count, just as the previous-page action
        // stops at 1.
        m_preview->setCurrentPage(qMin(m_preview->pageCount(), m_preview->currentPage() + 1));
    });
    m_tools->addAction(
        u"Son Sayfa"_s, this, [this] { m_preview->setCurrentPage(m_preview->pageCount()); });
    m_edit = m_tools->addAction(u"Düzenle"_s, this, [this] {
        if (m_options.edit)
            m_options.edit();
    });
    // Editing needs both the permission and a callback to run.
    m_edit->setVisible(m_options.allowEdit && bool(m_options.edit));
    m_tools->addSeparator();
    m_tools->addAction(u"Kapat"_s, this, &QDialog::accept);

    // Connected before setReport, so that the first status text already reaches the label.
    connect(m_preview, &ReportPreviewWidget::statusChanged, m_status, &QLabel::setText);
    m_preview->setReport(report);
    updateZoomText();
}

// Finds the action by the kind stored in its data; null when the menu has no such export.
QAction *ReportPreviewWindow::exportAction(ExportKind kind) const
{
    for (QAction *a : m_exportMenu->actions())
        if (a->data().toInt() == int(kind))
            return a;
    return nullptr;
}

// Unreadable text leaves the zoom alone, and the box is then rewritten with the real value. Typing
// "10" ends as "25 %", because setZoom has a lower limit.
void ReportPreviewWindow::applyZoomText()
{
    double factor = 0;
    if (ReportPreviewWidget::parseZoom(m_zoomBox->currentText(), factor))
        m_preview->setZoom(factor);
    updateZoomText();
}

void ReportPreviewWindow::updateZoomText()
{
    // Setting the text from code raises neither of the two signals connected to applyZoomText, so
    // this cannot loop.
    m_zoomBox->setEditText(u"%1 %"_s.arg(qRound(m_preview->zoom() * 100)));
}

void ReportPreviewWindow::printReport()
{
    QString error;
    // The qualified name is needed, since the method of the same name hides the free function.
    // afterPrint runs only after success; false with an empty error means the user cancelled, and
    // nothing is shown.
    if (vp::report::printReport(m_preview->report(), printOptions, this, &error)) {
        if (m_options.afterPrint)
            m_options.afterPrint();
    } else if (!error.isEmpty()) {
        showError(error);
    }
}

// False covers both a cancelled file choice and a failed export, but only the failure shows a
// message.
bool ReportPreviewWindow::exportTo(ExportKind kind)
{
    const ExportFilter *f = exportFilter(kind);
    const QString path = chooseFile(f->caption, u"%1 (*.%2)"_s.arg(f->caption, f->extension), true);
    if (path.isEmpty())
        return false;
    QString error;
    if (!exportReport(m_preview->report(), kind, path, &error)) {
        showError(error);
        return false;
    }
    return true;
}

void ReportPreviewWindow::openPrepared()
{
    const QString path = chooseFile(u"Hazır Rapor Aç"_s, u"Hazır rapor (*.fp3)"_s, false);
    if (path.isEmpty())
        return;
    // Loaded into a separate report, so a file that cannot be read leaves the preview as it was.
    PreparedReport r;
    QString error;
    if (!r.loadFile(path, &error)) {
        showError(error);
        return;
    }
    m_preview->setReport(r);
}

void ReportPreviewWindow::savePrepared()
{
    const QString path = chooseFile(u"Hazır Rapor Kaydet"_s, u"Hazır rapor (*.fp3)"_s, true);
    if (path.isEmpty())
        return;
    QString error;
    // Writes the report now in the preview, which may itself have come from openPrepared.
    if (!m_preview->report().saveFile(path, &error))
        showError(error);
}

} // namespace vp::report
