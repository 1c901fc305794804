/*
 * Keeps memberships (PUYEM) and their member lines (PUYE) from candidate to active. A record from
 * yeni is stored by kaydet, UyeKartlariOlustur opens a line for each person kind and prices it,
 * and OdemeAlAktifEt books the payment and turns membership and lines active together. The person
 * kind, 1 to 8, is the common key of the price list, the lines' KISINO and the price array. An
 * active membership refuses repricing, deletion and a second activation. UyeAdresAktarimi stands
 * apart: it hooks into a line data set and carries the first person's address to the others.
 */
#include "park/uyelik.h"

#include "core/loginstate.h"
#include "core/tfsdm.h"
#include "park/girishesap.h"
#include "park/parktables.h"
#include "park/spendingsupport.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"

#include <QScopeGuard>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    QString n(qint64 v) { return QString::number(v); }

    // An invalid date is stored as NULL, a valid one as the start of that day.
    QVariant gun(const QDate &d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }

    // Uses a decimal point whatever the system language is: 12.5 becomes "12.50".
    QString dotDecimal(double x) { return QString::number(x, 'f', 2); }

    // puyemValues and oku follow this order by position, so a new column must go to the same place
    // in all three. PUYEMID is left out because the insert puts it first and the update puts it
    // last, in the WHERE.
    const QStringList PuyemColumns { u"DURUM"_s, u"ADI"_s, u"SOYADI"_s, u"TCKIMLIKNO"_s,
        u"ADRES1"_s, u"ADRES2"_s, u"PUYEGRUPID"_s, u"UYELIKTARIHI"_s, u"BITISTARIHI"_s, u"ESAS"_s,
        u"ES"_s, u"CCK1"_s, u"CCK2"_s, u"TLTOPLAM"_s, u"INDIRIM"_s, u"GTOPLAM"_s, u"VPARA"_s,
        u"VDOVIZ"_s, u"PUSTU"_s, u"VKUR"_s, u"FATID"_s };

    // Texts are cut to the given lengths on their way to the database only; the record in memory
    // keeps the full text until it is read again.
    QVariantList puyemValues(const UyelikKaydi &u)
    {
        return { u.DURUM, u.ADI.left(50), u.SOYADI.left(50), u.TCKIMLIKNO.left(11),
            u.ADRES1.left(100), u.ADRES2.left(100), u.PUYEGRUPID, gun(u.UYELIKTARIHI),
            gun(u.BITISTARIHI), u.ESAS, u.ES, u.CCK1, u.CCK2, u.TLTOPLAM, u.INDIRIM, u.GTOPLAM,
            u.VPARA, u.VDOVIZ, u.PUSTU, u.VKUR, u.FATID };
    }

    /// INSERT ... SELECT copying one row with some columns replaced by expressions (their `?`
    /// values in `bound`, in column order), the row chosen by `where` (its values last).
    int kopyala(vp::sql::SqlConnection &db, const QString &table,
        const QHash<QString, std::pair<QString, QVariant>> &replaced, const QString &where,
        const QVariantList &whereValues)
    {
        QStringList columns;
        QStringList values;
        QVariantList args;
        for (const QString &c : db.tableColumns(table)) {
            // The keys of `replaced` must be in upper case to be found. A key that the table has
            // no column for is passed over silently.
            const QString u = c.toUpper();
            columns << c;
            if (const auto it = replaced.constFind(u); it != replaced.constEnd()) {
                // Only a plain `?` takes a bound value. An expression such as NULL or TLTOPLAM
                // goes into the SELECT as text, and binding a value for it would shift the values
                // that follow.
                values << it->first;
                if (it->first == u"?"_s)
                    args << it->second;
            } else {
                // Columns not named are copied as they are. The list comes from the table itself,
                // so a column added to the table is copied too.
                values << c;
            }
        }
        // The WHERE stands at the end of the statement, so its values must be bound after those of
        // the SELECT list.
        args << whereValues;
        return db.execute(u"INSERT INTO "_s + table + u" ("_s + columns.join(u", "_s)
                + u") SELECT "_s + values.join(u", "_s) + u" FROM "_s + table + u" WHERE "_s
                + where,
            args);
    }

} // namespace

