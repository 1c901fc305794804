// The invoice loaders over the e-invoice views of the park and of the accounting program.
#include "einvoice/controller/efloader.h"

#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/util/eferror.h"
#include "platform/sql/sqlconnection.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;
using vp::EfError;
using vp::sql::SqlConnection;

namespace {

// Builds a TEFFatura from one row of an invoice view plus its line rows, either from the park's
// views or from the accounting program's, and shows a loaded invoice on screen. LoadInvoice and
// GetFaturaByUUID pick the loader by the host kind held statically on the controller, and the park
// loader itself sets that kind to 1. Both loaders follow one order: find the header row, run the
// send checks, fill header, parties and notes, add the lines, then settle the invoice type. That
// type comes last because it depends on the withholding summed while the lines are added.
const QString crlf = u"\r\n"_s;

/// One row of a view, read by column name; a missing column fails the load.
class Row
{
public:
    Row(QSqlRecord record, QString view)
        : m_record(std::move(record))
        , m_view(std::move(view))
    {
    }

    // Lets a caller probe a column that some views lack, without the exception value() raises.
    bool has(const QString &name) const { return m_record.indexOf(name) >= 0; }
    QVariant value(const QString &name) const
    {
        // An unknown name gives -1, and QSqlRecord would answer that index with an invalid
        // QVariant, which reads as 0 or empty text. Raising here keeps a changed view from
        // producing an invoice with silent zero amounts.
        const int i = m_record.indexOf(name);
        if (i < 0)
            throw EfError(m_view + u": "_s + name + u" alanı bulunamadı."_s);
        return m_record.value(i);
    }
    // Null becomes an empty string, so an isEmpty() test in the loaders covers both null and empty
    // columns.
    QString text(const QString &name) const
    {
        const QVariant v = value(name);
        return v.isNull() ? QString() : v.toString();
    }
    // Null or text that is no number gives 0, which the loaders treat as "not set" for rates,
    // quantities and branch ids.
    double number(const QString &name) const { return value(name).toDouble(); }
    // Goes through double, so a numeric column delivered as 51.0 or as the text "51.0" still gives
    // 51; a direct integer conversion of that text would give 0.
    int integer(const QString &name) const { return qRound(number(name)); }
    // Text is judged here rather than by QVariant, for which any text but empty, "0" and "false"
    // is true. With this reading "True" and "1" are true, while "0.0", blanks and other words are
    // false.
    bool boolean(const QString &name) const
    {
        const QVariant v = value(name);
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            return s.compare(u"true"_s, Qt::CaseInsensitive) == 0 || s.toDouble() != 0;
        }
        return v.toBool();
    }
    // Null gives an invalid date. Real date types are taken as they are, a plain date becoming the
    // start of its day; text is matched against the formats below.
    QDateTime dateTime(const QString &name) const
    {
        const QVariant v = value(name);
        if (v.isNull())
            return {};
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime();
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().startOfDay();
        const QString s = v.toString().trimmed();
        // Each format must match the whole text: "2024-03-05 10:20:30" fails the first, with its
        // milliseconds, and is read by the second. Text that fits none is left to QVariant's own
        // conversion.
        for (const QString &format : { u"yyyy-MM-dd HH:mm:ss.zzz"_s, u"yyyy-MM-dd HH:mm:ss"_s,
                 u"yyyy-MM-ddTHH:mm:ss.zzz"_s, u"yyyy-MM-ddTHH:mm:ss"_s, u"yyyy-MM-dd"_s }) {
            const QDateTime d = QDateTime::fromString(s, format);
            if (d.isValid())
                return d;
        }
        return v.toDateTime();
    }

private:
    QSqlRecord m_record;
    // Named in the exception for an absent column, so the user sees which view lacks it.
    QString m_view;
};

/// The first row of the statement, or none.
std::optional<Row> firstRow(TEFaturaEntegrator &ctl, const QString &sql, SqlConnection *c,
    const QVariantList &values, const QString &view)
{
    // The record is copied into the Row before finish() releases the result, so the returned row
    // stays usable after another statement is opened.
    QSqlQuery &q = ctl.OpenQuery(sql, c, values);
    std::optional<Row> row;
    if (q.next())
        row.emplace(q.record(), view);
    q.finish();
    return row;
}

// Reads the whole result before returning, so the callers' loops can work with the same connection
// for each row, as the unit code lookup of the accounting lines does. No rows gives an empty list,
// and the invoice then has no lines.
QList<Row> allRows(TEFaturaEntegrator &ctl, const QString &sql, SqlConnection *c,
    const QVariantList &values, const QString &view)
{
    QSqlQuery &q = ctl.OpenQuery(sql, c, values);
    QList<Row> rows;
    while (q.next())
        rows.append(Row(q.record(), view));
    q.finish();
    return rows;
}

// Fixed decimals with Turkish separators: 1234.5 with two decimals gives "1.234,50".
QString turkishNumber(double value, int decimals)
{
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(value, 'f', decimals);
}

// Up to 15 significant digits without padding zeros, so a rate of 32.5 prints as "32,5" and a
// longer one is not cut to two decimals.
QString rateText(double value)
{
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(value, 'g', 15);
}

TEFDovizCins currencyOf(const QString &code)
{
    // A negative answer means the code is not known; it must not be cast to the enum and becomes
    // kNoCurrency instead.
    const int d = TEFFatura::DovizFromText(code);
    return d < 0 ? vp::kNoCurrency : static_cast<TEFDovizCins>(d);
}

