// The back-office work on the park's folio persons: a spending card replaced, a posting
// reversed, the free-menu right toggled, a guest looked up with the point-of-sale spending, a
// card block lifted, and the credit left on unreturned cards booked as revenue.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class TFDM;
class TFSDM;
namespace vp::sql {
class SqlConnection;
}

namespace vp::park {

/// The setting of the access code asked before a reversal and before the free-menu toggle.
inline const QString MuhasebeSifreBolumu = QStringLiteral("Aqua Şifre");
inline const QString MuhasebeSifreAnahtari = QStringLiteral("Muhasebe İşlem Değişiklik Şifresi");
/// The departments whose postings may be reversed, as quoted codes joined by commas.
inline const QString IadeDepartmanBolumu = QStringLiteral("FolyoIslem");
inline const QString IadeDepartmanAnahtari
    = QStringLiteral("Folyo Islem Iade Yapilabilecek Departmanlar");
inline const QString IadeDepartmanVarsayilan = QStringLiteral("'50','51','52','60'");
/// The refund mark of a reversal's copy (FOLYOISL.IADE).
inline const QString IadeKopyaIsareti = QStringLiteral("D");
/// KAYIPKART.ACIKLAMA of the two card replacements.
inline const QString KayipKartNedeni = QStringLiteral("Kayip Kart");
inline const QString ManyetikBozukNedeni = QStringLiteral("Manyetigi Bozulan Kart");

/// The department codes of the reversible-department setting: the quoted codes of the text,
/// without quotes and blanks.
QStringList iadeDepartmanlari(const QString &settingText);

/// The point-of-sale tables the folio views read (FISARSIV, QMUH_ADISYONISLEM).
void ensurePosTables(vp::sql::SqlConnection &connection);

/// The views the folio screens read: the day's folio balance (its left-on-the-field column on
/// the department of the setting) and the postings with the point-of-sale bills' items.
void ensureFolyoViews(TFSDM &sdm, const QString &sahadaKalanDept);
QString gunlukFolyoBalansViewSql(const QString &sahadaKalanDept);
QString posFolyoIslViewSql();

/// The commands of the park folio list on the selected person and posting.
class ParkFolyo
{
public:
    explicit ParkFolyo(TFDM &dm);

    /// The selected person's spending card replaced by `newCard` (read at the prompt "Kartı
    /// Okutunuz"), the old card filed as lost with `reason`, in one transaction; the person keeps
    /// its postings and with them its credit. An empty card stops silently; a card the card
    /// check refuses, or one an open folio's other person holds, is refused with the reason and
    /// changes nothing. A database error rolls back after "İşlem Durduruldu.".
    bool KartDegistir(int rezKisiId, const QString &newCard, const QString &reason);

    /// The posting `counter` reversed by its negative copy (IADE "D"), after the checks and the
    /// access code and the question. A posting is reversed once; a reversal is not reversed.
    bool IslemIade(int counter);

    /// The reversal's checks without the code and the question; false after the reason.
    bool iadeEdilebilir(int counter);

    /// MENU of the person's park record negated, in one transaction, after the access code and
    /// the question.
    bool FreeMenuDegistir(int rezKisiId);

private:
    bool erisimKodu(const QString &prompt);
    TFDM &m_dm;
    TFSDM &m_sdm;
};

/// What the customer query shows of a guest.
struct MusteriBilgisi
{
    int REZKISIID = 0;
    QString AD = {};
    QString SOYAD = {};
    QString MKARTNO = {};
    QDate CITARIHI = {};
    QDate COUTTARIHI = {};
    /// The entry card of today's day card row of the spending card.
    QString girisKart = {};
    int URUNFREE[4] = { 0, 0, 0, 0 };
    int URUNFREEKALAN[4] = { 0, 0, 0, 0 };
    /// "Menülü", "Menü Almış" or empty.
    QString menu = {};
    /// "Blokeli" or empty.
    QString bloke = {};
};

/// The customer query: a guest by spending card or by person number.
class MusteriSorgula
{
public:
    explicit MusteriSorgula(TFDM &dm);

    /// The person of an open folio who holds the card (REZKISIID 0 when none).
    MusteriBilgisi kartIle(const QString &kartNo);
    /// The person of the typed number; false after "RezKisiID Sistemde Tanımlı Değildir." when
    /// the text is no whole number or no person has it.
    bool kisiIle(const QString &text, MusteriBilgisi &out);
    /// The block of the person's card lifted (BLOKE 0).
    void blokeKaldir(int rezKisiId);
    /// The person's postings and bill items, as QAQ_POS_FOLYOISL gives them, oldest first.
    QString detaySql(int rezKisiId) const;

private:
    MusteriBilgisi oku(int rezKisiId);
    TFDM &m_dm;
    TFSDM &m_sdm;
};

/// The daily folio balance list and its command.
class FolyoBalans
{
public:
    explicit FolyoBalans(TFDM &dm);
    /// The list's query over qAQ_GUNLUK_FOLYO_BALANS.
    QString listeSql() const;
    /// "Turnikeden Çıkmayanlara Sahada Kalan Geliri Bas": for every person whose balance is
    /// below 0, the credit left posted as revenue on the left-on-the-field department, all in
    /// one transaction. The number of postings written.
    int SahadaKalanGeliriBas();

private:
    TFDM &m_dm;
    TFSDM &m_sdm;
};

} // namespace vp::park
