#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/tfdm.h"

#include <QDate>

#include <stdexcept>

using namespace Qt::StringLiterals;

// The daily preparation turns the park over to a new business day. It runs in one transaction
// under the lock of the day's work: a second workstation that prepares the same day waits for
// the first and then finds every row of the day there. Each step is also guarded by the rows
// already there, so a second run on the same day adds nothing more.

namespace {

/// The condition that a date column falls on the day: a range, so that a stored time of day does
/// not hide a row and the column's index is used.
QString onDay(TFSDM &m, const QString &column, const QDate &day)
{
    return u"("_s + column + u">="_s + m.SqlDateLiteral(day) + u" AND "_s + column + u"<"_s
        + m.SqlDateLiteral(day.addDays(1)) + u")"_s;
}

/// The date kept in PTARIH (not the program date when that follows the system date); null when
/// the table has no row.
QDate storedDate(TFSDM &m)
{
    const auto set = m.OpenQueryOnConnection(u"SELECT TARIH FROM PTARIH WITH (NOLOCK)"_s);
    if (set->isEmpty())
        return {};
    set->first();
    return set->fieldByName(u"TARIH"_s).AsDateTime().date();
}

/// The season's last day from its "day.month.year" setting.
QDate seasonEnd(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), u"d.M.yyyy"_s);
    if (d.isValid())
        return d;
    throw std::invalid_argument(
        (u"\"Uye\" / \"Sezon Sonu Tarihi\": '"_s + text + u"' geçerli bir tarih değil"_s)
            .toStdString());
}

} // namespace

