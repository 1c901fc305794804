/*
 * Edits the stored settings for the screen font, the Windows print and the DOS print, along with
 * the standard output kind. FormShow loads the configuration into the controls, and BtnPostClick
 * writes it back, clears the configuration cache and makes a visible viewer reload. The output
 * kind is handled apart: it is read from and written to the shared report state. The font buttons
 * borrow the viewer's font dialog and only fill controls, so nothing is stored before posting.
 */
#include "reports/gui/tfprnsetup.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "reports/gui/tfcikti.h"
#include "reports/reportstate.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Must match the section text used by the report viewer, which reads several of the same keys.
const QString Printer = u"Printer"_s;

// The items are suggestions only: the user can type another value, and a stored value that is not
// listed can still be shown. The parent owns the box.
QComboBox *sizeCombo(QWidget *parent, const QString &name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    // Editable, so that an emptied box can say "leave this setting as it is".
    c->setEditable(true);
    c->addItems(items);
    return c;
}

QLineEdit *lineEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

// Creates the controls empty inside Panel3; their values arrive in FormShow. The first two groups
// each pair a font name with a size and a button, and those pairs are what fontIntoControls fills.
TFPrnSetup::TFPrnSetup(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(module, dictionary, parent)
{
    setObjectName(u"FPrnSetup"_s);
    setWindowTitle(u"Ekran ve Yazici Ayarlari"_s);

    const QStringList fontSizes { u"7"_s, u"8"_s, u"9"_s, u"10"_s, u"11"_s, u"12"_s, u"14"_s,
        u"16"_s };

    auto *screen = new QGroupBox(u"Ekran Ayarlari"_s, Panel3);
    screen->setObjectName(u"GroupBox1"_s);
    EkranFontName = lineEdit(screen, u"EkranFontName"_s);
    EkranFontSize = sizeCombo(screen, u"EkranFontSize"_s, fontSizes);
    SpeedButton1 = new QToolButton(screen);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"..."_s);
    auto *screenForm = new QFormLayout(screen);
    auto *screenFont = new QHBoxLayout;
    screenFont->addWidget(EkranFontName);
    screenFont->addWidget(SpeedButton1);
    screenForm->addRow(u"Font Adi"_s, screenFont);
    screenForm->addRow(u"Font Büyüklügü"_s, EkranFontSize);

    auto *windows = new QGroupBox(u"Windows Yazici Çiktisi"_s, Panel3);
    windows->setObjectName(u"GroupBox2"_s);
    WinSatS = sizeCombo(windows, u"WinSatS"_s,
        { u"45"_s, u"50"_s, u"55"_s, u"60"_s, u"65"_s, u"70"_s, u"75"_s, u"80"_s, u"85"_s });
    WinFontName = lineEdit(windows, u"WinFontName"_s);
    WinFontSize = sizeCombo(windows, u"WinFontSize"_s, fontSizes);
    SpeedButton2 = new QToolButton(windows);
    SpeedButton2->setObjectName(u"SpeedButton2"_s);
    SpeedButton2->setText(u"..."_s);
    auto *windowsForm = new QFormLayout(windows);
    windowsForm->addRow(u"Satir Sayisi"_s, WinSatS);
    auto *windowsFont = new QHBoxLayout;
    windowsFont->addWidget(WinFontName);
    windowsFont->addWidget(SpeedButton2);
    windowsForm->addRow(u"Font Adi"_s, windowsFont);
    windowsForm->addRow(u"Font Büyüklügü"_s, WinFontSize);

    auto *dos = new QGroupBox(u"Dos Yazici Çiktisi"_s, Panel3);
    dos->setObjectName(u"GroupBox3"_s);
    DosSatS = sizeCombo(
        dos, u"DosSatS"_s, { u"45"_s, u"47"_s, u"50"_s, u"52"_s, u"55"_s, u"57"_s, u"60"_s });
    DosDar = lineEdit(dos, u"DosDar"_s);
    DosKoyu = lineEdit(dos, u"DosKoyu"_s);
    auto *dosForm = new QFormLayout(dos);
    dosForm->addRow(u"Satir Sayisi"_s, DosSatS);
    dosForm->addRow(u"Dar Yazi"_s, DosDar);
    dosForm->addRow(u"Koyu Yazi"_s, DosKoyu);

    RGCikti = new QGroupBox(u"Standart Çikti Türü"_s, Panel3);
    RGCikti->setObjectName(u"RGCikti"_s);
    RGCiktiItems = new QButtonGroup(this);
    auto *kinds = new QGridLayout(RGCikti);
    const QStringList captions { u"Ekran I"_s, u"Ekran II"_s, u"Excel"_s, u"Dosya"_s };
    // The index is button id and output kind at once, so the order of the captions matters. The
    // grid has two columns: index 3 goes to row 1, column 1.
    for (int i = 0; i < captions.size(); ++i) {
        auto *item = new QRadioButton(captions.at(i), RGCikti);
        item->setObjectName(u"RGCikti%1"_s.arg(i));
        RGCiktiItems->addButton(item, i);
        kinds->addWidget(item, i / 2, i % 2);
    }

    auto *layout = new QVBoxLayout(Panel3);
    layout->addWidget(screen);
    layout->addWidget(windows);
    layout->addWidget(dos);
    layout->addWidget(RGCikti);
    resize(420, 520);

    connect(SpeedButton1, &QToolButton::clicked, this,
        [this] { vp::runAbortable([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this,
        [this] { vp::runAbortable([this] { SpeedButton2Click(); }); });
}

// Reloads the controls at each show, so edits that were not posted do not survive a reopening.
// Without a data module the text controls keep their content and only the output kind is set.
void TFPrnSetup::FormShow()
{
    TFSimple::FormShow();
    if (TFSDM *sdm = module()) {
        // The default is shown for a key that has no stored value. Posting writes each non-empty
        // control, so a default that was merely shown becomes a stored setting.
        const auto read = [sdm](const QString &key, const QString &def) {
            return sdm->ReadComputerConfigValue(Printer, key, def);
        };
        EkranFontName->setText(read(u"Ekran Çıktı Font Adı"_s, u"Courier New"_s));
        EkranFontSize->setCurrentText(read(u"Ekran Çıktı Font Büyüklüğü"_s, u"9"_s));
        WinSatS->setCurrentText(read(u"Windows Çıktısında Satır Sayısı"_s, u"75"_s));
        WinFontName->setText(read(u"Windows Çıktısındaki Font Adı"_s, u"Courier New"_s));
        WinFontSize->setCurrentText(read(u"Windows Çıktısındaki Font Büyüklüğü"_s, u"8"_s));
        DosSatS->setCurrentText(read(u"DOS Çıktı Satır Sayısı"_s, u"55"_s));
        DosKoyu->setText(read(u"DOS Çıktı Koyu Yazı Komutu"_s, u"027014"_s));
        DosDar->setText(read(u"DOS Çıktı Dar Yazı Modu"_s, u"027015"_s));
        // Comes before the output kind is read below, so the checked item reflects the state after
        // this call.
        vp::initReportState(*sdm);
    }
    // The printer (9) is no choice here: a radio group clamps it to its last item.
    const int kind = std::clamp(
        vp::reportState().ReportOutputKind, 0, int(RGCiktiItems->buttons().size()) - 1);
    // With four items the clamp turns 5 into 3 and a negative kind into 0, so the button looked up
    // here exists.
    RGCiktiItems->button(kind)->setChecked(true);
}

// The order matters: values are written first, then the cache is cleared, then the base class
// handles the post, and the viewer reloads last, when the new values can be read.
void TFPrnSetup::BtnPostClick()
{
    TFSDM *sdm = module();
    if (sdm) {
        // An empty value is skipped, so the stored one survives an emptied box. `always` lifts
        // that rule for settings where empty is a value of its own.
        const auto write = [sdm](const QString &key, const QString &value, bool always = false) {
            if (always || !value.isEmpty())
                sdm->WriteComputerConfigValue(Printer, key, value);
        };
        write(u"Ekran Çıktı Font Adı"_s, EkranFontName->text());
        write(u"Ekran Çıktı Font Büyüklüğü"_s, EkranFontSize->currentText());
        write(u"Windows Çıktısında Satır Sayısı"_s, WinSatS->currentText());
        write(u"Windows Çıktısındaki Font Adı"_s, WinFontName->text());
        write(u"Windows Çıktısındaki Font Büyüklüğü"_s, WinFontSize->currentText());
        write(u"DOS Çıktı Satır Sayısı"_s, DosSatS->currentText());
        // The two DOS commands are written even when empty; otherwise a command once stored could
        // not be removed here.
        write(u"DOS Çıktı Koyu Yazı Komutu"_s, DosKoyu->text(), true);
        write(u"DOS Çıktı Dar Yazı Modu"_s, DosDar->text(), true);
    }
    // Works without a data module too, since the kind lives in the shared report state. An id of
    // -1 means that nothing is checked and leaves the kind alone.
    if (RGCiktiItems->checkedId() >= 0)
        vp::reportState().ReportOutputKind = RGCiktiItems->checkedId();
    // Drops cached values after the last write, so that the viewer's reload below does not get
    // values from before the post.
    if (sdm)
        sdm->ClearConfigCache();
    TFSimple::BtnPostClick();
    // The settings are stored; a viewer that cannot take them keeps its look.
    if (TFCikti *viewer = TFCikti::openViewer()) {
        // The reload also replaces the line count and font size typed into the viewer's toolbar.
        // Exceptions derived from std::exception end here, because the post itself is already
        // complete.
        try {
            viewer->applySettings();
        } catch (const std::exception &) {
        }
    }
}

// The font dialog belongs to the viewer, so without a visible viewer the button does nothing. The
// dialog starts from the viewer's text font and not from the names in these controls. A cancel
// leaves both controls unchanged, and an accepted font is stored only by posting.
void TFPrnSetup::fontIntoControls(QLineEdit *name, QComboBox *size)
{
    TFCikti *viewer = TFCikti::openViewer();
    if (!viewer)
        return;
    QFont font;
    if (!viewer->chooseFont(font))
        return;
    name->setText(font.family());
    size->setCurrentText(QString::number(font.pointSize()));
}

void TFPrnSetup::SpeedButton1Click() { fontIntoControls(EkranFontName, EkranFontSize); }

// Shares the dialog with the screen font, but the result goes to the Windows print controls, and
// the viewer's own text font does not change.
void TFPrnSetup::SpeedButton2Click() { fontIntoControls(WinFontName, WinFontSize); }