QString uyeKisiTuruAdi(int kisiNo)
{
    static const QStringList names { u"Esas Üye"_s, u"Üye Eşi"_s, u"4/9 1. Çocuk"_s,
        u"4/9 2. Çocuk"_s, u"4/9 3. Çocuk"_s, u"9- 1. Çocuk"_s, u"9- 2. Çocuk"_s,
        u"9- 3. Çocuk"_s };
    // The names stand in kind order, so kind 1 is the first. A number outside 1 to 8 gives an
    // empty text.
    return names.value(kisiNo - 1);
}

// Lists the kinds a membership consists of; pricing and line creation both use it, so they agree
// on who belongs. With 1, 1, 2 and 1 it gives UyeEsas, UyeEs, the first two kinds from
// UyeCocuk49Ilk and the one at UyeCocuk9Ilk.
QList<int> uyeKisiTurleri(int esas, int es, int cck1, int cck2)
{
    QList<int> kinds;
    if (esas > 0)
        kinds << UyeEsas;
    if (es > 0)
        kinds << UyeEs;
    // Each child group has three kinds. The cap keeps a larger count from running into the kinds
    // of the next group, and a negative count adds nothing.
    for (int i = 0; i < std::min(cck1, 3); ++i)
        kinds << UyeCocuk49Ilk + i;
    for (int i = 0; i < std::min(cck2, 3); ++i)
        kinds << UyeCocuk9Ilk + i;
    return kinds;
}

// FIYAT receives the group's price of every kind listed, while TTUTAR adds up only the kinds that
// the counts call for.
UyeFiyatlari UyeFiyatHesapla(
    vp::sql::SqlConnection &db, int grupId, int esas, int es, int cck1, int cck2)
{
    UyeFiyatlari f;
    // The order makes the choice between two rows of a kind repeatable: the lower PUYEFIYATID
    // counts.
    QSqlQuery &q = db.query(
        u"SELECT KISINO, TUTAR FROM PUYEFIYAT WHERE PUYEGRUPID = ? ORDER BY PUYEFIYATID"_s,
        { grupId });
    // The cached statement lets go of its read once the reading is done.
    const auto finishQ = qScopeGuard([&q] { q.finish(); });
    // Nine places, so that a kind from 1 to 8 is its own index; place 0 stays unused.
    bool seen[9] = {};
    while (q.next()) {
        const int kind = q.value(0).toInt();
        // The first row of a kind is its price, should a list hold two.
        if (kind >= 1 && kind <= 8 && !seen[kind]) {
            seen[kind] = true;
            f.FIYAT[kind] = q.value(1).toDouble();
        }
    }
    // With prices of 1000 for the main member, 600 for the spouse and 250 for a first child, the
    // counts 1, 1, 1 and 0 give 1850.
    for (const int kind : uyeKisiTurleri(esas, es, cck1, cck2))
        f.TTUTAR += f.FIYAT[kind];
    f.TTUTAR = Yuvarla2(f.TTUTAR);
    return f;
}

// Corrects `value` in place. False means that it was above the limit and has been cut after a
// message: 5 children in CCK1 become 3. A column without a limit passes unchanged.
bool uyeSayiSiniri(TFSDM &sdm, const QString &column, int &value)
{
    int limit = 0;
    QString message;
    if (column == u"ES"_s) {
        limit = 1;
        message = u"Ayarlarınıza Göre En Fazla 1 Eş Olabilir."_s;
    } else if (column == u"CCK1"_s) {
        limit = 3;
        message = u"Ayarlarınıza Göre En Fazla 3 adet 4-9Çck Olabilir."_s;
    } else if (column == u"CCK2"_s) {
        limit = 3;
        message = u"Ayarlarınıza Göre En Fazla 3 adet 9- Çck Olabilir."_s;
    } else {
        return true;
    }
    // A negative count becomes 0 without a message and is accepted.
    if (value < 0)
        value = 0;
    if (value <= limit)
        return true;
    sdm.ShowMessageForm(message);
    value = limit;
    return false;
}

Uyelikler::Uyelikler(TFDM &dm)
    : m_dm(dm)
    , m_sdm(dm.sdm())
{
}

// The date is invalid when the setting is empty or not in this form; the callers in turn store
// NULL as the end date.
QDate Uyelikler::sezonSonu() const
{
    return QDate::fromString(m_dm.state().Ayarlar.SezonSonuTarihi.trimmed(), u"d.M.yyyy"_s);
}

