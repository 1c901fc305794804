/*
 * Shows a text report in a plain-text widget and sends it to a file, a page printer, a raw printer
 * or a mail. The widget is the only store of the report: setReport and the file opening fill it,
 * and the outputs read it back, so changes typed on screen are part of what is saved, printed or
 * mailed. Preferences come from the computer configuration when the form is shown, and the toolbar
 * edits then override the line count and font size for page prints. Buttons and function keys lead
 * to the same handlers, which run inside vp::runAbortable.
 */
#include "reports/gui/tfcikti.h"

#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/formopener.h"
#include "forms/gui/tfmailform.h"
#include "platform/print/codepage.h"
#include "reports/dosprint.h"
#include "reports/gui/screenreportoutputs.h"
#include "reports/gui/tfdoscikti.h"
#include "reports/gui/tfprnsetup.h"
#include "reports/gui/windowsprint.h"
#include "reports/reportstate.h"
#include "reports/textreport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// First argument of each configuration read and write in this viewer. The settings dialog uses the
// same text with the same keys, so a change on one side alone would separate what is stored from
// what is read.
const QString Printer = u"Printer"_s;

// Surrounding blanks are ignored, and the fallback covers empty, non-numeric and overflowing text:
// " 75 " gives 75, while "75a" gives the fallback. Zero and negative numbers are valid integers
// and pass through unchanged.
int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

/// A file name for the report's attachment: the caption without what a path would make of it.
QString attachmentName(const QString &caption)
{
    // QFileInfo keeps what follows the last slash and completeBaseName cuts at the last dot, so
    // the caption "A/B.C" yields "B" and "Stok.Ocak.txt" yields "Stok.Ocak".
    QString base = QFileInfo(caption).completeBaseName();
    // Replaces in place, so the length stays the same: "Stok: Ocak" becomes "Stok_ Ocak". Codes
    // below 32 are control characters such as tab and newline.
    for (QChar &c : base)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32)
            c = u'_';
    // An empty caption, or one such as ".txt" with nothing before its only dot, ends up as
    // Rapor.txt.
    return (base.isEmpty() ? u"Rapor"_s : base) + u".txt"_s;
}

} // namespace

