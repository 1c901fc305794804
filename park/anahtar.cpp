#include "park/anahtar.h"

#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/tfdm.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    const QString KeyChanged = u"Anahtar Durumu Değişmiş."_s;

    QString saleNote(const QString &anahtarNo) { return anahtarNo + u" Dolap Anahtar Alimi"_s; }
    QString refundNote(const QString &anahtarNo) { return anahtarNo + u" Dolap Anahtari Iadesi"_s; }

    /// The key's holder and branch; 0 and 0 when it is free.
    struct Holder
    {
        int kisiId = 0;
        int sube = 0;
    };
    Holder holderOf(vp::sql::SqlConnection &db, int anahtarId)
    {
        QSqlQuery q = db.query(u"SELECT ISNULL(REZKISIID,0), ISNULL(PSUBEID,0) FROM PANAHTAR "_s
                               u"WHERE PANAHTARID="_s
            + QString::number(anahtarId));
        if (!q.next())
            throw vp::sql::SqlError(KeyChanged);
        const int kisi = q.value(0).toInt();
        return { kisi, kisi == 0 ? 0 : q.value(1).toInt() };
    }

    /// Gives the key to the person when it is free, or frees it when the person holds it on
    /// that branch; a key another desk sold or returned meanwhile stops the operation.
    void setHolder(vp::sql::SqlConnection &db, int anahtarId, int kisiId, int sube, bool sale)
    {
        const QString guard = sale ? u" AND ISNULL(REZKISIID,0)=0"_s
                                   : u" AND REZKISIID="_s + QString::number(kisiId)
                + u" AND PSUBEID="_s + QString::number(sube);
        const int changed
            = db.execute(u"UPDATE PANAHTAR SET REZKISIID="_s + QString::number(sale ? kisiId : 0)
                + u", PSUBEID="_s + QString::number(sale ? sube : 0) + u" WHERE PANAHTARID="_s
                + QString::number(anahtarId) + guard);
        if (changed != 1)
            throw vp::sql::SqlError(KeyChanged);
    }

    /// Whether the person's deposit for the key stands charged where the postings go: the
    /// person's last deposit or refund line of that key is a deposit. The hotel database has
    /// no column of ours, so the note that names the key is what tells; the last line decides,
    /// so that an old pair of lines that do not cancel out is no reason to charge or refund
    /// again. Read without NOLOCK, under the balance lock.
    bool depositCharged(vp::sql::SqlConnection &postings, const QString &anahtarNo, int kisiId)
    {
        const QVariant last = postings.scalar(u"SELECT TOP 1 NOTE FROM FOLYOISL WHERE RECID="_s
            + QString::number(kisiId) + u" AND NOTE IN ("_s + SqlQuote(saleNote(anahtarNo))
            + u", "_s + SqlQuote(refundNote(anahtarNo)) + u") ORDER BY COUNTER DESC"_s);
        return last.toString() == saleNote(anahtarNo);
    }

} // namespace

LockerKeyRules::LockerKeyRules(TFDM &dm)
    : m_dm(dm)
{
}

QString LockerKeyRules::freeKeysSql(const QString &arama)
{
    QString sql = u"SELECT * FROM PANAHTAR WITH(NOLOCK) WHERE ISNULL(REZKISIID,0)=0 "_s
                  u"AND SATILABILIR=1 AND ISNULL(DURUM,'')=''"_s;
    if (!arama.isEmpty())
        sql += u" AND ANAHTARNO LIKE "_s + SqlQuote(arama + u'%');
    return sql + u" ORDER BY ANAHTARNO"_s;
}

QString LockerKeyRules::personKeysSql(int kisiId, int sube)
{
    return u"SELECT * FROM PANAHTAR WITH(NOLOCK) WHERE REZKISIID="_s + QString::number(kisiId)
        + u" AND PSUBEID="_s + QString::number(sube) + u" ORDER BY ANAHTARNO"_s;
}

double LockerKeyRules::depositAmount() const { return m_dm.state().Ayarlar.keyDeposit(); }

