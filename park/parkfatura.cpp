/*
 * Creates, checks, stores, cancels, deletes and exports the park's invoices. An invoice travels as
 * a Fatura with its list of lines: the field handlers change it in memory, kaydet validates it and
 * recomputes the totals, yaz writes header and lines, and oku reads them back. Batch runs make
 * invoices from prepaid bar bills, unbilled spending and agency entries, and link the source rows
 * in the same transaction so that nothing is billed twice. Line amounts are held before VAT.
 * ReadEInvoiceWorkingMethod has to run before e-invoice recipients are detected, because the
 * shared method starts at 0, which turns detection off.
 */
#include "park/parkfatura.h"

#include "core/formrights.h"
#include "core/invoicetotals.h"
#include "core/loginstate.h"
#include "core/programidentity.h"
#include "core/sqlquote.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>

#include <atomic>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    // One value for the whole process, atomic so that it can be read from another thread. It stays
    // 0 until ReadEInvoiceWorkingMethod has succeeded.
    std::atomic<int> g_workingMethod { 0 };

    // Configuration section names. The trailing underscore keeps the constant apart from the type
    // Fatura.
    const QString Fatura_ = u"Fatura"_s;
    const QString EFaturaEnt = u"EFaturaEnt"_s;

    /// The most invoices one spending run makes.
    constexpr int HarcamaFaturaSiniri = 32;
    /// PFATTURID of spending and agency invoices.
    constexpr int HarcamaFaturaTuru = 4;
    constexpr int AcentaFaturaTuru = 6;
    /// The VAT rate of agency entry lines, whatever the entry.
    constexpr int AcentaKdv = 18;

    // Gives "3,7,9" for use inside IN (...). The ids are integers and need no quoting. An empty
    // list gives an empty string, and IN () is not valid SQL, so callers need at least one id.
    QString idList(const QList<int> &ids)
    {
        QStringList parts;
        for (int id : ids)
            parts << QString::number(id);
        return parts.join(u',');
    }

    QString number(double x) { return TFSDM::FloatToSqlStr(x); }

    /// A time of day as the park stores it: on the day the date-time numbering starts from.
    QDateTime saatDegeri(const QTime &t) { return QDateTime(QDate(1899, 12, 30), t); }

    /// Column names and their SQL values of one row.
    struct Row
    {
        // The two lists run in parallel: the value at an index belongs to the name at the same
        // index. Filling them through add keeps them in step.
        QStringList names;
        QStringList values;
        // The value goes into the statement as it stands, so it must already be an SQL literal or
        // NULL. text() quotes its argument and num() formats it before coming here.
        void add(const QString &name, const QString &value)
        {
            names << name;
            values << value;
        }
        void text(const QString &name, const QString &value) { add(name, SqlQuote(value)); }
        void num(const QString &name, double value) { add(name, number(value)); }
        QString insert(const QString &table) const
        {
            return u"INSERT INTO "_s + table + u" ("_s + names.join(u", "_s) + u") VALUES ("_s
                + values.join(u", "_s) + u')';
        }
        // Builds "UPDATE T SET A=1, B='x' WHERE ..." from the same pairs that insert uses, so that
        // one filled row serves both statements. The where text is taken as given and must not be
        // empty.
        QString update(const QString &table, const QString &where) const
        {
            QStringList sets;
            for (qsizetype i = 0; i < names.size(); ++i)
                sets << names[i] + u'=' + values[i];
            return u"UPDATE "_s + table + u" SET "_s + sets.join(u", "_s) + u" WHERE "_s + where;
        }
    };

} // namespace

// --- E-invoice services ---------------------------------------------------------------------

void ReadEInvoiceWorkingMethod(TFSDM &sdm)
{
    // This setting serves as the default for the method below. An installation that has only
    // "Entegrator Kullaniliyor" = 1 therefore gets method 1, and one with neither setting gets 0.
    const QString integrator
        = sdm.ReadConfigValue(EFaturaEnt, u"Entegrator Kullaniliyor"_s, u"0"_s);
    const QString method = sdm.ReadConfigValue(u"EFatura"_s,
        u"EFatura Calisma Yontemi (0=Yok,1=Entegrator,2=Portal,3=DirekEnt)"_s, integrator);
    bool ok = false;
    const int value = method.trimmed().toInt(&ok);
    // Text that is not a whole number, an empty one included, throws before the store below, so
    // the method in force stays as it was.
    if (!ok)
        throw std::invalid_argument(
            (u"'"_s + method + u"' is not a valid integer value"_s).toStdString());
    g_workingMethod = value;
}

int EInvoiceWorkingMethod() { return g_workingMethod; }

namespace {
    // E-archive needs both a program date in 2016 or later and the setting at exactly "1".
    bool eArsivAktif(TFSDM &sdm)
    {
        return sdm.ProgramDate().year() >= 2016
            && sdm.ReadConfigValue(EFaturaEnt, u"EArsiv Aktif"_s, u"0"_s) == u"1"_s;
    }

    // Returns the shared tail of a query, from FROM onward; the caller puts its own select list in
    // front. Blanks are taken out of the tax number. The date bound is the start of the next day,
    // so a firm registered at any hour of the invoice's day already counts. An invalid date means
    // the program date.
    QString vknSql(TFSDM &sdm, const QString &vkn, const QDate &date)
    {
        QString v = vkn;
        v.remove(u' ');
        const QDate d = date.isValid() ? date : sdm.ProgramDate();
        return u" FROM EFATURA_FIRMA WITH(NOLOCK) WHERE VDNO="_s + SqlQuote(v)
            + u" AND KAYITTARIHI<"_s + sdm.SqlDateLiteral(d.addDays(1));
    }
} // namespace

// True does not prove that the number is registered: with e-archive active the answer is true for
// an unregistered number too, and alias is then empty. EDevletDurumForVkn tells the two cases
// apart. When there are several mailboxes, alias is the one with the lowest ID and aliases
// receives them all.
bool IsEInvoiceRecipient(
    TFSDM &sdm, const QString &vkn, QString &alias, QStringList *aliases, const QDate &date)
{
    alias.clear();
    if (aliases)
        aliases->clear();
    QSqlQuery q = sdm.DBSetup.query(u"SELECT KODU"_s + vknSql(sdm, vkn, date) + u" ORDER BY ID"_s);
    bool found = false;
    while (q.next()) {
        if (!found)
            alias = q.value(0).toString();
        found = true;
        if (aliases)
            *aliases << q.value(0).toString();
    }
    return found || eArsivAktif(sdm);
}

// 1 is a registered e-invoice firm, 2 an unregistered one that falls under e-archive, and 0
// neither. Registration is tested first, so it wins when both apply. The invalid date passed here
// means the program date.
int EDevletDurumForVkn(TFSDM &sdm, const QString &vkn)
{
    if (sdm.DBSetup.scalar(u"SELECT COUNT(*)"_s + vknSql(sdm, vkn, {})).toInt() > 0)
        return 1;
    return eArsivAktif(sdm) ? 2 : 0;
}

// --- The record -----------------------------------------------------------------------------

ParkFaturalari::ParkFaturalari(TFDM &dm)
    : m_dm(dm)
    , m_sdm(dm.sdm())
{
}

void ParkFaturalari::hazirla() { ensureParkInvoiceObjects(m_sdm); }

QString ParkFaturalari::ayar(const QString &section, const QString &key, const QString &def)
{
    return m_sdm.ReadConfigValue(section, key, def);
}

// Only the exact text "1" is on; "01", " 1" or "true" count as off.
bool ParkFaturalari::ayarAcik(const QString &section, const QString &key, const QString &def)
{
    return ayar(section, key, def) == u"1"_s;
}

// Takes the next invoice number from a counter: the general one when the agency and front office
// share their numbers, otherwise the back office's. Each call asks the counter anew, so callers
// call it once per invoice.
QString ParkFaturalari::FaturaNoVer()
{
    QString name = ayarAcik(Fatura_, u"Faturada Acenta ve Onburo Ayni No Kullan"_s, u"0"_s)
        ? SayacGenelFatura
        : SayacArkaBuroFatura;
    // A counter is one counter whatever the letter case of its name: the spelling stored first
    // is the one drawn from.
    const QString stored
        = m_sdm.DB
              .scalar(u"SELECT MIN(TABLENAME) FROM SAYACLAR WHERE UPPER(TABLENAME)="_s
                  + SqlQuote(name.toUpper()))
              .toString();
    if (!stored.isEmpty())
        name = stored;
    return QString::number(m_sdm.NextCounterValue(name));
}

// Fills the defaults of a new sales invoice dated on the program date. The invoice number is drawn
// here already, not at saving.
Fatura ParkFaturalari::yeniFatura()
{
    Fatura f;
    f.CARITURID = 0;
    f.FISTURID = FisTuruSatis;
    f.TARIH = m_sdm.ProgramDate();
    f.SAAT = QTime::currentTime();
    f.EDEVLETDURUM = 0;
    f.EDEVLET_ILETIMYONTEMI = u"KAĞIT"_s;
    // 0 stands for the setting's "Temel"; any other text gives 1. The blank before the closing
    // quote belongs to the setting's name.
    f.EFATTURU
        = ayar(EFaturaEnt, u"Varsayılan Fatura Türü (Ticari/Temel) "_s, u"Temel"_s) == u"Temel"_s
        ? 0
        : 1;
    f.FATNO = FaturaNoVer();
    if (ayarAcik(Fatura_, u"Standart Damga Vergisi Eklensin"_s, u"0"_s))
        f.DV = standartDamgaVergisi();
    return f;
}

// Read in the system's locale, since the setting is written with a decimal comma like its default
// "0,4". Text the locale cannot read gives 0, so no stamp duty is added.
double ParkFaturalari::standartDamgaVergisi()
{
    bool ok = false;
    const double dv = QLocale::system().toDouble(
        ayar(Fatura_, u"Sandart Damga Vergisi Tutari"_s, u"0,4"_s), &ok);
    return ok ? dv : 0;
}

FaturaSatiri ParkFaturalari::yeniSatir() const
{
    FaturaSatiri s;
    s.ACIKLAMA = m_sdm.ReadConfigValue(Fatura_, u"Varsayilan Aciklama"_s, u"Konaklama Bedeli"_s);
    bool ok = false;
    // Unlike the stamp duty, this is read with a decimal point whatever the locale; unreadable
    // text falls back to 8.
    const double kdv = m_sdm.ReadConfigValue(Fatura_, u"Varsayilan KDV"_s, u"8"_s).toDouble(&ok);
    s.KDV = ok ? kdv : 8;
    return s;
}

// Copies the chosen account's billing data over the invoice. When PARK_CARI has no such row the
// fields keep their contents, but TURADI is set in either case.
void ParkFaturalari::cariSecildi(Fatura &f)
{
    QSqlQuery q = m_sdm.DB.query(u"SELECT UNVANI, ADRES1, ADRES2, EFATURA_PKUTUSU, VD, VDNO, "_s
                                 u"ULKE, TEL1, FAX, EMAIL, FIND, VADEGUN FROM PARK_CARI "_s
                                 u"WITH(NOLOCK) WHERE CARIID="_s
        + QString::number(f.CARIID));
    if (q.next()) {
        f.UNVANI = q.value(0).toString();
        f.ADRES1 = q.value(1).toString();
        f.ADRES2 = q.value(2).toString();
        f.EFATURA_PKUTUSU = q.value(3).toString();
        f.VD = q.value(4).toString();
        f.VDNO = q.value(5).toString();
        f.ULKEKODU = q.value(6).toString();
        f.TEL = q.value(7).toString();
        f.FAX = q.value(8).toString();
        f.EMAIL = q.value(9).toString();
        f.INDORAN = q.value(10).toDouble();
        // The due date counts from the invoice date, so TARIH must be set before the account is
        // chosen: with VADEGUN 30 an invoice falls due 30 days after TARIH.
        f.VADE = f.TARIH.addDays(q.value(11).toInt());
    }
    q.finish();
    // Positive account ids are agencies, which have two more contact fields of their own; zero and
    // negative ids are not looked up there.
    if (f.CARIID > 0) {
        f.TURADI = u"ACENTA"_s;
        QSqlQuery a
            = m_sdm.DB.query(u"SELECT YETKILI, WEB FROM PACENTA WITH(NOLOCK) WHERE ACENTAID="_s
                + QString::number(f.CARIID));
        if (a.next()) {
            f.YETKILI = a.value(0).toString();
            f.WEB = a.value(1).toString();
        }
    } else {
        f.TURADI = u"UYE"_s;
    }
}

