/*
 * Carries out the folio commands and builds the SQL behind the folio screens. The commands that
 * change data under a lock check first, open a transaction, take a named lock and then check or
 * read again, because another desk may have acted in between; a refusal found there leaves by
 * exception. The balance view feeds both the balance list and the booking of leftover credit, so
 * its sign rule binds both: charges are positive, payments negative, and a balance below 0 is
 * credit. The booking also borrows the shared run state and puts it back afterwards.
 */
#include "park/parkfolyo.h"

#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/spendingsupport.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    // Used where a number is joined into SQL text or a lock name; an integer yields digits and at
    // most a sign, so it needs no quoting.
    QString n(qint64 v) { return QString::number(v); }

    /// "İşlem Durduruldu." and the error, after the transaction was rolled back.
    void islemDurduruldu(TFSDM &sdm, const QString &error)
    {
        sdm.ShowMessageForm(u"İşlem Durduruldu."_s + u'\r' + error);
    }

    // A time of day on 30 December 1899, the zero day of OLE and Delphi dates, so that the SAAT
    // columns hold a time without a real date.
    QDateTime saatSimdi() { return QDateTime(QDate(1899, 12, 30), QTime::currentTime()); }

} // namespace

// Splits at commas, then strips blanks, one pair of quotes and the blanks inside them. "'50', 51
// ,''" gives 50 and 51: the last part is empty once unquoted and is dropped, so an empty DEPT can
// never match the list.
QStringList iadeDepartmanlari(const QString &settingText)
{
    QStringList out;
    for (const QString &part : settingText.split(u',', Qt::SkipEmptyParts)) {
        QString code = part.trimmed();
        if (code.size() >= 2 && code.startsWith(u'\'') && code.endsWith(u'\''))
            code = code.mid(1, code.size() - 2).trimmed();
        if (!code.isEmpty())
            out << code;
    }
    return out;
}

// Sums each person's postings for the departure dates in PTARIH. Spending of 380 and a payment of
// -500 give HARCAMA 380, ODEME -500 and BAKIYE -120. A person without postings is missing because
// of the inner join; a posting with an unknown department still counts in BAKIYE, though in
// neither HARCAMA nor ODEME.
QString gunlukFolyoBalansViewSql(const QString &sahadaKalanDept)
{
    // Quoted into the text because a view definition cannot take bound parameters.
    const QString dept = SqlQuote(sahadaKalanDept);
    return u"SELECT K.KNO, K.REZKISIID, K.MKARTNO AS KARTNO, K.AD, K.SOYAD, "_s
           u"K.COUTTARIHI AS SONTARIH, "_s
           u"SUM(CASE WHEN D.TUR = 'B' THEN F.BORC ELSE 0 END) AS HARCAMA, "_s
           u"SUM(CASE WHEN F.DEPT = "_s
        + dept
        + u" THEN F.BORC ELSE 0 END) AS SAHADAKALAN, "_s
          u"SUM(CASE WHEN D.TUR = 'A' THEN F.BORC ELSE 0 END) AS ODEME, "_s
          u"SUM(F.BORC) AS BAKIYE, "_s
          u"SUM(CASE WHEN D.TUR = 'B' AND F.FATID > 0 THEN F.BORC ELSE 0 END) AS FATURA "_s
          u"FROM REZKISI K WITH(NOLOCK) "_s
          u"INNER JOIN FOLYOISL F WITH(NOLOCK) ON F.RECID = K.REZKISIID "_s
          u"LEFT OUTER JOIN DEPART D WITH(NOLOCK) ON D.KODU = F.DEPT "_s
          u"WHERE K.COUTTARIHI IN (SELECT TARIH FROM PTARIH) "_s
          u"GROUP BY K.KNO, K.REZKISIID, K.MKARTNO, K.AD, K.SOYAD, K.COUTTARIHI"_s;
}

