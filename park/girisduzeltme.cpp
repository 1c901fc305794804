// The corrections of the entry lists, each one transaction under the entry's lock.
#include "park/girisduzeltme.h"

#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "park/girishesap.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    // The rate column KurGetir is asked for when an entry is priced.
    const QString KurKolonu = u"KUR3"_s;
    const QString TabloGiris = u"GIRIS"_s;
    const QString TabloGirisKart = u"GIRISKART"_s;

    QString n(int v) { return QString::number(v); }
    // Fifteen significant digits drop the binary tail of a sum, so 0.1 + 0.2 is written as 0.3.
    // The decimal sign is a point whatever the locale, as SQL needs it.
    QString n(double v) { return QString::number(v, 'g', 15); }

    /// One row of a query whose columns are read by name; none when the query gives no row.
    struct Satir
    {
        // A NULL, and also a column name the query does not have, reads as 0, an empty text or an
        // invalid date without an error. Check var before trusting a zero, and keep the names in
        // step with the SELECT.
        QSqlRecord r;
        bool var = false;
        QVariant v(const char16_t *name) const { return r.value(QString::fromUtf16(name)); }
        int i(const char16_t *name) const { return v(name).toInt(); }
        double d(const char16_t *name) const { return v(name).toDouble(); }
        QString s(const char16_t *name) const { return v(name).toString(); }
        QDate gun(const char16_t *name) const { return v(name).toDateTime().date(); }
    };

    Satir satirOku(vp::sql::SqlConnection &db, const QString &sql)
    {
        // The record holds its own values, so the row stays usable after the query object is gone.
        QSqlQuery q = db.query(sql);
        Satir s;
        if (q.next()) {
            s.r = q.record();
            s.var = true;
        }
        return s;
    }

    /// The GIRIS count column of a card person type; empty for another value.
    QString sayiKolonu(int kisiTipi)
    {
        // Callers put the name unquoted into an UPDATE, so it is taken from this fixed table and
        // not from input.
        for (const KartKisiTipiInfo &t : kartKisiTipleri()) {
            if (t.id == kisiTipi)
                return t.countColumn;
        }
        return {};
    }

    /// The insert SP_AQUA_LOG runs; its values are the procedure's parameters on SQL Server.
    QString aquaLogInsert(const QString &day, const QString &time, const QString &table,
        const QString &user, const QString &action, const QString &id)
    {
        // The arguments are SQL expressions, not plain values: SP_AQUA_LOG passes quoted literals
        // and aquaLogProcedureBody passes parameter names. That way one column list serves both
        // engines.
        return u"INSERT INTO [LOG] (TARIH, SAAT, [TABLE], [USER], ISLEM, KAYITNO, DEGISIKLIK) "_s
               u"VALUES ("_s
            + day + u", "_s + time + u", "_s + table + u", "_s + user + u", "_s + action + u", "_s
            + id + u", 'SP_AQUA_LOG')"_s;
    }

} // namespace

void SP_AQUA_LOG(
    TFSDM &sdm, const QString &table, int id, const QString &userCode, const QString &action)
{
    vp::sql::SqlConnection &db = sdm.DB;
    if (db.settings().engine == vp::sql::Engine::SqlServer) {
        db.execute(u"EXEC DBO.[SP_AQUA_LOG] "_s + SqlQuote(table) + u", "_s + n(id) + u", "_s
            + SqlQuote(userCode) + u", "_s + SqlQuote(action));
        return;
    }
    // Other engines run the insert directly. The cuts at 50, 15 and 50 characters repeat the
    // parameter widths declared in aquaLogProcedureBody, so the logged text is the same on both
    // ways.
    db.execute(aquaLogInsert(sdm.SqlDateLiteral(QDate::currentDate()),
        SqlQuote(QTime::currentTime().toString(u"HH:mm:ss"_s)), SqlQuote(table.left(50)),
        SqlQuote(userCode.left(15)), SqlQuote(action.left(50)), SqlQuote(n(id))));
}

