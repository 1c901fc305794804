/*
 * Puts a card on an active member line, reprints it, keeps the member's photo and answers the
 * gate's member check. Giving and changing a card follow one pattern: read the PUYE line, refuse
 * early with a message, run kartOku outside a transaction, then take the KartKilidi lock inside
 * one and check again before writing. The printer is started through `baslat` once the data is
 * committed, so its outcome never changes what is stored. The gate check later finds the day card
 * row by the same card number, which is why a reprint has to move that number in PUYE, REZKISI and
 * GIRISKART together.
 */
#include "park/uyekart.h"

#include "core/loginstate.h"
#include "core/tddset.h"
#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/satir.h"
#include "park/spendingsupport.h"
#include "park/tfdm.h"
#include "park/uyelik.h"
#include "platform/sql/sqlconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    QString n(qint64 v) { return QString::number(v); }

    // A null or unreadable date becomes an empty text, so the member display shows a blank field.
    QString tarihMetni(const QVariant &v)
    {
        const QDate d = v.toDateTime().date();
        return d.isValid() ? d.toString(u"dd.MM.yyyy"_s) : QString();
    }

    // Shared by KartBas and TekrarKartBas, so that both refuse a line that is not active in the
    // same words.
    const QString AktifDegil = QStringLiteral("Sadece AKTİF Durumunda Kullanılabilir.");

} // namespace

// Both references are kept, so `dm` must outlive this object. `baslat` begins as a detached start:
// the call does not wait for the printer program, and that program runs on if this one closes. A
// caller may put its own function there.
UyeKarti::UyeKarti(TFDM &dm)
    : baslat([](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    })
    , m_dm(dm)
    , m_sdm(dm.sdm())
{
}

QString UyeKarti::yaziciProgrami() const
{
    const QString path = m_sdm.ReadConfigValue(
        KartBasimBolumu, KartBasimProgramiAnahtari, KartBasimProgramiVarsayilan);
    const QString program = QDir::fromNativeSeparators(path.trimmed());
    // An empty setting goes back as it is. Passed on to filePath it would give the program's own
    // folder, and yaziciyaGonder would take that for a program to start.
    if (program.isEmpty() || QDir::isAbsolutePath(program))
        return program;
    // Resolved against the folder of the running program, not the current directory: with the
    // program in C:/Park, "Bin/Print.exe" becomes "C:/Park/Bin/Print.exe".
    return QDir(QCoreApplication::applicationDirPath()).filePath(program);
}

QStringList UyeKarti::yaziciParametreleri(const QString &kartNo) const
{
    const QString text = m_sdm.ReadConfigValue(
        KartBasimBolumu, KartBasimParametreleriAnahtari, KartBasimParametreleriVarsayilan);
    // The setting is split before the number is put in, so the number cannot change how the
    // arguments divide. "-c %KARTNO% -q" with card 123 gives the three arguments "-c", "123" and
    // "-q".
    QStringList args = QProcess::splitCommand(text);
    for (QString &a : args)
        a.replace(u"%KARTNO%"_s, kartNo);
    return args;
}

// False when the number is refused, no program is set, `baslat` is empty or the start fails. Both
// callers ignore the result, since their data is already stored by then.
bool UyeKarti::yaziciyaGonder(const QString &kartNo)
{
    // Only a card number reaches the printer's arguments.
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    if (!digits.match(kartNo).hasMatch())
        return false;
    const QString program = yaziciProgrami();
    m_sdm.ShowMessageForm(QDir::toNativeSeparators(program) + u' ' + kartNo);
    // The card stands as printed whatever the printer does: it reports nothing back.
    return baslat && !program.isEmpty() && baslat(program, yaziciParametreleri(kartNo));
}