// Recomputes the header totals from the lines, so it must run after each change of amount, rate or
// discount. A line of 100 with INDORAN 10 adds 100 to TOPLAM and 10 to INDTUTAR, and hands a net
// of 90 to invoiceTotalsFromNets with its VAT and withholding rates. TOPLAM is thus before
// discount and GTOPLAM after it. The sums are rounded at the end, not line by line.
void ParkFaturalari::FaturaToplamlariniHesapla(Fatura &f)
{
    QList<vp::VatLine> nets;
    double toplam = 0;
    double indirim = 0;
    for (const FaturaSatiri &s : std::as_const(f.satirlar)) {
        const double d = s.TUTAR * f.INDORAN / 100;
        toplam += s.TUTAR;
        indirim += d;
        nets << vp::VatLine { s.KDV, s.TUTAR - d, s.TEVKIFATORANI };
    }
    const vp::InvoiceTotals t = vp::invoiceTotalsFromNets(nets);
    f.TOPLAM = Yuvarla2(toplam);
    f.INDTUTAR = Yuvarla2(indirim);
    f.KDV = t.kdv;
    f.GTOPLAM = Yuvarla2(t.toplam + t.kdv);
    // Without a rate the foreign total cannot be computed and keeps its earlier value.
    if (f.KUR > 0)
        f.DGTOPLAM = Yuvarla2(f.GTOPLAM / f.KUR);
}

// Turns a typed discount amount into the percentage that the totals work with: 25 on lines of 200
// gives 12.5. The recalculation then derives INDTUTAR again from that percentage.
void ParkFaturalari::indirimTutariGirildi(Fatura &f)
{
    double lines = 0;
    for (const FaturaSatiri &s : std::as_const(f.satirlar))
        lines += s.TUTAR;
    // With no amount to discount the percentage stays as it was.
    if (lines != 0)
        f.INDORAN = f.INDTUTAR * 100 / lines;
    FaturaToplamlariniHesapla(f);
}

// Sums the invoice by pairs of VAT and withholding rate. A line of 100 with a 10 percent discount,
// VAT 20 and withholding 50 adds a base of 90, VAT of 18 and withheld VAT of 9. The sums are left
// unrounded.
QList<KdvDurumu> ParkFaturalari::kdvDurumu(const Fatura &f)
{
    QList<KdvDurumu> rows;
    for (const FaturaSatiri &s : std::as_const(f.satirlar)) {
        auto it = std::find_if(rows.begin(), rows.end(), [&](const KdvDurumu &r) {
            return r.KDV == s.KDV && r.TEVKIFATORANI == s.TEVKIFATORANI;
        });
        if (it == rows.end()) {
            rows << KdvDurumu { s.KDV, s.TEVKIFATORANI };
            // Appending may move the list's storage, so the iterator is taken afresh and not
            // reused.
            it = rows.end() - 1;
        }
        const double matrah = s.TUTAR * (1 - f.INDORAN / 100);
        it->MATRAH += matrah;
        it->KDVTUTAR += matrah * s.KDV / 100;
        it->TEVKIFATTUTAR += matrah * s.KDV * (s.TEVKIFATORANI / 100) / 100;
    }
    // Lines arrive in invoice order; sorting by VAT rate and then withholding rate makes the
    // result independent of it.
    std::sort(rows.begin(), rows.end(), [](const KdvDurumu &a, const KdvDurumu &b) {
        return a.KDV != b.KDV ? a.KDV < b.KDV : a.TEVKIFATORANI < b.TEVKIFATORANI;
    });
    return rows;
}

// Decides between paper and electronic. EFATURADURUM 0 is paper, 1 is to be sent electronically,
// and 2 or more is already sent and closed to this decision. fromButton asks for a message when
// nothing can be done, and inserting suppresses the notice on a new invoice.
void ParkFaturalari::eTuruBelirle(Fatura &f, bool fromButton, bool inserting)
{
    if (f.VDNO.isEmpty())
        f.EFATURADURUM = 0;
    if (f.EFATURADURUM >= 2) {
        if (fromButton)
            m_sdm.ShowMessageForm(u"Bu Fatura E-FATURA Olarak Gönderilmiştir.\nİşlem Yapılamaz."_s);
        return;
    }
    // Only methods 1 to 3 lead to a lookup. With method 0, or without a tax number, the invoice
    // falls through to paper at the end.
    const int method = EInvoiceWorkingMethod();
    QString alias;
    if (method >= 1 && method <= 3 && !f.VDNO.isEmpty()
        && IsEInvoiceRecipient(m_sdm, f.VDNO, alias, nullptr, f.TARIH)) {
        f.EFATURADURUM = 1;
        // IsEInvoiceRecipient is also true for e-archive, so the kind has to be asked separately:
        // 1 for e-invoice, 2 for e-archive.
        const int kind = EDevletDurumForVkn(m_sdm, f.VDNO);
        // Another kind of e-document takes a number of its own.
        if (kind != f.EDEVLETDURUM && f.EDEVLETDURUM != 0)
            f.EFATNO.clear();
        f.EDEVLETDURUM = kind;
        f.EFATURA_PKUTUSU = alias;
        if (!inserting)
            m_sdm.ShowMessageForm(kind == 1
                    ? u"Vergi Numarası Girilen Firma E-FATURA Kullanıcısı,\nElektronik Olarak Kesilmelidir."_s
                    : u"E-ARŞİV Kapsamındasınız,\nElektronik Olarak Kesilmelidir."_s);
        return;
    }
    f.EFATURADURUM = 0;
    if (fromButton)
        m_sdm.ShowMessageForm(u"Vergi Numarası Girilen Firma E-FATURA Kullanıcısı Değildir."_s);
}

// Refuses a date other than the program date while the setting is on, which it is by default. An
// accepted date reruns the e-invoice decision, because a firm counts as registered only from its
// registration date. Passing inserting as true keeps that rerun quiet.
bool ParkFaturalari::tarihDegisti(Fatura &f, const QDate &tarih)
{
    // The same text is both the setting's name and the message shown, so changing the wording,
    // even its full stop, would look up another setting.
    const QString key = u"Sadece Program Tarihinde Fatura Kesilebilir."_s;
    if (ayarAcik(Fatura_, key, u"1"_s) && tarih != m_sdm.ProgramDate()) {
        m_sdm.ShowMessageForm(key);
        return false;
    }
    f.TARIH = tarih;
    eTuruBelirle(f, false, true);
    return true;
}

// MAX yields one row in any case: one description when a code has several, and an empty string
// when it has none.
QString ParkFaturalari::kodAciklamasi(const QString &kodu)
{
    return m_sdm.DBSetup
        .scalar(
            u"SELECT MAX(ACIKLAMA) FROM KDVMUAFTANIM WITH(NOLOCK) WHERE KODU="_s + SqlQuote(kodu))
        .toString();
}

// Sets a line to zero VAT with the configured exemption code and text. The header's code and text
// are replaced too, even when already filled; satirKdvsizlikKodu by contrast only fills an empty
// header. satir must be a valid index.
void ParkFaturalari::satirKdvSifir(Fatura &f, int satir)
{
    FaturaSatiri &s = f.satirlar[satir];
    s.KDV = 0;
    s.KDVSIZLIKKODU = ayar(EFaturaEnt, u"KDV Sifir Ise Varsayilan KDVsizlik Kodu"_s, {});
    s.KDVACIKLAMA = ayar(EFaturaEnt, u"KDV Sifir Ise Varsayilan KDVACIKLAMA"_s, {});
    f.KDVSIZLIKKODU = s.KDVSIZLIKKODU;
    f.KDVACIKLAMA = s.KDVACIKLAMA;
}

void ParkFaturalari::satirKdvsizlikKodu(Fatura &f, int satir, const QString &kodu)
{
    FaturaSatiri &s = f.satirlar[satir];
    s.KDVSIZLIKKODU = kodu;
    // Clearing the code stops here, so the line's description and the header keep what they had.
    if (kodu.trimmed().isEmpty())
        return;
    s.KDVACIKLAMA = kodAciklamasi(kodu);
    // The header takes the code of the first line that has one; later lines do not displace it.
    if (f.KDVSIZLIKKODU.trimmed().isEmpty()) {
        f.KDVSIZLIKKODU = s.KDVSIZLIKKODU;
        f.KDVACIKLAMA = s.KDVACIKLAMA;
    }
}

// Looks the code up from the chosen description. A description that is not in the table empties
// the code, while an empty description leaves it alone.
void ParkFaturalari::satirTevkifatAciklama(Fatura &f, int satir, const QString &aciklama)
{
    FaturaSatiri &s = f.satirlar[satir];
    s.TEVKANUNACIKLAMA = aciklama;
    if (aciklama.trimmed().isEmpty())
        return;
    s.TEVKANUNKODU
        = m_sdm.DBSetup
              .scalar(u"SELECT MAX(KODU) FROM KDVMUAFTANIM WITH(NOLOCK) WHERE ACIKLAMA="_s
                  + SqlQuote(aciklama))
              .toString();
}

void ParkFaturalari::satirTevkifatKodu(Fatura &f, int satir, const QString &kodu)
{
    FaturaSatiri &s = f.satirlar[satir];
    s.TEVKANUNKODU = kodu;
    // A description already present is kept, so only a missing one is filled from the code.
    if (!kodu.trimmed().isEmpty() && s.TEVKANUNACIKLAMA.trimmed().isEmpty())
        s.TEVKANUNACIKLAMA = kodAciklamasi(kodu);
}

// Returns a pair in every case, code first and title second, so the caller can index both. Account
// 0 shows as the general agency on a stored invoice and as blank on one being entered.
QStringList ParkFaturalari::CariBilgisiGoster(const Fatura &f, bool inserting)
{
    if (f.CARIID != 0) {
        QSqlQuery q
            = m_sdm.DB.query(u"SELECT KODU, UNVANI FROM OTEL_CARI WITH(NOLOCK) WHERE CARIID="_s
                + QString::number(f.CARIID));
        if (q.next())
            return { q.value(0).toString(), q.value(1).toString() };
        return { QString(), QString() };
    }
    if (!inserting)
        return { u"GENEL ACENTA"_s, u"GENEL"_s };
    return { QString(), QString() };
}

// Changes the branch by the invoice's kind, and only if the setting is on and at least one OTEL
// row takes its e-invoice data from the branch. The order of the tests matters: the table's
// existence is checked before it is queried.
void ParkFaturalari::turDegisti(Fatura &f)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    if (!ayarAcik(Fatura_, u"Fatura Turune Gore Sube Otomatik Degissin"_s, u"0"_s)
        || !db.tableExists(u"OTEL"_s)
        || db.scalar(u"SELECT MAX(CASE WHEN EFATURA_SUBEDENOKU=1 THEN 1 ELSE 0 END) FROM OTEL"_s)
                .toInt()
            != 1)
        return;
    // The lowest branch id is the default of the setting. The setting's name begins with the kind,
    // as in "ACENTA Faturasi Icin Sube Id"; text that is no number gives branch 1.
    const QString first = db.scalar(u"SELECT MIN(SUBEID) FROM SUBELER WITH(NOLOCK)"_s).toString();
    bool ok = false;
    const int sube
        = ayar(Fatura_, f.TURADI + u" Faturasi Icin Sube Id"_s, first).trimmed().toInt(&ok);
    f.SUBEID = ok ? sube : 1;
}

// The e-invoice decision comes first, because a number is drawn only if the invoice stays on
// paper, has a tax number and has no invoice number yet.
void ParkFaturalari::vdnoDegisti(Fatura &f, bool inserting)
{
    eTuruBelirle(f, false, inserting);
    if (f.EFATURADURUM == 0 && !f.VDNO.isEmpty() && f.FATNO.isEmpty())
        f.FATNO = FaturaNoVer();
}

// Treats the line's amount as including VAT and takes it out: 108 at 8 percent becomes 108 / 108 *
// 100 = 100. Each call strips the VAT again, so it must run once per entered amount.
void ParkFaturalari::kdvAyir(Fatura &f, int satir)
{
    FaturaSatiri &s = f.satirlar[satir];
    s.TUTAR = s.TUTAR / (s.KDV + 100) * 100;
    FaturaToplamlariniHesapla(f);
}