// Builds the widgets and connections only. The fonts, the two toolbar numbers and the read-only
// state are set in FormShow, so they are not meaningful before the form is shown. Qt parents own
// the widgets, which is why the members are plain pointers.
TFCikti::TFCikti(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(module, dictionary, parent)
{
    setObjectName(u"FCikti"_s);
    setWindowTitle(u"Rapor Çiktisi"_s);
    setSizeGripEnabled(false);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The handler is a pointer to a member function of this class and is captured by value,
    // because the connection outlives this call. The bool that some handlers return is dropped
    // here. An empty hint makes the caption serve as tool tip and status tip.
    const auto button
        = [this](const QString &name, const QString &caption, const QString &hint, auto handler) {
              auto *b = new QToolButton(ToolBar1);
              b->setObjectName(name);
              b->setText(caption);
              b->setToolTip(hint.isEmpty() ? caption : hint);
              b->setStatusTip(hint.isEmpty() ? caption : hint);
              // A click leaves the keyboard focus where it was, so the caret and the function keys
              // go on working in the text.
              b->setFocusPolicy(Qt::NoFocus);
              ToolBar1->addWidget(b);
              connect(b, &QToolButton::clicked, this,
                  [this, handler] { vp::runAbortable([&] { (this->*handler)(); }); });
              return b;
          };
    ToolButton6 = button(u"ToolButton6"_s, u"F1 : Kaydet"_s, {}, &TFCikti::ToolButton6Click);
    ToolButton9 = button(u"ToolButton9"_s, u"F2 : Büyüt"_s, {}, &TFCikti::ToolButton9Click);
    ToolButton1 = button(u"ToolButton1"_s, u"F3 : Aç"_s, {}, &TFCikti::ToolButton1Click);
    ToolButton7 = button(
        u"ToolButton7"_s, u"F4 : Grafik"_s, u"Windows Çiktisi"_s, &TFCikti::ToolButton7Click);
    ToolButton4
        = button(u"ToolButton4"_s, u"F5 : Text"_s, u"Dos Çiktisi"_s, &TFCikti::ToolButton4Click);
    ToolButton11
        = button(u"ToolButton11"_s, u"F7 EMail..."_s, u"EMail"_s, &TFCikti::ToolButton11Click);
    ToolButton10 = button(u"ToolButton10"_s, u"F8 : Ayarlar"_s, {}, &TFCikti::ToolButton10Click);
    ToolButton2 = button(u"ToolButton2"_s, u"F9 : Kapat"_s, {}, &TFCikti::ToolButton2Click);

    GroupBox1 = new QGroupBox(u"Windowsta Yazdirirken"_s, ToolBar1);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    // ESS and EFB are read directly by printLines at the moment of printing. Values typed here are
    // not written to the configuration and last until applySettings fills both edits again.
    ESS = new QLineEdit(GroupBox1);
    ESS->setObjectName(u"ESS"_s);
    ESS->setMaximumWidth(40);
    EFB = new QLineEdit(GroupBox1);
    EFB->setObjectName(u"EFB"_s);
    EFB->setMaximumWidth(40);
    auto *edits = new QHBoxLayout(GroupBox1);
    edits->setContentsMargins(4, 0, 4, 0);
    auto *satir = new QLabel(u"Satir"_s, GroupBox1);
    satir->setObjectName(u"Label1"_s);
    satir->setBuddy(ESS);
    auto *font = new QLabel(u"Font"_s, GroupBox1);
    font->setObjectName(u"Label2"_s);
    font->setBuddy(EFB);
    edits->addWidget(satir);
    edits->addWidget(ESS);
    edits->addWidget(font);
    edits->addWidget(EFB);
    ToolBar1->addWidget(GroupBox1);
    // A double click on the bar itself is delivered to ToolBar1 and not to this form, so the form
    // watches the bar through eventFilter.
    ToolBar1->installEventFilter(this);

    M = new QPlainTextEdit(this);
    M->setObjectName(u"M"_s);
    // Report columns are aligned by character position, and wrapping a long line would break that
    // alignment.
    M->setLineWrapMode(QPlainTextEdit::NoWrap);
    M->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    M->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    M->setToolTip(u"Sag tus menüsü ile fontu degistirebilirsiniz."_s);
    // Base and text colour are set as a pair, so a dark system palette cannot leave light text on
    // the white ground.
    QPalette white = M->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    M->setPalette(white);
    // Turns the widget's built-in edit menu off and emits customContextMenuRequested instead,
    // which the connection below answers with the font menu.
    M->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *popup = new QMenu(M);
    popup->setObjectName(u"PopupMenu1"_s);
    QAction *fontuDegistir = popup->addAction(u"Fontu Degistir"_s);
    fontuDegistir->setObjectName(u"FontuDeitir1"_s);
    connect(fontuDegistir, &QAction::triggered, this,
        [this] { vp::runAbortable([this] { ToolButton9Click(); }); });
    connect(M, &QWidget::customContextMenuRequested, this,
        [this, popup](const QPoint &at) { popup->popup(M->mapToGlobal(at)); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    // The stretch factor gives the text all the spare height; the bars keep their own.
    layout->addWidget(M, 1);
    layout->addWidget(StatusBar1);
    resize(900, 600);
}

TFCikti::~TFCikti() = default;

// Returns the first visible viewer in Qt's list of top-level widgets and skips hidden ones, or
// null when none is visible. The caller does not own the result. The settings dialog uses it to
// reach the viewer without being handed a pointer.
TFCikti *TFCikti::openViewer()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (auto *viewer = qobject_cast<TFCikti *>(w); viewer && viewer->isVisible())
            return viewer;
    return nullptr;
}

// Without a data module the default is returned, so the form can still be shown and laid out.
QString TFCikti::setting(const QString &key, const QString &defaultValue) const
{
    TFSDM *sdm = module();
    return sdm ? sdm->ReadComputerConfigValue(Printer, key, defaultValue) : defaultValue;
}

// Does nothing without a data module; the value then lives only in the widgets.
void TFCikti::storeSetting(const QString &key, const QString &value)
{
    if (TFSDM *sdm = module())
        sdm->WriteComputerConfigValue(Printer, key, value);
}

// Replaces the whole text. The caption is used again later as the document name of a page print,
// the proposed mail subject and the base of the attachment's name.
void TFCikti::setReport(const QString &caption, const QStringList &lines)
{
    setWindowTitle(caption);
    M->setPlainText(lines.join(u'\n'));
}

// Splitting an empty string would give one empty line, so empty text is handled apart and gives no
// lines. A newline at the end counts as a further empty line: "a\nb\n" gives three.
QStringList TFCikti::reportLines() const
{
    const QString text = M->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TFCikti::FormCreate()
{
    TFormML::FormCreate();
    // Adds the maximized flag to the current state instead of replacing the other state flags.
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Runs at each show, so numbers typed into the toolbar edits before are replaced by the stored
// ones.
void TFCikti::FormShow()
{
    TFormML::FormShow();
    applySettings();
    TFSDM *sdm = module();
    // Without a data module, or with the startup lock set, the user cannot type into the report.
    M->setReadOnly(!sdm || sdm->startup.reportScreenOutputLocked);
}

// Also called by the settings dialog after it has stored new values, so it must work on a viewer
// that is already visible. It overwrites both toolbar edits and the text's font.
void TFCikti::applySettings()
{
    ESS->setText(setting(u"Windows Çıktısında Satır Sayısı"_s, u"75"_s));
    EFB->setText(setting(u"Windows Çıktısındaki Font Büyüklüğü"_s, u"9"_s));
    QFont font(setting(u"Ekran Çıktı Font Adı"_s, u"Courier"_s));
    // Asks for a typewriter-style substitute when the named family is not installed, to keep the
    // columns aligned.
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(numberOr(setting(u"Ekran Çıktı Font Büyüklüğü"_s, u"9"_s), 9));
    M->setFont(font);
}

// Asks for the path first and for the confirmation second. A cancelled file dialog, a missing data
// module, a declined question and a failed write all return false, and only the failed write shows
// a message.
bool TFCikti::ToolButton6Click()
{
    TFSDM *sdm = module();
    const QString path
        = vp::gui::chooseTextReportFile(this, TFSDM::ProgramSubFolder(u"Text"_s), true);
    if (path.isEmpty() || !sdm)
        return false;
    if (!sdm->AskYesNoCancel(
            QDir::toNativeSeparators(path) + u' ' + sdm->TranslateText(u"Kaydedilsin mi ?"_s)))
        return false;
    // A file error becomes a message and a false result here, so callers need no handler of their
    // own for it.
    try {
        vp::writeTextReportFile(path, reportLines());
    } catch (const vp::FileError &e) {
        sdm->ui().showMessage(vp::MessageKind::Error, e.message());
        return false;
    }
    return true;
}

// On cancel `font` keeps its value, so callers must test the result before using it. The settings
// dialog calls this too, and it then also starts from the font of the text.
bool TFCikti::chooseFont(QFont &font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, M->font(), this, QString(),
        QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog);
    if (ok)
        font = chosen;
    return ok;
}

// The new font takes effect at once and is stored under the same two keys that applySettings
// reads, so the next show brings it back. Cancelling changes neither.
void TFCikti::ToolButton9Click()
{
    QFont font;
    if (!chooseFont(font))
        return;
    M->setFont(font);
    storeSetting(u"Ekran Çıktı Font Adı"_s, font.family());
    storeSetting(u"Ekran Çıktı Font Büyüklüğü"_s, QString::number(font.pointSize()));
}

// Only the text is replaced; the window title stays, and with it the names used for printing and
// mailing.
void TFCikti::ToolButton1Click()
{
    const QString path
        = vp::gui::chooseTextReportFile(this, TFSDM::ProgramSubFolder(u"Text"_s), false);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (TFSDM *sdm = module())
            sdm->ui().showMessage(vp::MessageKind::Error,
                u"%1 Dosyası Açılamadı"_s.arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Splitting and joining again leaves a single newline between lines, the separator that
    // reportLines splits on.
    M->setPlainText(
        vp::print::splitTextLines(vp::print::decodeTextFile(file.readAll())).join(u'\n'));
}

// With a limit of 105, a width of 130 on a portrait page brings the landscape question. A width of
// 90 on a landscape page brings the portrait question, but only below font size 10. A width of
// exactly 105 brings neither. One call asks at most one question, since the width cannot be both
// above and below the limit.
bool TFCikti::chooseLandscape(TFSDM &module, int width, int limit, bool landscape, int fontSize)
{
    if (!landscape && width > limit
        && module.AskYesNoCancel(QString::number(width) + u" : "_s
            + module.TranslateText(u"Rapor genişliği çok fazla, yatay baskı yapılsın mı ?"_s)))
        landscape = true;
    if (landscape && width < limit && fontSize < 10
        && module.AskYesNoCancel(QString::number(width) + u" : "_s
            + module.TranslateText(
                u"Rapor genişliği dikey baskı için uygun , dikey baskı yapılsın mı ? "_s)))
        landscape = false;
    return landscape;
}

// Combines three sources: line count and font size from the toolbar edits, orientation from the
// printer as the dialog left it, and the rest from the configuration. Returns false without a data
// module, before the printer is touched.
bool TFCikti::printLines(QPrinter &printer)
{
    TFSDM *sdm = module();
    if (!sdm)
        return false;
    const QStringList lines = reportLines();
    const bool fixedPitch = setting(u"Font Genişliğini Sabitle"_s, u"1"_s) == u"1"_s;
    const int limit
        = numberOr(setting(u"Windows Çıktısında Yatay Baskıya Geçiş Sınırı"_s, u"105"_s), 105);
    const int fontSize = numberOr(EFB->text(), 9);
    const bool landscape = chooseLandscape(*sdm, vp::reportWidth(lines), limit,
        printer.pageLayout().orientation() == QPageLayout::Landscape, fontSize);
    // Set before either print path starts, so both of them work with the page layout the user
    // agreed to.
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QString fontName = setting(u"Windows Çıktısındaki Font Adı"_s, u"Courier New"_s);

    bool printed = false;
    // With the value "1" the text widget prints its own document, and the line count, print font
    // and fixed pitch play no part. QPlainTextEdit::print returns nothing, so success is read from
    // the printer's state afterwards.
    if (setting(u"Rich Editten Direk Yazdır"_s, u"0"_s) == u"1"_s) {
        printer.setDocName(u"Ekrandan Yazıcıya"_s);
        M->print(&printer);
        printed = printer.printerState() != QPrinter::Error;
    } else {
        printer.setDocName(windowTitle());
        const QList<vp::PrintedLine> printedLines = vp::windowsPrintLines(
            lines, numberOr(ESS->text(), 75), landscape, vp::programIdentity().moduleCode);
        printed = vp::paintPrintedLines(printer, printedLines, fontName, fontSize, fixedPitch);
    }
    // Both paths meet here, so a failure gives one message whichever way was used.
    if (!printed)
        sdm->ui().showMessage(vp::MessageKind::Error, u"Rapor yazıcıya gönderilemedi."_s);
    return printed;
}

// The printer object is created on first use and kept for the life of the viewer. The next dialog
// therefore starts from the previous choices, including an orientation that printLines has set.
bool TFCikti::ToolButton7Click()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setObjectName(u"PrinterSetupDialog"_s);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return printLines(*m_printer);
}

// The lines come from the text widget, but the two page header lines come from the shared report
// state. An empty optional means that no printer was chosen, and nothing is printed.
bool TFCikti::ToolButton4Click()
{
    TFSDM *sdm = module();
    if (!sdm)
        return false;
    const std::optional<QString> printer
        = TFDosCikti::choosePrinter(sdm, dictionary(), {}, QString(), this);
    if (!printer)
        return false;
    const vp::ReportState &state = vp::reportState();
    return vp::PrintDosText(
        *sdm, reportLines(), state.PageHeaderLine1, state.PageHeaderLine2, *printer);
}

// Has no toolbar button and is reached by F6 alone. It exports nothing and only tells the user to
// choose Excel on the filter screen.
void TFCikti::ToolButton5Click()
{
    if (TFSDM *sdm = module())
        sdm->ShowMessageForm(u"Filitreleme Ekranindayken Cikti Turu Olarak Excel Seciniz"_s);
}

// Runs in a fixed order: mail form, temporary file, sending, removal of the file. Leaving the mail
// form with anything but mrOk ends it before a file is written.
void TFCikti::ToolButton11Click()
{
    TFSDM *sdm = module();
    if (!sdm)
        return;
    TFMailForm form(sdm, dictionary(), this);
    form.modalFlag = true;
    // Only a proposal: the mail takes the subject as the user leaves it, while the attachment's
    // name is still built from the window title.
    form.eKonu->setText(windowTitle());
    if (form.exec() != TFSimple::mrOk)
        return;

    const QString folder = TFSDM::ProgramSubFolder(u"Temp"_s);
    const QString path = QDir(folder).filePath(attachmentName(windowTitle()));
    // The attachment is this mail's own copy of the report: it goes when the mail has gone.
    const auto cleanup = qScopeGuard([path] { QFile::remove(path); });
    // The cleanup guard is already active at this point, so a partly written file is removed as
    // well when the write fails.
    try {
        vp::writeTextReportFile(path, reportLines());
    } catch (const vp::FileError &e) {
        sdm->ui().showMessage(vp::MessageKind::Error, e.message());
        return;
    }
    // The data module's mail has no copy field: the copy recipients get the mail as recipients.
    QString recipients = form.eKime->text().trimmed();
    const QString copies = form.eCC->text().trimmed();
    // Joins the lists only when both have text, which avoids a stray comma: "A" and "B" give
    // "A,B".
    if (!recipients.isEmpty() && !copies.isEmpty())
        recipients += u',' + copies;
    sdm->SendMailMessage(
        recipients, form.eKonu->text(), form.eIcerik->toPlainText(), {}, true, 1, path, 0);
    StatusBar1->showMessage(sdm->TranslateText(u"Mesaj Gönderildi."_s));
}

// Prefers the form registry, so that a registered TFPrnSetup is opened through the opener. Without
// an opener or a registration the dialog is built here on the stack. It is modal either way, and
// it refreshes the visible viewer itself when its settings are posted.
void TFCikti::ToolButton10Click()
{
    vp::gui::FormOpener *opener = vp::gui::FormOpener::current();
    if (opener && vp::gui::formRegistry().contains(u"TFPrnSetup"_s)) {
        QPointer<vp::gui::TFormML> reference;
        opener->ShowFormModal(u"TFPrnSetup"_s, reference, 0, this);
        return;
    }
    TFPrnSetup setup(module(), dictionary(), this);
    setup.modalFlag = true;
    setup.exec();
}

void TFCikti::ToolButton2Click() { close(); }

// True means that the key was consumed, not that the action succeeded: a cancelled save still
// returns true. The key numbers must stay in step with the toolbar captions.
bool TFCikti::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    // Alt+F4 is left alone, so it does not start a print. The keypad flag is masked out first
    // because it says where a key sits and not which modifier is held.
    if ((shift & ~Qt::KeypadModifier) == Qt::AltModifier)
        return false;
    switch (key) {
    case Qt::Key_F1:
        ToolButton6Click();
        return true;
    case Qt::Key_F2:
        ToolButton9Click();
        return true;
    case Qt::Key_F3:
        ToolButton1Click();
        return true;
    case Qt::Key_F4:
        ToolButton7Click();
        return true;
    case Qt::Key_F5:
        ToolButton4Click();
        return true;
    case Qt::Key_F6:
        ToolButton5Click();
        return true;
    case Qt::Key_F7:
        ToolButton11Click();
        return true;
    case Qt::Key_F8:
        ToolButton10Click();
        return true;
    case Qt::Key_F9:
        ToolButton2Click();
        return true;
    default:
        return false;
    }
}

// Estimates the pages by integer division: 120 lines at 55 lines a page give 120 / 53 = 2.
void TFCikti::ToolBar1DblClick()
{
    TFSDM *sdm = module();
    if (!sdm)
        return;
    const int count = int(reportLines().size());
    const QString text = setting(u"DOS Çıktı Satır Sayısı"_s, u"55"_s);
    // The text is parsed here and not through numberOr, because an invalid setting is to be
    // reported and not replaced by a default.
    bool ok = false;
    const int pageLines = text.trimmed().toInt(&ok);
    // Two lines of each page are the footer; a page of 2 lines or fewer holds no report lines.
    if (!ok || pageLines <= 2) {
        sdm->ui().showMessage(vp::MessageKind::Error,
            u"'%1' geçerli bir DOS Çıktı Satır Sayısı değil; sayfa sayısı hesaplanamadı."_s.arg(
                text));
        return;
    }
    sdm->ui().showMessage(vp::MessageKind::Information,
        sdm->TranslateText(u"Satir Sayisi:"_s) + QString::number(count) + u"  "_s
            + sdm->TranslateText(u"Yaklaşık Sayfa Sayısı:"_s)
            + QString::number(count / (pageLines - 2)));
}

void TFCikti::keyPressEvent(QKeyEvent *event)
{
    // Stays false unless FormKeyDown returns normally with true; in the other cases the base class
    // gets the event.
    bool used = false;
    vp::runAbortable([&] { used = FormKeyDown(event->key(), event->modifiers()); });
    if (used) {
        event->accept();
        return;
    }
    TFormML::keyPressEvent(event);
}

// Returning true stops the double click at this filter. Other events, and those of other objects,
// go on to the base class.
bool TFCikti::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ToolBar1 && event->type() == QEvent::MouseButtonDblClick) {
        vp::runAbortable([this] { ToolBar1DblClick(); });
        return true;
    }
    return TFormML::eventFilter(watched, event);
}