// Nothing is written here: the record exists in memory until kaydet stores it.
UyelikKaydi Uyelikler::yeni() const
{
    UyelikKaydi u;
    u.DURUM = UyeDurumAday;
    u.UYELIKTARIHI = m_sdm.ProgramDate();
    u.BITISTARIHI = sezonSonu();
    u.VDOVIZ = DovizTL;
    return u;
}

// NULL columns come back as 0, an empty text or an invalid date, so a membership without an
// invoice has FATID 0. No row gives nullopt, which callers treat as a refusal.
std::optional<UyelikKaydi> Uyelikler::oku(int puyemId)
{
    QSqlQuery &q = m_sdm.DB.query(
        u"SELECT PUYEMID, "_s + PuyemColumns.join(u", "_s) + u" FROM PUYEM WHERE PUYEMID = ?"_s,
        { puyemId });
    // The cached statement lets go of its read once the reading is done.
    const auto finishQ = qScopeGuard([&q] { q.finish(); });
    if (!q.next())
        return std::nullopt;
    UyelikKaydi u;
    // Runs through the SELECT list, PUYEMID first and then PuyemColumns; the assignments below
    // must keep that order.
    int i = 0;
    u.PUYEMID = q.value(i++).toInt();
    u.DURUM = q.value(i++).toString();
    u.ADI = q.value(i++).toString();
    u.SOYADI = q.value(i++).toString();
    u.TCKIMLIKNO = q.value(i++).toString();
    u.ADRES1 = q.value(i++).toString();
    u.ADRES2 = q.value(i++).toString();
    u.PUYEGRUPID = q.value(i++).toInt();
    u.UYELIKTARIHI = q.value(i++).toDateTime().date();
    u.BITISTARIHI = q.value(i++).toDateTime().date();
    u.ESAS = q.value(i++).toInt();
    u.ES = q.value(i++).toInt();
    u.CCK1 = q.value(i++).toInt();
    u.CCK2 = q.value(i++).toInt();
    u.TLTOPLAM = q.value(i++).toDouble();
    u.INDIRIM = q.value(i++).toDouble();
    u.GTOPLAM = q.value(i++).toDouble();
    u.VPARA = q.value(i++).toDouble();
    u.VDOVIZ = q.value(i++).toString();
    u.PUSTU = q.value(i++).toDouble();
    u.VKUR = q.value(i++).toDouble();
    u.FATID = q.value(i++).toInt();
    return u;
}

bool Uyelikler::kaydet(UyelikKaydi &u)
{
    // Pointers are used so that a cut count ends up in the caller's record. The first count over
    // its limit stops the save with nothing written; the next save then goes on with the corrected
    // number.
    for (auto [column, value] :
        { std::pair { u"ES"_s, &u.ES }, { u"CCK1"_s, &u.CCK1 }, { u"CCK2"_s, &u.CCK2 } }) {
        if (!uyeSayiSiniri(m_sdm, column, *value))
            return false;
    }
    // Always derived, whatever the caller has put there: a total of 1850 with a discount of 100
    // gives 1750.
    u.GTOPLAM = Yuvarla2(u.TLTOPLAM - u.INDIRIM);
    vp::sql::SqlConnection &db = m_sdm.DB;
    if (u.PUYEMID == 0) {
        vp::sql::ScopedTransaction transaction(db);
        const int id = int(db.allocateKey(u"PUYEM"_s, u"PUYEMID"_s));
        // One mark more than there are columns in the list, for PUYEMID in front.
        QStringList marks(PuyemColumns.size() + 1, u"?"_s);
        db.execute(u"INSERT INTO PUYEM (PUYEMID, "_s + PuyemColumns.join(u", "_s) + u") VALUES ("_s
                + marks.join(u", "_s) + u')',
            QVariantList { id } + puyemValues(u));
        transaction.commit();
        // Set only after the commit. If the insert fails, the record still counts as new and the
        // next save inserts it.
        u.PUYEMID = id;
        return true;
    }
    QStringList sets;
    for (const QString &c : PuyemColumns)
        sets << c + u" = ?"_s;
    db.execute(u"UPDATE PUYEM SET "_s + sets.join(u", "_s) + u" WHERE PUYEMID = ?"_s,
        puyemValues(u) + QVariantList { u.PUYEMID });
    return true;
}