// Sets the invoice counter after the number last used. All input checks, the system password and
// the confirmation come before the transaction, so no lock is held while a person answers.
bool ParkFaturalari::sayacDuzelt(const QString &fatNo, bool onBuro)
{
    if (fatNo.trimmed().isEmpty()) {
        m_sdm.ShowMessageForm(u"Önce Fatura NoSunu Giriniz..."_s);
        return false;
    }
    bool ok = false;
    const qint64 no = fatNo.trimmed().toLongLong(&ok);
    if (!ok || no < 0) {
        m_sdm.ShowMessageForm(u"Fatura No Sayı Olmalıdır : "_s + fatNo);
        return false;
    }
    // The counters number every invoice of the park: only the system's holder moves them.
    if (!m_sdm.AskSystemPassword())
        return false;
    if (!m_sdm.ConfirmMessage(
            (onBuro ? u"Önbüro Fatura No Sayacı "_s : u"Acenta Fatura No Sayacı "_s) + fatNo
            + m_sdm.TranslateText(u" Yapılsın mı ? "_s)))
        return false;
    QString name = ayarAcik(Fatura_, u"Faturada Acenta ve Onburo Ayni No Kullan"_s, u"0"_s)
        ? SayacGenelFatura
        : onBuro ? u"Onbura Fatura No"_s
                 : u"ArkaBuro Fatura No"_s;
    vp::sql::SqlConnection &db = m_sdm.DB;
    {
        vp::sql::ScopedTransaction transaction(db);
        // One counter whatever the letter case of its name, as the numbers are drawn.
        const QString stored
            = db.scalar(u"SELECT MIN(TABLENAME) FROM SAYACLAR WHERE UPPER(TABLENAME)="_s
                    + SqlQuote(name.toUpper()))
                  .toString();
        if (!stored.isEmpty())
            name = stored;
        // fatNo is the last number used, so the counter stores the one after it: 1500 is entered
        // and 1501 stored.
        const QString next = QString::number(no + 1);
        // A counter that has no row yet is created when the update touches none; both statements
        // share the transaction.
        if (db.execute(
                u"UPDATE SAYACLAR SET SIRANO="_s + next + u" WHERE TABLENAME="_s + SqlQuote(name))
            == 0)
            db.execute(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ("_s + SqlQuote(name)
                + u", "_s + next + u')');
        transaction.commit();
    }
    m_sdm.ShowMessageForm(
        m_sdm.TranslateText(onBuro
                ? u"Önbüro İçin Son Kullanılan Fatura No Değiştirildi. Yeni Fatura No : "_s
                : u"Arkabüro İçin Son Kullanılan Fatura No Değiştirildi. Yeni Fatura No : "_s)
        + fatNo);
    return true;
}

namespace {
    /// The bar postings of prepaid bills still without invoice.
    const QString PosOdenmis
        = u" FROM FOLYOISL F WITH(NOLOCK) INNER JOIN FISARSIV A WITH(NOLOCK) "_s
          u"ON F.ADISYON = A.FISCOUNTER INNER JOIN DEPART D WITH(NOLOCK) ON F.DEPT = D.KODU "_s
          u"WHERE D.TUR = 'B' AND F.FATID IS NULL AND F.ADISYON IS NOT NULL "_s
          u"AND ISNULL(A.ONAKIT, 0) + ISNULL(A.OKK, 0) > 0"_s;
} // namespace

// The upper bound is the start of the day after "to", so postings at any hour of that last day are
// included. DISTINCT is needed because a bill usually has several postings.
QList<int> ParkFaturalari::posAdisyonlari(const QDate &from, const QDate &to)
{
    QList<int> ids;
    QSqlQuery q = m_sdm.DB.query(u"SELECT DISTINCT A.FISCOUNTER AS ADISYONID"_s + PosOdenmis
        + u" AND F.TARIH >= "_s + m_sdm.SqlDateLiteral(from) + u" AND F.TARIH < "_s
        + m_sdm.SqlDateLiteral(to.addDays(1)) + u" ORDER BY A.FISCOUNTER"_s);
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// Makes one invoice from a prepaid bill under an id the caller has drawn. It returns false when no
// unbilled bar posting is left. When called from posAdisyonFaturalari it runs inside that run's
// transaction.
bool ParkFaturalari::SPFO4_POS_ADISYON_FATURAKES(int adisyonId, int fatId)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    const QString bill = QString::number(adisyonId);
    const QString id = QString::number(fatId);
    vp::sql::ScopedTransaction transaction(db);
    // The bill's postings are taken first: a second desk on the same bill finds none left.
    if (db.execute(u"UPDATE FOLYOISL SET FATID="_s + id + u" WHERE ADISYON="_s + bill
            + u" AND FATID IS NULL AND DEPT IN (SELECT KODU FROM DEPART WHERE TUR='B')"_s)
        == 0)
        return false;
    // Comes after the postings are claimed, so a bill already taken by another desk uses up no
    // invoice number.
    Fatura f = yeniFatura();
    f.FATID = fatId;
    f.TURADI = u"HARCAMA"_s;
    f.UNVANI = u"Peşin Ödenmiş Adisyon"_s;
    f.ACIKLAMA = u"Adisyon No : "_s + bill;
    f.SIPARISNO = u"-"_s;
    // The postings hold amounts with VAT; a line holds its amount before VAT.
    QSqlQuery q = db.query(
        u"SELECT F.DEPT, MAX(D.ADI), F.GELIRGRUBU, MAX(ISNULL(G.KDV, ISNULL(D.KDV, 0))), "_s
        u"SUM(F.BORC), MAX(F.FOLYONO) FROM FOLYOISL F INNER JOIN DEPART D ON D.KODU = F.DEPT "_s
        u"LEFT OUTER JOIN GELIRGRUP G ON G.KODU = F.GELIRGRUBU WHERE F.FATID="_s
        + id + u" GROUP BY F.DEPT, F.GELIRGRUBU ORDER BY F.DEPT, F.GELIRGRUBU"_s);
    while (q.next()) {
        FaturaSatiri s;
        s.DEPT = q.value(0).toString();
        s.ACIKLAMA = q.value(1).toString();
        s.GELIRGRUP = q.value(2).toString();
        // The rate is that of the revenue group, or else the department's, or else 0.
        s.KDV = q.value(3).toDouble();
        // The postings' sum includes VAT, so a group of 108 at 8 percent becomes a line of 100.00.
        // The rounding is done per line, before the totals are summed.
        s.TUTAR = Yuvarla2(q.value(4).toDouble() / (1 + s.KDV / 100));
        s.KNO = q.value(5).toInt();
        s.DOVIZ = u"TL"_s;
        s.KUR = 1;
        f.satirlar << s;
    }
    q.finish();
    FaturaToplamlariniHesapla(f);
    // The id is already set, so yaz would take this for an existing invoice; the flag makes it
    // insert.
    yaz(f, true);
    transaction.commit();
    return true;
}

// Invoices all open prepaid bills of a period after two confirmations, the second one naming the
// count. It returns the ids of the invoices made; an empty list means the user declined or nothing
// was made.
QList<int> ParkFaturalari::posAdisyonFaturalari(const QDate &from, const QDate &to)
{
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    if (!m_sdm.ConfirmMessage(from.toString(format) + u'-' + to.toString(format)
            + u" arası fatura kesilmiş adisyonların faturaları oluşturulacaktır. Emin misiniz ?"_s))
        return {};
    // Read before the second question. A bill invoiced elsewhere while the user thinks is caught
    // later, when its postings can no longer be claimed.
    const QList<int> bills = posAdisyonlari(from, to);
    if (bills.isEmpty()) {
        m_sdm.ShowMessageForm(u"Bu aralıkta kesilmemiş fatura bulunamadı"_s);
        return {};
    }
    if (!m_sdm.ConfirmMessage(QString::number(bills.size())
            + u" Adet Peşin Ödenmiş ve Faturası Kesilmemiş Adisyon Bulunmuştur Bunların Faturası Kesilsin mi ?"_s))
        return {};
    QList<int> made;
    vp::sql::SqlConnection &db = m_sdm.DB;
    // The run is one transaction with its id draws: a failure leaves no bill half invoiced and
    // no id drawn in vain.
    vp::sql::ScopedTransaction transaction(db);
    for (int bill : bills) {
        int fatId = 0;
        // Draws until the id is free, since the table may already hold ids that the counter has
        // not reached.
        do
            fatId = m_sdm.NextCounterValue(u"OTEL_FATURA"_s);
        while (
            db.scalar(u"SELECT COUNT(*) FROM OTEL_FATURA WHERE FATID="_s + QString::number(fatId))
                .toInt()
            > 0);
        if (SPFO4_POS_ADISYON_FATURAKES(bill, fatId))
            made << fatId;
    }
    transaction.commit();
    return made;
}

// Returns a condition for the list's WHERE clause. Tab 7 is split further by eDurum, and an
// unknown eDurum there shows every invoice with an electronic status. Other tabs get "1=1", which
// keeps the combined clause valid without filtering.
QString ParkFaturalari::turSekmesiKosulu(int sekme, int eDurum)
{
    switch (sekme) {
    case 1:
        return u" TURADI='ACENTE'"_s;
    case 2:
        return u" TURADI='MÜNFERİT'"_s;
    case 3:
        return u" TURADI='Y.MÜNFERİT'"_s;
    case 4:
        return u" TURADI='ÜYE'"_s;
    case 5:
        return u" TURADI='HARCAMA'"_s;
    case 6:
        return u" FISDURUMID=-2"_s;
    case 7:
        switch (eDurum) {
        case 0:
            return u" EFATURADURUM=1"_s;
        case 1:
            return u" (EFATURADURUM BETWEEN 3 AND 4)"_s;
        case 2:
            return u" EFATURADURUM=6"_s;
        case 3:
            return u" EFATURADURUM=5"_s;
        default:
            return u" EFATURADURUM<>0"_s;
        }
    default:
        return u"1=1 "_s;
    }
}

// The first matching state wins, and the colour is six hex digits without a prefix. An accounted
// invoice that was also sent electronically therefore shows the accounted colour, not the yellow
// one. An empty result leaves the row uncoloured.
QString ParkFaturalari::satirRengi(int fisDurumId, int eFaturaDurum, bool erpDurum)
{
    if (fisDurumId == FisIptal)
        return u"FCC5CD"_s;
    if (fisDurumId > 0)
        return u"C0DCC0"_s;
    if (eFaturaDurum > 0)
        return u"FFFF80"_s;
    if (erpDurum)
        return u"C0DCC0"_s;
    return {};
}

// Takes a guest's second billing identity. Guests are stored as negative account ids, so CARIID
// -42 stands for guest 42. The code below the test relies on ShowMessageAndAbort not returning.
void ParkFaturalari::ikinciFaturaBilgileri(Fatura &f)
{
    if (f.CARIID > 0)
        m_sdm.ShowMessageAndAbort(u"Sadece Misafir Faturalarında Kullanılır."_s);
    QSqlQuery q = m_sdm.DB.query(u"SELECT FUNVAN2, ISADRES1, ISADRES2, SIRKETVD, SIRKETVDNO "_s
                                 u"FROM MISAFIR WITH(NOLOCK) WHERE FUNVAN2 IS NOT NULL AND MID="_s
        + QString::number(qAbs(f.CARIID)));
    if (!q.next())
        return;
    // An empty title keeps the present one, but the address and tax fields are replaced even by
    // empty values.
    if (!q.value(0).toString().isEmpty())
        f.UNVANI = q.value(0).toString();
    f.ADRES1 = q.value(1).toString();
    f.ADRES2 = q.value(2).toString();
    f.VD = q.value(3).toString();
    f.VDNO = q.value(4).toString();
}

// Fills the billing data from the agency of a reservation. The invoicing title and address are
// preferred, and the general ones serve where those are blank. The account id is not changed.
void ParkFaturalari::acentaBilgileri(Fatura &f, int kno)
{
    if (kno == 0)
        m_sdm.ShowMessageAndAbort(u"Rezervasyon Seçilmedi."_s);
    QSqlQuery q = m_sdm.DB.query(
        u"SELECT A.FUNVAN, A.UNVANI, A.FADRES, A.ADRES1, A.ADRES2, A.ILCE, A.ADRES3, A.SEHIR, "_s
        u"A.VD, A.VDNO FROM RES R WITH(NOLOCK) INNER JOIN ACENTA A WITH(NOLOCK) "_s
        u"ON A.ACENTAID = R.ACENTAID WHERE R.KNO="_s
        + QString::number(kno));
    if (!q.next())
        return;
    auto either = [&](int first, int second) {
        const QString a = q.value(first).toString();
        return a.trimmed().isEmpty() ? q.value(second).toString() : a;
    };
    // The trim removes the separating blank when one of the two parts is empty.
    auto joined = [&](int first, int second) {
        return (q.value(first).toString() + u' ' + q.value(second).toString()).trimmed();
    };
    f.UNVANI = either(0, 1);
    f.ADRES1 = either(2, 3);
    f.ADRES2 = joined(4, 5);
    f.ADRES3 = joined(6, 7);
    f.VD = q.value(8).toString();
    f.VDNO = q.value(9).toString();
}

// Finds the guest at place sira on the folio linked to the invoice, the highest folio number if
// several are linked. An invoice not saved yet has no postings, so it goes straight to the abort.
// Callers thus get only a non-zero id.
int ParkFaturalari::misafirBul(const Fatura &f, int sira)
{
    const int mid = f.FATID <= 0
        ? 0
        : m_sdm.DB
              .scalar(u"SELECT MAX(K.MID) FROM REZKISI K WITH(NOLOCK) WHERE K.SIRA="_s
                  + QString::number(sira)
                  + u" AND K.KNO=(SELECT MAX(FOLYONO) FROM FOLYOISL WITH(NOLOCK) WHERE FATID="_s
                  + QString::number(f.FATID) + u')')
              .toInt();
    if (mid == 0)
        m_sdm.ShowMessageAndAbort(u"Misafir Bilgisi Yok!"_s);
    return mid;
}

// Looks everything up first and asks before overwriting, so a declined question leaves the invoice
// untouched. Without a billing title the name and surname are joined, and without a tax number
// VATNO is used.
void ParkFaturalari::misafirBilgileri(Fatura &f, int sira)
{
    const int mid = misafirBul(f, sira);
    QSqlQuery q = m_sdm.DB.query(u"SELECT FUNVAN, AD, SOYAD, FADRES1, ADRES1, FADRES2, ADRES2, "_s
                                 u"VD, VDNO, VATNO FROM MISAFIR WITH(NOLOCK) WHERE MID="_s
        + QString::number(mid));
    if (!q.next())
        m_sdm.ShowMessageAndAbort(u"Misafir Bilgisi Yok!"_s);
    if (!m_sdm.ConfirmMessage(u"Misafir Fatura  Bilgileri Bulundu Aktarılacaktır Emin misiniz ?"_s))
        return;
    auto either = [&](int first, int second) {
        const QString a = q.value(first).toString();
        return a.trimmed().isEmpty() ? q.value(second).toString() : a;
    };
    const QString funvan = q.value(0).toString();
    f.UNVANI = funvan.trimmed().isEmpty() ? q.value(1).toString() + u' ' + q.value(2).toString()
                                          : funvan;
    f.ADRES1 = either(3, 4);
    f.ADRES2 = either(5, 6);
    f.VD = q.value(7).toString();
    f.VDNO = either(8, 9);
}

// Moves the invoice to account 0. The agency row 0 is created at once if missing, but the invoice
// itself changes only in memory until it is saved.
void ParkFaturalari::genelHesap(Fatura &f)
{
    if (!m_sdm.ConfirmMessage(
            u"Faturanın Cari Hesabı Genel Hesap yapılacaktır ; Onaylıyor musunuz ? "_s))
        return;
    vp::sql::SqlConnection &db = m_sdm.DB;
    if (db.scalar(u"SELECT COUNT(*) FROM ACENTA WHERE ACENTAID=0"_s).toInt() == 0)
        db.execute(u"INSERT INTO ACENTA (ACENTAID, KODU, UNVANI) VALUES (0, 'Genel', 'Genel')"_s);
    f.CARIID = 0;
}

// An empty answer means editing is allowed; otherwise it is the message to show. An invoice only
// marked for electronic sending (EFATURADURUM 1) can still be edited, and from 2 on it is closed.
// The date rule applies only when its setting is on.
QString ParkFaturalari::duzenlemeEngeli(const Fatura &f)
{
    if (f.FISDURUMID > 0)
        return u"Muhasebeleşmiş Kayıtta Değişiklik Yapılmaz!"_s;
    if (f.EFATURADURUM > 1)
        return u"E-Fatura Gönderilmiş, Kayıtta Değişiklik Yapılmaz!"_s;
    if (ayarAcik(Fatura_, u"Sadece Program Tarihinde Değişiklik Yapılabilir"_s, u"0"_s)
        && m_sdm.ProgramDate() > f.TARIH)
        return u"Sadece Program Tarihindeki Kayıtlarda Değişiklik Yapılabilir."_s;
    return {};
}

// Checks one line against the e-invoice rules and returns the refusal, or an empty string. It may
// fill the exemption code and text of the line and the header on the way, and what it filled stays
// even if a later test refuses.
QString ParkFaturalari::satirKontrol(Fatura &f, FaturaSatiri &s)
{
    if (s.KDV == 0
        && ayarAcik(Fatura_, u"Satis Faturalarinda KDV Sifir Ise KDVSizlik Nedeni Zorunlu Olsun"_s,
            u"1"_s)) {
        const QString refused = u"EFatura İçin Satır KDVSizlik Nedenini Seçmelisiniz"_s;
        if (s.KDVSIZLIKKODU.trimmed().isEmpty()) {
            // A missing code is filled only when automatic filling is on and a default is
            // configured; otherwise the line is refused.
            if (!ayarAcik(EFaturaEnt, u"KDV Sifir Ise KDVsizlik Kodu Otomatik Dolsun"_s, u"0"_s))
                return refused;
            s.KDVSIZLIKKODU = ayar(EFaturaEnt, u"KDV Sifir Ise Varsayilan KDVsizlik Kodu"_s, {});
            if (s.KDVSIZLIKKODU.trimmed().isEmpty())
                return refused;
        }
        // The header is filled from the first zero-VAT line that reaches this point and keeps that
        // value for later ones.
        if (f.KDVSIZLIKKODU.trimmed().isEmpty())
            f.KDVSIZLIKKODU = s.KDVSIZLIKKODU;
        if (s.KDVACIKLAMA.trimmed().isEmpty()) {
            if (!ayarAcik(EFaturaEnt, u"KDV Sifir Ise KDVsizlik Nedeni Otomatik Dolsun"_s, u"0"_s))
                return refused;
            s.KDVACIKLAMA = ayar(EFaturaEnt, u"KDV Sifir Ise Varsayilan KDVACIKLAMA"_s, {});
            if (s.KDVACIKLAMA.trimmed().isEmpty())
                return refused;
        }
        if (f.KDVACIKLAMA.trimmed().isEmpty())
            f.KDVACIKLAMA = s.KDVACIKLAMA;
    }
    // A line with withholding needs both the legal code and its text; neither has a default here.
    if (s.TEVKIFATORANI != 0) {
        if (s.TEVKANUNKODU.trimmed().isEmpty())
            return u"EFatura İçin Satır TEVKIFAT Kanun Kodu Seçmelisiniz"_s;
        if (s.TEVKANUNACIKLAMA.trimmed().isEmpty())
            return u"EFatura İçin Satır TEVKIFAT Kanun Açıklama Girmelisiniz"_s;
    }
    return {};
}

// Validates the invoice, completes derived fields, recomputes the totals and writes it. False
// means a rule refused it or the user declined the duplicate-number question; database errors are
// thrown. Cancelled invoices, whose status is negative, do not count as duplicates, and neither is
// an invoice awaiting electronic sending tested.
bool ParkFaturalari::kaydet(Fatura &f)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    if (f.FATID > 0) {
        // The guard is asked about the stored invoice, not the edited one, so a date or status
        // changed on the screen cannot lift it.
        const QString refused = duzenlemeEngeli(oku(f.FATID));
        if (!refused.isEmpty()) {
            m_sdm.ShowMessageForm(refused);
            return false;
        }
    }
    if (f.EDEVLET_ILETIMYONTEMI == u"MAIL"_s && f.EMAIL.trimmed().isEmpty()) {
        m_sdm.ShowMessageForm(u"Fatura Gönderim Yöntemi Mail İse Mail Adresi Girmelisiniz"_s);
        return false;
    }
    // FaturaNoTekrarKontrol
    if (!f.FATNO.isEmpty() && f.EFATURADURUM != 1
        && db.scalar(u"SELECT COUNT(*) FROM OTEL_FATURA WITH(NOLOCK) WHERE FATNO="_s
                 + SqlQuote(f.FATNO) + u" AND FATID<>"_s + QString::number(f.FATID)
                 + u" AND ISNULL(FISDURUMID,0)>=0"_s)
                .toInt()
            > 0
        && !m_sdm.ConfirmMessage(
            u"Aynı fatura no ile başka fatura girilmiş! Fatura no'nun doğruluğundan emin misiniz?"_s))
        return false;
    if (ayarAcik(Fatura_, u"Sube Kullanimi Aktif"_s, u"0"_s)
        && ayarAcik(Fatura_, u"Secilen Sube Departman Subesi Ile Uyumlu Olmalı"_s, u"0"_s)) {
        if (f.SUBEID == 0) {
            m_sdm.ShowMessageForm(u"Şube Seçiniz"_s);
            return false;
        }
        QStringList depts;
        for (const FaturaSatiri &s : std::as_const(f.satirlar))
            if (!s.DEPT.isEmpty())
                depts << SqlQuote(s.DEPT);
        if (!depts.isEmpty()) {
            // One department of another branch is enough to refuse. A department without a branch
            // counts as branch 0 and so conflicts as well, as SUBEID is not 0 here.
            QSqlQuery q = db.query(u"SELECT ADI FROM DEPART WITH(NOLOCK) WHERE KODU IN ("_s
                + depts.join(u',') + u") AND ISNULL(SUBEID,0)<>"_s + QString::number(f.SUBEID));
            if (q.next()) {
                m_sdm.ShowMessageForm(
                    u"Seçilen Şube "_s + q.value(0).toString() + u" İle Uyumlu Değil!"_s);
                return false;
            }
        }
    }
    if (f.SUBEID == 0 && db.tableExists(u"OTEL"_s)
        && db.scalar(u"SELECT MAX(CASE WHEN EFATURA_SUBEDENOKU=1 THEN 1 ELSE 0 END) FROM OTEL"_s)
                .toInt()
            == 1) {
        m_sdm.ShowMessageForm(
            u"E-Fatura / E-Arşiv Gönderim Bilgileri Şubeden Alınacağı İçin Şube Seçimi Zorunlu"_s);
        return false;
    }
    // The fallback kinds are the two for which logoAktar writes department and warehouse elements.
    if (f.TURADI.trimmed().isEmpty())
        f.TURADI = f.CARIID > 0 ? u"AGENCY"_s : u"GUEST"_s;
    if (!f.SAAT.isValid())
        f.SAAT = QTime::currentTime();
    // The order number is rebuilt at each save from the distinct voucher numbers of the lines'
    // reservations, such as "V1,V2". A dash marks an invoice whose order number must not be
    // touched.
    if (f.SIPARISNO != u"-"_s) {
        QStringList knos;
        for (const FaturaSatiri &s : std::as_const(f.satirlar))
            if (s.KNO != 0)
                knos << QString::number(s.KNO);
        QStringList vnos;
        if (!knos.isEmpty()) {
            QSqlQuery q = db.query(u"SELECT DISTINCT VNO FROM RES WITH(NOLOCK) WHERE KNO IN ("_s
                + knos.join(u',') + u") AND ISNULL(VNO,'')<>'' ORDER BY VNO"_s);
            while (q.next())
                vnos << q.value(0).toString();
        }
        f.SIPARISNO = vnos.join(u',');
    }
    if (ayarAcik(EFaturaEnt, u"EFatura Aktif"_s, u"0"_s)
        || ayarAcik(EFaturaEnt, u"EArsiv Aktif"_s, u"0"_s)) {
        // The alias is required by the call but not used here; only the yes or no matters.
        QString alias;
        if (IsEInvoiceRecipient(m_sdm, f.VDNO, alias, nullptr, f.TARIH)) {
            // Every line passes the e-invoice rules, not only the last one.
            for (FaturaSatiri &s : f.satirlar) {
                const QString refused = satirKontrol(f, s);
                if (!refused.isEmpty()) {
                    m_sdm.ShowMessageForm(refused);
                    return false;
                }
            }
        }
    }
    // Must follow the checks and come directly before the write, so that the stored totals match
    // the stored lines.
    FaturaToplamlariniHesapla(f);
    const int before = f.FATID;
    try {
        vp::sql::ScopedTransaction transaction(db);
        yaz(f);
        transaction.commit();
    } catch (...) {
        // yaz gives a new invoice its id before the transaction is committed. After a failure that
        // id has no row, and keeping it would make the next save an update of nothing.
        f.FATID = before;
        throw;
    }
    return true;
}

