/*
 * Lets the user pick one printer in a modal dialog and hands its name back; nothing is printed
 * here. Callers go through choosePrinter, which fills the list, runs the dialog and reads the
 * selection while the dialog still exists. The Print button follows the text of the printer box.
 */
#include "reports/gui/tfdoscikti.h"

#include "core/programfolders.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "reports/gui/tprncombobox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFDosCikti::TFDosCikti(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(module, dictionary, parent)
{
    setObjectName(u"FDosCikti"_s);
    setWindowTitle(u"Yazici Seçimi"_s);
    TranPrn1.DefaultMessage = false;

    Label1 = new QLabel(u"Lütfen &Yaziciyi Seçiniz :"_s, this);
    Label1->setObjectName(u"Label1"_s);
    PCB = new TPrnComboBox(this);
    Label1->setBuddy(PCB);
    BitBtn1 = new QPushButton(u"Ya&zdir"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BtnVazgec = new QPushButton(u"&Vazgeç"_s, this);
    BtnVazgec->setObjectName(u"BtnVazgec"_s);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->setValue(0);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BtnVazgec);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(PCB);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    resize(360, 150);

    // The codes go back to choosePrinter through exec, where each result other than mrOk counts as
    // a cancel.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BtnVazgec, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(PCB, &QComboBox::currentTextChanged, this, [this] { updateButtons(); });
    // The box was created before its signal was connected, so the button's first state has to be
    // set by hand.
    updateButtons();
    PCB->setFocus();
}

void TFDosCikti::updateButtons()
{
    // Without a printer there is nothing to print on: Print would only fail afterwards.
    BitBtn1->setEnabled(!PCB->currentText().isEmpty());
}

std::optional<QString> TFDosCikti::choosePrinter(TFSDM *module, vp::TranslationEngine *dictionary,
    const QStringList &printers, const QString &preselected, QWidget *parent)
{
    TFDosCikti dialog(module, dictionary, parent);
    if (!printers.isEmpty())
        dialog.PCB->setPrinters(printers);
    // Must come after setPrinters, so that the name is looked up in the list the caller gave.
    dialog.PCB->setPrinterName(preselected);
    if (dialog.exec() != mrOk || dialog.PCB->currentText().isEmpty())
        return std::nullopt;
    return dialog.PCB->currentText();
}

// The object name "FDosCikti" is cut to eight characters, which gives Lng\FDosCikt.Lng under the
// data path.
void TFDosCikti::FormDblClick()
{
    TFSDM *sdm = module();
    if (!sdm)
        return;
    sdm->OpenInNotepad(vp::dataPath(u"Lng\\"_s + objectName().left(8) + u".Lng"_s));
}

void TFDosCikti::mouseDoubleClickEvent(QMouseEvent *event)
{
    TFormML::mouseDoubleClickEvent(event);
    vp::runAbortable([this] { FormDblClick(); });
}
