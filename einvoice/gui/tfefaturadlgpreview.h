// The e-invoice preview: a document rendered with its style sheet, printed or saved.
#pragma once

#include "einvoice/xml/efxslt.h"

#include <QDialog>
#include <QString>

class QAction;
class QPrinter;
class QTextBrowser;
class QToolBar;
class QToolButton;

namespace vp {
class UserInteraction;
}

/// "E-Fatura Önizle": the rendered document in a text browser, with "Kapat", "Yazdır" and the
/// "Sayfayı Kaydet" menu ("Sayfayı Kaydet", "XML'i Kaydet").
class TFEFaturaDlgPreview : public QDialog
{
    Q_OBJECT

public:
    explicit TFEFaturaDlgPreview(QWidget *parent = nullptr);

    /// Renders the document file with its style sheet and shows it; raises EfError when it
    /// cannot be shown.
    void Navigate(const QString &fileName);

    QToolBar *dxBarManager1Bar1 = nullptr;
    QAction *dxBarButton1 = nullptr;
    QAction *dxBarButton7 = nullptr;
    QToolButton *dxBarSubItem1 = nullptr;
    QAction *dxBarButton3 = nullptr;
    QAction *dxBarButton4 = nullptr;
    QTextBrowser *WebBrowser1 = nullptr;

    void dxBarButton1Click();
    /// The print dialog, then the page on the chosen printer; the dialog closes after printing.
    void dxBarButton7Click();
    /// Saves the page as shown, under a name chosen in the program folder's XML/<form>/ folder.
    void dxBarButton3Click();
    /// Saves the document itself, under a name chosen in the program folder.
    void dxBarButton4Click();
    /// True when the key was the form's own (Escape closes it).
    bool FormKeyPress(int key);

    /// The page on a printer set up by the caller.
    void printPage(QPrinter &printer) const;
    const QString &documentFile() const { return m_file; }
    const vp::EfHtml &page() const { return m_page; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString chooseSaveFile(const QString &folder, const QString &filter, const QString &suffix,
        const QString &proposed);
    template <typename Body> void runAction(Body &&body);

    QString m_file;
    vp::EfHtml m_page;
};

/// The dialog shown modally on the program folder + the file name (an absolute name is taken as
/// it is); raises EfError when the document cannot be rendered.
void ShowEInvoicePreview(const QString &fileName);
/// The file name of the last preview shown.
QString LastEInvoicePreviewFile();

/// Hands the preview to the e-invoice engine (its showPreview hook).
void registerEInvoiceDialogs();
