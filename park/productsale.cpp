/*
 * Sells fixed products against the balance of a card and prints a receipt for each sale. A read
 * card sets the holder's database, folio and person number here and the current person in the
 * shared run state; a sale then uses all four, so readCard must succeed before sell. The button's
 * hint supplies department and price. Posting happens in one transaction on the holder's database,
 * and the receipt follows the commit.
 */
#include "park/productsale.h"

#include "core/sqlquote.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/spendingsupport.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    const QString ProductSection = u"Satis Dep Kodlari"_s;
    /// KISINO of a park card's product postings.
    const QString ParkProductPerson = u"4"_s;

    /// The person and folio of an open folio that carries the card; with the person's SIRA.
    QString holderSql(const QString &card)
    {
        // The card is passed in as a finished SQL literal. If several persons carry it, the
        // ordering puts the lowest REZKISIID first, and that row is the one readCard takes.
        return u"SELECT K.REZKISIID, K.KNO, MAX(K.SIRA) FROM REZKISI K WITH(NOLOCK) "_s
               u"INNER JOIN RES R WITH(NOLOCK) ON R.KNO=K.KNO WHERE K.MKARTNO="_s
            + card + u" AND R.DURUM="_s + SqlQuote(FolyoAcik)
            + u" GROUP BY K.REZKISIID, K.KNO ORDER BY K.REZKISIID"_s;
    }

} // namespace

QList<ProductButton> productButtons()
{
    return { { u"btnKiralikBot"_s, u"Kiralık Bot"_s, u"51"_s },
        { u"btnSafeBox"_s, u"Kiralık SafeBox"_s, u"52"_s },
        { u"btnKayipAnahtar"_s, u"Kayıp Anahtar"_s, u"53"_s },
        { u"btnOrtaBoyTimsah"_s, u"Orta Boy Timsah"_s, u"73"_s },
        { u"btnPamukSeker"_s, u"Pamuk Şeker"_s, u"53"_s }, { u"btnSapka"_s, u"Şapka"_s, u"54"_s },
        { u"btnYiyecekIcecek"_s, u"Yiyecek / İçecek"_s, u"56"_s },
        { u"btnTisort"_s, u"Tişört"_s, u"55"_s } };
}

ProductSale::ProductSale(TFDM &dm)
    : m_dm(dm)
    , m_sdm(dm.sdm())
{
}

QString ProductSale::hint(const ProductButton &button)
{
    // The caption is part of the key, so a renamed button reads a different setting. For Şapka the
    // key is "Departman Kodu Şapka,Fiyati" and the default is "54,1".
    return m_sdm.ReadConfigValue(ProductSection,
        u"Departman Kodu "_s + button.caption + u",Fiyati"_s, button.designDept + u",1"_s);
}

std::optional<ProductPrice> ProductSale::parseHint(const QString &hint, QString *problem)
{
    auto refused = [problem](const QString &why) -> std::optional<ProductPrice> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // Splitting at the first comma leaves a decimal comma in the price: "54,12,50" gives
    // department 54 and price text "12,50".
    const qsizetype comma = hint.indexOf(u',');
    const QString dept = comma < 0 ? QString() : hint.left(comma).trimmed();
    if (dept.isEmpty())
        return refused(u"Departman Kodu Hatalı. Parametrelerden Düzeltiniz."_s);
    const std::optional<double> price = ParseTypedNumber(hint.mid(comma + 1).trimmed());
    // The rounded price is what is tested and returned, so a tiny positive price that rounds to 0
    // is refused.
    if (!price || Yuvarla2(*price) <= 0)
        return refused(u"Ürün Fiyatı Hatalı. Parametrelerden Düzeltiniz."_s);
    return ProductPrice { dept, Yuvarla2(*price) };
}

void ProductSale::forgetCard()
{
    m_kartTuru = 0;
    m_folyoNo = -1;
    m_kisiNo.clear();
}