// Writes the header and all lines without a transaction of its own, so the caller must hold one.
// An invoice without an id gets a fresh key and is inserted; yeni is for callers that have set the
// id themselves.
void ParkFaturalari::yaz(Fatura &f, bool yeni)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    if (f.FATID <= 0) {
        yeni = true;
        f.FATID = int(db.allocateKey(u"OTEL_FATURA"_s, u"FATID"_s));
    }
    Row r;
    r.text(u"FATNO"_s, f.FATNO);
    r.text(u"FATSERINO"_s, f.FATSERINO);
    r.num(u"FISDURUMID"_s, f.FISDURUMID);
    r.num(u"FISTURID"_s, f.FISTURID);
    r.num(u"CARIID"_s, f.CARIID);
    r.num(u"CARITURID"_s, f.CARITURID);
    r.text(u"TURADI"_s, f.TURADI);
    r.text(u"UNVANI"_s, f.UNVANI.left(100));
    r.text(u"ADRES1"_s, f.ADRES1);
    r.text(u"ADRES2"_s, f.ADRES2);
    r.text(u"ADRES3"_s, f.ADRES3);
    r.text(u"ULKEKODU"_s, f.ULKEKODU);
    r.text(u"VD"_s, f.VD);
    r.text(u"VDNO"_s, f.VDNO);
    r.add(u"TARIH"_s, m_sdm.SqlDateLiteral(f.TARIH));
    r.add(u"SAAT"_s, m_sdm.SqlDateTimeLiteral(saatDegeri(f.SAAT)));
    r.add(u"VADE"_s, f.VADE.isValid() ? m_sdm.SqlDateLiteral(f.VADE) : u"NULL"_s);
    r.text(u"ACIKLAMA"_s, f.ACIKLAMA);
    r.num(u"INDORAN"_s, f.INDORAN);
    r.num(u"INDTUTAR"_s, f.INDTUTAR);
    r.text(u"DOVIZ"_s, f.DOVIZ);
    r.num(u"KUR"_s, f.KUR);
    r.num(u"TOPLAM"_s, f.TOPLAM);
    r.num(u"KDV"_s, f.KDV);
    r.num(u"GTOPLAM"_s, f.GTOPLAM);
    r.num(u"DGTOPLAM"_s, f.DGTOPLAM);
    r.num(u"DV"_s, f.DV);
    r.text(u"ODEMEYONTEMI"_s, f.ODEMEYONTEMI);
    // No branch is stored as NULL, which oku turns back into 0.
    r.add(u"SUBEID"_s, f.SUBEID ? QString::number(f.SUBEID) : u"NULL"_s);
    r.num(u"MFATID"_s, f.MFATID);
    r.num(u"EFATURADURUM"_s, f.EFATURADURUM);
    r.num(u"EDEVLETDURUM"_s, f.EDEVLETDURUM);
    r.text(u"EDEVLET_ILETIMYONTEMI"_s, f.EDEVLET_ILETIMYONTEMI);
    r.num(u"EFATTURU"_s, f.EFATTURU);
    r.text(u"EFATNO"_s, f.EFATNO);
    r.text(u"EFATURA_PKUTUSU"_s, f.EFATURA_PKUTUSU);
    r.text(u"SIPARISNO"_s, f.SIPARISNO);
    r.text(u"KDVSIZLIKKODU"_s, f.KDVSIZLIKKODU);
    r.text(u"KDVACIKLAMA"_s, f.KDVACIKLAMA);
    r.text(u"EFATURAACIKLAMA"_s, f.EFATURAACIKLAMA);
    r.text(u"EFATURAACIKLAMA2"_s, f.EFATURAACIKLAMA2);
    r.text(u"EMAIL"_s, f.EMAIL);
    r.text(u"YETKILI"_s, f.YETKILI);
    r.text(u"WEB"_s, f.WEB);
    r.text(u"TEL"_s, f.TEL);
    r.text(u"FAX"_s, f.FAX);
    const QString id = QString::number(f.FATID);
    if (yeni) {
        r.add(u"FATID"_s, id);
        r.add(u"ADD_DATE"_s, m_sdm.SqlDateTimeLiteral(QDateTime::currentDateTime()));
        r.num(u"ADD_USERID"_s, vp::loginState().userId);
        db.execute(r.insert(u"OTEL_FATURA"_s));
    } else {
        // An edit leaves the creation date and user as they were and records its own.
        r.add(u"EDIT_DATE"_s, m_sdm.SqlDateTimeLiteral(QDateTime::currentDateTime()));
        r.num(u"EDIT_USERID"_s, vp::loginState().userId);
        db.execute(r.update(u"OTEL_FATURA"_s, u"FATID="_s + id));
        // Lines are replaced as a whole, not matched one by one, so each save gives them new rows.
        // Nothing outside should hold on to a line's row.
        db.execute(u"DELETE FROM OTEL_FATISL WHERE FATID="_s + id);
    }
    for (const FaturaSatiri &s : std::as_const(f.satirlar)) {
        Row l;
        l.add(u"FATID"_s, id);
        l.text(u"ACIKLAMA"_s, s.ACIKLAMA);
        l.num(u"KNO"_s, s.KNO);
        l.text(u"DEPT"_s, s.DEPT);
        l.text(u"GELIRGRUP"_s, s.GELIRGRUP);
        l.num(u"KDV"_s, s.KDV);
        l.num(u"TUTAR"_s, s.TUTAR);
        l.text(u"DOVIZ"_s, s.DOVIZ);
        l.num(u"KUR"_s, s.KUR);
        l.num(u"DTUTAR"_s, s.DTUTAR);
        l.num(u"TEVKIFATORANI"_s, s.TEVKIFATORANI);
        l.num(u"INDIRIM"_s, s.INDIRIM);
        l.text(u"KDVSIZLIKKODU"_s, s.KDVSIZLIKKODU);
        l.text(u"KDVACIKLAMA"_s, s.KDVACIKLAMA);
        l.text(u"TEVKANUNKODU"_s, s.TEVKANUNKODU);
        l.text(u"TEVKANUNACIKLAMA"_s, s.TEVKANUNACIKLAMA);
        db.execute(l.insert(u"OTEL_FATISL"_s));
    }
}

