// "Ürün Satış": the items the desk sells against a spending card's credit, one button each with
// its department and price in the button's hint; every sale needs the card read again.
#pragma once

#include "forms/gui/tfsimple.h"
#include "park/productsale.h"

#include <functional>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace vp::gui {
class ScreenReportOutputs;
}

class TFUrunSatis : public TFSimple
{
    Q_OBJECT
public:
    TFUrunSatis(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFUrunSatis() override;

    vp::park::ProductSale &sale() { return *m_sale; }

    /// The buttons take their departments and prices from the settings.
    void FormShow() override;
    /// The card read (teKartNoPropertiesValidate): only a number of 8 characters is read.
    void teKartNoPropertiesValidate();
    /// A product button (btnKiralikBotClick): the sale of its item.
    void btnKiralikBotClick(QPushButton *button);

    QLineEdit *teKartNo = nullptr;
    QGroupBox *pnlUrun = nullptr;
    /// The product buttons, by their component names.
    QList<QPushButton *> urunButonlari;

private:
    void run(const std::function<void()> &body);
    void yeniKart();

    TFSDM &m_sdm;
    std::unique_ptr<vp::park::ProductSale> m_sale;
    std::unique_ptr<vp::gui::ScreenReportOutputs> m_ciktilar;
};