QString aquaLogProcedureBody()
{
    // Style 112 turns the server's time into yyyymmdd, which leaves the day without a time; style
    // 108 gives hh:mm:ss, the format the direct insert uses too.
    return u"@TABLO NVARCHAR(50), @ID INT, @USERKODU NVARCHAR(15), @ISLEM NVARCHAR(50) \r\nAS\r\n"_s
        + aquaLogInsert(u"CONVERT(DATETIME, CONVERT(VARCHAR(10), GETDATE(), 112))"_s,
            u"CONVERT(VARCHAR(8), GETDATE(), 108)"_s, u"@TABLO"_s, u"@USERKODU"_s, u"@ISLEM"_s,
            u"CONVERT(NVARCHAR(25), @ID)"_s);
}

TGirisDuzeltme::TGirisDuzeltme(TFDM &dm)
    : m_dm(dm)
    , m_sdm(dm.sdm())
{
}

QString TGirisDuzeltme::GirisBulFiltresi(const QString &kartNo)
{
    // The result is a condition for a list's WHERE clause. It finds an entry by either of the two
    // card number columns of its cards.
    const QString no = SqlQuote(kartNo.trimmed());
    return u"GIRISID IN (SELECT GIRISID FROM GIRISKART WHERE KARTNO="_s + no + u" OR GKARTNO="_s
        + no + u')';
}

// Corrections that stamp GIRIS fill EDIT_USERID, so an entry leaves this list after the first of
// them.
QString TGirisDuzeltme::DuzeltilmemisFiltresi() { return u"EDIT_USERID IS NULL"_s; }

// Compared with the program's day, which need not be the calendar day of the computer.
bool TGirisDuzeltme::GunlukKayitMi(const QDate &date) { return date == m_sdm.ProgramDate(); }

bool TGirisDuzeltme::GunlukKayitKontrol(const QDate &date)
{
    if (GunlukKayitMi(date))
        return true;
    m_sdm.ShowMessageForm(u"Sadece Günlük Kayıtlarda Yapılır."_s);
    return false;
}

// The same test as GunlukKayitKontrol with another message; the card cancellation uses it.
bool TGirisDuzeltme::GunlukIslemKontrol(const QDate &date)
{
    if (GunlukKayitMi(date))
        return true;
    m_sdm.ShowMessageForm(u"Sadece Günlük Kayıtlarda İşlem Yapılıabilir."_s);
    return false;
}

bool TGirisDuzeltme::sifre(const QString &title, const QString &defaultPassword)
{
    return m_sdm.AskOperationPassword(title, defaultPassword);
}

bool TGirisDuzeltme::girisSifresi() { return sifre(GirisIslemleriSifresi); }

void TGirisDuzeltme::kilitle(int girisId)
{
    // The lock is named after the entry, for example "GIRIS 42", so corrections of different
    // entries do not wait for each other. It needs an open transaction, whose end releases it.
    m_sdm.DB.lockUntilTransactionEnds(u"GIRIS "_s + n(girisId));
}

void TGirisDuzeltme::logla(const QString &table, int id, const QString &action)
{
    // Called from within a correction's transaction, so a refused correction leaves no log row
    // behind.
    SP_AQUA_LOG(m_sdm, table, id, vp::loginState().userCode, action);
}

void TGirisDuzeltme::editDamgasi(const QString &table, const QString &keyColumn, int id)
{
    // Table and key column go into the statement unquoted and must be fixed names from this code.
    m_sdm.DB.execute(u"UPDATE "_s + table + u" SET EDIT_USERID="_s + n(vp::loginState().userId)
        + u", EDIT_DATE="_s + m_sdm.SqlDateTimeLiteral(QDateTime::currentDateTime()) + u" WHERE "_s
        + keyColumn + u'=' + n(id));
}

// A card that no longer exists gives 0, which the callers take as nothing to correct.
int TGirisDuzeltme::kartinGirisi(int girisKartId)
{
    return m_sdm.DB.scalar(u"SELECT GIRISID FROM GIRISKART WHERE GIRISKARTID="_s + n(girisKartId))
        .toInt();
}