// The first half lists postings without a bill, the second replaces those with a bill by the
// bill's items, so an amount is not shown both as posting and as items. DISTINCT keeps the items
// single when one person has several postings on the same bill. The NULL columns keep both halves
// aligned by position.
QString posFolyoIslViewSql()
{
    return u"SELECT K.REZKISIID, K.AD, K.SOYAD, K.MKARTNO AS KARTNO, F.TARIH, K.CITARIHI, "_s
           u"F.SAAT, ISNULL(F.IADE, '') AS IADE, F.DEPT AS DEPKODU, D.ADI AS DEPARTMANADI, "_s
           u"NULL AS FISCOUNTER, NULL AS URUNADI, F.NOTE AS ACIKLAMA, NULL AS ADET, "_s
           u"NULL AS BIRIMFIYAT, F.BORC AS TUTAR, F.DOVIZKODU, F.DOVIZTUTAR "_s
           u"FROM FOLYOISL F WITH(NOLOCK) "_s
           u"INNER JOIN REZKISI K WITH(NOLOCK) ON K.REZKISIID = F.RECID "_s
           u"LEFT OUTER JOIN DEPART D WITH(NOLOCK) ON D.KODU = F.DEPT "_s
           u"WHERE ISNULL(F.ADISYON, 0) = 0 "_s
           u"UNION ALL "_s
           u"SELECT B.REZKISIID, B.AD, B.SOYAD, A.MUSKARTNO AS KARTNO, A.TARIH, B.CITARIHI, "_s
           u"A.KSAATI AS SAAT, CASE WHEN I.ADET < 0 THEN 'E' ELSE '' END AS IADE, "_s
           u"A.DEPKODU, D.ADI AS DEPARTMANADI, A.FISCOUNTER, S.ADI AS URUNADI, "_s
           u"NULL AS ACIKLAMA, I.ADET, I.NFIYAT AS BIRIMFIYAT, I.ADET * I.NFIYAT AS TUTAR, "_s
           u"'TL' AS DOVIZKODU, I.ADET * I.NFIYAT AS DOVIZTUTAR "_s
           u"FROM (SELECT DISTINCT K.REZKISIID, K.AD, K.SOYAD, K.CITARIHI, F.ADISYON "_s
           u"FROM FOLYOISL F WITH(NOLOCK) "_s
           u"INNER JOIN REZKISI K WITH(NOLOCK) ON K.REZKISIID = F.RECID "_s
           u"WHERE ISNULL(F.ADISYON, 0) <> 0) B "_s
           u"INNER JOIN FISARSIV A WITH(NOLOCK) ON A.FISCOUNTER = B.ADISYON "_s
           u"INNER JOIN QMUH_ADISYONISLEM I WITH(NOLOCK) ON I.FISCOUNTER = A.FISCOUNTER "_s
           u"LEFT OUTER JOIN STOK S WITH(NOLOCK) ON S.STOKID = I.STOKID "_s
           u"LEFT OUTER JOIN DEPART D WITH(NOLOCK) ON D.KODU = A.DEPKODU"_s;
}

// A blank setting falls back to department 79. The point-of-sale tables have to exist first, since
// the second view selects from them.
void ensureFolyoViews(TFSDM &sdm, const QString &setting)
{
    const QString sahadaKalanDept = setting.trimmed().isEmpty() ? u"79"_s : setting.trimmed();
    ensurePosTables(sdm.DB);
    // The version carries the department, so that a changed setting gives a new view.
    sdm.RecreateDbView(u"1 "_s + sahadaKalanDept, u"qAQ_GUNLUK_FOLYO_BALANS"_s,
        gunlukFolyoBalansViewSql(sahadaKalanDept));
    sdm.RecreateDbView(u"1"_s, u"QAQ_POS_FOLYOISL"_s, posFolyoIslViewSql());
}

ParkFolyo::ParkFolyo(TFDM &dm)
    : m_dm(dm)
    , m_sdm(dm.sdm())
{
}

// One access code guards both the reversal and the free-menu toggle; only the prompt tells them
// apart.
bool ParkFolyo::erisimKodu(const QString &prompt)
{
    return m_sdm.AskOperationPassword(MuhasebeSifreBolumu, MuhasebeSifreAnahtari, prompt, {});
}