bool ProductSale::readCard(const QString &kartNo)
{
    // The length is tested before the old card is forgotten, so a partly typed number leaves the
    // previous card in place.
    const QString k = kartNo.trimmed();
    if (k.length() != KartNoUzunlugu)
        return false;
    forgetCard();
    const QString card = SqlQuote(k);
    QSqlQuery q = m_sdm.DB.query(holderSql(card));
    int kind = 0;
    if (q.next()) {
        kind = SubePark;
    } else if (m_sdm.hotelConnectionConfigured()) {
        // The hotel is asked after the park found nothing, so a number open in both counts as a
        // park card.
        q.finish();
        m_sdm.DBEnt.ensureOpen();
        q = m_sdm.DBEnt.query(holderSql(card));
        if (q.next())
            kind = SubeOtel;
    }
    if (kind == 0) {
        q.finish();
        m_dm.state().AktifKisiId = -1;
        m_sdm.ShowMessageForm(u"Kart Bulunamadı"_s);
        return false;
    }
    m_kartTuru = kind;
    m_dm.state().AktifKisiId = q.value(0).toInt();
    m_folyoNo = q.value(1).toInt();
    m_kisiNo = kind == SubeOtel ? q.value(2).toString().left(3) : ParkProductPerson;
    q.finish();
    return true;
}

bool ProductSale::sell(const QString &caption, const QString &hint)
{
    if (m_folyoNo == -1)
        return false;
    QString problem;
    const std::optional<ProductPrice> product = parseHint(hint, &problem);
    if (!product) {
        m_sdm.ShowMessageForm(problem);
        return false;
    }
    ParkRunState &s = m_dm.state();
    s.AktifFatId = -1;
    // Answering no keeps the card read, and another product can be chosen at once.
    if (!m_sdm.ConfirmMessage(caption + u" Satışı Yapılacak"_s))
        return false;

    const int sube = m_kartTuru == SubeOtel ? SubeOtel : SubePark;
    vp::sql::SqlConnection &c = BakiyeBaglantisi(m_sdm, sube);
    qint64 counter = 0;
    try {
        // Locals are destroyed in reverse order, so the transaction ends before the posting
        // connection is released. Keep these two declarations in this order.
        PostingConnection posting(m_dm, c);
        vp::sql::ScopedTransaction transaction(c);
        // The price is taken from the balance as it stands under the card's lock: a refund or a
        // sale at another desk is counted before this one.
        const double balance = BakiyeKilitle(m_dm, sube, s.AktifKisiId, m_folyoNo);
        if (!BakiyeYeterli(balance, product->price))
            throw Refusal { u"Bakiye Yetersiz"_s };
        m_dm.FolyoIslemEkle(0, m_kisiNo, m_folyoNo, product->dept, (caption + u' ').left(60),
            QString(), product->price, DovizTL, product->price);
        // The key is taken while the posted row is still the dataset's current one; the receipt
        // query finds the line by it.
        counter = m_dm.tFolyoIsl.fieldByName(u"COUNTER"_s).AsLargeInt();
        transaction.commit();
    } catch (const Refusal &r) {
        m_dm.tFolyoIsl.close();
        m_sdm.ShowMessageForm(r.message);
        forgetCard();
        return false;
    } catch (...) {
        // Unlike a refusal, any other error keeps the card read and goes on to the caller.
        m_dm.tFolyoIsl.close();
        throw;
    }
    // The receipt prints the posting as it was written, from the card holder's database.
    TDDSet line(nullptr, &m_sdm);
    line.eAllowedUpdateKinds = {};
    line.setConnection(&c);
    line.setCommandText(
        u"SELECT * FROM FOLYOISL WITH(NOLOCK) WHERE COUNTER="_s + QString::number(counter));
    // The row is opened inside the callback, so the query runs when the receipt asks for it.
    vp::park::printReceipt(m_sdm, outputs, UrunSatisFisi + u".RPF"_s, [&line]() -> TDDSet & {
        line.open();
        return line;
    });
    forgetCard();
    return true;
}

} // namespace vp::park