// Runs body as one transaction under the entry's lock and tells whether it was committed. To
// refuse, body throws Reddedildi: its writes are rolled back, its text is shown and the result is
// false. Any other exception is passed on to the caller after the rollback.
bool TGirisDuzeltme::duzelt(int girisId, const std::function<void()> &body)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    // Entries post on the park's daily folio, whatever card the last screen's postings followed.
    if (m_dm.tFolyoIsl.connection() != &db) {
        m_dm.tFolyoIsl.close();
        m_dm.tFolyoIsl.setConnection(&db);
    }
    // Cleared first, so that a message left by an earlier correction is not shown for this one.
    m_sonMesaj.clear();
    try {
        vp::sql::ScopedTransaction transaction(db);
        kilitle(girisId);
        body();
        transaction.commit();
    } catch (...) {
        // What the module's folio lines hold may be gone with the rollback.
        m_dm.tFolyoIsl.close();
        // The transaction object was destroyed before this handler began, so the rollback is done
        // and no lock is held while the message waits for the user. Rethrowing lets one handler
        // close the folio lines for every error and still sort out the refusals.
        try {
            throw;
        } catch (const Reddedildi &r) {
            m_sdm.ShowMessageForm(r.mesaj);
            return false;
        }
    }
    // Shown after the commit for the same reason, and so that success is not announced before it
    // is certain.
    if (!m_sonMesaj.isEmpty())
        m_sdm.ShowMessageForm(m_sonMesaj);
    return true;
}

void TGirisDuzeltme::FolyoIslemleriniSil(int girisId, int folyoNo)
{
    // CARIID carries the entry's id. The folio number is needed as well, because the delete must
    // touch only the entry's lines on that one daily folio.
    m_sdm.DB.execute(
        u"DELETE FROM FOLYOISL WHERE CARIID="_s + n(girisId) + u" AND FOLYONO="_s + n(folyoNo));
}

void TGirisDuzeltme::FolyoIslemTarihiniGuncelle(int girisId, int folyoNo, const QDate &day)
{
    m_sdm.DB.execute(u"UPDATE FOLYOISL SET TARIH="_s + m_sdm.SqlDateLiteral(day)
        + u" WHERE CARIID="_s + n(girisId) + u" AND FOLYONO="_s + n(folyoNo));
}