// The card is tested twice for another holder: once early for a quick answer, and once under the
// lock, where the result counts.
bool ParkFolyo::KartDegistir(int rezKisiId, const QString &newCard, const QString &reason)
{
    const QString card = newCard.trimmed();
    if (card.isEmpty())
        return false;
    // True means the card is refused.
    if (m_dm.KartKontrol(card)) {
        m_sdm.ShowMessageForm(card + u" nolu Kart Sistemde Tanımlı Değildir."_s);
        return false;
    }
    vp::sql::SqlConnection &db = m_sdm.DB;
    // Only open folios count, so a card last used on a closed one can be given out again. The
    // person's own row is left out and does not block the change.
    auto heldByOther = [&] {
        return db.scalar(u"SELECT COUNT(*) FROM REZKISI K INNER JOIN RES R ON R.KNO = K.KNO "_s
                         u"WHERE K.MKARTNO = ? AND R.DURUM = ? AND K.REZKISIID <> ?"_s,
                     { card, FolyoAcik, rezKisiId })
                   .toInt()
            > 0;
    };
    const QString inUse = card + u" nolu Kart Başka Bir Misafirde Kullanımda."_s;
    if (heldByOther()) {
        m_sdm.ShowMessageForm(inUse);
        return false;
    }
    try {
        vp::sql::ScopedTransaction transaction(db);
        // Taken before the second test: a desk giving out the same card under this lock has to
        // wait, and then sees the row written here.
        db.lockUntilTransactionEnds(KartKilidi);
        // Thrown, not shown on the spot, so that the transaction object is gone before the message
        // waits for the user.
        if (heldByOther())
            throw Refusal { inUse };
        // Read before the update overwrites it, since KAYIPKART needs the old number. An invalid
        // result is taken as a missing person.
        const QVariant old
            = db.scalar(u"SELECT MKARTNO FROM REZKISI WHERE REZKISIID = ?"_s, { rezKisiId });
        if (!old.isValid())
            throw Refusal { u"Misafir Bulunamadı."_s };
        db.execute(u"UPDATE REZKISI SET MKARTNO = ? WHERE REZKISIID = ?"_s, { card, rezKisiId });
        // Same transaction as the update, so a card is not replaced without its entry here. The
        // texts are cut to 50, 15 and 50 characters before they are bound.
        db.execute(u"INSERT INTO KAYIPKART (KARTNO, TARIH, SAAT, YETKILI, ACIKLAMA) "_s
                   u"VALUES (?, ?, ?, ?, ?)"_s,
            { old.toString().left(50), m_sdm.ProgramDate().startOfDay(), saatSimdi(),
                vp::loginState().userName.left(15), reason.left(50) });
        transaction.commit();
    } catch (const Refusal &r) {
        m_sdm.ShowMessageForm(r.message);
        return false;
    } catch (const vp::sql::SqlError &e) {
        islemDurduruldu(m_sdm, e.message());
        return false;
    }
    return true;
}

// Stops at the first rule that fails and shows only that reason. IslemIade calls it before asking
// for the code and again under the lock, as the posting may have been invoiced meanwhile.
bool ParkFolyo::iadeEdilebilir(int counter)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    QSqlQuery &q = db.query(
        u"SELECT FATID, TARIH, DEPT, IADE FROM FOLYOISL WHERE COUNTER = ?"_s, { counter });
    // The cached statement lets go of its read once the reading is done.
    const auto finishQ = qScopeGuard([&q] { q.finish(); });
    if (!q.next())
        return false;
    // A NULL FATID reads as 0 and counts as not invoiced.
    const int fatId = q.value(0).toInt();
    const QDate tarih = q.value(1).toDateTime().date();
    const QString dept = q.value(2).toString().trimmed();
    const QString iade = q.value(3).toString().trimmed();
    if (fatId > 0) {
        m_sdm.ShowMessageForm(u"İşlem Faturalandırılmış İade Edilemez!."_s);
        return false;
    }
    // Measured against the program's date, not the computer's clock.
    if (tarih != m_sdm.ProgramDate()) {
        m_sdm.ShowMessageForm(u"Sadece Günlük Kayıtlarda İşlem Yapabilirsiniz!."_s);
        return false;
    }
    const QString text = m_sdm.ReadConfigValue(
        IadeDepartmanBolumu, IadeDepartmanAnahtari, IadeDepartmanVarsayilan);
    // Compares whole codes from the parsed list; a search in the raw text would also accept a
    // fragment such as 5.
    if (!iadeDepartmanlari(text).contains(dept)) {
        m_sdm.ShowMessageForm(u"Sadece "_s + text + u" Departmanlarına İade Yapılabilir."_s);
        return false;
    }
    if (iade == IadeKopyaIsareti) {
        m_sdm.ShowMessageForm(u"İade İşlemi Tekrar İade Edilemez."_s);
        return false;
    }
    return true;
}

namespace {