void TFDM::GunlukHazirlik()
{
    TFSDM &m = m_sdm;
    ParkRunState &s = state();
    const QDate programDate = m.ProgramDate();
    if (programDate == s.SonHazirlikTarihi)
        return;

    const QString user = SqlQuote(vp::loginState().userCode);
    const QString today = m.SqlDateLiteral(programDate);
    // Shown once the transaction is over: a message box never holds the other desks up.
    QStringList made;

    vp::sql::ScopedTransaction transaction(m.DB);
    m.DB.lockUntilTransactionEnds(GunIslemiKilidi);
    const QDate stored = storedDate(m);

    // The day just before the stored date is turned over as a whole: its unreturned cards are
    // filed as lost, the older entries archived, its member cards carried forward and the old
    // daily folios closed.
    if (stored.isValid()) {
        const QDate previous = stored.addDays(-1);
        m.DB.execute(u"INSERT INTO KAYIPKART (KARTNO, TARIH, SAAT, YETKILI) "_s
                     u"SELECT K.KARTNO, GETDATE(), GETDATE(), "_s
            + user
            + u" FROM GIRISKART K INNER JOIN GIRIS G ON G.GIRISID=K.GIRISID "_s
              u"WHERE "_s
            + onDay(m, u"K.ILKTARIH"_s, previous) + u" AND K.CIKTI=0 AND K.PUYENO=0 AND G.DURUM="_s
            + SqlQuote(vp::park::GirisDurumGiris)
            + u" AND NOT EXISTS (SELECT 1 FROM KAYIPKART L WHERE L.KARTNO=K.KARTNO)"_s);
    }
    m.DB.execute(u"UPDATE GIRIS SET DURUM="_s + SqlQuote(vp::park::GirisDurumArsiv)
        + u" WHERE DURUM="_s + SqlQuote(vp::park::GirisDurumGiris) + u" AND ILKTARIH<"_s + today);
    if (stored.isValid()) {
        const QDate previous = stored.addDays(-1);
        m.DB.execute(
            u"INSERT INTO GIRISKART (ILKTARIH, SONTARIH, GIRISID, KARTNO, GIRDI, CIKTI, KISI, "_s
            u"CCK, PUYENO) SELECT "_s
            + m.SqlDateLiteral(stored) + u", "_s + today
            + u", 0, K.KARTNO, 0, 0, K.KISI, K.CCK, K.PUYENO FROM GIRISKART K WHERE "_s
              u"K.PUYENO>0 AND "_s
            + onDay(m, u"K.ILKTARIH"_s, previous)
            + u" AND NOT EXISTS (SELECT 1 FROM GIRISKART N WHERE N.PUYENO=K.PUYENO AND "_s
            + onDay(m, u"N.ILKTARIH"_s, stored) + u")"_s);
        m.DB.execute(u"UPDATE RES SET DURUM="_s + SqlQuote(vp::park::FolyoKapali)
            + u" WHERE DURUM="_s + SqlQuote(vp::park::FolyoAcik) + u" AND ODANO="_s
            + SqlQuote(vp::park::GunlukOdaKoduText) + u" AND CITARIHI<"_s
            + m.SqlDateLiteral(stored));
    }

    s.SezonOdaKodu = vp::park::SezonOdaKoduText;
    s.GunlukOdaKodu = vp::park::GunlukOdaKoduText;

    ReadParkPercentages();
    ReadSeasonAndRateSettings();

    // The day's folio of the walk-in guests.
    s.GunlukFolyoKno = GunlukFolyoBul(m, programDate);
    if (s.GunlukFolyoKno == 0) {
        const qint64 kno = m.NextCounterValue(vp::park::SayacRes);
        const int added = m.DB.execute(
            u"INSERT INTO RES (KNO, KTARIHI, DURUM, ACENTAID, CITARIHI, COUTTARIHI, KISI, "_s
            u"PAN, ODANO, FIYATKODU, DOVIZKURU, KONAKLAMA, KYAPAN, FTIPI, ODA, MADI1, "_s
            u"FIYATTIPIID) SELECT "_s
            + QString::number(kno) + u", GETDATE(), "_s + SqlQuote(vp::park::FolyoAcik) + u", 0, "_s
            + today + u", "_s + today + u", 0, 'AI', "_s + SqlQuote(vp::park::GunlukOdaKoduText)
            + u", 1, 1, 'SOLD', "_s + user
            + u", 1, 0, 'PARK GUNLUK', 1 WHERE NOT EXISTS (SELECT 1 FROM RES WHERE ODANO="_s
            + SqlQuote(vp::park::GunlukOdaKoduText) + u" AND DURUM="_s
            + SqlQuote(vp::park::FolyoAcik) + u" AND CITARIHI="_s + today + u")"_s);
        if (added > 0)
            made << u"GUNLUK FOLYO Oluşturuldu."_s;
        s.GunlukFolyoKno = GunlukFolyoBul(m, programDate);
    }

    // The season folio: one open folio for the whole season.
    const QString seasonQuery = u"SELECT TOP 1 KNO FROM RES WITH(NOLOCK) WHERE ODANO="_s
        + SqlQuote(vp::park::SezonOdaKoduText) + u" AND DURUM="_s + SqlQuote(vp::park::FolyoAcik)
        + u" ORDER BY KNO"_s;
    s.SezonFolyoKno = m.DB.scalar(seasonQuery).toInt();
    if (s.SezonFolyoKno == 0) {
        const QDate end = seasonEnd(s.Ayarlar.SezonSonuTarihi);
        const qint64 kno = m.NextCounterValue(vp::park::SayacRes);
        const int added = m.DB.execute(
            u"INSERT INTO RES (KNO, KTARIHI, FOLYOIND, DURUM, ACENTAID, CITARIHI, COUTTARIHI, "_s
            u"KISI, PAN, ODANO, FIYATKODU, DOVIZKURU, KONAKLAMA, KYAPAN, FTIPI, ODA, MADI1, "_s
            u"FIYATTIPIID) SELECT "_s
            + QString::number(kno) + u", GETDATE(), "_s + QString::number(vp::park::SezonFolyoInd)
            + u", "_s + SqlQuote(vp::park::FolyoAcik) + u", 0, "_s + today + u", "_s
            + m.SqlDateLiteral(end) + u", 0, 'AI', "_s + SqlQuote(vp::park::SezonOdaKoduText)
            + u", 1, 1, 'SOLD', "_s + user
            + u", 1, 0, 'PARK SEZONLUK', 1 WHERE NOT EXISTS (SELECT 1 FROM RES WHERE ODANO="_s
            + SqlQuote(vp::park::SezonOdaKoduText) + u" AND DURUM="_s
            + SqlQuote(vp::park::FolyoAcik) + u")"_s);
        s.SezonFolyoKno = m.DB.scalar(seasonQuery).toInt();
        if (added > 0)
            made << u"SEZONLUK FOLYO Oluşturuldu."_s;
    }

    // The collective person of the daily folio.
    s.GunlukFolyoKisiId = GunlukFolyoKisiBul(m, programDate);
    if (s.GunlukFolyoKisiId == 0) {
        const QString kno = QString::number(s.GunlukFolyoKno);
        const QString ad = SqlQuote(vp::park::GunlukKisiAdi);
        const QString soyad = SqlQuote(vp::park::GunlukKisiSoyadi);
        m.DB.execute(u"INSERT INTO REZKISI (SIRA, KNO, CITARIHI, COUTTARIHI, KYAPAN, KTARIH, AD, "_s
                     u"SOYAD) SELECT ISNULL((SELECT MAX(SIRA) FROM REZKISI WHERE KNO="_s
            + kno + u"), 0), "_s + kno + u", "_s + today + u", "_s + today + u", "_s + user
            + u", GETDATE(), "_s + ad + u", "_s + soyad
            + u" WHERE NOT EXISTS (SELECT 1 FROM REZKISI WHERE KNO="_s + kno + u" AND AD="_s + ad
            + u" AND SOYAD="_s + soyad + u" AND CITARIHI="_s + today + u")"_s);
        s.GunlukFolyoKisiId = GunlukFolyoKisiBul(m, programDate);
    }

    ReadDepartmentCodesAndFees();

    // The eight card person types, each added once.
    QString types;
    for (const vp::park::KartKisiTipiInfo &t : vp::park::kartKisiTipleri()) {
        if (!types.isEmpty())
            types += u" UNION ALL "_s;
        const QString id = QString::number(t.id);
        types += u"SELECT "_s + id + u" AS PKARTTIPID, "_s + id + u" AS KARTTIPID, N"_s
            + SqlQuote(t.name) + u" AS KARTTIPADI"_s;
    }
    m.DB.execute(u"INSERT INTO PKARTTIP (PKARTTIPID, KARTTIPID, KARTTIPADI) "_s
                 u"SELECT T.PKARTTIPID, T.KARTTIPID, T.KARTTIPADI FROM ("_s
        + types
        + u") T WHERE NOT EXISTS (SELECT 1 FROM PKARTTIP P WHERE P.KARTTIPID=T.KARTTIPID)"_s);
    transaction.commit();

    ParkYuzdeKontrol();
    for (const QString &text : std::as_const(made))
        m.ShowMessageForm(text);

    // The day counts as prepared only once every step is done: a step that failed runs again
    // at the next call rather than leaving the day without its folio for the rest of the run.
    s.SonHazirlikTarihi = programDate;
}