// Prices the entry anew from the agency's present prices, then replaces its folio lines. It must
// run inside duzelt: the GIRIS row is updated before the folio is looked up, and a refusal thrown
// after that relies on the rollback to undo the update.
void TGirisDuzeltme::AcentaGirisiniFiyatla(int girisId, int acentaId)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    const Satir a = satirOku(db,
        u"SELECT GKISIUCRET, GCCKUCRET, GMKISIUCRET, GMCCKUCRET, DOVIZ FROM PACENTA "_s
        u"WHERE ACENTAID="_s
            + n(acentaId));
    // Also reached when a card without a valid agency is cancelled or switched, and then the whole
    // correction is refused.
    if (!a.var)
        throw Reddedildi { u"Acenta Bulunamadı."_s };
    const Satir g = satirOku(db,
        u"SELECT GIRISTURID, VDOVIZ, TKISI, TCCK, TKISIM, TCCKM, KISIIND, CCKIND, ILKTARIH, "_s
        u"FATID FROM GIRIS WHERE GIRISID="_s
            + n(girisId));
    if (!g.var)
        throw Reddedildi { u"Giriş Bulunamadı."_s };

    AcentaFiyatlari f;
    f.FKISI = a.d(u"GKISIUCRET");
    f.FCCK = a.d(u"GCCKUCRET");
    f.FKISIM = a.d(u"GMKISIUCRET");
    f.FCCKM = a.d(u"GMCCKUCRET");
    f.DOVIZ = a.s(u"DOVIZ").trimmed();
    // An agency without a currency is priced in TL.
    if (f.DOVIZ.isEmpty())
        f.DOVIZ = DovizTL;
    // TL is at rate 1; a currency without a rate of the day would price the entry at nothing.
    f.KUR = KurGetir(m_sdm, f.DOVIZ, KurKolonu);
    if (f.KUR <= 0)
        throw Reddedildi { f.DOVIZ + u" Döviz Kuru Bulunamadı. Fiyatlandırma Yapılamadı."_s };

    GirisSayilari say;
    say.TKISI = g.i(u"TKISI");
    say.TCCK = g.i(u"TCCK");
    say.TKISIM = g.i(u"TKISIM");
    say.TCCKM = g.i(u"TCCKM");
    // Each part is rounded before it is added, so the stored parts add up to the stored total.
    // With FKISI 10.50 for 2, FCCK 5.25 for 1, no menus and a KISIIND of 1.25, the parts are 21.00
    // and 5.25 and tdtutar is 25.00.
    const double tkisiTutar = Yuvarla2(f.FKISI * say.TKISI);
    const double tkisiMenu = Yuvarla2(f.FKISIM * say.TKISIM);
    const double tcckTutar = Yuvarla2(f.FCCK * say.TCCK);
    const double tcckMenu = Yuvarla2(f.FCCKM * say.TCCKM);
    const double tdtutar = Yuvarla2(
        tkisiTutar + tkisiMenu + tcckTutar + tcckMenu - (g.d(u"KISIIND") + g.d(u"CCKIND")));
    // Converted from the rounded currency total, so 25.00 at a rate of 30 gives 750.00. The
    // discounts are already off; they are amounts in the entry's currency.
    const double ttutar = Yuvarla2(f.KUR * tdtutar);

    db.execute(u"UPDATE GIRIS SET ACENTAID="_s + n(acentaId) + u", FKISI="_s + n(f.FKISI)
        + u", FCCK="_s + n(f.FCCK) + u", FKISIM="_s + n(f.FKISIM) + u", FCCKM="_s + n(f.FCCKM)
        + u", DOVIZ="_s + SqlQuote(f.DOVIZ) + u", KUR="_s + n(f.KUR) + u", TKISITUTAR="_s
        + n(tkisiTutar) + u", TKISIMENU="_s + n(tkisiMenu) + u", TCCKTUTAR="_s + n(tcckTutar)
        + u", TCCKMENU="_s + n(tcckMenu) + u", TDTUTAR="_s + n(tdtutar) + u", TTUTAR="_s + n(ttutar)
        + u", EDIT_USERID="_s + n(vp::loginState().userId) + u", EDIT_DATE="_s
        + m_sdm.SqlDateTimeLiteral(QDateTime::currentDateTime()) + u" WHERE GIRISID="_s
        + n(girisId));
    logla(TabloGiris, girisId, AquaLogYenile);

    // The lines go on the daily folio of the entry's day, for its collective person; the
    // posting context and the day's folio are the program day's again afterwards.
    ParkRunState &s = m_dm.state();
    const ParkRunState onceki = s;
    // Runs on a refusal too. Only the four fields changed below are put back, so whatever else
    // changes in the state meanwhile is kept.
    const auto geriAl = qScopeGuard([&s, onceki] {
        s.GunlukFolyoKno = onceki.GunlukFolyoKno;
        s.AktifFatId = onceki.AktifFatId;
        s.AktifKisiId = onceki.AktifKisiId;
        s.AktifIslemTuru = onceki.AktifIslemTuru;
    });
    const QDate gun = g.gun(u"ILKTARIH");
    // Looked up for the entry's own day; a missing folio reads as 0 and is refused.
    const int folyoNo = db.scalar(GunlukFolyoSql(m_sdm, gun)).toInt();
    if (folyoNo <= 0)
        throw Reddedildi { u"Günlük Folyo Bulunamadı."_s };
    s.GunlukFolyoKno = folyoNo;
    const int tur = g.i(u"GIRISTURID");
    const int fatId = g.i(u"FATID");
    // An entry without an invoice has 0 or NULL here, which the posting context expresses as -1.
    s.AktifFatId = fatId > 0 ? fatId : -1;
    s.AktifKisiId = GunlukFolyoKisiBul(m_sdm, gun);
    if (s.AktifKisiId <= 0)
        throw Reddedildi { u"Günlük Folyo Kişisi Bulunamadı."_s };
    // Any type other than the two named ones is booked as IslemYerliMunferitGiris.
    s.AktifIslemTuru = tur == GirisAcenta ? IslemAcentaGiris
        : tur == GirisYabanciMunferit     ? IslemYabanciMunferitGiris
                                          : IslemYerliMunferitGiris;

    // The old lines go before the new ones are added; otherwise each repricing would charge the
    // entry once more.
    FolyoIslemleriniSil(girisId, folyoNo);
    const GirisHesaplari h = GirisHesaplari::from(s.Ayarlar, QString(), QString());
    QList<FolyoSatiri> lines;
    if (tur == GirisAcenta) {
        // Agency entries take their lines from the shared builder, even for a total of zero. The
        // other types are built here, and only when there is an amount.
        lines = acentaGirisSatirlari(girisId, f, say, f.KUR, ttutar, tdtutar, h);
    } else if (ttutar != 0 || tdtutar != 0) {
        const bool yabanci = tur == GirisYabanciMunferit;
        const QString gid = u"GID:"_s + n(girisId);
        // VDOVIZ decides where the money was taken: DovizVisa books on the card department, any
        // other value on the cash department.
        const QString tahsilat = g.s(u"VDOVIZ").trimmed() == DovizVisa
            ? s.Ayarlar.DepartmanKoduKredi
            : s.Ayarlar.DepartmanKoduNakit;
        // The share is a percentage: with yuzdeler.giris at 40, a ttutar of 750.00 gives 300.00.
        // The currency share is rounded by itself, not converted from this one.
        const double girisPayi = Yuvarla2(h.yuzdeler.giris * ttutar / 100.0);
        const double dovizGirisPayi = Yuvarla2(h.yuzdeler.giris * tdtutar / 100.0);
        lines << FolyoSatiri { yabanci ? h.deptYMunferitPark : h.deptMunferitPark,
            gid + u" Park Ici Kaydiraklar Kullanimi"_s, parkPayi(ttutar, h.yuzdeler), f.DOVIZ,
            parkPayi(tdtutar, h.yuzdeler) };
        lines << FolyoSatiri { yabanci ? h.deptYMunferitGiris : h.deptMunferitGiris,
            gid + u" Park Giris"_s, girisPayi, f.DOVIZ, dovizGirisPayi };
        // The collection carries the full total with the opposite sign of the two charge lines.
        lines << FolyoSatiri { tahsilat, gid + u" Münferit Giris Tahsilati"_s, -ttutar, f.DOVIZ,
            -tdtutar };
    }
    // The notes are cut to 60 characters. The "GID:" mark comes first in the lines built here, so
    // a cut cannot remove it.
    for (const FolyoSatiri &l : std::as_const(lines))
        m_dm.FolyoIslemEkle(girisId, GirisKisiIsareti, folyoNo, l.dept, l.note.left(60), QString(),
            l.borc, l.doviz, l.dovizTutar);
    // Sets the entry's day on all its lines of this folio, after the last one has been added.
    FolyoIslemTarihiniGuncelle(girisId, folyoNo, gun);
    // Only kept here; duzelt shows it once the transaction is committed.
    m_sonMesaj = u"GirisId:["_s + n(girisId) + u"] Hesaplama Yapıldı."_s;
}