    /// The reversals already made of the posting, against the postings they could be a reversal
    /// of: a copy keeps the line number (ENO), person, day and department of its posting and
    /// negates its amount.
    bool zatenIadeEdilmis(vp::sql::SqlConnection &db, int counter)
    {
        // No column links a copy to its posting, so the two are matched by content. NOTE and ENO
        // are compared through ISNULL because NULL = NULL is not true in SQL.
        const QString same = u"X.RECID = P.RECID AND ISNULL(X.ENO, '') = ISNULL(P.ENO, '') "_s
                             u"AND X.TARIH = P.TARIH AND X.DEPT = P.DEPT "_s
                             u"AND ISNULL(X.NOTE, '') = ISNULL(P.NOTE, '')"_s;
        const int copies
            = db.scalar(u"SELECT COUNT(*) FROM FOLYOISL X, FOLYOISL P "_s
                        u"WHERE P.COUNTER = ? AND "_s
                        + same + u" AND X.BORC = -P.BORC AND ISNULL(X.IADE, '') = 'D'"_s,
                    { counter })
                  .toInt();
        if (copies == 0)
            return false;
        const int originals
            = db.scalar(u"SELECT COUNT(*) FROM FOLYOISL X, FOLYOISL P "_s
                        u"WHERE P.COUNTER = ? AND "_s
                        + same + u" AND X.BORC = P.BORC AND ISNULL(X.IADE, '') <> 'D'"_s,
                    { counter })
                  .toInt();
        // Compares counts because equal postings cannot be told apart. With two postings of 50 and
        // one copy of -50 it is 1 against 2, and one more reversal is allowed; after the second
        // copy, 2 against 2 refuses it. The posting itself is among the originals, so that count
        // is at least 1 for a posting that is not a copy.
        return copies >= originals;
    }

} // namespace

bool ParkFolyo::IslemIade(int counter)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    if (!iadeEdilebilir(counter))
        return false;
    const QString already = u"Bu İşlem Daha Önce İade Edilmiş."_s;
    if (zatenIadeEdilmis(db, counter)) {
        m_sdm.ShowMessageForm(already);
        return false;
    }
    if (!erisimKodu(u"Folyo Islem İade Şifrenizi"_s))
        return false;
    // The question asks whether to give up, so yes cancels here, the opposite of the question in
    // FreeMenuDegistir.
    if (m_sdm.ConfirmMessage(u"İşlem İade Edilecektir. Vazgeçilsin mi?"_s))
        return false;

    QStringList columns;
    QStringList values;
    const QVariantList bound { saatSimdi(), vp::loginState().userName.left(15), counter };
    // Builds the copy from the table's actual columns, so a column added later is carried over
    // without a change here. COUNTER is left out because the copy must not repeat its posting's
    // number. For SAAT, BORC, YETKILI and IADE the select list becomes ?, -BORC, ?, 'D'.
    for (const QString &c : db.tableColumns(u"FOLYOISL"_s)) {
        const QString u = c.toUpper();
        if (u == u"COUNTER"_s)
            continue;
        columns << c;
        if (u == u"IADE"_s)
            values << u"'D'"_s;
        else if (u == u"BORC"_s || u == u"DOVIZTUTAR"_s)
            values << u"-"_s + c;
        else if (u == u"SAAT"_s || u == u"YETKILI"_s)
            values << u"?"_s;
        else
            values << c;
    }
    // The bound values follow the columns' order: SAAT and YETKILI wherever they stand.
    QVariantList args;
    for (const QString &c : columns) {
        if (c.toUpper() == u"SAAT"_s)
            args << bound[0];
        else if (c.toUpper() == u"YETKILI"_s)
            args << bound[1];
    }
    // Last, because the placeholder in the WHERE follows those of the select list.
    args << counter;
    try {
        vp::sql::ScopedTransaction transaction(db);
        // Two supervisors reversing the same posting: the second finds the first's copy.
        db.lockUntilTransactionEnds(u"FOLYOISL IADE "_s + n(counter));
        if (!iadeEdilebilir(counter))
            return false;
        // This second look is what stops a double reversal; the one before the prompts only spares
        // the user from entering the code in vain.
        if (zatenIadeEdilmis(db, counter))
            throw Refusal { already };
        db.execute(u"INSERT INTO FOLYOISL ("_s + columns.join(u", "_s) + u") SELECT "_s
                + values.join(u", "_s) + u" FROM FOLYOISL WHERE COUNTER = ?"_s,
            args);
        transaction.commit();
    } catch (const Refusal &r) {
        m_sdm.ShowMessageForm(r.message);
        return false;
    }
    return true;
}