TEFaturaDurum durumOf(int code)
{
    // The bookkeeping's 5 is a rejection and 6 an acceptance, the reverse of the ordinals.
    if (code == 5)
        return TEFaturaDurum::efdrmRedEdildi;
    if (code == 6)
        return TEFaturaDurum::efdrmKabulEdildi;
    // Runs after the swap of 5 and 6, so the cast below sees only codes whose ordinal agrees with
    // the bookkeeping. Anything out of range counts as normal.
    if (code < 0 || code > int(TEFaturaDurum::IptalEdildi))
        return TEFaturaDurum::efdrmNormal;
    return static_cast<TEFaturaDurum>(code);
}

// A code outside the enum, such as a negative one, falls back to TEMELFATURA, so the cast cannot
// produce a value without an enumerator range.
TEFFaturaTur turOf(int code)
{
    if (code < 0 || code > int(TEFFaturaTur::EARSIVFATURA))
        return TEFFaturaTur::TEMELFATURA;
    return static_cast<TEFFaturaTur>(code);
}

/// The conditions of the two checks before a send, over the invoice's view.
void runSendChecks(TEFaturaEntegrator &ctl, const QString &view, const Row &h)
{
    // Cut to the start of the day, so that TARIH < ? finds invoices of earlier days only; those of
    // the same day never count against this one. Both checks also stay within the calendar year of
    // the invoice.
    const QDateTime day = h.dateTime(u"TARIH"_s).date().startOfDay();
    const int year = day.date().year();
    const QString e = QString::number(h.integer(u"EDEVLETDURUM"_s));
    ctl.CheckOlderUnsent(view,
        { u"YEAR(TARIH) = ? AND FISTURID IN ( 52, 53, 62, 63 ) AND TARIH < ? AND "
          u"ISNULL(EFATURADURUM, 0) = 1 AND ISNULL(EDEVLETDURUM, 0) = ?"_s,
            { year, day, e.toInt() } },
        e);
    // The number is split into a three-character prefix and the rest: "ABC2024000000017" gives
    // "ABC" and "2024000000017". The second check looks for an earlier-dated invoice with the same
    // prefix and length whose rest is equal or larger. A number of four characters or fewer,
    // including an empty one, skips it.
    const QString number = h.text(u"EFATNO"_s).trimmed();
    if (number.size() <= 4 || number.mid(3).isEmpty())
        return;
    // Numbers of one length compare as texts as they do as numbers, on every engine.
    ctl.CheckLargerNumber(view,
        { u"YEAR(TARIH) = ? AND FISTURID IN ( 52, 53, 62, 63 ) AND TARIH < ? AND "
          u"LEN(ISNULL(EFATNO, '')) = ? AND SUBSTRING(EFATNO, 4, LEN(EFATNO) - 3) >= ? AND "
          u"SUBSTRING(EFATNO, 1, 3) = ? AND ISNULL(EFATURADURUM, 0) > 0 AND "
          u"ISNULL(EDEVLETDURUM, 0) = ?"_s,
            { year, day, int(number.size()), number.mid(3), number.left(3), e.toInt() } },
        e);
}

void readOnline(TEFFatura &f, const Row &h)
{
    // ONLINE is optional in the view. The other online columns are read only when it is true, so
    // their absence raises only for an online sale.
    f.Online = h.has(u"ONLINE"_s) && h.boolean(u"ONLINE"_s);
    if (!f.Online)
        return;
    const QDateTime tarih = h.dateTime(u"TARIH"_s);
    f.ONLINE_WEBADRES = h.text(u"ONLINE_WEBADRES"_s);
    f.ONLINE_ODEMESEKLI = h.text(u"ONLINE_ODEMESEKLI"_s);
    // A null payment or dispatch date takes the invoice date, so the note text always has a date
    // to print when the invoice itself has one.
    f.ONLINE_ODEME_TARIHI
        = h.value(u"ONLINE_ODEME_TARIHI"_s).isNull() ? tarih : h.dateTime(u"ONLINE_ODEME_TARIHI"_s);
    f.ONLINE_GONDERIM_TARIHI = h.value(u"ONLINE_GONDERIM_TARIHI"_s).isNull()
        ? tarih
        : h.dateTime(u"ONLINE_GONDERIM_TARIHI"_s);
    f.ONLINE_GONDERIM_TASIYANTURU = h.text(u"ONLINE_GONDERIM_TASIYANTURU"_s);
    f.ONLINE_GONDERIM_TASIYANKIMLIKNO = h.text(u"ONLINE_GONDERIM_TASIYANKIMLIKNO"_s);
    f.ONLINE_GONDERIM_TASIYANADI = h.text(u"ONLINE_GONDERIM_TASIYANADI"_s);
}