bool TGirisDuzeltme::AcentaGirisFiyatlandir(int girisId)
{
    if (!girisSifresi() || girisId <= 0)
        return false;
    const Satir g = satirOku(m_sdm.DB,
        u"SELECT TOP 1 ISMUNF, ILKTARIH, FATID, ACENTAID FROM QAQ_GIRISKART WHERE GIRISID="_s
            + n(girisId));
    // Individual entries are turned away without a message.
    if (!g.var || g.i(u"ISMUNF") == 1)
        return false;
    if (!GunlukKayitKontrol(g.gun(u"ILKTARIH")))
        return false;
    // An invoiced entry keeps its amounts, since repricing would make them differ from the
    // invoice.
    if (g.i(u"FATID") > 0) {
        m_sdm.ShowMessageForm(u"Fatura Kesilmiş. Tekrar Hesaplanamaz."_s);
        return false;
    }
    if (!m_sdm.ConfirmMessage(u"Acenta Girişi Yeniden Fiyatlandırılacak Devam Edilsin mi?"_s))
        return false;
    const int acentaId = g.i(u"ACENTAID");
    // The agency stays the same; what changes is that its prices and the rate are read again.
    return duzelt(girisId, [&] { AcentaGirisiniFiyatla(girisId, acentaId); });
}