bool ParkFolyo::FreeMenuDegistir(int rezKisiId)
{
    if (!erisimKodu(u"Menü Durum Değiştir Şifrenizi"_s))
        return false;
    if (!m_sdm.ConfirmMessage(u"Free Menü Konumu tersine çevrilecektir."_s + u'\n'
            + u"Alınmış Menü, Alınmamış;"_s + u'\n' + u"Alınmamış Menü, Alınmış Yapılacaktır."_s
            + u"\n\n"_s + u"Emin misiniz?"_s))
        return false;
    vp::sql::SqlConnection &db = m_sdm.DB;
    try {
        vp::sql::ScopedTransaction transaction(db);
        // Swaps 1 and -1, which oku shows as "Menülü" and "Menü Almış"; 0 and NULL stay as they
        // are.
        db.execute(
            u"UPDATE REZKISIVIRODORA SET MENU = -1 * MENU WHERE REZKISIID = ?"_s, { rezKisiId });
        transaction.commit();
    } catch (const vp::sql::SqlError &e) {
        islemDurduruldu(m_sdm, e.message());
        return false;
    }
    return true;
}

MusteriSorgula::MusteriSorgula(TFDM &dm)
    : m_dm(dm)
    , m_sdm(dm.sdm())
{
}

// Leaves REZKISIID at 0 when no row is found, which both callers test. A person without a
// REZKISIVIRODORA row is still found, with zeros for the free products and empty menu and block
// texts.
MusteriBilgisi MusteriSorgula::oku(int rezKisiId)
{
    MusteriBilgisi m;
    vp::sql::SqlConnection &db = m_sdm.DB;
    QSqlQuery &q = db.query(u"SELECT K.REZKISIID, K.AD, K.SOYAD, K.MKARTNO, K.CITARIHI, "_s
                            u"K.COUTTARIHI, V.URUNFREE1, V.URUNFREE2, V.URUNFREE3, V.URUNFREE4, "_s
                            u"V.URUNFREEKALAN1, V.URUNFREEKALAN2, V.URUNFREEKALAN3, "_s
                            u"V.URUNFREEKALAN4, V.MENU, V.BLOKE FROM REZKISI K "_s
                            u"LEFT OUTER JOIN REZKISIVIRODORA V ON V.REZKISIID = K.REZKISIID "_s
                            u"WHERE K.REZKISIID = ?"_s,
        { rezKisiId });
    // The cached statement lets go of its read once the reading is done.
    const auto finishQ = qScopeGuard([&q] { q.finish(); });
    if (!q.next())
        return m;
    m.REZKISIID = q.value(0).toInt();
    m.AD = q.value(1).toString();
    m.SOYAD = q.value(2).toString();
    m.MKARTNO = q.value(3).toString();
    m.CITARIHI = q.value(4).toDateTime().date();
    m.COUTTARIHI = q.value(5).toDateTime().date();
    // Depends on the select order: 6 to 9 are the rights, 10 to 13 what is left of them, then MENU
    // and BLOKE. A column inserted earlier shifts them all.
    for (int i = 0; i < 4; ++i) {
        m.URUNFREE[i] = q.value(6 + i).toInt();
        m.URUNFREEKALAN[i] = q.value(10 + i).toInt();
    }
    const int menu = q.value(14).toInt();
    m.menu = menu == 1 ? u"Menülü"_s : menu == -1 ? u"Menü Almış"_s : QString();
    m.bloke = q.value(15).toInt() == 1 ? u"Blokeli"_s : QString();
    if (!m.MKARTNO.isEmpty())
        m.girisKart = db.scalar(u"SELECT GKARTNO FROM GIRISKART WHERE KARTNO = ? AND ILKTARIH = "_s
                                + SqlTarih(m_sdm),
                            { m.MKARTNO })
                          .toString();
    return m;
}

MusteriBilgisi MusteriSorgula::kartIle(const QString &kartNo)
{
    const QString card = kartNo.trimmed();
    // If several open folios hold the card, the highest person number wins; no match reads as 0.
    const int id = m_sdm.DB
                       .scalar(u"SELECT K.REZKISIID FROM REZKISI K INNER JOIN RES R ON "_s
                               u"R.KNO = K.KNO WHERE K.MKARTNO = ? AND R.DURUM = ? "_s
                               u"ORDER BY K.REZKISIID DESC"_s,
                           { card, FolyoAcik })
                       .toInt();
    MusteriBilgisi m = id > 0 ? oku(id) : MusteriBilgisi {};
    // The entry card given today on this spending card, also while no open folio holds it.
    if (m.REZKISIID == 0)
        m.MKARTNO = card;
    m.girisKart = m_sdm.DB
                      .scalar(u"SELECT GKARTNO FROM GIRISKART WHERE KARTNO = ? AND ILKTARIH = "_s
                              + SqlTarih(m_sdm),
                          { card })
                      .toString();
    return m;
}

