/*
 * Sells one item for each reading of a card. A card number accepted by the ProductSale locks the
 * card field and enables the product buttons; a button then hands its caption and its hint to the
 * sale. The sale's cardRead() is the shared state: once it is false after a click, yeniKart
 * returns the form to waiting for a card. Reading, selling and loading the hints go through run,
 * which turns exceptions into a message.
 */
#include "park/gui/tfurunsatis.h"

#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/spendingsupport.h"
#include "park/tfdm.h"
#include "reports/gui/screenreportoutputs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFUrunSatis::TFUrunSatis(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
    , m_sdm(module)
    , m_sale(std::make_unique<vp::park::ProductSale>(*FDM))
    , m_ciktilar(std::make_unique<vp::gui::ScreenReportOutputs>(module, dictionary, this))
{
    setObjectName(u"FUrunSatis"_s);
    setWindowTitle(u"Ürün Satış"_s);
    resize(520, 360);
    m_sale->outputs = m_ciktilar.get();
    BtnPost->hide();
    BtnVazgec->setText(u"Kapa&t"_s);

    auto *card = new QGroupBox(u"Kartı Okutunuz"_s, Panel3);
    card->setObjectName(u"gbKart"_s);
    teKartNo = new QLineEdit(card);
    teKartNo->setObjectName(u"teKartNo"_s);
    (new QVBoxLayout(card))->addWidget(teKartNo);

    pnlUrun = new QGroupBox(u"Ürünler"_s, Panel3);
    pnlUrun->setObjectName(u"pnlUrun"_s);
    pnlUrun->setEnabled(false);
    auto *grid = new QGridLayout(pnlUrun);
    int i = 0;
    for (const vp::park::ProductButton &p : vp::park::productButtons()) {
        auto *b = new QPushButton(p.caption, pnlUrun);
        b->setObjectName(p.name);
        // In a dialog, an auto-default button can be pressed by Enter in the card field, which
        // would start a sale by accident.
        b->setAutoDefault(false);
        b->setMinimumHeight(48);
        // The design's department at the price 1, until the settings give their own.
        b->setToolTip(p.designDept + u",1"_s);
        connect(b, &QPushButton::clicked, this, [this, b] { btnKiralikBotClick(b); });
        // Four buttons to a row: the sixth, i = 5, lands in row 1, column 1.
        grid->addWidget(b, i / 4, i % 4);
        urunButonlari << b;
        ++i;
    }

    auto *layout = new QVBoxLayout(Panel3);
    layout->addWidget(card);
    layout->addWidget(pnlUrun, 1);
    connect(teKartNo, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses focus. The modified flag, cleared
        // by the validation, keeps the same text from being read twice.
        if (teKartNo->isModified())
            teKartNoPropertiesValidate();
    });
}

// Defined here because the header only forward-declares ScreenReportOutputs, and unique_ptr needs
// the complete type to delete it.
TFUrunSatis::~TFUrunSatis() = default;

void TFUrunSatis::run(const std::function<void()> &body)
{
    // A SilentAbort ends the work without a word; any other std::exception is shown. Callers carry
    // on after run in both cases.
    try {
        body();
    } catch (const vp::SilentAbort &) {
    } catch (const std::exception &e) {
        m_sdm.ShowMessageForm(u" Hata : "_s + vp::park::errorMessage(e));
    }
}

void TFUrunSatis::FormShow()
{
    TFSimple::FormShow();
    run([this] {
        // Buttons and products are matched by position, so productButtons() must keep the order
        // the constructor used.
        const QList<vp::park::ProductButton> products = vp::park::productButtons();
        for (int i = 0; i < urunButonlari.size(); ++i)
            if (urunButonlari.at(i)->toolTip().size() > 1)
                urunButonlari.at(i)->setToolTip(m_sale->hint(products.at(i)));
    });
    teKartNo->setFocus();
}

void TFUrunSatis::yeniKart()
{
    pnlUrun->setEnabled(false);
    teKartNo->setEnabled(true);
    teKartNo->clear();
    teKartNo->setModified(false);
    // The focus is set on the next turn of the event loop, since this may run inside the field's
    // own editingFinished while the focus is still moving.
    QTimer::singleShot(0, teKartNo, [field = teKartNo] { field->setFocus(); });
}

void TFUrunSatis::teKartNoPropertiesValidate()
{
    teKartNo->setModified(false);
    run([this] {
        const QString card = teKartNo->text().trimmed();
        // A number of another length is ignored without a message, and the buttons stay disabled.
        if (card.size() != vp::park::KartNoUzunlugu)
            return;
        if (!m_sale->readCard(card)) {
            yeniKart();
            return;
        }
        pnlUrun->setEnabled(true);
        teKartNo->setEnabled(false);
    });
}

void TFUrunSatis::btnKiralikBotClick(QPushButton *button)
{
    if (!m_sale->cardRead())
        return;
    // The hint is data, not just a tooltip: its "department,price" text is what the sale receives.
    run([this, button] { m_sale->sell(button->text(), button->toolTip()); });
    // Sold, refused or failed: the next item needs the card read again.
    if (!m_sale->cardRead())
        yeniKart();
}
