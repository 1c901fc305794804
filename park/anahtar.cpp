#include "park/anahtar.h"

#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/tfdm.h"

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    /// Sets the key's holder and branch when the key is in the expected state; a key another
    /// desk sold or returned meanwhile stops the operation.
    void setHolder(vp::sql::SqlConnection &db, int anahtarId, int kisiId, int sube, bool sale)
    {
        const QString guard
            = sale ? u" AND ISNULL(REZKISIID,0)=0"_s : u" AND ISNULL(REZKISIID,0)<>0"_s;
        const int changed = db.execute(u"UPDATE PANAHTAR SET REZKISIID="_s + QString::number(kisiId)
            + u", PSUBEID="_s + QString::number(sube) + u" WHERE PANAHTARID="_s
            + QString::number(anahtarId) + guard);
        if (changed != 1)
            throw vp::sql::SqlError(u"Anahtar Durumu Değişmiş."_s);
    }

} // namespace

TAnahtarIslem::TAnahtarIslem(TFDM &dm)
    : m_dm(dm)
{
}

QString TAnahtarIslem::BosAnahtarSql(const QString &arama)
{
    QString sql = u"SELECT * FROM PANAHTAR WITH(NOLOCK) WHERE ISNULL(REZKISIID,0)=0 "_s
                  u"AND SATILABILIR=1 AND ISNULL(DURUM,'')=''"_s;
    if (!arama.isEmpty())
        sql += u" AND ANAHTARNO LIKE "_s + SqlQuote(arama + u'%');
    return sql + u" ORDER BY ANAHTARNO"_s;
}

QString TAnahtarIslem::KisiAnahtarSql(int kisiId, int sube)
{
    return u"SELECT * FROM PANAHTAR WITH(NOLOCK) WHERE REZKISIID="_s + QString::number(kisiId)
        + u" AND PSUBEID="_s + QString::number(sube) + u" ORDER BY ANAHTARNO"_s;
}

double TAnahtarIslem::Depozito() const { return m_dm.state().Ayarlar.keyDeposit(); }

AnahtarVerSonuc TAnahtarIslem::AnahtarVer(
    const QString &islem, int anahtarId, const QString &anahtarNo, const QString &kartNo)
{
    if (kartNo.isEmpty())
        return AnahtarVerSonuc::Vazgecildi;
    TFSDM &sdm = m_dm.sdm();
    TFDMState &s = m_dm.state();
    if (!BakiyeBul(m_dm, kartNo)) {
        sdm.ShowMessageForm(u"Kart Bulunamadı"_s);
        return AnahtarVerSonuc::KartYok;
    }
    TDDSet &b = m_dm.tBakiye;
    s.AktifKisiId = b.fieldByName(u"REZKISIID"_s).AsInteger();
    m_folyoNo = b.fieldByName(u"KNO"_s).AsInteger();
    s.AnahtarSubeId = b.fieldByName(u"PSUBEID"_s).AsInteger();
    const double bakiye = b.fieldByName(u"BAKIYE"_s).AsFloat();

    // The postings go back to the park database whatever happened here.
    auto restore = [this] {
        m_dm.tFolyoIsl.close();
        m_dm.tFolyoIsl.setConnection(&m_dm.sdm().DB);
    };

    if (islem == u"Iade"_s) {
        restore();
        return AnahtarVerSonuc::IadeFormu;
    }

    const double d = Depozito();
    if (Yuvarla2(d + bakiye) > 0) {
        restore();
        sdm.ShowMessageForm(u"Bakiye Yetersiz! Lütfen Önce Kredi Yükletiniz."_s);
        return AnahtarVerSonuc::BakiyeYetersiz;
    }

    // The key and its deposit change together: the key is taken in the park database's
    // transaction, the deposit is posted where the card lives (its own transaction when that is
    // the hotel database), and the key is kept only when the posting was written.
    try {
        vp::sql::ScopedTransaction keys(sdm.DB);
        setHolder(sdm.DB, anahtarId, s.AktifKisiId, s.AnahtarSubeId, true);
        s.AktifFatId = -1;
        m_dm.FolyoIslemEkle(-1, u"1"_s, m_folyoNo, s.Ayarlar.DepartmanKoduDolapAnahtari,
            anahtarNo + u" Dolap Anahtar Alimi"_s, QString(), d, DovizTL, d);
        keys.commit();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return AnahtarVerSonuc::Verildi;
}

bool TAnahtarIslem::AnahtarIade(int anahtarId, const QString &anahtarNo, int folyoNo)
{
    TFSDM &sdm = m_dm.sdm();
    TFDMState &s = m_dm.state();
    const int folyo = folyoNo > 0 ? folyoNo : s.GunlukFolyoKno;
    if (!sdm.ConfirmMessage(anahtarNo + u" nolu Anahtar Iade Edilecek. Devam Edilsin mi?"_s))
        return false;
    const double d = Depozito();
    // The refund goes where the deposit went: the hotel database for a hotel guest's key.
    vp::sql::SqlConnection &postings = s.AnahtarSubeId == SubeOtel ? sdm.DBEnt : sdm.DB;
    m_dm.tFolyoIsl.close();
    m_dm.tFolyoIsl.setConnection(&postings);
    s.AktifFatId = -1;
    s.AktifIslemTuru = IslemIlkKredi;
    try {
        vp::sql::ScopedTransaction keys(sdm.DB);
        setHolder(sdm.DB, anahtarId, 0, 0, false);
        m_dm.FolyoIslemEkle(0, u"1"_s, folyo, s.Ayarlar.DepartmanKoduDolapAnahtari,
            anahtarNo + u" Dolap Anahtari Iadesi"_s, IadeIsareti, -d, DovizTL, -d);
        keys.commit();
    } catch (...) {
        s.AktifIslemTuru = IslemYok;
        m_dm.tFolyoIsl.close();
        m_dm.tFolyoIsl.setConnection(&sdm.DB);
        throw;
    }
    s.AktifIslemTuru = IslemYok;
    m_dm.tFolyoIsl.close();
    m_dm.tFolyoIsl.setConnection(&sdm.DB);
    return true;
}

void TAnahtarIslem::SatisDurumu(TDDSet &anahtarlar, int satilabilir)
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

bool TAnahtarIslem::RezKisiIdGecerli(int rezKisiId) { return rezKisiId != 5; }

} // namespace vp::park