// Opens no transaction of its own, so the caller must hold one to keep line prices and totals
// together. It writes to the database only; the totals in `u` stay as they were.
void Uyelikler::fiyatla(const UyelikKaydi &u)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    const UyeFiyatlari f = UyeFiyatHesapla(db, u.PUYEGRUPID, u.ESAS, u.ES, u.CCK1, u.CCK2);
    // All eight kinds are run through; a kind without a line simply matches no row.
    for (int kind = 1; kind <= 8; ++kind)
        db.execute(u"UPDATE PUYE SET TUTAR = ? WHERE PUYEMID = ? AND KISINO = ?"_s,
            { f.FIYAT[kind], u.PUYEMID, kind });
    // The total comes from the counts of the membership, not from the sum of its lines. The
    // discount is kept and taken off the new total.
    db.execute(u"UPDATE PUYEM SET TLTOPLAM = ?, GTOPLAM = ? WHERE PUYEMID = ?"_s,
        { f.TTUTAR, Yuvarla2(f.TTUTAR - u.INDIRIM), u.PUYEMID });
}

bool Uyelikler::Fiyatlandir(int puyemId)
{
    const std::optional<UyelikKaydi> u = oku(puyemId);
    if (!u || u->PUYEGRUPID <= 0)
        return false;
    // An active membership keeps the prices it was activated with.
    if (u->DURUM == UyeDurumAktif) {
        m_sdm.ShowMessageForm(u"AKTİF ÜYE de Hesaplama Yenilenemez."_s);
        return false;
    }
    vp::sql::ScopedTransaction transaction(m_sdm.DB);
    fiyatla(*u);
    transaction.commit();
    return true;
}

// True also when there was nothing to open, so a caller can go on in both cases; false means that
// the membership is gone or has no group.
bool Uyelikler::UyeKartlariOlustur(int puyemId)
{
    const std::optional<UyelikKaydi> u = oku(puyemId);
    if (!u)
        return false;
    if (u->PUYEGRUPID <= 0) {
        m_sdm.ShowMessageForm(u"Üye Grubunu Seçiniz."_s);
        return false;
    }
    vp::sql::SqlConnection &db = m_sdm.DB;
    const int lines
        = db.scalar(u"SELECT COUNT(*) FROM PUYE WHERE PUYEMID = ?"_s, { puyemId }).toInt();
    const QList<int> kinds = uyeKisiTurleri(u->ESAS, u->ES, u->CCK1, u->CCK2);
    // Enough lines, or an active membership, ends the work before the message and before any
    // repricing.
    if (lines >= kinds.size() || u->DURUM == UyeDurumAktif)
        return true;
    m_sdm.ShowMessageForm(u"Üye Kartları Otomatik Olarak Açılacak."_s);
    vp::sql::ScopedTransaction transaction(db);
    for (const int kind : kinds) {
        // A kind the membership already has keeps its line.
        if (db.scalar(u"SELECT COUNT(*) FROM PUYE WHERE PUYEMID = ? AND KISINO = ?"_s,
                  { puyemId, kind })
                .toInt()
            > 0)
            continue;
        // Only the main member's line takes name and address from the membership. The others start
        // with NULL there, which lets UyeAdresAktarimi fill surname and address later.
        const bool esas = kind == UyeEsas;
        const qint64 puyeNo = m_sdm.NextCounterValue(SayacPuye);
        db.execute(u"INSERT INTO PUYE (PUYENO, PUYEMID, DURUM, KISINO, UYELIKTARIHI, "_s
                   u"BITISTARIHI, ADI, SOYADI, EVADRES0, EVADRES1, PUYEGRUPID, TUTAR, BASILDI) "_s
                   u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"_s,
            { puyeNo, puyemId, UyeDurumAday, kind, gun(u->UYELIKTARIHI), gun(u->BITISTARIHI),
                esas ? QVariant(u->ADI) : QVariant(), esas ? QVariant(u->SOYADI) : QVariant(),
                esas ? QVariant(u->ADRES1) : QVariant(), esas ? QVariant(u->ADRES2) : QVariant(),
                u->PUYEGRUPID });
    }
    // Has to follow the inserts: it updates lines by KISINO, and the new ones hold a price of 0
    // until then.
    fiyatla(*u);
    transaction.commit();
    return true;
}