// Needs readOnline to have run. The text begins with a line break because the loaders append it to
// a note that may already hold the exchange rate; the carrier lines appear only when filled.
QString onlineNotes(const TEFFatura &f)
{
    if (!f.Online)
        return {};
    const auto shortDate = [](const QDateTime &d) { return d.date().toString(u"dd.MM.yyyy"_s); };
    QString text = crlf + u"Web Adresi:"_s + f.ONLINE_WEBADRES + crlf + u"Ödeme Şekli:"_s
        + f.ONLINE_ODEMESEKLI + crlf + u"Ödeme Tarihi:"_s + shortDate(f.ONLINE_ODEME_TARIHI) + crlf
        + u"Gönderim Tarihi:"_s + shortDate(f.ONLINE_GONDERIM_TARIHI);
    if (!f.ONLINE_GONDERIM_TASIYANTURU.isEmpty())
        text += crlf + u"Gönderi Taşıyan Kişi Türü:"_s + f.ONLINE_GONDERIM_TASIYANTURU;
    if (!f.ONLINE_GONDERIM_TASIYANKIMLIKNO.isEmpty())
        text += crlf + u"Gönderi Taşıyan Kişi Kimlik No:"_s + f.ONLINE_GONDERIM_TASIYANKIMLIKNO;
    if (!f.ONLINE_GONDERIM_TASIYANADI.isEmpty())
        text += crlf + u"Gönderi Taşıyan Kişi Ad:"_s + f.ONLINE_GONDERIM_TASIYANADI;
    return text;
}

void readCommon(TEFaturaEntegrator &ctl, TEFFatura &f, const Row &h)
{
    f.FatId = h.integer(u"FATID"_s);
    const int subeId = h.integer(u"SUBEID"_s);
    // 0, which is also what a null SUBEID reads as, means no branch and is carried as -1, both in
    // the invoice and in the id given to ApplyBranch.
    f.SubeId = subeId == 0 ? -1 : subeId;
    // The branch is applied before the adapter is asked for subeKodu, so the code read below
    // belongs to the state after the switch to this invoice's branch. Without an adapter SubeKodu
    // keeps its default.
    ctl.ApplyBranch(subeId == 0 ? u"-1"_s : QString::number(subeId));
    if (TEFaturaEntegratorBase *a = ctl.Entegrator())
        f.SubeKodu = a->subeKodu;
    f.EDevletDurum = h.integer(u"EDEVLETDURUM"_s);
    f.Saat = h.dateTime(u"SAAT"_s);
    f.IletimYontemi = h.text(u"EDEVLET_ILETIMYONTEMI"_s);
    f.FaturaTuru = turOf(h.integer(u"EFATTURU"_s));
    // EDEVLETDURUM 2 overrides the stored type: with EFATTURU 0 the invoice still becomes
    // EARSIVFATURA. It has to follow the assignment from turOf.
    if (f.EDevletDurum == 2)
        f.FaturaTuru = TEFFaturaTur::EARSIVFATURA;
}

void readDates(TEFFatura &f, const Row &h)
{
    f.Tarih = h.dateTime(u"TARIH"_s);
    f.Vade = h.dateTime(u"VADE"_s);
    f.FaturaNo = h.text(u"FATNO"_s);
    f.EFaturaNo = h.text(u"EFATNO"_s);
    f.SiparisNo = h.text(u"SIPARISNO"_s);
    f.SiparisTarih = h.dateTime(u"SIPARISTARIHI"_s);
    f.IrsaliyeNo = h.text(u"IRSALIYENO"_s);
    f.IrsaliyeTarih = h.dateTime(u"IRSALIYETARIHI"_s);
    f.setUUID(h.text(u"UUID"_s));
}

void readAnswer(TEFFatura &f, const Row &h)
{
    TEFUygulamaYanit &y = f.UygulamaYaniti();
    // The answer code is derived from the converted state, not from the raw column, so the 5 and 6
    // swap applies here too. Any other state leaves YanitKodu at its default.
    f.Durum = durumOf(h.integer(u"EFATURADURUM"_s));
    if (f.Durum == TEFaturaDurum::efdrmKabulEdildi)
        y.YanitKodu = TEFUygulamaYaniti::KABUL;
    else if (f.Durum == TEFaturaDurum::efdrmRedEdildi)
        y.YanitKodu = TEFUygulamaYaniti::RET;
    else if (f.Durum == TEFaturaDurum::IptalEdildi)
        y.YanitKodu = TEFUygulamaYaniti::IPTAL;
    y.UygulamaYanitiAciklama = h.text(u"EFATURA_CEVAPACK"_s);
    y.UygulamaYanitiNo = h.text(u"EFATURA_CEVAPNO"_s);
    // The stored UUID may be wrapped in braces; they are removed to leave the bare form.
    y.UygulamaYanitiUUID = h.text(u"EFATURA_CEVAP_UUID"_s).remove(u'{').remove(u'}');
}

// Reads one "name=value" pair per line and adds it to the party as an extra id. Lines without "="
// or with an empty side are skipped.
void addExtraIds(TEFFirmaBilgi &party, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    for (const QString &line : text.split(QRegularExpression(u"\r\n|\r|\n"_s))) {
        // Only the first "=" separates, so "KOD=A=1" gives the name "KOD" and the value "A=1".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (!name.isEmpty() && !value.isEmpty())
            party.AddFirmaOzel(name, value);
    }
}