// The card checks shared by KartBas and a reprint on a new number. They run before the caller's
// transaction, so the answer about other holders is only a first one; both callers ask again under
// the lock.
bool UyeKarti::kartOku(int puyeNo, const QString &kartNo)
{
    // An empty number is refused without a message, ahead of KartKontrol, which would complain
    // about its length.
    if (kartNo.isEmpty())
        return false;
    // True means refused here: KartKontrol has already shown its own reason, and it also answers
    // true when a lookup fails.
    if (m_dm.KartKontrol(kartNo)) {
        m_sdm.ShowMessageForm(kartNo + u" nolu Kart Sistemde Tanımlı Değildir."_s);
        return false;
    }
    // The sense is the opposite of KartKontrol: true means that the number lies in a KARTLAR range
    // carrying both of these kinds.
    if (!m_dm.KartTuruKontrol(KartAileGiris, KartKullanimUyelik, kartNo)) {
        m_sdm.ShowMessageForm(kartNo + u" nolu Kart Türü Üyelik Değildir."_s);
        return false;
    }
    // The member's own line is left out of the count, so a member may be given the number already
    // held.
    if (m_sdm.DB
            .scalar(
                u"SELECT COUNT(*) FROM PUYE WHERE KARTNO = ? AND PUYENO <> ?"_s, { kartNo, puyeNo })
            .toInt()
        > 0) {
        m_sdm.ShowMessageForm(kartNo + u" nolu Kart Başka Bir Üyeye Verilmiş."_s);
        return false;
    }
    return true;
}