bool Uyelikler::SatirSil(int puyeNo)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    QSqlQuery &q = db.query(u"SELECT L.KARTNO, M.DURUM FROM PUYE L INNER JOIN PUYEM M ON "_s
                            u"M.PUYEMID = L.PUYEMID WHERE L.PUYENO = ?"_s,
        { puyeNo });
    // The cached statement lets go of its read once the reading is done.
    const auto finishQ = qScopeGuard([&q] { q.finish(); });
    // The inner join also gives no row when the line's membership is missing, so that case ends
    // here too.
    if (!q.next())
        return false;
    const QString kart = q.value(0).toString().trimmed();
    const QString durum = q.value(1).toString();
    // Asked before the status, so a line with a card is refused for that reason whatever its
    // membership's status is.
    if (!kart.isEmpty()) {
        m_sdm.ShowMessageForm(u"Kart Verilmiş. Silinemez!"_s);
        return false;
    }
    if (durum != UyeDurumAday) {
        m_sdm.ShowMessageForm(u"Sadece ADAY Üyelikte Satır Silinebilir."_s);
        return false;
    }
    db.execute(u"DELETE FROM PUYE WHERE PUYENO = ?"_s, { puyeNo });
    return true;
}

bool Uyelikler::Sil(int puyemId)
{
    const std::optional<UyelikKaydi> u = oku(puyemId);
    if (!u)
        return false;
    vp::sql::SqlConnection &db = m_sdm.DB;
    if (u->DURUM == UyeDurumAktif) {
        m_sdm.ShowMessageForm(u"AKTİF ÜYE silinemez"_s);
        return false;
    }
    // One line with a card is enough to keep the whole membership. ISNULL lets lines that never
    // had a number count as having none.
    if (db.scalar(u"SELECT COUNT(*) FROM PUYE WHERE PUYEMID = ? AND ISNULL(KARTNO, '') <> ''"_s,
              { puyemId })
            .toInt()
        > 0) {
        m_sdm.ShowMessageForm(u"Kart Verilmiş. Silinemez!"_s);
        return false;
    }
    vp::sql::ScopedTransaction transaction(db);
    // The lines go first, so that none is left pointing to a deleted membership; the transaction
    // removes both or neither.
    db.execute(u"DELETE FROM PUYE WHERE PUYEMID = ?"_s, { puyemId });
    db.execute(u"DELETE FROM PUYEM WHERE PUYEMID = ?"_s, { puyemId });
    transaction.commit();
    return true;
}

// Gives the PUYEMID of the copy, or 0 when the source does not exist. Membership and lines are
// copied in one transaction, so a failure leaves no half copy.
int Uyelikler::AdayOlarakKopyala(int puyemId)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    if (!oku(puyemId))
        return 0;
    const QDate day = m_sdm.ProgramDate();
    const QDate end = sezonSonu();
    vp::sql::ScopedTransaction transaction(db);
    const int id = int(db.allocateKey(u"PUYEM"_s, u"PUYEMID"_s));
    // Pairs a value with a `?`, the form in which kopyala binds it. Replacements written out below
    // without this helper are SQL text.
    const auto bound = [](const QVariant &v) { return std::pair { u"?"_s, v }; };
    // The payment details are reset so that the copy counts as unpaid. With the discount at 0,
    // GTOPLAM is taken from the source's TLTOPLAM: a source of 1850 less 100 gives a copy that
    // costs 1850 again.
    kopyala(db, u"PUYEM"_s,
        { { u"PUYEMID"_s, bound(id) }, { u"FATID"_s, bound(0) },
            { u"DURUM"_s, bound(UyeDurumAday) }, { u"VPARA"_s, bound(0) },
            { u"VDOVIZ"_s, bound(DovizTL) }, { u"PUSTU"_s, bound(0) }, { u"VKUR"_s, bound(1) },
            { u"INDORAN"_s, bound(0) }, { u"INDIRIM"_s, bound(0) },
            { u"GTOPLAM"_s, { u"TLTOPLAM"_s, {} } }, { u"UYELIKTARIHI"_s, bound(gun(day)) },
            { u"BITISTARIHI"_s, bound(gun(end)) } },
        u"PUYEMID = ?"_s, { puyemId });
    // The line numbers are gathered first, so the inserts do not run in the middle of this read.
    QList<int> lines;
    QSqlQuery q = db.query(
        u"SELECT PUYENO FROM PUYE WHERE PUYEMID = "_s + n(puyemId) + u" ORDER BY PUYENO"_s);
    while (q.next())
        lines << q.value(0).toInt();
    for (const int line : lines) {
        const qint64 puyeNo = m_sdm.NextCounterValue(SayacPuye);
        // Each copy gets its own number, no card and BASILDI 0, so KartBas can give it a card once
        // it is active. Columns not named here, such as TUTAR and KISINO, keep the source line's
        // values.
        kopyala(db, u"PUYE"_s,
            { { u"PUYENO"_s, bound(puyeNo) }, { u"PUYEMID"_s, bound(id) },
                { u"DURUM"_s, bound(UyeDurumAday) }, { u"KARTNO"_s, { u"NULL"_s, {} } },
                { u"BASILDI"_s, bound(0) }, { u"UYELIKTARIHI"_s, bound(gun(day)) },
                { u"BITISTARIHI"_s, bound(gun(end)) } },
            u"PUYENO = ?"_s, { line });
    }
    transaction.commit();
    return id;
}

