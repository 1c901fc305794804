/*
 * Lets the user pick a promotion printer and a credit printer from one common list. FormShow
 * builds that list according to the output mode and selects the stored names; BtnKaydetClick hands
 * the two choices to PrinterSettings and closes the window if they were saved. Each of the two
 * makes its own PrinterSettings, so nothing is carried between them but the boxes.
 */
#include "park/gui/tfyazici.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "park/printersettings.h"
#include "reports/gui/tfdoscikti.h"
#include "reports/gui/tprncombobox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QStringList itemsOf(const QComboBox &box)
{
    // Copies the texts in list order, so the result does not depend on the box staying alive.
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

} // namespace

TFYazici::TFYazici(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(&module, dictionary, parent)
    , m_sdm(module)
{
    setObjectName(u"FYazici"_s);
    setWindowTitle(u"Yazıcı Ayarları"_s);

    LblMod = new QLabel(this);
    LblMod->setObjectName(u"LblMod"_s);
    CBPromosyonPrn = new TPrnComboBox(this);
    CBPromosyonPrn->setObjectName(u"CBPromosyonPrn"_s);
    CBKrediPrn = new TPrnComboBox(this);
    CBKrediPrn->setObjectName(u"CBKrediPrn"_s);
    auto *promotionLabel = new QLabel(u"Promosyon Yazıcısı"_s, this);
    promotionLabel->setObjectName(u"LblPromosyonPrn"_s);
    promotionLabel->setBuddy(CBPromosyonPrn);
    auto *creditLabel = new QLabel(u"Kredi Yazıcısı"_s, this);
    creditLabel->setObjectName(u"LblKrediPrn"_s);
    creditLabel->setBuddy(CBKrediPrn);

    BtnKaydet = new QPushButton(u"&Kaydet"_s, this);
    BtnKaydet->setObjectName(u"BtnKaydet"_s);
    BtnCik = new QPushButton(u"&Çik"_s, this);
    BtnCik->setObjectName(u"BtnCik"_s);

    auto *form = new QFormLayout;
    form->addRow(promotionLabel, CBPromosyonPrn);
    form->addRow(creditLabel, CBKrediPrn);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnKaydet);
    buttons->addWidget(BtnCik);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblMod);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, 160);

    connect(BtnKaydet, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { BtnKaydetClick(); }); });
    // Closing without saving writes nothing.
    connect(BtnCik, &QPushButton::clicked, this, [this] { reject(); });
}

void TFYazici::FormShow()
{
    vp::park::PrinterSettings settings(m_sdm);
    LblMod->setText(settings.outputModeText());
    QStringList printers;
    if (settings.windowsOutput()) {
        // Loaded() fills this box with the Windows printers; its entries are then read back to
        // serve both boxes.
        CBPromosyonPrn->Loaded();
        printers = itemsOf(*CBPromosyonPrn);
    } else {
        // The text printer's own choice form knows its printers; it is made only to copy them.
        TFDosCikti dos(&m_sdm, dictionary(), this);
        // The strings must be copied here, because dos and its box are destroyed at the end of
        // this block.
        printers = itemsOf(*dos.PCB);
    }
    // Both lists must be filled before the settings are asked for: the text each box then shows is
    // the fallback for a printer not stored yet.
    CBPromosyonPrn->setPrinters(printers);
    CBKrediPrn->setPrinters(printers);
    // A setting not stored yet is stored with the printer the list offers first.
    CBPromosyonPrn->setPrinterName(settings.promotionPrinter(CBPromosyonPrn->currentText()));
    CBKrediPrn->setPrinterName(settings.creditPrinter(CBKrediPrn->currentText()));
    // The base class's step comes last, when the boxes already hold their lists and choices.
    TFormML::FormShow();
}

void TFYazici::BtnKaydetClick()
{
    vp::park::PrinterSettings settings(m_sdm);
    // If this returns false, the window stays open and both choices remain as they were.
    if (!settings.confirmAndSave(CBPromosyonPrn->currentText(), CBKrediPrn->currentText()))
        return;
    // The boxes may be emptied only after the save, since their current texts are what is saved.
    CBPromosyonPrn->clear();
    CBKrediPrn->clear();
    accept();
}