// Reads the header and its lines. For an unknown id it returns a default Fatura, which callers
// recognise by FATID 0.
Fatura ParkFaturalari::oku(int fatId)
{
    Fatura f;
    vp::sql::SqlConnection &db = m_sdm.DB;
    // Every column the save writes is read back, so that saving an edited invoice keeps them.
    QSqlQuery q = db.query(u"SELECT FATID, FATNO, FISDURUMID, FISTURID, CARIID, CARITURID, "_s
                           u"TURADI, UNVANI, ADRES1, ADRES2, ADRES3, ULKEKODU, VD, VDNO, TARIH, "_s
                           u"SAAT, VADE, ACIKLAMA, INDORAN, INDTUTAR, DOVIZ, KUR, TOPLAM, KDV, "_s
                           u"GTOPLAM, DGTOPLAM, DV, ODEMEYONTEMI, SUBEID, MFATID, EFATURADURUM, "_s
                           u"EDEVLETDURUM, EDEVLET_ILETIMYONTEMI, EFATTURU, EFATNO, "_s
                           u"EFATURA_PKUTUSU, SIPARISNO, KDVSIZLIKKODU, KDVACIKLAMA, EMAIL, "_s
                           u"YETKILI, WEB, TEL, FAX, FATSERINO, EFATURAACIKLAMA, "_s
                           u"EFATURAACIKLAMA2 FROM OTEL_FATURA WHERE FATID="_s
        + QString::number(fatId));
    if (!q.next())
        return f;
    int c = 0;
    // Values are taken by position. The assignments below have to follow the order of the SELECT
    // list exactly, so a new column goes into the same place in both.
    auto next = [&] { return q.value(c++); };
    f.FATID = next().toInt();
    f.FATNO = next().toString();
    f.FISDURUMID = next().toInt();
    f.FISTURID = next().toInt();
    f.CARIID = next().toInt();
    f.CARITURID = next().toInt();
    f.TURADI = next().toString();
    f.UNVANI = next().toString();
    f.ADRES1 = next().toString();
    f.ADRES2 = next().toString();
    f.ADRES3 = next().toString();
    f.ULKEKODU = next().toString();
    f.VD = next().toString();
    f.VDNO = next().toString();
    f.TARIH = next().toDate();
    // A NULL time becomes an invalid QTime, which kaydet replaces with the current time.
    const QVariant saat = next();
    f.SAAT = saat.isNull() ? QTime() : saat.toDateTime().time();
    const QVariant vade = next();
    f.VADE = vade.isNull() ? QDate() : vade.toDate();
    f.ACIKLAMA = next().toString();
    f.INDORAN = next().toDouble();
    f.INDTUTAR = next().toDouble();
    f.DOVIZ = next().toString();
    f.KUR = next().toDouble();
    f.TOPLAM = next().toDouble();
    f.KDV = next().toDouble();
    f.GTOPLAM = next().toDouble();
    f.DGTOPLAM = next().toDouble();
    f.DV = next().toDouble();
    f.ODEMEYONTEMI = next().toString();
    f.SUBEID = next().toInt();
    f.MFATID = next().toInt();
    f.EFATURADURUM = next().toInt();
    f.EDEVLETDURUM = next().toInt();
    f.EDEVLET_ILETIMYONTEMI = next().toString();
    f.EFATTURU = next().toInt();
    f.EFATNO = next().toString();
    f.EFATURA_PKUTUSU = next().toString();
    f.SIPARISNO = next().toString();
    f.KDVSIZLIKKODU = next().toString();
    f.KDVACIKLAMA = next().toString();
    f.EMAIL = next().toString();
    f.YETKILI = next().toString();
    f.WEB = next().toString();
    f.TEL = next().toString();
    f.FAX = next().toString();
    f.FATSERINO = next().toString();
    f.EFATURAACIKLAMA = next().toString();
    f.EFATURAACIKLAMA2 = next().toString();
    q.finish();
    QSqlQuery l = db.query(u"SELECT ACIKLAMA, KNO, DEPT, GELIRGRUP, KDV, TUTAR, DOVIZ, KUR, "_s
                           u"DTUTAR, TEVKIFATORANI, INDIRIM, KDVSIZLIKKODU, KDVACIKLAMA, "_s
                           u"TEVKANUNKODU, TEVKANUNACIKLAMA FROM OTEL_FATISL WHERE FATID="_s
        + QString::number(fatId) + u" ORDER BY FATISLID"_s);
    while (l.next()) {
        FaturaSatiri s;
        s.ACIKLAMA = l.value(0).toString();
        s.KNO = l.value(1).toInt();
        s.DEPT = l.value(2).toString();
        s.GELIRGRUP = l.value(3).toString();
        s.KDV = l.value(4).toDouble();
        s.TUTAR = l.value(5).toDouble();
        s.DOVIZ = l.value(6).toString();
        s.KUR = l.value(7).toDouble();
        s.DTUTAR = l.value(8).toDouble();
        s.TEVKIFATORANI = l.value(9).toDouble();
        s.INDIRIM = l.value(10).toDouble();
        s.KDVSIZLIKKODU = l.value(11).toString();
        s.KDVACIKLAMA = l.value(12).toString();
        s.TEVKANUNKODU = l.value(13).toString();
        s.TEVKANUNACIKLAMA = l.value(14).toString();
        f.satirlar << s;
    }
    return f;
}

// --- Cancellation and deletion ----------------------------------------------------------------

bool ParkFaturalari::iptalEt(int fatId)
{
    // Cancelling keeps the invoice and its lines: it only changes the status and marks the title.
    // The order is the permitting setting, the same-day rule, the user's right, the question and
    // last the edit guard; a refusal at any step writes nothing.
    Fatura f = oku(fatId);
    if (f.FATID == 0)
        return false;
    if (!ayarAcik(Fatura_, u"Fatura İptal İşlemine İzin Ver"_s, u"1"_s)) {
        m_sdm.ShowMessageForm(m_sdm.TranslateText(
            u"Fatura İptal İşlemine İzin Verilmemiş Önce Konfigürasyondan Ayarlayınız"_s));
        return false;
    }
    if (f.TARIH != m_sdm.ProgramDate()
        && ayarAcik(Fatura_, u"Fatura İptal Ancak Aynı Gün İçindekilerde Olur"_s, u"1"_s)) {
        m_sdm.ShowMessageForm(
            m_sdm.TranslateText(u"Konfige Gore Fatura İptal Ancak Aynı Gün İçindekilerde Olur."_s));
        return false;
    }
    if (!hasLoginFormRight(m_sdm, u"Park Fatura Listesi"_s, 5)) {
        m_sdm.ShowMessageForm(m_sdm.TranslateText(u"Fatura Silme veya İptal Yetkiniz Yok"_s));
        return false;
    }
    if (!m_sdm.ConfirmMessage(u"Fatura İptal Edilecektir ; Emin misiniz ?"_s))
        return false;
    const QString refused = duzenlemeEngeli(f);
    if (!refused.isEmpty()) {
        m_sdm.ShowMessageForm(refused);
        return false;
    }
    // The mark goes in front, so cutting to 100 characters loses the end of a long title and not
    // the mark.
    const QString unvani = m_sdm.TranslateText(u"İ P T A L"_s) + u' ' + f.UNVANI;
    m_sdm.DB.execute(u"UPDATE OTEL_FATURA SET FISDURUMID="_s + QString::number(FisIptal)
        + u", UNVANI="_s + SqlQuote(unvani.left(100)) + u", EDIT_DATE="_s
        + m_sdm.SqlDateTimeLiteral(QDateTime::currentDateTime()) + u", EDIT_USERID="_s
        + QString::number(vp::loginState().userId) + u" WHERE FATID="_s + QString::number(fatId));
    m_sdm.ShowMessageForm(u"Fatura İPTAL Edildi!"_s);
    return true;
}