// Decided by the group's name in PUYEGRUP, not by its number, so renaming a group changes the
// answer.
bool Uyelikler::vip(int puyemId)
{
    return m_sdm.DB
               .scalar(u"SELECT G.PUYEGRUP FROM PUYEM M INNER JOIN PUYEGRUP G ON "_s
                       u"G.PUYEGRUPID = M.PUYEGRUPID WHERE M.PUYEMID = ?"_s,
                   { puyemId })
               .toString()
               .trimmed()
        == UyeGrupVip;
}

// Prepares the amounts for the payment prompt and writes nothing. The currency falls back to
// DovizTL when the membership has none.
UyelikOdemeIstegi Uyelikler::odemeIstegi(const UyelikKaydi &u)
{
    UyelikOdemeIstegi r;
    r.tutar = u.GTOPLAM;
    r.PUSTU = u.PUSTU;
    r.VPARA = u.VPARA;
    r.VDOVIZ = u.VDOVIZ.isEmpty() ? DovizTL : u.VDOVIZ;
    const QString column = m_dm.state().Ayarlar.GirisKurKolonu;
    auto in = [&](const QString &currency) {
        const double rate = KurGetir(m_sdm, currency, column);
        // A rate of 0 or less gives "0.00" instead of a division. A total of 1750 at a rate of 35
        // gives "50.00".
        return rate > 0 ? dotDecimal(u.GTOPLAM / rate) : dotDecimal(0);
    };
    r.usd = in(u"USD"_s);
    r.euro = in(u"EURO"_s);
    r.gbp = in(u"GBP"_s);
    return r;
}

// Both tables must change together: KartBas looks at the status on the line, while Sil and
// Fiyatlandir look at the membership. The callers provide the transaction.
void Uyelikler::aktifEt(int puyemId)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    db.execute(u"UPDATE PUYEM SET DURUM = ? WHERE PUYEMID = ?"_s, { UyeDurumAktif, puyemId });
    db.execute(u"UPDATE PUYE SET DURUM = ? WHERE PUYEMID = ?"_s, { UyeDurumAktif, puyemId });
}