/// The VAT subtotal of the line, and its withholding with the invoice's type and total.
void addLineTaxes(TEFFatura &f, TEFFaturaDetay &line, int vatOrder)
{
    line.AddKdvDetay({ .Kodu = u"0015"_s,
        .Adi = u"KDV"_s,
        .SiraNo = vatOrder,
        .Tevkifat = 0,
        .KdvOran = line.KdvOran,
        .KdvTutar = line.KdvTutar,
        .Tutar = line.AraToplam,
        .KdvsizlikNedeni = line.KdvsizlikNedeni,
        .KdvsizlikKodu = line.KdvsizlikKodu });
    if (line.TevkifatTutar > 0) {
        // A withheld line turns the whole invoice into TEVKIFAT, except a return, which stays
        // IADE.
        if (f.FaturaTipi != TEFFaturaTip::IADE && f.FaturaTipi != TEFFaturaTip::TEVKIFAT)
            f.FaturaTipi = TEFFaturaTip::TEVKIFAT;
        // The base of the withholding is the VAT, not the net amount: on a net of 1000 with 200
        // VAT, Tutar here is 200.
        line.AddKdvDetay({ .Kodu = line.TevkifatKodu,
            .Adi = line.TevkifatAciklama,
            .SiraNo = 0,
            .Tevkifat = 1,
            .KdvOran = line.TevkifatOran,
            .KdvTutar = line.TevkifatTutar,
            .Tutar = line.KdvTutar,
            .KdvsizlikNedeni = {},
            .KdvsizlikKodu = {} });
        // Summed over the lines; finalType reads the total after the last one.
        f.TevkifatTutar += line.TevkifatTutar;
    }
}

void readLineCodes(TEFFaturaDetay &line, const Row &l)
{
    line.KdvsizlikNedeni = l.text(u"KDVACIKLAMA"_s);
    line.KdvsizlikKodu = l.text(u"KDVSIZLIKKODU"_s);
    line.TevkifatOran = l.number(u"TEV_ORAN"_s);
    line.TevkifatTutar = l.number(u"TEV_TUTAR"_s);
    line.TevkifatKodu = l.text(u"TEVKANUNKODU"_s);
    line.TevkifatAciklama = l.text(u"TEVKANUNACIKLAMA"_s);
}

// Settles the type from the header's exemption code and the withholding total, so it must run
// after all lines are added. With VAT and no code only withholding can change the type. Otherwise
// a return stays a return and the first digit of the code decides: "301" gives ISTISNA, "701"
// IHRACKAYITLI, "801" OZELMATRAH. The code outranks withholding, so it can replace a TEVKIFAT set
// while adding lines.
void finalType(TEFFatura &f)
{
    const QString c = f.KdvsizlikKodu.left(1);
    const bool withheld = f.TevkifatTutar > 0;
    if (f.KdvTutar > 0 && c.isEmpty()) {
        if (withheld && f.FaturaTipi != TEFFaturaTip::IADE
            && f.FaturaTipi != TEFFaturaTip::TEVKIFAT)
            f.FaturaTipi = TEFFaturaTip::TEVKIFAT;
        return;
    }
    if (f.FaturaTipi == TEFFaturaTip::IADE)
        return;
    if (c == u"1"_s || c == u"2"_s || c == u"3"_s)
        f.FaturaTipi = TEFFaturaTip::ISTISNA;
    else if (c == u"8"_s)
        f.FaturaTipi = TEFFaturaTip::OZELMATRAH;
    else if (c == u"7"_s)
        f.FaturaTipi = TEFFaturaTip::IHRACKAYITLI;
    else if (withheld)
        f.FaturaTipi = TEFFaturaTip::TEVKIFAT;
}

// Fills the party from a SUBELER row. A given tax number, used for test mode, replaces the
// branch's own, whose blanks are dropped. The mailbox is left to the caller, because its column
// differs between incoming and outgoing invoices.
void fillOwnParty(TEFFirmaBilgi &p, const Row &s, const QString &taxNumber)
{
    p.Unvani = s.text(u"YAZUNVANI"_s);
    p.VergiDairesi = s.text(u"SUBEVD"_s);
    p.setVergiNosu(taxNumber.isEmpty() ? s.text(u"SUBEVDNO"_s).remove(u' ') : taxNumber);
    p.Cadde = s.text(u"ADRES1"_s);
    p.Sehir = s.text(u"IL"_s);
    p.Ilce = s.text(u"ILCE"_s);
    p.Ulke = u"Türkiye"_s;
    p.Telefon = s.text(u"TEL"_s);
    p.Faks = s.text(u"FAX"_s);
    p.EMail = s.text(u"EMAIL"_s);
    p.WebAdres = s.text(u"WEB"_s);
    p.TicaretSicilNo = s.text(u"TSICILNO"_s);
    p.MersisNo = s.text(u"MERSISNO"_s);
}

} // namespace