// Records the return of an e-invoice by giving it the cancelled status and putting the return
// invoice's number into the title.
bool ParkFaturalari::eFaturaIadesi(int fatId)
{
    Fatura f = oku(fatId);
    if (f.FATID == 0)
        return false;
    // For the statuses 4 and 6 the document must be of kind 1, an e-invoice proper; e-archive
    // documents are turned away.
    if ((f.EFATURADURUM == 4 || f.EFATURADURUM == 6) && f.EDEVLETDURUM != 1) {
        m_sdm.ShowMessageForm(u"E-Fatura Değildir"_s);
        return false;
    }
    if (!hasLoginFormRight(m_sdm, u"EFatura Iptal"_s, 3)) {
        m_sdm.ShowMessageForm(m_sdm.TranslateText(u"EFatura İptal Yetkiniz Yok"_s));
        return false;
    }
    QString iadeNo;
    // Asks again until the number has at least six characters. The last entry stays in iadeNo and
    // is passed to the next question.
    do {
        // A cancelled box ends the command rather than asking for ever.
        if (!m_sdm.ui().askText(u"İade Fatura"_s, u"Fatura No"_s, iadeNo))
            return false;
    } while (iadeNo.size() <= 5);
    if (!m_sdm.ConfirmMessage(u"Fatura İptal Edilecektir ; Emin misiniz ?"_s))
        return false;
    // The return is recorded on an invoice the edit guard keeps from other changes.
    const QString unvani = m_sdm.TranslateText(u"İ A D E ["_s) + iadeNo + u"] "_s + f.UNVANI;
    m_sdm.DB.execute(u"UPDATE OTEL_FATURA SET FISDURUMID = ?, UNVANI = ?, EDIT_DATE = ?, "
                     u"EDIT_USERID = ? WHERE FATID = ?"_s,
        { int(FisIptal), unvani.left(100), QDateTime::currentDateTime(), vp::loginState().userId,
            fatId });
    m_sdm.ShowMessageForm(u"E-Fatura İPTAL Edildi!"_s);
    return true;
}

// Deletes the invoices all together or not at all. Every id is checked before the first change, so
// one that is accounted, has an MFATID or was sent electronically refuses the entire selection.
bool ParkFaturalari::sil(const QList<int> &fatIds)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    vp::sql::ScopedTransaction transaction(db);
    for (int id : fatIds) {
        const Fatura f = oku(id);
        if (f.FISDURUMID >= 1 || f.MFATID != 0 || f.EFATURADURUM >= 2) {
            m_sdm.ShowMessageForm(u"Muhasebeleşmiş Fatura Silinemez!"_s);
            return false;
        }
    }
    const QString ids = idList(fatIds);
    // The source rows are released before the invoice goes. With FATID back at NULL, their
    // postings can be found again as unbilled, as posAdisyonlari looks for exactly that.
    for (const QString &table : { u"GIRIS"_s, u"FOLYOISL"_s, u"PUYEM"_s })
        db.execute(u"UPDATE "_s + table + u" SET FATID=NULL WHERE FATID IN ("_s + ids + u')');
    db.execute(u"DELETE FROM OTEL_FATISL WHERE FATID IN ("_s + ids + u')');
    db.execute(u"DELETE FROM OTEL_FATURA WHERE FATID IN ("_s + ids + u')');
    transaction.commit();
    return true;
}

// --- Exports ----------------------------------------------------------------------------------

int ParkFaturalari::erpSirasiAl(const QString &key)
{
    // Read and advanced inside the export's transaction, so that a failed export leaves the
    // day's number to the next one.
    vp::sql::SqlConnection &db = m_sdm.DB;
    // Returns the day's export number and stores the next one. The caller must hold a transaction.
    const QString where = u" WHERE PROGNAME="_s + SqlQuote(vp::programIdentity().programName)
        + u" AND SECTIONSTR="_s + SqlQuote(Fatura_) + u" AND KEYNAME="_s + SqlQuote(key);
    // The value is read and written with direct SQL, so a cached copy would be out of date.
    m_sdm.RemoveConfigCacheEntry(Fatura_, key);
    const QVariant stored = db.scalar(u"SELECT MAX(VALUESTR) FROM CONFIG"_s + where);
    bool ok = false;
    int seq = stored.toString().toInt(&ok);
    // The first export under a key finds no value: it gets 1, and 2 is stored.
    if (!ok)
        seq = 1;
    // Deleting and inserting leaves exactly one row for the key, whether there was none before or
    // more than one.
    db.execute(u"DELETE FROM CONFIG"_s + where);
    db.execute(u"INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) VALUES ("_s
        + SqlQuote(vp::programIdentity().programName) + u", "_s + SqlQuote(Fatura_) + u", "_s
        + SqlQuote(key) + u", "_s + SqlQuote(QString::number(seq + 1)) + u')');
    return seq;
}

// Writes the selected invoices' lines to a text file between a begin and an end mark, and flags
// the invoices as exported. It returns the file's name, or an empty string when there was nothing
// to do. Lines of invoices already flagged are left out, so erpIptal has to clear the flag before
// a repeat.
QString ParkFaturalari::erpAktar(const QList<int> &fatIds, bool tl)
{
    if (fatIds.isEmpty()) {
        m_sdm.ShowMessageForm(u"Lütfen Aktarılacak Faturaları Seçiniz."_s);
        return {};
    }
    vp::sql::SqlConnection &db = m_sdm.DB;
    const QString ids = idList(fatIds);
    const QString view = tl ? u"QFO4_FATISLAKTAR_ERP_TL"_s : u"QFO4_FATISLAKTAR_ERP"_s;
    QStringList lines { u"#####begin#####"_s };
    {
        QSqlQuery q = db.query(u"SELECT SATIR, KDVORANI, TUTAR FROM "_s + view
            + u" WHERE FATID IN ("_s + ids + u") AND ISNULL(ERPDURUM,0)=0 ORDER BY FATID, SIRA"_s);
        while (q.next()) {
            QString text = q.value(0).toString();
            // A line reads "text;8;100.00"; when the rate is NULL its field is left out
            // altogether, giving "text;100.00".
            if (!q.isNull(1))
                text += u';' + QString::number(q.value(1).toDouble(), 'g', 15);
            lines << text + u';' + QString::number(Yuvarla2(q.value(2).toDouble()), 'f', 2);
        }
    }
    // Only the begin mark is in the list, so none of the selected invoices had a line left to
    // export.
    if (lines.size() == 1) {
        m_sdm.ShowMessageForm(u"Fatular Daha Önce Aktarılmış."_s);
        return {};
    }
    lines << u"#####end#####"_s;
    // An empty setting (or one that could not be read) is the default.
    QString dir = ayar(Fatura_, u"Aktarim Yapilacak Dizin"_s, {});
    // The file's name is appended to this directory without a separator, so a configured path has
    // to end with one, as the default does.
    if (dir.isEmpty())
        dir = QDir(programKlasoru).filePath(u"FaturaAktarim"_s) + u'/';
    QString stem = ayar(Fatura_, u"Aktarim Yapilacak Dosya"_s, u"SALINVOICE-INSERT"_s);
    if (stem.isEmpty())
        stem = u"SALINVOICE-INSERT"_s;
    if (!QDir().mkpath(dir))
        throw vp::sql::SqlError(u"Klasör oluşturulamadı: "_s + dir);
    const QString today = simdi().date().toString(u"yyyyMMdd"_s);
    const QString seqKey = u"Aktarim Yapilacak Dosya Sirasi "_s + today;
    QString name;
    // The marks and the file go together: the file is in place only when the marks and the
    // day's number are committed, and they are committed only when the file is in place.
    try {
        vp::sql::ScopedTransaction transaction(db);
        db.execute(u"UPDATE OTEL_FATURA SET ERPDURUM=1 WHERE FATID IN ("_s + ids + u')');
        // The day's number is padded to four digits, so the seventh file of a day ends in
        // "-0007.txt". Without a database error the number is used up only when the transaction
        // below commits.
        name = dir + stem + u'-' + today + u'-'
            + u"%1"_s.arg(erpSirasiAl(seqKey), 4, 10, QChar(u'0')) + u".txt"_s;
        // QSaveFile writes to a temporary file and puts it under its real name only at commit, so
        // a reader of the directory never meets a half-written export.
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            throw vp::sql::SqlError(u"Dosya yazılamadı: "_s + name);
        file.write(lines.join(u"\r\n"_s).toUtf8() + "\r\n");
        if (!file.commit())
            throw vp::sql::SqlError(u"Dosya yazılamadı: "_s + name);
        try {
            transaction.commit();
        } catch (...) {
            // The file is already in place here, so it is taken away again when the database
            // refuses the marks.
            QFile::remove(name);
            throw;
        }
    } catch (...) {
        // The number was rolled back, so no cached value of the key may outlive the failure.
        m_sdm.RemoveConfigCacheEntry(Fatura_, seqKey);
        throw;
    }
    m_sdm.RemoveConfigCacheEntry(Fatura_, seqKey);
    m_sdm.ShowMessageForm(u"Faturalar "_s + name + u" Aktarıldı."_s);
    return name;
}

// Shared by the two commands that reset an export flag. Only rows with the flag at 1 change. The
// column name goes into the SQL unquoted, so it must be a fixed name from the code, as both
// callers pass.
void ParkFaturalari::isaretTemizle(
    const QList<int> &fatIds, const QString &column, const QString &none, const QString &done)
{
    if (fatIds.isEmpty()) {
        m_sdm.ShowMessageForm(none);
        return;
    }
    try {
        m_sdm.DB.execute(u"UPDATE OTEL_FATURA SET "_s + column + u"=0 WHERE "_s + column
            + u"=1 AND FATID IN ("_s + idList(fatIds) + u')');
    } catch (const vp::sql::SqlError &) {
        // The message follows in any case.
    }
    m_sdm.ShowMessageForm(done);
}

void ParkFaturalari::erpIptal(const QList<int> &fatIds)
{
    isaretTemizle(fatIds, u"ERPDURUM"_s, u"Lütfen ERP Durumu İptal Edilecek Faturaları Seçiniz."_s,
        u"Seçilen Faturalrın ERP Aktarımı İPTAL Edildi."_s);
}

void ParkFaturalari::bavelIptal(const QList<int> &fatIds)
{
    isaretTemizle(fatIds, u"BAVELDURUM"_s,
        u"Lütfen BAVEL Durumu İptal Edilecek Faturaları Seçiniz."_s,
        u"Seçilen Faturalrın BAVEL Aktarımı İPTAL Edildi."_s);
}

namespace {

    /// An amount in the accounting file: as many decimals as the pattern has after its point,
    /// always with a full stop.
    QString logoSayi(double value, const QString &pattern)
    {
        // The pattern only supplies the count of decimals: "0.0000" turns 12.5 into "12.5000", and
        // a pattern without a point gives whole numbers.
        const qsizetype point = pattern.indexOf(u'.');
        const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
        QString text = QString::number(value, 'f', decimals);
        text.replace(u',', u'.');
        return text;
    }

    QString logoTarih(const QDate &d) { return d.toString(u"dd.MM.yyyy"_s); }

    // Values are added as text nodes, so the document escapes characters such as & and < itself.
    void element(QDomDocument &doc, QDomElement &parent, const QString &name, const QString &value)
    {
        QDomElement e = doc.createElement(name);
        e.appendChild(doc.createTextNode(value));
        parent.appendChild(e);
    }

} // namespace