bool Uyelikler::OdemeAlAktifEt(int puyemId, const OdemeBilgisi *payment)
{
    std::optional<UyelikKaydi> u = oku(puyemId);
    // Only this refusal has a message of its own here; a missing or already active membership ends
    // silently.
    if (u && u->FATID > 0)
        m_sdm.ShowMessageForm(u"Üyelik Ödemesi Daha Önce Alınmış."_s);
    if (!u || u->FATID > 0 || u->DURUM == UyeDurumAktif)
        return false;
    vp::sql::SqlConnection &db = m_sdm.DB;
    ParkRunState &s = m_dm.state();
    s.AktifIslemTuru = IslemUyelikOdeme;
    // A VIP membership becomes active without invoice, folio rows or payment. Its log row is
    // written after the commit, so it never reports an activation that did not happen.
    if (vip(puyemId)) {
        vp::sql::ScopedTransaction transaction(db);
        aktifEt(puyemId);
        transaction.commit();
        m_sdm.WriteLogRow(u"PUYEM"_s, n(puyemId), u"AKTIF"_s,
            u"VIP Uyelik Odemesiz Aktif Edildi: "_s + u->ADI + u' ' + u->SOYADI);
        return true;
    }
    // Outside the VIP group a total of 0 is not activated, and a call without payment details
    // stops here.
    if (Yuvarla2(u->GTOPLAM) == 0 || !payment)
        return false;
    const ParkSettings &a = s.Ayarlar;
    // The fourth argument falls back to the payment currency when PDOVIZ is empty. Rates come from
    // the same column that odemeIstegi uses for its amounts.
    const OdemeSonucu r = odemeHesapla(u->GTOPLAM, payment->VPARA, payment->VDOVIZ,
        payment->PDOVIZ.isEmpty() ? payment->VDOVIZ : payment->PDOVIZ,
        [this, &a](const QString &c) { return KurGetir(m_sdm, c, a.GirisKurKolonu); });
    if (!r.karsilar) {
        m_sdm.ShowMessageForm(u"Alınan Ödeme Tutarı Karşılamıyor."_s);
        return false;
    }
    const QString dept = payment->VDOVIZ == DovizVisa ? a.DepartmanKoduVisa : a.DepartmanKoduNakit;
    const double g = u->GTOPLAM;
    const QString kim = u->ADI + u' ' + u->SOYADI;
    const QString id = n(puyemId);
    // These values are changed for the booking below and put back afterwards, so that other work
    // sharing the run state finds its own person and invoice kind again.
    const int previousPerson = s.AktifKisiId;
    const int previousInvoice = s.AktifFatId;
    const QString previousKind = s.FaturaTurAdi;
    try {
        vp::sql::ScopedTransaction transaction(db);
        // Two desks taking the same membership's payment: the second finds it paid.
        db.lockUntilTransactionEnds(u"PUYEM "_s + id);
        // `u` was read before the lock, so the invoice number has to be asked for again.
        if (db.scalar(u"SELECT ISNULL(FATID, 0) FROM PUYEM WHERE PUYEMID = ?"_s, { puyemId })
                .toInt()
            > 0)
            throw Refusal { u"Üyelik Ödemesi Daha Önce Alınmış."_s };
        // The booking runs on the person of the daily folio, with the invoice kind of memberships.
        s.AktifKisiId = s.GunlukFolyoKisiId;
        s.FaturaTurAdi = UyelikFaturaTurAdi;
        ParkInvoiceHeader h;
        h.unvani = kim.left(100);
        h.adres1 = u->ADRES1;
        h.adres2 = u->ADRES2;
        h.vdNo = u->TCKIMLIKNO;
        h.vade = m_sdm.ProgramDate();
        h.girisId = -1;
        h.acentaId = -1;
        h.uyemId = puyemId;
        // The membership number is negated here as it is in the folio rows below, -12 for
        // membership 12, while uyemId carries it unchanged.
        h.cariId = -puyemId;
        h.fatTurId = UyelikFaturaTuru;
        ParkInvoiceLine l;
        l.aciklama = u"Uyelik Bedeli"_s;
        l.dept = a.DepartmanKoduUyeKayit;
        l.kdv = UyelikKdv;
        l.brutTutar = g;
        l.dovizTutar = 0;
        l.kur = 1;
        l.doviz = DovizTL;
        const int fatId = m_dm.writeInvoice(h, { l });
        const int folyo = s.GunlukFolyoKno;
        // Two movements on the daily folio: the fee as +g under the registration department, then
        // its collection as -g under the cash or Visa department. For 1750 they are 1750 and
        // -1750, so the folio balance does not change. The texts are cut to 60 characters.
        m_dm.FolyoIslemEkle(-puyemId, GirisKisiIsareti, folyo, a.DepartmanKoduUyeKayit,
            (u"ID:"_s + id + u" Uyelik Bedeli ("_s + kim + u')').left(60), QString(), g, DovizTL,
            g);
        m_dm.FolyoIslemEkle(-puyemId, GirisKisiIsareti, folyo, dept,
            (u"ID:"_s + id + u" Uyelik Bedeli Tahsili ("_s + kim + u')').left(60), QString(), -g,
            DovizTL, -g);
        // The condition on FATID makes the update itself a last check. If it does not change
        // exactly one row, the Refusal leaves before the commit and the invoice and folio rows are
        // not kept.
        if (db.execute(u"UPDATE PUYEM SET FATID = ?, PUSTU = ?, VPARA = ?, VDOVIZ = ?, "_s
                       u"VKUR = ? WHERE PUYEMID = ? AND ISNULL(FATID, 0) = 0"_s,
                { fatId, r.PUSTU, payment->VPARA, payment->VDOVIZ, r.VKUR, puyemId })
            != 1)
            throw Refusal { u"Üyelik Ödemesi Daha Önce Alınmış."_s };
        aktifEt(puyemId);
        transaction.commit();
    } catch (...) {
        // Put back first for every kind of exception. The rethrow below then sorts them: a Refusal
        // becomes a message and false, anything else goes on to the caller.
        s.AktifKisiId = previousPerson;
        s.AktifFatId = previousInvoice;
        s.FaturaTurAdi = previousKind;
        try {
            throw;
        } catch (const Refusal &refusal) {
            m_sdm.ShowMessageForm(refusal.message);
            return false;
        }
    }
    s.AktifKisiId = previousPerson;
    // After a success no invoice stays current, whereas the failure path puts the previous one
    // back.
    s.AktifFatId = -1;
    s.FaturaTurAdi = previousKind;
    return true;
}