// Loads a park invoice by UUID when one is given, otherwise by FATID. When no row matches it
// raises or returns null, as raiseIfMissing says; a failed send check or an absent column can
// still raise either way.
std::unique_ptr<TEFFatura> VW_EFATURAOku(
    TEFaturaEntegrator &ctl, int fatId, const QString &uuid, bool raiseIfMissing)
{
    // The kind is static and is not put back here, so later calls that choose a loader by
    // hostKind() see 1 until it is set again.
    TEFaturaEntegrator::setHostKind(1);
    SqlConnection *db = TEFaturaEntegrator::hostConnection();
    const std::optional<Row> found = uuid.isEmpty()
        ? firstRow(
            ctl, u"SELECT * FROM VW_EFATURA WHERE FATID = ?"_s, nullptr, { fatId }, u"VW_EFATURA"_s)
        : firstRow(
            ctl, u"SELECT * FROM VW_EFATURA WHERE UUID = ?"_s, nullptr, { uuid }, u"VW_EFATURA"_s);
    if (!found) {
        if (raiseIfMissing)
            throw EfError(QString::number(fatId) + u" kayıt nolu fatura bulunamadı!"_s);
        return nullptr;
    }
    const Row &h = *found;
    // Runs before the invoice object is built, and on every load of a found row, not only on the
    // way to a send.
    runSendChecks(ctl, u"VW_EFATURA"_s, h);

    auto f = std::make_unique<TEFFatura>();
    readOnline(*f, h);
    readCommon(ctl, *f, h);
    const int fisTur = h.integer(u"FISTURID"_s);
    // The document type decides between purchase, return and sale, with sale for every number not
    // listed. The direction below is outgoing in each case.
    f->FaturaTipi = (fisTur == 51 || fisTur == 61)                       ? TEFFaturaTip::ALIS
        : (fisTur == 53 || fisTur == 54 || fisTur == 63 || fisTur == 64) ? TEFFaturaTip::IADE
                                                                         : TEFFaturaTip::SATIS;
    f->Yon = TEFaturaYon::GIDEN;
    addExtraIds(f->AliciFirma, h.text(u"EFATURAACIKLAMA2"_s));
    readDates(*f, h);

    f->Doviz = currencyOf(TEFaturaEntegratorBase::EFaturaDovizKodu(h.text(u"DOVIZ"_s), db));
    f->KurTarihi = f->Tarih;
    f->DovizKuru = h.number(u"KUR"_s);
    const QString faturaDovizi = h.text(u"FATURADOVIZI"_s);
    // A rate of 0 marks an invoice in local currency and suppresses the exchange rate note further
    // down.
    if (faturaDovizi.isEmpty() || faturaDovizi.contains(u"TL"_s))
        f->DovizKuru = 0;

    const double toplam = h.number(u"FATURATOPLAM"_s);
    const double indirim = h.number(u"FATURAINDIRIM"_s);
    f->Toplam = toplam;
    f->Indirim = indirim;
    f->KdvTutar = h.number(u"FATURAKDV"_s);
    f->GenelToplam = h.number(u"GENELTOPLAM"_s);
    f->KdvsizlikNedeni = h.text(u"KDVACIKLAMA"_s);
    f->KdvsizlikKodu = h.text(u"KDVSIZLIKKODU"_s);
    // Taken from the grand total rather than from total less discount: 1200 with 200 VAT gives
    // 1200 - 200 = 1000.
    f->NetToplam = f->GenelToplam - f->KdvTutar;

    QString note;
    // The foreign total is worked back from the local one: 3300 at a rate of 33 prints as 100,00.
    // The trailing line break separates it from what follows.
    if (f->DovizKuru > 0)
        note = u" DÖVİZ KURU:"_s + rateText(f->DovizKuru) + u" DÖVİZ TOPLAMI: "_s
            + turkishNumber(f->GenelToplam / f->DovizKuru, 2) + u' ' + faturaDovizi + crlf;
    note += onlineNotes(*f);
    note += h.text(u"ACIKLAMA"_s);
    f->Aciklama = note;

    f->UygulamaYaniti().UygulamaYanitiNotu = h.text(u"EFATURA_KABULREDNOTU"_s);
    f->EntRefNo = h.text(u"EFATURA_ENTREFNO"_s);
    readAnswer(*f, h);

    const bool test = ctl.IsTestMode();
    TEFFirmaBilgi &buyer = f->AliciFirma;
    buyer.Unvani = h.text(u"UNVANI"_s);
    buyer.VergiDairesi = h.text(u"VD"_s);
    // In test mode a configured tax number replaces the buyer's; when none is configured the real
    // one is used. The seller below follows the same rule.
    const QString testBuyer = test ? ctl.TestAliciVkn() : QString();
    buyer.setVergiNosu(testBuyer.isEmpty() ? h.text(u"VDNO"_s) : testBuyer);
    buyer.Telefon = h.text(u"TEL1"_s);
    buyer.Faks = h.text(u"FAX"_s);
    buyer.EMail = h.text(u"EMAIL"_s);
    buyer.WebAdres = h.text(u"WEB"_s);
    buyer.PostaKutusu = h.text(u"EFATURA_PKUTUSU"_s);
    buyer.Cadde = h.text(u"FATURADRES"_s);
    buyer.Ilce = h.text(u"FATURAILCE"_s);
    buyer.Sehir = h.text(u"FATURASEHIR"_s);
    buyer.Ulke = h.text(u"FATURAULKEKODU"_s);

    std::optional<Row> seller = firstRow(ctl, u"SELECT * FROM OTEL"_s, db, {}, u"OTEL"_s);
    const int subeId = h.integer(u"SUBEID"_s);
    // The branch replaces the OTEL row only when that table has the flag, the flag is set and the
    // invoice has a branch. The select's aliases give the branch columns the OTEL names, so one
    // block below reads either row. If the branch is not found, seller becomes empty and the
    // sending party stays unfilled.
    if (seller && seller->has(u"EFATURA_SUBEDENOKU"_s) && subeId != 0
        && seller->boolean(u"EFATURA_SUBEDENOKU"_s)) {
        seller = firstRow(ctl,
            u"SELECT YAZUNVANI AS UNVAN, MERSISNO, TSICILNO, IL, ILCE, TEL, FAX, EMAIL, WEB, "
            u"EFATURA_GONETIKET, ISNULL(ADRES1, '') + ' ' + ISNULL(ADRES2, '') AS ADRES, SUBEVD AS "
            u"VD, SUBEVDNO AS VDNO FROM SUBELER WHERE SUBEID = ?"_s,
            db, { subeId }, u"SUBELER"_s);
    }
    if (seller) {
        TEFFirmaBilgi &s = f->GonderenFirma;
        s.Unvani = seller->text(u"UNVAN"_s);
        s.VergiDairesi = seller->text(u"VD"_s);
        const QString testSeller = test ? ctl.TestSaticiVkn() : QString();
        s.setVergiNosu(testSeller.isEmpty() ? seller->text(u"VDNO"_s) : testSeller);
        s.TicaretSicilNo = seller->text(u"TSICILNO"_s);
        s.MersisNo = seller->text(u"MERSISNO"_s);
        s.Sehir = seller->text(u"IL"_s);
        s.Ilce = seller->text(u"ILCE"_s);
        s.Ulke = u"Türkiye"_s;
        s.Telefon = seller->text(u"TEL"_s);
        s.Faks = seller->text(u"FAX"_s);
        s.EMail = seller->text(u"EMAIL"_s);
        s.WebAdres = seller->text(u"WEB"_s);
        s.PostaKutusu = seller->text(u"EFATURA_GONETIKET"_s);
        s.Cadde = seller->text(u"ADRES"_s);
    }

    // A discount over a zero total gives no ratio: the lines keep their amounts.
    const double ratio = indirim > 0 && toplam != 0 ? indirim / toplam : 0;
    for (const Row &l : allRows(ctl, u"SELECT * FROM VW_EFATURAISL WHERE FATID = ?"_s, db,
             { f->FatId }, u"VW_EFATURAISL"_s)) {
        TEFFaturaDetay line;
        line.FatislId = l.integer(u"SATIRNO"_s);
        line.UrunAdi = l.text(u"SATIRACIKLAMA"_s);
        // The quantity is fixed at one, so BirimFiyat holds the amount of the whole line.
        line.Adet = 1;
        line.Birim = TEFBirimCins(TEFFaturaDetay::BirimFromText(u"NIU"_s));
        line.BirimFiyat = l.number(u"SATIRBFIYAT"_s);
        // The invoice discount is spread over the lines in proportion: 100 off a total of 1000 is
        // a ratio of 0.1, so a line of 200 becomes 180, and 20% VAT on it is 36. IndirimOran stays
        // 0 because the discount is already inside AraToplam.
        line.AraToplam = ratio > 0 ? line.BirimFiyat - line.BirimFiyat * ratio : line.BirimFiyat;
        line.IndirimOran = 0;
        const double rate = l.number(u"SATIRKDVORAN"_s);
        if (rate > 0) {
            line.KdvOran = rate;
            line.KdvTutar = line.KdvOran / 100 * line.AraToplam;
        }
        readLineCodes(line, l);
        addLineTaxes(*f, line, 1);
        f->AddFaturaDetay(std::move(line));
    }
    finalType(*f);
    return f;
}