// Appends the selected invoices to a template document and saves the result as a new XML file; the
// template itself stays as it is. It writes nothing to the database, so an invoice can be exported
// again. An empty result means a wrong password, an unreadable template or a failed write, each
// after its message.
QString ParkFaturalari::logoAktar(const QList<int> &fatIds)
{
    const QString password = ayar(u"LOGO Entegrasyon"_s, u"Entegrasyon Sifresi"_s, {});
    // The password is asked for only when one is configured. Closing the box counts as a wrong
    // answer.
    if (!password.isEmpty()) {
        QString typed;
        if (!m_sdm.ui().askText(u"Corvana"_s, u"Entegrasyon Sifresi"_s, typed)
            || typed != password) {
            m_sdm.ShowMessageForm(u"Girilen Şifre Yanlış!"_s);
            return {};
        }
    }
    const QDir xmlDir(QDir(programKlasoru).filePath(u"XML"_s));
    QDir().mkpath(xmlDir.path());
    QFile templateFile(xmlDir.filePath(u"LOGOONBUROFATURA.XML"_s));
    QDomDocument doc;
    if (!templateFile.open(QIODevice::ReadOnly) || !doc.setContent(&templateFile)) {
        m_sdm.ShowMessageForm(u"Şablon Dosyası Okunamadı: "_s + templateFile.fileName());
        return {};
    }
    templateFile.close();
    QDomElement root = doc.documentElement();

    vp::sql::SqlConnection &db = m_sdm.DB;
    const QString fmt = ayar(Fatura_, u"Logo Entegrasyon Fatura Sayi Formati"_s, u"0.00000000"_s);
    auto sayi = [&](double v) { return logoSayi(v, fmt); };
    auto kur = [](double v) { return logoSayi(v, u"0.0000"_s); };
    auto ls = [&](const QString &key, const QString &def) {
        return ayar(Fatura_, u"Logo Entegrasyon "_s + key, def);
    };
    // A column named by a setting is read only when the table has it.
    QStringList groupColumns;
    for (const vp::sql::ColumnInfo &c : db.columnInfo(u"GELIRGRUP"_s))
        groupColumns << c.name.toUpper();
    QString masterColumn = ls(u"MASTER_CODE Alan Adi"_s, u"MUHHESAP1"_s).trimmed().toUpper();
    // The configured name becomes part of the SQL text, so it must be one of the table's real
    // columns. "MUHHESAP1" becomes "G.MUHHESAP1"; an unknown name becomes NULL, and MASTER_CODE is
    // then empty.
    if (!groupColumns.contains(masterColumn))
        masterColumn = u"NULL"_s;
    else
        masterColumn = u"G."_s + masterColumn;

    // Runs from the last selected invoice to the first, so the file holds them in reverse order of
    // the selection.
    for (qsizetype n = fatIds.size() - 1; n >= 0; --n) {
        const QString id = QString::number(fatIds[n]);
        QSqlQuery h
            = db.query(u"SELECT F.FATID, F.FATNO, F.TARIH, F.CARIID, F.TURADI, F.UNVANI, "_s
                       u"F.ADRES1, F.ADRES2, F.ULKEKODU, F.VD, F.VDNO, F.EMAIL, F.ACIKLAMA, "_s
                       u"F.DOVIZ, F.KUR, F.TOPLAM, F.KDV, F.GTOPLAM, F.ADD_DATE, "_s
                       u"F.ODEMEYONTEMI, C.EK1, C.EK2, C.MUHKODU, M.KODU "_s
                       u"FROM OTEL_FATURA F "_s
                       u"LEFT OUTER JOIN OTEL_CARI C ON C.CARIID = F.CARIID "_s
                       u"LEFT OUTER JOIN MUH_HESAP M ON M.HESAPID = F.CARIID "_s
                       u"WHERE F.FATID="_s
                + id);
        // An id whose invoice no longer exists is skipped without a message.
        if (!h.next())
            continue;
        const QString fatNo = h.value(1).toString();
        const QDate tarih = h.value(2).toDate();
        const QString turAdi = h.value(4).toString();
        const QString unvani = h.value(5).toString();
        const QString adres2 = h.value(7).toString();
        const QString vdNo = h.value(10).toString().trimmed();
        const QString doviz = h.value(13).toString();
        const double fatKur = h.value(14).toDouble();
        const double gtoplam = h.value(17).toDouble();
        const QDate added = h.value(18).toDate();
        const QString odeme = h.value(19).toString();
        // The KUR3 rate of the invoice's own date; when none is recorded it is written as
        // "0.0000".
        const QString rcRate = kur(m_sdm.ReadExchangeRate(doviz, u"KUR3"_s, tarih).value_or(0));
        const QString currency = ls(u"Fatura "_s + doviz + u" Degeri"_s, u"1"_s);

        QDomElement inv = doc.createElement(u"INVOICE"_s);
        inv.setAttribute(u"DBOP"_s, u"INS"_s);
        element(doc, inv, u"TYPE"_s, ls(u"Fatura TYPE Degeri"_s, u"9"_s));
        element(doc, inv, u"NUMBER"_s, fatNo);
        element(doc, inv, u"DOC_NUMBER"_s, fatNo);
        element(doc, inv, u"DATE"_s, logoTarih(tarih));
        element(doc, inv, u"ARP_CODE"_s, h.value(20).toString());
        if (ls(u"Baslikta Masraf Merkezi Kullan"_s, u"1"_s) == u"1"_s)
            element(doc, inv, u"OHP_CODE"_s, h.value(21).toString());
        // The accounting code comes from the account's MUHKODU or, with the setting off, from the
        // ledger account whose id equals CARIID.
        element(doc, inv, u"GL_CODE"_s,
            ls(u"Cari Muhasebe Kodu Olarak OTEL_CARI MUHKODU Kullan"_s, u"1"_s) == u"1"_s
                ? h.value(22).toString()
                : h.value(23).toString());
        element(doc, inv, u"DIVISION"_s, ls(u"Fatura DIVISION Degeri"_s, u"1"_s));
        // These elements are written only for the kinds GUEST and AGENCY. Each kind has settings
        // of its own, with defaults of 2 and 10 for guests and 1 and 4 for agencies.
        if (turAdi == u"GUEST"_s || turAdi == u"AGENCY"_s) {
            const bool guest = turAdi == u"GUEST"_s;
            const QString k = u"Fatura "_s + turAdi + u' ';
            element(
                doc, inv, u"DEPARTMENT"_s, ls(k + u"DEPARTMENT Degeri"_s, guest ? u"2"_s : u"1"_s));
            element(
                doc, inv, u"SOURCE_WH"_s, ls(k + u"SOURCE_WH Degeri"_s, guest ? u"10"_s : u"4"_s));
            element(doc, inv, u"SOURCE_COST_GRP"_s, ls(k + u"SOURCE_COST_GRP Degeri"_s, u"1"_s));
        }
        element(doc, inv, u"GL_POSTED"_s, ls(u"Fatura GL_POSTED Degeri"_s, u"1"_s));
        element(doc, inv, u"TOTAL_DISCOUNTED"_s, sayi(gtoplam));
        element(doc, inv, u"TOTAL_VAT"_s, sayi(h.value(16).toDouble()));
        element(doc, inv, u"TOTAL_GROSS"_s, sayi(h.value(15).toDouble()));
        element(doc, inv, u"TOTAL_NET"_s, sayi(gtoplam));
        element(doc, inv, u"TC_NET"_s, sayi(gtoplam));
        element(doc, inv, u"RC_XRATE"_s, rcRate);
        element(doc, inv, u"TC_XRATE"_s, kur(fatKur));
        // A missing creation date, or one in the years 1899 and 1900 where empty date values end
        // up, is replaced by the invoice date.
        element(doc, inv, u"DATE_CREATED"_s,
            logoTarih(
                !added.isValid() || added.year() == 1899 || added.year() == 1900 ? tarih : added));
        element(doc, inv, u"DOC_DATE"_s, logoTarih(tarih));
        element(doc, inv, u"NOTES1"_s, fatNo + u" nl. "_s + unvani);
        element(doc, inv, u"NOTES2"_s, h.value(12).toString());
        element(doc, inv, u"CURR_INVOICE"_s, currency);
        element(doc, inv, u"CURRSEL_TOTALS"_s, ls(u"Fatura CURRSEL_TOTALS Degeri"_s, u"1"_s));
        element(doc, inv, u"POST_FLAGS"_s, u"247"_s);
        element(doc, inv, u"DATA_REFERENCE"_s, id);

        QDomElement transactions = doc.createElement(u"TRANSACTIONS"_s);
        // Chooses between the detailed and the short line layout. Either way each invoice line
        // becomes one TRANSACTION; nothing is summed by group here.
        const bool grouped
            = ayar(Fatura_, u"Logo Entegrasyonunda Gelir Grubu bazinda toplamli aktar"_s, u"1"_s)
            == u"1"_s;
        QSqlQuery l = db.query(u"SELECT L.ACIKLAMA, L.TUTAR, L.KDV, "_s + masterColumn
            + u", G.MASMERKODU, G.MASMERKDVKODU, G.MUHHESAP1, G.KDVMUHHESAPKODU "_s
              u"FROM OTEL_FATISL L LEFT OUTER JOIN GELIRGRUP G ON G.KODU = L.GELIRGRUP "_s
              u"WHERE L.FATID="_s
            + id + u" ORDER BY L.FATISLID"_s);
        while (l.next()) {
            const double tutar = l.value(1).toDouble();
            const double kdv = l.value(2).toDouble();
            QDomElement t = doc.createElement(u"TRANSACTION"_s);
            if (grouped) {
                element(doc, t, u"TYPE"_s, ls(u"Fatura Satir Type"_s, u"4"_s));
                element(doc, t, u"MASTER_CODE"_s, l.value(3).toString());
            } else {
                element(doc, t, u"TYPE"_s, u"4"_s);
                element(doc, t, u"MASTER_CODE"_s,
                    ayar(Fatura_, u"Logo Ent Alıs Hesap Kodu"_s, u"740.01"_s));
            }
            if (grouped)
                element(doc, t, u"DESCRIPTION"_s, l.value(0).toString());
            element(doc, t, u"SOURCEINDEX"_s, ls(u"Fatura Satir SOURCEINDEX"_s, u"1"_s));
            element(doc, t, u"SOURCECOSTGRP"_s, ls(u"Fatura Satir SOURCECOSTGRP"_s, u"1"_s));
            if (grouped) {
                if (ls(u"Satirlarda Masraf Merkezi Kullan"_s, u"1"_s) == u"1"_s) {
                    element(doc, t, u"OHP_CODE1"_s, l.value(4).toString());
                    element(doc, t, u"OHP_CODE2"_s, l.value(5).toString());
                }
                if (ls(u"Satirlarda Muhasebe Kodu Kullan"_s, u"1"_s) == u"1"_s) {
                    element(doc, t, u"GL_CODE1"_s, l.value(6).toString());
                    element(doc, t, u"GL_CODE2"_s, l.value(7).toString());
                }
                element(doc, t, u"CURR_TRANSACTION"_s, currency);
                element(doc, t, u"RC_XRATE"_s, rcRate);
                element(doc, t, u"TC_XRATE"_s, kur(fatKur));
            }
            // The detailed layout rounds base and VAT to 8 decimals, while the short one leaves
            // that to the number format. A line of 100 at 8 percent carries a base of 100 and VAT
            // of 8 in both.
            const double matrah = grouped ? RoundDecimals(8, tutar) : tutar;
            const double vat = grouped ? RoundDecimals(8, tutar * kdv / 100) : kdv * tutar / 100;
            element(doc, t, u"QUANTITY"_s, grouped ? sayi(1) : u"1"_s);
            element(doc, t, u"UNIT_CODE"_s, u"ADET"_s);
            element(doc, t, u"PRICE"_s, sayi(matrah));
            element(doc, t, u"TOTAL"_s, sayi(matrah));
            element(doc, t, u"VAT_RATE"_s, sayi(kdv));
            element(doc, t, u"VAT_AMOUNT"_s, sayi(vat));
            element(doc, t, u"VAT_BASE"_s, sayi(matrah));
            element(doc, t, u"TOTAL_NET"_s, sayi(matrah));
            transactions.appendChild(t);
        }
        inv.appendChild(transactions);

        if (ayar(Fatura_, u"Logo Entegrasyonunda Tahsilatlarida aktar"_s, u"1"_s) == u"1"_s) {
            QDomElement payments = doc.createElement(u"PAYMENT_LIST"_s);
            QSqlQuery p = db.query(u"SELECT TARIH, SUM(TUTAR) FROM QFO4_FOLYOISL WHERE "_s
                                   u"DEPARTMANTURU='A' AND FATID="_s
                + id + u" GROUP BY TARIH ORDER BY TARIH"_s);
            while (p.next()) {
                QDomElement pay = doc.createElement(u"PAYMENT"_s);
                element(doc, pay, u"DATE"_s, logoTarih(p.value(0).toDate()));
                element(doc, pay, u"MODULENR"_s, u"4"_s);
                element(doc, pay, u"TRCODE"_s, u"9"_s);
                // Payments are posted as negative amounts, so the sign is turned: a day's sum of
                // -50 is written as 50.
                element(doc, pay, u"TOTAL"_s, sayi(-Yuvarla2(p.value(1).toDouble())));
                payments.appendChild(pay);
            }
            inv.appendChild(payments);
        }

        QDomElement fields = doc.createElement(u"DEFNFLDSLIST"_s);
        QDomElement d = doc.createElement(u"DEFNFLD"_s);
        // Only a number of 11 characters goes into the identity fields; for other lengths
        // TEXTFLDS2 to TEXTFLDS4 are present but empty.
        const bool tc = vdNo.size() == 11;
        element(doc, d, u"MODULENR"_s, u"4"_s);
        element(doc, d, u"TEXTFLDS1"_s, unvani);
        element(doc, d, u"TEXTFLDS2"_s, tc ? vdNo : QString());
        element(doc, d, u"TEXTFLDS3"_s, tc ? h.value(9).toString() : QString());
        element(doc, d, u"TEXTFLDS4"_s, tc ? vdNo : QString());
        element(doc, d, u"TEXTFLDS5"_s, h.value(6).toString());
        element(doc, d, u"TEXTFLDS6"_s, adres2);
        // Splits the second address line at its first slash: "A/B" gives "A" and "B". Without a
        // slash the whole line goes into TEXTFLDS8 and TEXTFLDS7 stays empty.
        const qsizetype slash = adres2.indexOf(u'/');
        element(doc, d, u"TEXTFLDS7"_s, slash < 0 ? QString() : adres2.left(slash));
        element(doc, d, u"TEXTFLDS8"_s, slash < 0 ? adres2 : adres2.mid(slash + 1));
        element(doc, d, u"TEXTFLDS9"_s, h.value(8).toString().isEmpty() ? u"TR"_s : QString());
        element(doc, d, u"TEXTFLDS10"_s, h.value(11).toString());
        element(doc, d, u"TEXTFLDS12"_s, ls(odeme + u" Odeme Sekli Aciklama"_s, odeme));
        element(doc, d, u"NUMFLDS11"_s, odeme);
        element(doc, d, u"NUMFLDS13"_s, logoTarih(tarih));
        fields.appendChild(d);
        inv.appendChild(fields);
        root.appendChild(inv);
    }

    const QString name = xmlDir.filePath(
        u"LOGOONBUROFATURA_"_s + simdi().toString(u"yyyy_MM_dd_HH_mm_ss"_s) + u".XML"_s);
    // Nothing appears under the final name unless the write and the commit both succeed.
    QSaveFile out(name);
    if (!out.open(QIODevice::WriteOnly) || out.write(doc.toByteArray(2)) < 0 || !out.commit()) {
        m_sdm.ShowMessageForm(u"Dosya yazılamadı: "_s + name);
        return {};
    }
    m_sdm.ShowMessageForm(name + u" dosyaya fiş aktarma işlemi tamamlandı."_s);
    return name;
}