bool UyeKarti::KartBas(int puyeNo, const QString &kartNo)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    const QString card = kartNo.trimmed();
    // Fills the four values from the PUYE line and answers false when the line is gone. It is
    // called once before the transaction and once under the lock, so the second call sees what
    // another desk has committed in between.
    auto lineState = [&](QString &durum, int &basildi, QString &ad, QString &soyad) {
        QSqlQuery &q = db.query(
            u"SELECT DURUM, BASILDI, ADI, SOYADI FROM PUYE WHERE PUYENO = ?"_s, { puyeNo });
        // The cached statement lets go of its read once the reading is done.
        const auto finishQ = qScopeGuard([&q] { q.finish(); });
        if (!q.next())
            return false;
        durum = q.value(0).toString();
        basildi = q.value(1).toInt();
        ad = q.value(2).toString();
        soyad = q.value(3).toString();
        return true;
    };
    QString durum;
    QString ad;
    QString soyad;
    int basildi = 0;
    if (!lineState(durum, basildi, ad, soyad))
        return false;
    // Asked before the status, so a line already printed is reported as printed whatever its
    // status is.
    if (basildi == 1) {
        m_sdm.ShowMessageForm(u"Kart Basılmış."_s);
        return false;
    }
    if (durum != UyeDurumAktif) {
        m_sdm.ShowMessageForm(AktifDegil);
        return false;
    }
    if (!kartOku(puyeNo, card))
        return false;

    ParkRunState &s = m_dm.state();
    // Written as PFOLYOTURID of the REZKISIVIRODORA row below.
    s.YeniKisiFolyoTuru = FolyoUye;
    const QDate day = m_sdm.ProgramDate();
    // Invalid when the season end setting cannot be read as a date; SONTARIH is then stored as
    // NULL.
    const QDate end = Uyelikler(m_dm).sezonSonu();
    try {
        vp::sql::ScopedTransaction transaction(db);
        // TekrarKartBas takes the same lock, so a first print and a reprint cannot run side by
        // side. It has to come before the line is read again, or that reading could already be out
        // of date.
        db.lockUntilTransactionEnds(KartKilidi);
        // Two desks giving the same card, or printing the same line, at once.
        if (!lineState(durum, basildi, ad, soyad) || basildi == 1)
            throw Refusal { u"Kart Basılmış."_s };
        // The holder check of kartOku once more: another desk may have committed this number for a
        // different member since.
        if (db.scalar(
                  u"SELECT COUNT(*) FROM PUYE WHERE KARTNO = ? AND PUYENO <> ?"_s, { card, puyeNo })
                .toInt()
            > 0)
            throw Refusal { card + u" nolu Kart Başka Bir Üyeye Verilmiş."_s };
        // The day card row runs from the program date to the season end. GIRISID holds the negated
        // member number, -57 for member 57, and the REZKISIVIRODORA row below carries the same
        // value.
        const int girisKartId
            = db.insertReturningKey(u"INSERT INTO GIRISKART (ILKTARIH, SONTARIH, GIRISID, "_s
                                    u"KARTNO, KISI, PUYENO) VALUES (?, ?, ?, ?, 1, ?)"_s,
                    { day.startOfDay(), end.isValid() ? QVariant(end.startOfDay()) : QVariant(),
                        -puyeNo, card, puyeNo },
                    u"GIRISKART"_s, u"GIRISKARTID"_s)
                  .toInt();
        Satir p(m_sdm);
        p.sayi(u"KNO"_s, s.SezonFolyoKno)
            .metin(u"MKARTNO"_s, card, 25)
            .sayi(u"PFOLYOTURID"_s, FolyoUye)
            .gun(u"CITARIHI"_s, day)
            .gun(u"COUTTARIHI"_s, day)
            .metin(u"KYAPAN"_s, vp::loginState().userName, 15)
            .gun(u"KTARIH"_s, QDate::currentDate())
            .metin(u"AD"_s, ad, 30)
            .metin(u"SOYAD"_s, soyad, 30);
        // The next SIRA within the folio: a highest of 12 gives 13. An aggregate without GROUP BY
        // returns one row even when nothing matches, so the first person of an empty folio is
        // still inserted, with SIRA 1.
        db.execute(u"INSERT INTO REZKISI (SIRA, "_s + p.columns()
            + u") SELECT ISNULL(MAX(SIRA),0)+1, "_s + p.values() + u" FROM REZKISI WHERE KNO="_s
            + n(s.SezonFolyoKno));
        const int kisiId = db.lastInsertedKey(u"REZKISI"_s, u"REZKISIID"_s).toInt();
        // Ties the person, the day card row and the member together. TekrarKartBas finds the
        // person again through the PUYENO stored here.
        db.execute(u"INSERT INTO REZKISIVIRODORA (REZKISIID, GIRISID, GIRISKARTID, PUYENO, "_s
                   u"PFOLYOTURID, ADD_DATE) VALUES (?, ?, ?, ?, ?, ?)"_s,
            { kisiId, -puyeNo, girisKartId, puyeNo, s.YeniKisiFolyoTuru,
                QDate::currentDate().startOfDay() });
        // From here on KartBas refuses the line as printed; TekrarKartBas is the way to print it
        // again.
        db.execute(u"UPDATE PUYE SET BASILDI = 1, KARTNO = ? WHERE PUYENO = ?"_s, { card, puyeNo });
        transaction.commit();
    } catch (const Refusal &r) {
        // Only a Refusal becomes a message here. Any other exception goes on to the caller, and
        // the printer is not started.
        m_sdm.ShowMessageForm(r.message);
        return false;
    }
    yaziciyaGonder(card);
    return true;
}