// Loads an invoice of the accounting program in either direction; lookup and the missing-row rule
// are those of VW_EFATURAOku. It raises at once when no accounting connection is defined.
std::unique_ptr<TEFFatura> QMUH_EFATURAOku(
    TEFaturaEntegrator &ctl, int fatId, const QString &uuid, bool raiseIfMissing)
{
    SqlConnection *db = TEFaturaEntegrator::accountingConnection();
    if (!db)
        throw EfError(u"Muhasebe veritabanı bağlantısı tanımlı değil."_s);
    // ALANTIPI tells purchases from sales. With a ledger it comes from the document type table;
    // without one it is derived from the type number, 51 and 54 being ALACAK.
    const QString select = ctl.HasAccountingLedger()
        ? u"SELECT QMUH_FISTUR.ALANTIPI, QMUH_EFATURA.* FROM QMUH_EFATURA LEFT OUTER JOIN "
          u"QMUH_FISTUR ON QMUH_FISTUR.FISTURID = QMUH_EFATURA.FISTURID"_s
        : u"SELECT QMUH_EFATURA.*, CASE WHEN QMUH_EFATURA.FISTURID IN (51, 54) THEN 'ALACAK' "
          u"ELSE 'BORC' END AS ALANTIPI FROM QMUH_EFATURA"_s;
    const std::optional<Row> found = uuid.isEmpty()
        ? firstRow(
            ctl, select + u" WHERE QMUH_EFATURA.FATID = ?"_s, db, { fatId }, u"QMUH_EFATURA"_s)
        : firstRow(
            ctl, select + u" WHERE QMUH_EFATURA.UUID = ?"_s, db, { uuid }, u"QMUH_EFATURA"_s);
    if (!found) {
        if (raiseIfMissing)
            throw EfError(QString::number(fatId) + u" kayıt nolu fatura bulunamadı!"_s);
        return nullptr;
    }
    const Row &h = *found;
    runSendChecks(ctl, u"QMUH_EFATURA"_s, h);

    auto f = std::make_unique<TEFFatura>();
    readOnline(*f, h);
    readCommon(ctl, *f, h);
    const int fisTur = h.integer(u"FISTURID"_s);
    const bool purchase = h.text(u"ALANTIPI"_s) == u"ALACAK"_s;
    // Return types win over ALANTIPI for the invoice type, yet the direction still follows it:
    // type 54 without a ledger is an IADE that is GELEN.
    f->FaturaTipi = (fisTur == 53 || fisTur == 54 || fisTur == 63 || fisTur == 64)
        ? TEFFaturaTip::IADE
        : purchase ? TEFFaturaTip::ALIS
                   : TEFFaturaTip::SATIS;
    readDates(*f, h);

    f->Doviz = currencyOf(TEFaturaEntegratorBase::ProgramDovizKodu(h.text(u"DOVIZ"_s), db));
    f->KurTarihi = f->Tarih;
    f->DovizKuru = h.number(u"KUR"_s);
    // An unset rate counts as 1 first, then a local currency invoice is reset to 0 below. In the
    // other order a TL invoice would end with a rate of 1 and get an exchange rate note.
    if (f->DovizKuru == 0)
        f->DovizKuru = 1;
    const QString faturaDovizi = h.text(u"FATURADOVIZI"_s);
    if (faturaDovizi.isEmpty() || faturaDovizi.contains(u"TL"_s))
        f->DovizKuru = 0;
    f->UygulamaYaniti().UygulamaYanitiNotu = h.text(u"EFATURA_KABULREDNOTU"_s);

    // When set, the discount is hidden: the header shows the net total with no discount, and the
    // line prices are worked back from their net amounts to agree with it.
    const bool noDiscount = h.boolean(u"EFATURAINDYOK"_s);
    f->Toplam = noDiscount ? h.number(u"FATURANETTOPLAM"_s) : h.number(u"FATURATOPLAM"_s);
    f->Indirim = noDiscount ? 0 : h.number(u"FATURAINDIRIM"_s);
    f->KdvTutar = h.number(u"FATURAKDV"_s);
    f->GenelToplam = h.number(u"GENELTOPLAM"_s);
    f->NetToplam = f->GenelToplam - f->KdvTutar;
    f->KdvsizlikNedeni = h.text(u"KDVACIKLAMA"_s);
    f->KdvsizlikKodu = h.text(u"KDVSIZLIKKODU"_s);
    f->EntRefNo = h.text(u"EFATURA_ENTREFNO"_s);

    QString note;
    if (f->DovizKuru > 0)
        note = u" DÖVİZ KURU: "_s + rateText(f->DovizKuru) + crlf + u" DÖVİZ TOPLAMI: "_s
            + turkishNumber(f->GenelToplam / f->DovizKuru, 2) + u' ' + faturaDovizi;
    const QString aciklama = h.text(u"ACIKLAMA"_s);
    // Unlike the park's note, the rate text here has no trailing line break, so one is put in only
    // when both parts exist.
    if (!aciklama.isEmpty())
        note += (note.isEmpty() ? QString() : crlf) + aciklama;
    note += onlineNotes(*f);
    f->Aciklama = note;
    readAnswer(*f, h);

    const bool test = ctl.IsTestMode();
    const std::optional<Row> branch = firstRow(ctl, u"SELECT * FROM SUBELER WHERE SUBEID = ?"_s, db,
        { h.integer(u"SUBEID"_s) }, u"SUBELER"_s);
    // References into the invoice, so filling them fills the right side: on a purchase the other
    // party is the sender and the own branch the receiver, on a sale the reverse.
    TEFFirmaBilgi &other = purchase ? f->GonderenFirma : f->AliciFirma;
    TEFFirmaBilgi &own = purchase ? f->AliciFirma : f->GonderenFirma;
    other.Unvani = h.text(u"UNVANI"_s);
    other.Cadde = h.text(u"FATURADRES"_s);
    other.VergiDairesi = h.text(u"VD"_s);
    other.Ulke = u"Türkiye"_s;
    other.Telefon = h.text(u"TEL1"_s);
    other.Faks = h.text(u"FAX"_s);
    other.EMail = h.text(u"EMAIL"_s);
    other.WebAdres = h.text(u"WEB"_s);
    other.PostaKutusu = h.text(u"EFATURA_PKUTUSU"_s);
    // Test tax numbers apply only to outgoing invoices; a purchase keeps the stored numbers of
    // both parties.
    if (purchase) {
        f->Yon = TEFaturaYon::GELEN;
        other.setVergiNosu(h.text(u"VDNO"_s));
        if (branch) {
            fillOwnParty(own, *branch, {});
            own.PostaKutusu = branch->text(u"EFATURA_PKUTUSU"_s);
        }
    } else {
        f->Yon = TEFaturaYon::GIDEN;
        const QString testBuyer = test ? ctl.TestAliciVkn() : QString();
        other.setVergiNosu(testBuyer.isEmpty() ? h.text(u"VDNO"_s) : testBuyer);
        const QString place = h.text(u"FATURADRES2"_s);
        // "Muratpaşa/Antalya" splits into district and city. A blank is tried only when there is
        // no slash; with neither, the whole text is the district and the city comes from
        // FATURADRES3.
        qsizetype cut = place.indexOf(u'/');
        if (cut < 0)
            cut = place.indexOf(u' ');
        if (cut >= 0) {
            other.Ilce = place.left(cut);
            other.Sehir = place.mid(cut + 1);
        } else {
            other.Ilce = place;
            other.Sehir = h.text(u"FATURADRES3"_s);
        }
        if (branch) {
            fillOwnParty(own, *branch, test ? ctl.TestSaticiVkn() : QString());
            own.PostaKutusu = branch->text(u"EFATURA_GONETIKET"_s);
        }
    }
    addExtraIds(other, h.text(u"EFATURAACIKLAMA2"_s));

    for (const Row &r : allRows(ctl, u"SELECT * FROM QMUH_EFATIRS WHERE FATID = ?"_s, db,
             { f->FatId }, u"QMUH_EFATIRS"_s))
        f->AddFaturaIrsaliye({ r.text(u"IRSALIYENO"_s), r.dateTime(u"IRSALIYETARIHI"_s) });

    for (const Row &l : allRows(ctl, u"SELECT * FROM QMUH_EFATISL WHERE FATID = ?"_s, db,
             { f->FatId }, u"QMUH_EFATISL"_s)) {
        TEFFaturaDetay line;
        line.FatislId = l.integer(u"SATIRNO"_s);
        line.UrunAdi = l.text(u"SATIRACIKLAMA"_s);
        line.Adet = l.number(u"SATIRADET"_s);
        // A zero quantity would divide by zero in the unit price below, so it counts as one.
        if (line.Adet == 0)
            line.Adet = 1;
        const int unit = TEFFaturaDetay::BirimFromText(
            TEFaturaEntegratorBase::EFaturaBirimKodu(l.text(u"FBIRIM"_s), db));
        line.Birim = static_cast<TEFBirimCins>(unit);
        const double net = l.number(u"ARATOPLAM"_s);
        // With ARATOPLAM 90, quantity 2 and SATIRBFIYAT 50 the gross is 100 and the discount 10%.
        // With the discount hidden the price becomes 45, the gross 90 and the discount 0.
        line.BirimFiyat = noDiscount ? net / line.Adet : l.number(u"SATIRBFIYAT"_s);
        line.AraToplam = net;
        const double gross = line.BirimFiyat * line.Adet;
        // A line without a gross amount carries no discount.
        line.IndirimOran = gross != 0 ? (gross - line.AraToplam) / gross * 100 : 0;
        const double rate = l.number(u"SATIRKDVORAN"_s);
        if (rate > 0) {
            line.KdvOran = rate;
            line.KdvTutar = line.KdvOran / 100 * line.AraToplam;
        }
        // The second tax is worked on the same net as the VAT, not on top of it: a net of 100 with
        // KDV2 at 10 gives 10, and the VAT base stays 100.
        const double rate2 = l.number(u"KDV2"_s);
        if (rate2 > 0) {
            line.KdvOran2 = rate2;
            line.KdvTutar2 = line.KdvOran2 / 100 * line.AraToplam;
        }
        readLineCodes(line, l);
        if (line.KdvOran2 > 0)
            line.AddKdvDetay({ .Kodu = u"4080"_s,
                .Adi = u"ÖZEL İŞLEM VERGİSİ"_s,
                .SiraNo = 1,
                .Tevkifat = 0,
                .KdvOran = line.KdvOran2,
                .KdvTutar = line.KdvTutar2,
                .Tutar = line.AraToplam,
                .KdvsizlikNedeni = {},
                .KdvsizlikKodu = {} });
        // The VAT takes second place when the second tax has been added as the first, so the order
        // numbers do not collide.
        addLineTaxes(*f, line, line.KdvOran2 > 0 ? 2 : 1);
        f->AddFaturaDetay(std::move(line));
    }
    finalType(*f);
    return f;
}

