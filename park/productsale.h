// The product sale of the spending-card desk: a few fixed items sold against the credit of a
// spending card (the park's, or a hotel guest's against the folio's credit limit), each posted on
// the card holder's folio in one transaction under the card's lock, and its receipt.
#pragma once

#include <QList>
#include <QString>

#include <optional>

class TFDM;
class TFSDM;

namespace vp {
class ReportOutputs;
}

namespace vp::park {

/// The receipt layout of a product sale.
inline const QString UrunSatisFisi = QStringLiteral("PUrunSatis");

/// A product button of "Ürün Satış": its component name, caption and the department of the
/// form's design.
struct ProductButton
{
    QString name;
    QString caption;
    QString designDept;
};
/// The eight product buttons.
QList<ProductButton> productButtons();

/// What a button's hint holds: the department code before the first comma, the price after it.
struct ProductPrice
{
    QString dept;
    double price = 0;
};

/// One card's product sales; the screen shows the buttons with their hints.
class ProductSale
{
public:
    explicit ProductSale(TFDM &dm);

    /// The hint of a button: the setting "Satis Dep Kodlari" / "Departman Kodu " + caption +
    /// ",Fiyati", written with the design's department and the price 1 when missing.
    QString hint(const ProductButton &button);
    /// The department and the price of a hint: the whole text after the first comma, read as a
    /// number with the decimal comma or point. None, with the reason in `problem`, for a hint
    /// without a comma, an empty department, or a price that is no number above 0.
    static std::optional<ProductPrice> parseHint(const QString &hint, QString *problem = nullptr);

    /// The card read: a number of 8 characters is looked for on the open folios of the park,
    /// then of the hotel; its person becomes the current person of the postings. Other lengths
    /// are not read. False after "Kart Bulunamadı".
    bool readCard(const QString &kartNo);
    /// 0 no card, 1 a park card, 2 a hotel guest's card.
    int kartTuru() const { return m_kartTuru; }
    /// KNO of the card holder's folio; -1 while no card is read.
    int folyoNo() const { return m_folyoNo; }
    bool cardRead() const { return m_folyoNo != -1; }

    /// Sells the product of a button after the question caption + " Satışı Yapılacak": its price
    /// posted on the card holder's folio when the balance covers it ("Bakiye Yetersiz"
    /// otherwise), then the receipt. After a sale or a short balance the card must be read
    /// again. True when posted; database errors propagate with nothing written.
    bool sell(const QString &caption, const QString &hint);

    /// Where the receipts print; none prints nothing.
    vp::ReportOutputs *outputs = nullptr;

private:
    void forgetCard();

    TFDM &m_dm;
    TFSDM &m_sdm;
    int m_kartTuru = 0;
    int m_folyoNo = -1;
    /// KISINO of the postings: "4" for a park card, the folio person's SIRA for a hotel guest.
    QString m_kisiNo;
};

} // namespace vp::park