// Gives the number of rows added: 8, or 0 when the group already has at least one price row. An
// incomplete list is not filled up.
int UyeFiyatEkle(TFSDM &sdm, int grupId)
{
    vp::sql::SqlConnection &db = sdm.DB;
    vp::sql::ScopedTransaction transaction(db);
    // Two desks adding the price list of a group at once: the second finds the rows.
    db.lockUntilTransactionEnds(u"PUYEFIYAT"_s);
    if (db.scalar(u"SELECT COUNT(*) FROM PUYEFIYAT WHERE PUYEGRUPID = ?"_s, { grupId }).toInt() > 0)
        return 0;
    const int tipi
        = db.scalar(u"SELECT PUYETIPIID FROM PUYEGRUP WHERE PUYEGRUPID = ?"_s, { grupId }).toInt();
    // Keys continue from the highest one: 40 gives 41 to 48. This holds only under the lock, since
    // two desks could otherwise read the same highest key.
    const int largest = db.scalar(u"SELECT ISNULL(MAX(PUYEFIYATID), 0) FROM PUYEFIYAT"_s).toInt();
    // One row for each kind, at price 0 until the prices are entered.
    for (int kind = 1; kind <= 8; ++kind)
        db.execute(u"INSERT INTO PUYEFIYAT (PUYEFIYATID, PUYETIPIID, PUYEGRUPID, TUR, KISINO, "_s
                   u"TUTAR) VALUES (?, ?, ?, ?, ?, 0)"_s,
            { largest + kind, tipi, grupId, uyeKisiTuruAdi(kind), kind });
    transaction.commit();
    return 8;
}

// The handlers keep a pointer to this object, so it must live as long as the data set can call
// them. They take the place of handlers set earlier for these three events.
void UyeAdresAktarimi::bagla(TDDSet &lines)
{
    lines.AfterPost = [this](TDDSet &set) { kaydedildi(set); };
    lines.AfterScroll = [this](TDDSet &set) { satiraGecildi(set); };
    // A new record drops the remembered address, so nothing is filled in until a first person's
    // line is posted again.
    lines.OnNewRecord = [this](TDDSet &) { unut(); };
}

// Remembers surname and address when the line of kind 1 is posted with an address. Posting another
// kind, or kind 1 without an address, leaves what was remembered before.
void UyeAdresAktarimi::kaydedildi(TDDSet &lines)
{
    if (lines.fieldByName(u"KISINO"_s).AsInteger() != 1)
        return;
    const QString adres = lines.fieldByName(u"EVADRES0"_s).AsString();
    if (adres.trimmed().isEmpty())
        return;
    m_var = true;
    m_soyadi = lines.fieldByName(u"SOYADI"_s).AsString();
    m_adres = adres;
    m_ilce = lines.fieldByName(u"EVILCE"_s).AsString();
    m_il = lines.fieldByName(u"EVIL"_s).AsString();
}

// Fills a line only when something is remembered, the set stands on a row, the kind is above 1 and
// the address is empty. An address already entered is therefore never replaced.
void UyeAdresAktarimi::satiraGecildi(TDDSet &lines)
{
    if (!m_var || lines.atEnd() || lines.fieldByName(u"KISINO"_s).AsInteger() <= 1
        || !lines.fieldByName(u"EVADRES0"_s).AsString().trimmed().isEmpty())
        return;
    // The row is left in edit mode and not posted here. When it is posted, kaydedildi ignores it
    // because its kind is not 1.
    lines.edit();
    lines.fieldByName(u"SOYADI"_s).setValue(m_soyadi);
    lines.fieldByName(u"EVADRES0"_s).setValue(m_adres);
    lines.fieldByName(u"EVILCE"_s).setValue(m_ilce);
    lines.fieldByName(u"EVIL"_s).setValue(m_il);
}

} // namespace vp::park