// Without `yeniKart` nothing is written and the stored number is printed again; `kartNo` is then
// ignored. BASILDI is neither checked nor changed in either case.
bool UyeKarti::TekrarKartBas(int puyeNo, bool yeniKart, const QString &kartNo)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    QSqlQuery &q = db.query(u"SELECT DURUM, KARTNO FROM PUYE WHERE PUYENO = ?"_s, { puyeNo });
    // The cached statement lets go of its read once the reading is done.
    const auto finishQ = qScopeGuard([&q] { q.finish(); });
    if (!q.next())
        return false;
    const QString durum = q.value(0).toString();
    QString card = q.value(1).toString().trimmed();
    // Before the transaction: a read held open would keep the other desks from writing.
    q.finish();
    if (durum != UyeDurumAktif) {
        m_sdm.ShowMessageForm(AktifDegil);
        return false;
    }
    if (yeniKart) {
        const QString fresh = kartNo.trimmed();
        if (!kartOku(puyeNo, fresh))
            return false;
        try {
            vp::sql::ScopedTransaction transaction(db);
            db.lockUntilTransactionEnds(KartKilidi);
            if (db.scalar(u"SELECT COUNT(*) FROM PUYE WHERE KARTNO = ? AND PUYENO <> ?"_s,
                      { fresh, puyeNo })
                    .toInt()
                > 0)
                throw Refusal { fresh + u" nolu Kart Başka Bir Üyeye Verilmiş."_s };
            db.execute(u"UPDATE PUYE SET KARTNO = ? WHERE PUYENO = ?"_s, { fresh, puyeNo });
            // The person rows carry no member number in this condition; they are reached through
            // REZKISIVIRODORA, where KartBas stored it.
            db.execute(u"UPDATE REZKISI SET MKARTNO = ? WHERE REZKISIID IN (SELECT REZKISIID "_s
                       u"FROM REZKISIVIRODORA WHERE PUYENO = ?)"_s,
                { fresh, puyeNo });
            // SQL reads the right-hand sides from the row as it was, so IPTALKARTNO receives the
            // old number although KARTNO changes in the same statement: moving 1001 to 1002 leaves
            // IPTALKARTNO 1001 and KARTNO 1002.
            db.execute(u"UPDATE GIRISKART SET IPTALKARTNO = KARTNO, KARTNO = ? "_s
                       u"WHERE PUYENO = ? AND ILKTARIH = "_s
                    + SqlTarih(m_sdm),
                { fresh, puyeNo });
            transaction.commit();
        } catch (const Refusal &r) {
            m_sdm.ShowMessageForm(r.message);
            return false;
        }
        // Set after the commit, so a refused change never sends the new number to the printer.
        card = fresh;
    }
    // A plain reprint of an active line that has no card yet ends here, without a message.
    if (card.isEmpty())
        return false;
    yaziciyaGonder(card);
    return true;
}

int UyeKarti::ResimKaydet(int puyeNo, const QByteArray &resim)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    vp::sql::ScopedTransaction transaction(db);
    // A line without a photo has a NULL PRESIMID, which reads as 0 and leads to a new row below.
    const int current
        = db.scalar(u"SELECT PRESIMID FROM PUYE WHERE PUYENO = ?"_s, { puyeNo }).toInt();
    TDDSet photo(nullptr, &m_sdm);
    photo.eTableName = u"PRESIM"_s;
    photo.addFields(tables::pResim());
    photo.eFilter = u"PRESIMID = "_s + n(current);
    photo.open();
    // Both conditions count: a PRESIMID whose row no longer exists also gets a new row instead of
    // an edit.
    if (current > 0 && !photo.atEnd()) {
        photo.edit();
    } else {
        photo.append();
        photo.fieldByName(u"PUYENO"_s).setValue(puyeNo);
    }
    photo.fieldByName(u"RESIM"_s).setValue(resim);
    photo.post();
    // Read after the post and written to the line in both cases; after an edit this repeats the
    // value already there.
    const int id = photo.fieldByName(u"PRESIMID"_s).AsInteger();
    db.execute(u"UPDATE PUYE SET PRESIMID = ? WHERE PUYENO = ?"_s, { id, puyeNo });
    transaction.commit();
    return id;
}

// The photo is found through the PRESIMID on the line, not through PRESIM.PUYENO, so other photo
// rows of the same member are not considered.
QByteArray UyeKarti::Resim(int puyeNo)
{
    TDDSet photo(nullptr, &m_sdm);
    photo.eTableName = u"PRESIM"_s;
    photo.addFields(tables::pResim());
    photo.eFilter = u"PRESIMID IN (SELECT PRESIMID FROM PUYE WHERE PUYENO = "_s + n(puyeNo) + u')';
    photo.open();
    return photo.atEnd() ? QByteArray() : photo.fieldByName(u"RESIM"_s).Value().toByteArray();
}