// --- Invoices from unbilled spending and agency entries ---------------------------------------

FaturalamaSonucu ParkFaturalari::harcamaFaturalari(const QList<int> &kisiler)
{
    // Makes one invoice for each selected person with unbilled spending, and links the postings at
    // the end, all in one transaction. The invoice kind and active invoice in the shared run state
    // are saved first, because the run changes them.
    FaturalamaSonucu sonuc;
    vp::sql::SqlConnection &db = m_sdm.DB;
    ParkRunState &s = m_dm.state();
    const QString previousKind = s.FaturaTurAdi;
    const int previousInvoice = s.AktifFatId;
    try {
        vp::sql::ScopedTransaction transaction(db);
        s.FaturaTurAdi = u"Harcama"_s;
        // A person selected twice is invoiced once: the postings are linked only at the end.
        QList<int> people;
        for (int k : kisiler)
            if (!people.contains(k))
                people << k;
        // Person and invoice of each invoice made, for the one link statement of the run.
        QStringList links;
        QStringList linked;
        for (qsizetype i = 0; i < people.size(); ++i) {
            // The limit counts invoices made, not people looked at. With 40 people who all have
            // spending, 32 are invoiced and kalan is 8; the caller has to run again for them.
            if (sonuc.faturalar.size() == HarcamaFaturaSiniri) {
                sonuc.kalan = int(people.size() - i);
                break;
            }
            const QString person = QString::number(people[i]);
            ParkInvoiceHeader header;
            QList<ParkInvoiceLine> lines;
            QSqlQuery &q = db.query(u"SELECT UNVANI, ADRES, VATNO, GIRISID, ACENTAID, DEPT, ADI, "_s
                                    u"KDV, FATBORC FROM QAQ_FATURALANMAMIS_HARCAMALAR "_s
                                    u"WHERE REZKISIID=? ORDER BY DEPT, ADI, KDV"_s,
                { people[i] });
            bool first = true;
            while (q.next()) {
                // The header comes from the person's first row, even if that row's amount is then
                // skipped below.
                if (first) {
                    header.unvani = q.value(0).toString().trimmed().left(100);
                    header.adres1 = q.value(1).toString().left(100);
                    header.vdNo = q.value(2).toString().left(20);
                    header.girisId = q.value(3).toInt();
                    header.acentaId = q.value(4).toInt();
                    first = false;
                }
                // Only positive amounts become lines, so a person whose rows are all zero or
                // negative ends up without an invoice.
                if (q.value(8).toDouble() <= 0)
                    continue;
                ParkInvoiceLine l;
                l.aciklama = q.value(6).toString();
                l.dept = q.value(5).toString();
                l.kdv = qRound(q.value(7).toDouble());
                l.brutTutar = q.value(8).toDouble();
                l.dovizTutar = 0;
                l.kur = 1;
                l.doviz = DovizTL;
                lines << l;
            }
            q.finish();
            // A person with nothing to invoice gets no invoice (and no empty header).
            if (lines.isEmpty())
                continue;
            header.vade = m_sdm.ProgramDate();
            header.uyemId = -1;
            // The invoice goes to the account of the entry's agency, as the view gives it.
            header.cariId = header.acentaId;
            header.fatTurId = HarcamaFaturaTuru;
            const int fatId = m_dm.writeInvoice(header, lines);
            // The pieces build one statement such as "CASE RECID WHEN 12 THEN 501 WHEN 15 THEN 502
            // END", in which 12 and 15 are people and 501 and 502 their invoices. Postings that
            // already have an invoice are excluded, so earlier links stay.
            links << u" WHEN "_s + person + u" THEN "_s + QString::number(fatId);
            linked << person;
            sonuc.faturalar << fatId;
        }
        if (!links.isEmpty())
            db.execute(u"UPDATE FOLYOISL SET FATID=CASE RECID"_s + links.join(QString())
                + u" END WHERE RECID IN ("_s + linked.join(u',') + u") AND ISNULL(FATID,0)=0"_s);
        transaction.commit();
    } catch (...) {
        // The rollback removed the invoices, so the shared state must not go on pointing at one of
        // them.
        s.FaturaTurAdi = previousKind;
        s.AktifFatId = previousInvoice;
        throw;
    }
    s.FaturaTurAdi = previousKind;
    // After success no invoice is active; the earlier one is restored only on failure.
    s.AktifFatId = -1;
    if (sonuc.kalan > 0)
        m_sdm.ShowMessageForm(u"Kalan Kayıtlar İçin de İşleminizi yapınız. "_s);
    return sonuc;
}

namespace {
    const QString AcentaKolonlari
        = u"GIRISID, ACENTAID, VOUCHER, UNVANI, ADRES1, ADRES2, VD, "_s
          u"VDNO, EMAIL, TARIH, VADEGUN, DOVIZ, KUR, GIRISDVZ, GIRISTL, "_s
          u"UKISI, UCCK, UKISIM, UCCKM, FKISI, FCCK, FKISIM, FCCKM"_s;
}

// Builds the text of an agency entry's line. counts holds four pairs in the order of kinds, and
// pairs of two zeros are left out. Voucher A1 with counts 2,1,0,0,0,0,3,0, an amount of 20 EUR and
// rate 35.5 gives "VN:A1 (2+1) Menüsüz(3+0) Free Menülü=20EUR Gir. Ucr. Kur:(35.5)".
QString acentaGirisAciklamasi(
    const QString &voucher, const int counts[8], double girisDvz, const QString &doviz, double kur)
{
    static const char16_t *const kinds[4]
        = { u" Menüsüz", u" Menülü", u" Free Menüsüz", u" Free Menülü" };
    QString texts;
    for (int i = 0; i < 4; ++i) {
        const int a = counts[2 * i];
        const int c = counts[2 * i + 1];
        if (a != 0 || c != 0)
            texts += u'(' + QString::number(a) + u'+' + QString::number(c) + u')'
                + QString::fromUtf16(kinds[i]);
    }
    // The numbers are cut by characters and not rounded: a rate of 12.345678 appears as "12.345".
    return u"VN:"_s + voucher + u' ' + texts + u'=' + QString::number(girisDvz, 'g', 15).left(10)
        + doviz + u" Gir. Ucr. Kur:("_s + QString::number(kur, 'g', 15).left(6) + u')';
}

namespace {
    /// One agency entry of the list as its invoice takes it.
    struct AcentaGirisi
    {
        ParkInvoiceHeader header;
        ParkInvoiceLine line;
    };

    // Reads one entry from the view of entries still to be invoiced and turns it into a header and
    // a single line. False means the entry is not in that view. Columns are taken by position, so
    // the indexes here must follow AcentaKolonlari.
    bool acentaGirisiOku(TFDM &dm, int girisId, AcentaGirisi &g)
    {
        QSqlQuery q = dm.sdm().DB.query(u"SELECT "_s + AcentaKolonlari
            + u" FROM QAQ_FATURALANACAK_ACENTE_GIRISLERI_DETAY WHERE GIRISID="_s
            + QString::number(girisId));
        if (!q.next())
            return false;
        ParkInvoiceHeader &h = g.header;
        h.girisId = q.value(0).toInt();
        h.acentaId = q.value(1).toInt();
        h.unvani = q.value(3).toString().trimmed().left(100);
        h.adres1 = q.value(4).toString().left(100);
        h.adres2 = q.value(5).toString().left(100);
        h.vd = q.value(6).toString();
        h.vdNo = q.value(7).toString();
        h.email = q.value(8).toString();
        h.vade = q.value(9).toDate().addDays(q.value(10).toInt());
        h.cariId = h.acentaId;
        h.uyemId = -1;
        h.fatTurId = AcentaFaturaTuru;
        ParkInvoiceLine &l = g.line;
        int counts[8];
        // The eight head counts are the last columns of the list, from index 15 on, already in the
        // pair order that acentaGirisAciklamasi expects.
        for (int i = 0; i < 8; ++i)
            counts[i] = q.value(15 + i).toInt();
        l.doviz = q.value(11).toString();
        l.kur = q.value(12).toDouble();
        l.dovizTutar = q.value(13).toDouble();
        l.brutTutar = q.value(14).toDouble();
        l.aciklama
            = acentaGirisAciklamasi(q.value(2).toString(), counts, l.dovizTutar, l.doviz, l.kur);
        l.kdv = AcentaKdv;
        l.dept = dm.state().Ayarlar.DepartmanKoduAcentaGiris;
        return true;
    }
} // namespace

// A single entry is a group of one: the empty list gets the focused entry added.
int ParkFaturalari::acentaFaturasi(int girisId) { return topluAcentaFaturasi(girisId, {}); }

// Bills several entries of one agency on one invoice. The focused entry supplies the header and
// the agency that the others must match. It returns the new invoice's id, or 0 when the focused
// entry can no longer be billed.
int ParkFaturalari::topluAcentaFaturasi(int odakGirisId, const QList<int> &girisler)
{
    QList<int> secili = girisler;
    // The focused entry is billed even if the caller did not select it.
    if (!secili.contains(odakGirisId))
        secili << odakGirisId;
    AcentaGirisi odak;
    if (!acentaGirisiOku(m_dm, odakGirisId, odak))
        return 0;
    QList<ParkInvoiceLine> lines;
    QList<int> billed;
    for (int id : std::as_const(secili)) {
        AcentaGirisi g;
        if (!acentaGirisiOku(m_dm, id, g))
            continue;
        // Only the entries of the header's agency go on its invoice; the others stay unbilled.
        if (g.header.acentaId != odak.header.acentaId)
            continue;
        lines << g.line;
        billed << id;
    }
    // Entries are read a second time in the loop, so even the focused one may have left the view
    // since the header was read.
    if (billed.isEmpty())
        return 0;
    vp::sql::SqlConnection &db = m_sdm.DB;
    ParkRunState &s = m_dm.state();
    const QString previousKind = s.FaturaTurAdi;
    const int previousInvoice = s.AktifFatId;
    int fatId = 0;
    try {
        vp::sql::ScopedTransaction transaction(db);
        s.FaturaTurAdi = u"ACENTE"_s;
        fatId = m_dm.writeInvoice(odak.header, lines);
        // Linking the entries in the invoice's own transaction ensures that there is no invoice
        // without its entries marked, and no marked entry without an invoice.
        db.execute(u"UPDATE GIRIS SET FATID="_s + QString::number(fatId) + u" WHERE GIRISID IN ("_s
            + idList(billed) + u')');
        transaction.commit();
    } catch (...) {
        // Puts the shared run state back before passing the error on, since the invoice it may
        // name was rolled back.
        s.FaturaTurAdi = previousKind;
        s.AktifFatId = previousInvoice;
        throw;
    }
    s.FaturaTurAdi = previousKind;
    s.AktifFatId = -1;
    return fatId;
}

} // namespace vp::park