KeySaleResult LockerKeyRules::AnahtarVer(
    const QString &islem, int anahtarId, const QString &anahtarNo, const QString &kartNo)
{
    if (kartNo.isEmpty())
        return KeySaleResult::Cancelled;
    TFSDM &sdm = m_dm.sdm();
    ParkRunState &s = m_dm.state();
    if (!BakiyeBul(m_dm, kartNo)) {
        sdm.ShowMessageForm(u"Kart Bulunamadı"_s);
        return KeySaleResult::NoCard;
    }
    TDDSet &b = m_dm.tBakiye;
    s.AktifKisiId = b.fieldByName(u"REZKISIID"_s).AsInteger();
    m_folyoNo = b.fieldByName(u"KNO"_s).AsInteger();
    s.AnahtarSubeId = b.fieldByName(u"PSUBEID"_s).AsInteger();

    // The postings go back to the park database whatever happened here.
    auto restore = [this] {
        m_dm.tFolyoIsl.close();
        m_dm.tFolyoIsl.setConnection(&m_dm.sdm().DB);
    };

    if (islem == u"Iade"_s) {
        restore();
        return KeySaleResult::ReturnForm;
    }

    const double d = depositAmount();
    vp::sql::SqlConnection &postings = BakiyeBaglantisi(sdm, s.AnahtarSubeId);

    // The key row is written in the park database, the deposit where the card lives. For a hotel
    // guest these are two transactions: the key's is committed first, so that a key is never
    // free while its deposit stands charged. A sale that stopped in between (the key held by
    // the person, no deposit) is finished by the next sale of the key to the same card, or
    // undone by its return; the deposit is never posted twice.
    KeySaleResult result = KeySaleResult::Given;
    try {
        vp::sql::ScopedTransaction keys(sdm.DB);
        vp::sql::ScopedTransaction deposit(postings);
        const double bakiye = BakiyeKilitle(m_dm, s.AnahtarSubeId, s.AktifKisiId, m_folyoNo);
        const Holder holder = holderOf(sdm.DB, anahtarId);
        const bool held = holder.kisiId == s.AktifKisiId && holder.sube == s.AnahtarSubeId;
        if (holder.kisiId != 0 && !held)
            throw vp::sql::SqlError(KeyChanged);
        if (!held || !depositCharged(postings, anahtarNo, s.AktifKisiId)) {
            if (!BakiyeYeterli(bakiye, d)) {
                if (held)
                    setHolder(sdm.DB, anahtarId, s.AktifKisiId, s.AnahtarSubeId, false);
                result = KeySaleResult::LowBalance;
            } else {
                if (!held)
                    setHolder(sdm.DB, anahtarId, s.AktifKisiId, s.AnahtarSubeId, true);
                s.AktifFatId = -1;
                m_dm.FolyoIslemEkle(-1, u"1"_s, m_folyoNo, s.Ayarlar.DepartmanKoduDolapAnahtari,
                    saleNote(anahtarNo), QString(), d, DovizTL, d);
            }
        }
        keys.commit();
        deposit.commit();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    if (result == KeySaleResult::LowBalance)
        sdm.ShowMessageForm(u"Bakiye Yetersiz! Lütfen Önce Kredi Yükletiniz."_s);
    return result;
}

bool LockerKeyRules::returnKey(int anahtarId, const QString &anahtarNo, int folyoNo)
{
    TFSDM &sdm = m_dm.sdm();
    ParkRunState &s = m_dm.state();
    const int folyo = folyoNo > 0 ? folyoNo : s.GunlukFolyoKno;
    if (!sdm.ConfirmMessage(anahtarNo + u" nolu Anahtar Iade Edilecek. Devam Edilsin mi?"_s))
        return false;
    const double d = depositAmount();
    // The refund goes where the deposit went: the hotel database for a hotel guest's key.
    vp::sql::SqlConnection &postings = BakiyeBaglantisi(sdm, s.AnahtarSubeId);
    m_dm.tFolyoIsl.close();
    m_dm.tFolyoIsl.setConnection(&postings);
    s.AktifFatId = -1;
    s.AktifIslemTuru = IslemIlkKredi;
    auto restore = [&] {
        s.AktifIslemTuru = IslemYok;
        m_dm.tFolyoIsl.close();
        m_dm.tFolyoIsl.setConnection(&sdm.DB);
    };
    // For a hotel guest the refund is committed before the key is freed: a return that stopped
    // in between leaves the key held without a deposit, and the next return frees it without a
    // second refund.
    try {
        vp::sql::ScopedTransaction keys(sdm.DB);
        vp::sql::ScopedTransaction refund(postings);
        BakiyeKilitle(m_dm, s.AnahtarSubeId, s.AktifKisiId, folyo);
        setHolder(sdm.DB, anahtarId, s.AktifKisiId, s.AnahtarSubeId, false);
        if (depositCharged(postings, anahtarNo, s.AktifKisiId))
            m_dm.FolyoIslemEkle(0, u"1"_s, folyo, s.Ayarlar.DepartmanKoduDolapAnahtari,
                refundNote(anahtarNo), IadeIsareti, -d, DovizTL, -d);
        refund.commit();
        keys.commit();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return true;
}

void LockerKeyRules::setSellable(TDDSet &anahtarlar, int satilabilir)
{
    if (!anahtarlar.isActive())
        return;
    anahtarlar.first();
    while (!anahtarlar.atEnd()) {
        anahtarlar.edit();
        anahtarlar.fieldByName(u"SATILABILIR"_s).setValue(satilabilir);
        anahtarlar.post();
        anahtarlar.next();
    }
}

bool LockerKeyRules::holderIdValid(int rezKisiId) { return rezKisiId != 5; }

} // namespace vp::park