bool UyeKartKontrol(TFDM &dm, const QString &kartNo, UyeKartBilgisi &out)
{
    TFSDM &sdm = dm.sdm();
    vp::sql::SqlConnection &db = sdm.DB;
    // Cleared before the first check, so a refused card does not leave the previous member's data
    // with the caller.
    out = {};
    const QString card = kartNo.trimmed();
    if (card.isEmpty())
        return false;
    if (!dm.KartTuruKontrol(KartAileGiris, KartKullanimUyelik, card)) {
        sdm.ShowMessageForm(u"Kart Tipi Üyelik Değildir."_s);
        return false;
    }
    // The values are read by position below, so the column order must stay in step with the
    // indexes. If several active lines hold the card, the lowest PUYENO is taken.
    QSqlQuery &q = db.query(u"SELECT PUYENO, ADI, SOYADI, CINSIYETI, MESLEK, MHALI, "_s
                            u"EVLILIKYILDONUMU, DTARIHI, KANGRUBU, EMAIL1, EMAIL2, EVADRES0, "_s
                            u"EVADRES1, EVILCE, EVIL, EVTEL FROM PUYE WHERE KARTNO = ? AND "_s
                            u"DURUM = ? ORDER BY PUYENO"_s,
        { card, UyeDurumAktif });
    // The cached statement lets go of its read once the reading is done.
    const auto finishQ = qScopeGuard([&q] { q.finish(); });
    if (!q.next()) {
        sdm.ShowMessageForm(u"Üye Kaydı Bulunamadı"_s);
        return false;
    }
    out.PUYENO = q.value(0).toInt();
    out.ADI = q.value(1).toString();
    out.SOYADI = q.value(2).toString();
    out.CINSIYETI = q.value(3).toString();
    out.MESLEK = q.value(4).toString();
    out.MHALI = q.value(5).toString();
    out.EVLILIKYILDONUMU = tarihMetni(q.value(6));
    out.DTARIHI = tarihMetni(q.value(7));
    out.KANGRUBU = q.value(8).toString();
    out.EMAIL1 = q.value(9).toString();
    out.EMAIL2 = q.value(10).toString();
    QStringList address;
    // Positions 11 to 14 are EVADRES0, EVADRES1, EVILCE and EVIL. Empty parts are dropped before
    // joining, so a missing second line leaves no double space.
    for (int i = 11; i <= 14; ++i) {
        const QString part = q.value(i).toString().trimmed();
        if (!part.isEmpty())
            address << part;
    }
    out.EVADRES = address.join(u' ');
    out.EVTEL = q.value(15).toString();
    out.resim = UyeKarti(dm).Resim(out.PUYENO);

    const QString today = SqlTarih(sdm);
    QSqlQuery &k = db.query(
        u"SELECT GIRISKARTID, GSAAT FROM GIRISKART WHERE KARTNO = ? AND ILKTARIH = "_s + today,
        { card });
    // The cached statement lets go of its read once the reading is done.
    const auto finishK = qScopeGuard([&k] { k.finish(); });
    // Without a day card row for today the member is still reported as found, but no entry is
    // marked.
    if (!k.next())
        return true;
    const int id = k.value(0).toInt();
    const QString gsaat = k.value(1).toString().trimmed();
    // A recorded time means that the member is already in. The row is left as it is, and the
    // answer stays true because the member data is valid.
    if (!gsaat.isEmpty()) {
        sdm.ShowMessageForm(u"Üye Giriş Yapmış. Giriş Saati:"_s + gsaat);
        return true;
    }
    db.execute(u"UPDATE GIRISKART SET GIRDI = -1 WHERE GIRISKARTID = ?"_s, { id });
    return true;
}

} // namespace vp::park
