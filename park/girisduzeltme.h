// The corrections of a stored entry sale: cancelling an entry card, lifting a card's block,
// changing the agency or the voucher, switching a card between free and paid and re-pricing an
// agency entry with its daily-folio postings; each correction is one transaction with its log rows.
#pragma once

#include <QDate>
#include <QString>

#include <functional>

class TFDM;
class TFSDM;

namespace vp::park {

/// The operation password of the corrections (section "Sistem"); none is asked while it is empty.
inline const QString GirisIslemleriSifresi = QStringLiteral("Giris Islemleri");
/// The operation password of a card cancellation; the corrections' password when it is not set.
inline const QString GirisKartiIptalSifresi = QStringLiteral("Giriş Kartı İPTAL Şifresi");

/// The change log of entries and entry cards: one LOG row with the day, the time, the table, the
/// row id as KAYITNO, the user code as USER, the action ("YENILE" or "IPTAL") as ISLEM and
/// "SP_AQUA_LOG" as DEGISIKLIK. SQL Server runs the stored procedure that ensureParkViews
/// creates; SQLite and PostgreSQL run the procedure's INSERT as it stands. An error propagates,
/// so that the correction that logs goes back with it.
void SP_AQUA_LOG(
    TFSDM &sdm, const QString &table, int id, const QString &userCode, const QString &action);
/// The body of the SQL Server procedure SP_AQUA_LOG (after its name).
QString aquaLogProcedureBody();

/// The rules of the entry lists' corrections on the park module's main connection. Every
/// command asks its question and password as the list screens do through the shared module's
/// interaction, returns true when it changed something, and shows its refusals; a database error
/// propagates after everything it began was rolled back. The posting context of the park module
/// is put back after a re-pricing.
class TGirisDuzeltme
{
public:
    explicit TGirisDuzeltme(TFDM &dm);

    /// The list's base filter of "Giriş Bul": the entries that have a card with that KARTNO or
    /// GKARTNO.
    static QString GirisBulFiltresi(const QString &kartNo);
    /// The base filter after a cancelled agency change: rows never edited.
    static QString DuzeltilmemisFiltresi();

    bool GunlukKayitMi(const QDate &date);
    /// True when the entry's day is the program date; else "Sadece Günlük Kayıtlarda Yapılır.".
    bool GunlukKayitKontrol(const QDate &date);
    /// True when the day is the program date; else "Sadece Günlük Kayıtlarda İşlem
    /// Yapılıabilir.".
    bool GunlukIslemKontrol(const QDate &date);

    /// "Acenta Giriş Fiyatlandır" on the entry of the selected row.
    bool AcentaGirisFiyatlandir(int girisId);
    /// The first half of "Acenta Değiştir": the password and the entry's checks, before the
    /// agency list opens.
    bool AcentaDegistirKontrol(int girisId);
    /// The second half: the question and the re-pricing with the picked agency.
    bool AcentaDegistir(int girisId, int acentaId);
    /// "Giriş Kart İptali" of the entry-card list on the selected card.
    bool GirisKartIptali(int girisKartId);
    /// "Bloke Kaldır" on the selected card.
    bool BlokeKaldir(int girisKartId);
    /// "Voucher Değişikliği": the new voucher is asked after the password and the question.
    bool VoucherDegisikligi(int girisId);
    /// "Giriş Free <> Normal Değiştir" on the selected card.
    bool FreeNormalDegistir(int girisKartId);
    /// "Giriş Kart İptali" of the entry list: the card read must be one of the entry's cards,
    /// which is then cancelled as the entry-card list cancels it (its password and checks).
    bool KartOkutarakIptal(int girisId);

    /// Re-prices the entry with the agency's prices and rewrites its lines on the daily folio of
    /// the entry's day, inside the caller's transaction. Throws Reddedildi for a currency without
    /// a rate of the program date.
    void AcentaGirisiniFiyatla(int girisId, int acentaId);
    /// Deletes the entry's lines (CARIID) of the folio.
    void FolyoIslemleriniSil(int girisId, int folyoNo);
    /// Dates the entry's lines of the folio with the entry's day.
    void FolyoIslemTarihiniGuncelle(int girisId, int folyoNo, const QDate &day);

    /// A correction refused inside its transaction, told once it is rolled back.
    struct Reddedildi
    {
        QString mesaj;
    };

private:
    bool sifre(const QString &title, const QString &defaultPassword = QString());
    bool girisSifresi();
    /// Runs a correction in one transaction under the entry's lock; a refusal is shown after the
    /// rollback.
    bool duzelt(int girisId, const std::function<void()> &body);
    void logla(const QString &table, int id, const QString &action);
    /// Entry id of a card; 0 when the card is gone.
    int kartinGirisi(int girisKartId);
    void kilitle(int girisId);
    void editDamgasi(const QString &table, const QString &keyColumn, int id);

    TFDM &m_dm;
    TFSDM &m_sdm;
    /// What a re-pricing tells once its transaction is committed.
    QString m_sonMesaj;
};

} // namespace vp::park