// Kind 1 reads the park's view, and so does kind 3 at sales level 0; every other combination reads
// the accounting program. The choice is made before loading because the park loader changes the
// kind.
std::unique_ptr<TEFFatura> LoadInvoice(
    TEFaturaEntegrator &ctl, int fatId, const QString &uuid, bool raiseIfMissing, int salesLevel)
{
    const int kind = TEFaturaEntegrator::hostKind();
    if (kind == 1 || (kind == 3 && salesLevel == 0))
        return VW_EFATURAOku(ctl, fatId, uuid, raiseIfMissing);
    return QMUH_EFATURAOku(ctl, fatId, uuid, raiseIfMissing);
}

// Kind 3 goes to the park here whatever the sales level. An unknown UUID leaves invoice null
// instead of raising; if the load raises, the previous invoice is kept, since the assignment is
// never reached.
void GetFaturaByUUID(
    TEFaturaEntegrator &ctl, const QString &uuid, std::unique_ptr<TEFFatura> &invoice)
{
    const int kind = TEFaturaEntegrator::hostKind();
    invoice = kind == 1 || kind == 3 ? VW_EFATURAOku(ctl, -1, uuid, false)
                                     : QMUH_EFATURAOku(ctl, -1, uuid, false);
}

// Raises when there is no invoice or no adapter. An adapter with its own display is used first;
// otherwise an outgoing invoice is previewed from its data and any other from the log, the only
// case where asReceived matters.
void ShowInvoiceView(TEFaturaEntegrator &ctl, TEFFatura *invoice, bool asReceived)
{
    if (!invoice)
        throw EfError(u"Fatura bulunamadı!"_s);
    TEFaturaEntegratorBase *adapter = ctl.Entegrator();
    if (!adapter)
        throw EfError(u"Entegratör ayarlarınızı kontrol ediniz!"_s);
    if (adapter->EFaturaGonruntuDestegi) {
        QString view;
        adapter->FaturaGoruntu(*invoice, view);
    } else if (invoice->Yon == TEFaturaYon::GIDEN) {
        invoice->ShowPreview();
    } else {
        invoice->PreviewFromLog(asReceived);
    }
}