// Text such as "12a", 0 and negative numbers are refused without a query. On failure `out` is
// emptied, so no earlier guest stays in it.
bool MusteriSorgula::kisiIle(const QString &text, MusteriBilgisi &out)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    if (ok && id > 0) {
        out = oku(id);
        if (out.REZKISIID > 0)
            return true;
    }
    out = {};
    m_sdm.ShowMessageForm(u"RezKisiID Sistemde Tanımlı Değildir."_s);
    return false;
}

void MusteriSorgula::blokeKaldir(int rezKisiId)
{
    m_sdm.DB.execute(u"UPDATE REZKISIVIRODORA SET BLOKE = 0 WHERE REZKISIID = ?"_s, { rezKisiId });
}

// Returns text for the caller to run, so the number is written in, not bound. SAAT orders the rows
// within a day.
QString MusteriSorgula::detaySql(int rezKisiId) const
{
    return u"SELECT * FROM QAQ_POS_FOLYOISL WHERE REZKISIID = "_s + n(rezKisiId)
        + u" ORDER BY TARIH, SAAT"_s;
}

FolyoBalans::FolyoBalans(TFDM &dm)
    : m_dm(dm)
    , m_sdm(dm.sdm())
{
}

QString FolyoBalans::listeSql() const
{
    return u"SELECT KNO, KARTNO, AD, SOYAD, SONTARIH, HARCAMA, SAHADAKALAN, ODEME, BAKIYE, "_s
           u"FATURA, REZKISIID FROM qAQ_GUNLUK_FOLYO_BALANS ORDER BY KNO, REZKISIID"_s;
}

// Posts the opposite of each negative balance: -120 gets a posting of 120 and ends at 0, so a
// second run finds nothing to post for that person.
int FolyoBalans::SahadaKalanGeliriBas()
{
    ParkRunState &s = m_dm.state();
    const QString dept = s.Ayarlar.DepartmanKoduSahadaKalanGeliri.isEmpty()
        ? u"79"_s
        : s.Ayarlar.DepartmanKoduSahadaKalanGeliri;
    // Done before the transaction, so that the view exists for the configured department when it
    // is read.
    ensureFolyoViews(m_sdm, dept);
    vp::sql::SqlConnection &db = m_sdm.DB;
    const int previousPerson = s.AktifKisiId;
    const int previousInvoice = s.AktifFatId;
    int posted = 0;
    try {
        vp::sql::ScopedTransaction transaction(db);
        // Two desks pressing the command at once: the second finds the balances at 0.
        db.lockUntilTransactionEnds(u"SAHADA KALAN GELIRI"_s);
        // Collected in full before anything is posted, because the postings change the balances
        // this view computes.
        QList<std::tuple<int, int, double>> rows;
        QSqlQuery q = db.query(u"SELECT KNO, REZKISIID, BAKIYE FROM qAQ_GUNLUK_FOLYO_BALANS "_s
                               u"ORDER BY KNO, REZKISIID"_s);
        while (q.next()) {
            // Rounded first, so a floating-point remainder such as -0.001 does not become a
            // posting.
            const double bakiye = Yuvarla2(q.value(2).toDouble());
            if (bakiye < 0)
                rows.append({ q.value(0).toInt(), q.value(1).toInt(), bakiye });
        }
        for (const auto &[kno, kisi, bakiye] : rows) {
            // The posting call is given the folio number but no person, so the person is passed
            // through the shared state.
            s.AktifKisiId = kisi;
            s.AktifFatId = -1;
            m_dm.FolyoIslemEkle(
                -1, u"1"_s, kno, dept, u"Oto.Sahada Kalan"_s, QString(), -bakiye, DovizTL, -bakiye);
            ++posted;
        }
        transaction.commit();
    } catch (...) {
        // The selection is put back on failure too; otherwise the screen would go on with the last
        // person of the loop. The error then goes to the caller.
        s.AktifKisiId = previousPerson;
        s.AktifFatId = previousInvoice;
        throw;
    }
    s.AktifKisiId = previousPerson;
    s.AktifFatId = previousInvoice;
    return posted;
}

} // namespace vp::park