// The checks to make before an agency is chosen. AcentaDegistir does not repeat them, so a screen
// calls this first and goes on only when it returns true.
bool TGirisDuzeltme::AcentaDegistirKontrol(int girisId)
{
    if (!girisSifresi() || girisId <= 0)
        return false;
    const Satir g = satirOku(
        m_sdm.DB, u"SELECT GIRISTURID, ILKTARIH FROM GIRIS WHERE GIRISID="_s + n(girisId));
    if (!g.var)
        return false;
    // Types 0 and 1 pass; the higher ones are refused.
    if (g.i(u"GIRISTURID") > 1) {
        m_sdm.ShowMessageForm(u"Sadece Acenta Girişi veya Online Girişlerde Kullanılır."_s);
        return false;
    }
    return GunlukKayitKontrol(g.gun(u"ILKTARIH"));
}

bool TGirisDuzeltme::AcentaDegistir(int girisId, int acentaId)
{
    if (acentaId <= 0 || !m_sdm.ConfirmMessage(u"Girişin Acenta Bilgisi Değiştirilsin mi?"_s))
        return false;
    // Repricing also writes ACENTAID, so no separate update of the agency is needed.
    return duzelt(girisId, [&] { AcentaGirisiniFiyatla(girisId, acentaId); });
}

// Cancels one card of an entry. All questions and checks come before the lock; the deletions
// follow in one transaction. Removing the last card removes the entry as well, otherwise the rest
// is priced again for the smaller count.
bool TGirisDuzeltme::GirisKartIptali(int girisKartId)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    const Satir k = satirOku(db,
        u"SELECT K.GIRISID, K.KARTNO, K.KISITIP, G.ILKTARIH, G.FATID, G.ACENTAID "_s
        u"FROM GIRISKART K INNER JOIN GIRIS G ON G.GIRISID=K.GIRISID WHERE K.GIRISKARTID="_s
            + n(girisKartId));
    if (!k.var)
        return false;
    if (!GunlukIslemKontrol(k.gun(u"ILKTARIH")))
        return false;
    if (k.i(u"FATID") >= 1) {
        m_sdm.ShowMessageForm(u"Önce Faturasını Siliniz."_s);
        return false;
    }
    // The code of the cancellation is the corrections' own until a site sets one of its own.
    const QString girisSifresi = m_sdm.ReadConfigValue(u"Sistem"_s, GirisIslemleriSifresi, {});
    if (!sifre(GirisKartiIptalSifresi, girisSifresi))
        return false;
    const QString kartNo = k.s(u"KARTNO");
    // The card number must lie within a KARTLAR range of kind GIRIS; a card outside those ranges
    // is not cancelled here.
    if (db.scalar(u"SELECT COUNT(*) FROM KARTLAR WHERE TUR1='GIRIS' AND BASLANGIC<="_s
              + SqlQuote(kartNo) + u" AND BITIS>="_s + SqlQuote(kartNo))
            .toInt()
        == 0) {
        m_sdm.ShowMessageForm(u"Sadece Giriş Kartlarını iptal edebilirsiniz."_s);
        return false;
    }
    // Read so that an error stops the cancellation: a person taken for none would stay behind.
    const int rezKisiId = db.scalar(KartRezKisiSql(kartNo)).toInt();
    // Postings booked on the card's person block the cancellation, because deleting the person
    // would leave them without an owner.
    if (rezKisiId > 0
        && db.scalar(u"SELECT COUNT(*) FROM FOLYOISL WHERE RECID="_s + n(rezKisiId)).toInt() > 0) {
        m_sdm.ShowMessageForm(u"Folyo İşlemleri var iptal edilemez."_s);
        return false;
    }
    if (!m_sdm.ConfirmMessage(u"Seçili Giriş İşlemi Silinecek"_s))
        return false;

    // Taken from the row read earlier, since the card no longer exists when these values are
    // needed.
    const int girisId = k.i(u"GIRISID");
    const int acentaId = k.i(u"ACENTAID");
    const QString kolon = sayiKolonu(k.i(u"KISITIP"));
    bool girisSilindi = false;
    const bool yapildi = duzelt(girisId, [&] {
        // A second desk on the same card finds it gone once the first one has committed.
        if (db.execute(u"DELETE FROM GIRISKART WHERE GIRISKARTID="_s + n(girisKartId)) != 1)
            throw Reddedildi { u"Giriş Kartı Daha Önce İptal Edilmiş."_s };
        logla(TabloGirisKart, girisKartId, AquaLogIptal);
        if (rezKisiId > 0) {
            // The person's REZKISIVIRODORA rows go before the person they belong to.
            db.execute(u"DELETE FROM REZKISIVIRODORA WHERE REZKISIID="_s + n(rezKisiId));
            db.execute(u"DELETE FROM REZKISI WHERE REZKISIID="_s + n(rezKisiId));
        }
        // Counted after the delete and under the entry's lock. Two desks cancelling the last two
        // cards therefore go one after the other, and the second one sees 0 and removes the entry.
        const int kalan
            = db.scalar(u"SELECT COUNT(*) FROM GIRISKART WHERE GIRISID="_s + n(girisId)).toInt();
        if (kalan > 0) {
            // The count must drop before the repricing below, which reads it from GIRIS. If TKISI
            // goes from 3 to 2 at an FKISI of 10, the part falls from 30 to 20.
            if (!kolon.isEmpty())
                db.execute(u"UPDATE GIRIS SET "_s + kolon + u'=' + kolon + u"-1 WHERE GIRISID="_s
                    + n(girisId));
            logla(TabloGiris, girisId, AquaLogYenile);
            // A refusal in here, for instance a missing exchange rate, takes back the card's
            // deletion too.
            AcentaGirisiniFiyatla(girisId, acentaId);
        } else {
            // Without cards there is nothing left to price, so the entry and its lines on the
            // folio of its day are removed.
            logla(TabloGiris, girisId, AquaLogIptal);
            db.execute(u"DELETE FROM GIRIS WHERE GIRISID="_s + n(girisId));
            FolyoIslemleriniSil(
                girisId, db.scalar(GunlukFolyoSql(m_sdm, k.gun(u"ILKTARIH"))).toInt());
            girisSilindi = true;
        }
    });
    if (yapildi && girisSilindi)
        m_sdm.ShowMessageForm(
            u"Girişe bağlı GirişKartı kalmadığı için Giriş Bilgisi de silindi."_s);
    return yapildi;
}

bool TGirisDuzeltme::BlokeKaldir(int girisKartId)
{
    if (!girisSifresi()
        || !m_sdm.ConfirmMessage(u"Seçili Girişin Blokesi Kaldırılacak. Devam Edilsin mi?"_s))
        return false;
    // Read before the lock because it tells which entry to lock.
    const int girisId = kartinGirisi(girisKartId);
    if (girisId == 0)
        return false;
    vp::sql::SqlConnection &db = m_sdm.DB;
    return duzelt(girisId, [&] {
        db.execute(u"UPDATE GIRISKART SET KBLOKE=-1 WHERE GIRISKARTID="_s + n(girisKartId));
        editDamgasi(TabloGirisKart, u"GIRISKARTID"_s, girisKartId);
        logla(TabloGirisKart, girisKartId, AquaLogYenile);
        // The block is also kept in this table, linked by the card's id; one transaction keeps
        // both marks in agreement.
        db.execute(u"UPDATE REZKISIVIRODORA SET BLOKE=0 WHERE GIRISKARTID="_s + n(girisKartId));
    });
}

bool TGirisDuzeltme::VoucherDegisikligi(int girisId)
{
    // The id is tested first, so nobody is asked for a password when no entry is selected.
    if (girisId <= 0 || !girisSifresi()
        || !m_sdm.ConfirmMessage(
            u"Seçili Girişin Voucher Bilgisi Değiştirilecek Devam Edilsin mi?"_s))
        return false;
    QString voucher;
    // Cancelling and an empty answer both leave the voucher as it is, so it cannot be emptied
    // here.
    if (!m_sdm.ui().askText(u"Giriş"_s, u"GirisID"_s, voucher) || voucher.isEmpty())
        return false;
    vp::sql::SqlConnection &db = m_sdm.DB;
    return duzelt(girisId, [&] {
        db.execute(u"UPDATE GIRIS SET VOUCHER="_s + SqlQuote(voucher.left(50))
            + u" WHERE GIRISID="_s + n(girisId));
        editDamgasi(TabloGiris, u"GIRISID"_s, girisId);
        logla(TabloGiris, girisId, AquaLogYenile);
    });
}

bool TGirisDuzeltme::FreeNormalDegistir(int girisKartId)
{
    if (!girisSifresi()
        || !m_sdm.ConfirmMessage(
            u"Seçili Girişin Giriş Türü Free-Normal Değiştirilecek. Devam Edilsin mi?"_s))
        return false;
    const int girisId = kartinGirisi(girisKartId);
    if (girisId == 0)
        return false;
    vp::sql::SqlConnection &db = m_sdm.DB;
    return duzelt(girisId, [&] {
        // Read under the entry's lock: a card switched by another desk meanwhile switches back.
        const Satir k = satirOku(db,
            u"SELECT K.KISITIP, G.ACENTAID FROM GIRISKART K INNER JOIN GIRIS G ON "_s
            u"G.GIRISID=K.GIRISID WHERE K.GIRISKARTID="_s
                + n(girisKartId));
        if (!k.var)
            throw Reddedildi { u"Giriş Kartı Bulunamadı."_s };
        const int t = k.i(u"KISITIP");
        int yeni = 0;
        // A type in the first range moves up by 4 and one in the second moves down by 4, so 2 in
        // the first range becomes 6. Any other value leaves yeni at 0, and the counts are then not
        // touched.
        if (t >= KisiYetiskin && t <= KisiMenuluCocuk)
            yeni = t + 4;
        else if (t >= KisiFreeYetiskin && t <= KisiFreeMenuluCocuk)
            yeni = t - 4;
        if (yeni != 0) {
            const QString eski = sayiKolonu(t);
            const QString sonra = sayiKolonu(yeni);
            // One statement takes the person out of one count and adds them to the other, so their
            // sum stays the same.
            db.execute(u"UPDATE GIRIS SET "_s + eski + u'=' + eski + u"-1, "_s + sonra + u'='
                + sonra + u"+1 WHERE GIRISID="_s + n(girisId));
        }
        editDamgasi(TabloGiris, u"GIRISID"_s, girisId);
        logla(TabloGiris, girisId, AquaLogYenile);
        db.execute(u"UPDATE GIRISKART SET KISITIP="_s + n(yeni) + u" WHERE GIRISKARTID="_s
            + n(girisKartId));
        editDamgasi(TabloGirisKart, u"GIRISKARTID"_s, girisKartId);
        logla(TabloGirisKart, girisKartId, AquaLogYenile);
        // Comes last because it prices from the counts just moved.
        AcentaGirisiniFiyatla(girisId, k.i(u"ACENTAID"));
    });
}

bool TGirisDuzeltme::KartOkutarakIptal(int girisId)
{
    if (girisId <= 0)
        return false;
    QString kartNo;
    if (!m_sdm.ui().askText(u"İptal Edilecek"_s, u"Kartı Okutunuz"_s, kartNo))
        return false;
    kartNo = kartNo.trimmed();
    if (kartNo.isEmpty())
        return false;
    // Only KARTNO is compared here, unlike the list filter, which also accepts GKARTNO. The
    // entry's id in the condition keeps a card of another entry from being cancelled by mistake.
    const int kartId = m_sdm.DB
                           .scalar(u"SELECT GIRISKARTID FROM GIRISKART WHERE GIRISID="_s
                               + n(girisId) + u" AND KARTNO="_s + SqlQuote(kartNo))
                           .toInt();
    if (kartId <= 0) {
        m_sdm.ShowMessageForm(u"Okutulan Kart Bu Girişe Ait Değil."_s);
        return false;
    }
    // The day, invoice, password and posting checks are all made there, so scanning a card skips
    // none of them.
    return GirisKartIptali(kartId);
}

} // namespace vp::park
