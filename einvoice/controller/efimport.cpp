// Receiving incoming e-invoices into the accounting database's FATURA and FATISL.
#include "einvoice/controller/efimport.h"

#include "core/userinteraction.h"
#include "einvoice/controller/efactions.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/xml/ublreaders.h"
#include "platform/sql/sqlconnection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;
using vp::sql::SqlConnection;

namespace vp {

namespace {

    // GelenFaturalariAl reads this setting as the starting point of the fetch and writes it back
    // through storeLast.
    const QString kLastNumberKey = u"FATURA Son Alinan Belge No"_s;

    // Removes blanks inside the text too, so "123 456" becomes "123456". It is the counterpart of
    // REPLACE(..., ' ', '') in the tax number queries, and both sides must strip the same
    // character.
    QString withoutBlanks(QString text) { return text.remove(u' '); }

    /// Empty texts are written as NULL.
    QVariant textOrNull(const QString &text)
    {
        // The null keeps the text type, and ColumnWidths::fit passes it through unchanged.
        return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
    }

    // Cuts the time of day: 5 March 2024 14:30 becomes 5 March 2024 00:00.
    QVariant day(const QDateTime &value) { return QDateTime(value.date(), QTime(0, 0)); }

    /// An optional date of the document: a zero date (year 2000 or earlier) is NULL.
    QVariant optionalDay(const QDateTime &value)
    {
        // The limit lies at the end of the year 2000: 31 December 2000 becomes NULL, 1 January
        // 2001 is kept. An invalid date becomes NULL as well.
        if (!value.isValid() || value.date().year() <= 2000)
            return QVariant(QMetaType::fromType<QDateTime>());
        return day(value);
    }

    QString firstText(QSqlQuery &q)
    {
        // No row and a NULL value both give an empty text, so callers test for empty alone.
        // OpenQuery hands out a reference to a query kept elsewhere, which is why its result is
        // released here as soon as the value is read.
        const QString value = q.next() ? q.value(0).toString() : QString();
        q.finish();
        return value;
    }

    /// The invoice kind of the ledger schema: purchases 51 (goods) or 61, returns two above.
    int ledgerKind(const TEFaturaEntegrator &ctl, const TEFFatura &f)
    {
        // With "Stok" a purchase is 51 and a return 53; with any other setting they are 61 and 63.
        const int base = ctl.FisTurID == u"Stok"_s ? 51 : 61;
        return f.FaturaTipi == TEFFaturaTip::IADE ? base + 2 : base;
    }

    /// The withholding ratio text of a percentage: the set-up database's, else tenths ("9/10").
    QString withholdingRatio(TEFaturaEntegrator &ctl, double percent)
    {
        // The table is optional: without a host connection, without FATURA_TEVORAN or without a
        // matching row the ratio is computed below. The connection is opened first because the
        // table check needs it open.
        if (SqlConnection *setup = TEFaturaEntegrator::hostConnection()) {
            setup->ensureOpen();
            if (setup->tableExists(u"FATURA_TEVORAN"_s)) {
                QSqlQuery &q = ctl.OpenQuery(
                    u"SELECT TOP 1 TEVORAN FROM FATURA_TEVORAN WHERE TEVKANUNPERCENT = ?"_s, setup,
                    { QString::number(percent, 'g', 15) });
                const QString found = firstText(q);
                if (!found.isEmpty())
                    return found;
            }
        }
        // 90 percent gives "9/10" and 50 gives "5/10"; a line without withholding, at 0, gives
        // "0/10".
        return QString::number(percent / 10, 'g', 15) + u"/10"_s;
    }

    /// The line's text: the description when the product name is only the seller's code.
    QString lineText(const TEFFaturaDetay &line)
    {
        // Three cases. Name "A1" with seller code "A1" and description "Masa" gives "Masa"; name
        // "Masa" with description "Beyaz" gives "Masa Beyaz"; name and description both "Masa"
        // give "Masa" once. The comparisons ignore blanks at the ends, but the texts are returned
        // untrimmed.
        const QString name = line.UrunAdi.trimmed();
        if (name == line.SaticiKodu.trimmed())
            return line.Aciklama.trimmed().isEmpty() ? line.UrunAdi : line.Aciklama;
        if (name != line.Aciklama.trimmed())
            return line.UrunAdi + u' ' + line.Aciklama;
        return line.UrunAdi;
    }

    /// The first main warehouse of the branch (of any branch with -1); null when there is none.
    QVariant mainWarehouse(TEFaturaEntegrator &ctl, SqlConnection &c, int subeId)
    {
        // The lowest DEPOID is the first one, so repeated imports choose the same warehouse as
        // long as the table does not change. A missing ANADEPO counts as not main.
        const QString found = subeId < 0
            ? firstText(ctl.OpenQuery(u"SELECT TOP 1 DEPOID FROM DEPO WHERE ISNULL(ANADEPO, 0) = 1 "
                                      u"ORDER BY DEPOID"_s,
                &c))
            : firstText(ctl.OpenQuery(u"SELECT TOP 1 DEPOID FROM DEPO WHERE ISNULL(ANADEPO, 0) = 1 "
                                      u"AND SUBEID = ? ORDER BY DEPOID"_s,
                &c, { subeId }));
        return found.isEmpty() ? QVariant(QMetaType::fromType<int>()) : QVariant(found.toInt());
    }

    QString kindName(TEFaturaEntegrator &ctl, SqlConnection &c, const TEFFatura &f)
    {
        // In LIKE an underscore stands for exactly one character, so the Turkish letters need not
        // be spelled the same way in the table: "ALI_" finds "ALIŞ" and "SATI_ _ADE" finds "SATIŞ
        // İADE". Without a match the result is empty and the header writes NULL.
        const QString pattern = f.FaturaTipi == TEFFaturaTip::IADE ? u"SATI_ _ADE"_s : u"ALI_"_s;
        return firstText(ctl.OpenQuery(
            u"SELECT TOP 1 TURADI FROM FATTUR WHERE TURADI LIKE ?"_s, &c, { pattern }));
    }

    /// The widths of the text columns an import writes, read from the catalog once per table: a
    /// text longer than its column is cut to it, as SQL Server does with its warnings off, where
    /// PostgreSQL would refuse it. SQLite's text columns have no width and keep the whole text.
    class ColumnWidths
    {
    public:
        explicit ColumnWidths(SqlConnection &c)
            : m_c(c)
        {
        }

        void read(const QString &table)
        {
            // Tables and columns are kept under upper-case names, so the spelling of the caller
            // and that of the catalog need not agree.
            const QString key = table.toUpper();
            if (m_widths.contains(key))
                return;
            // The entry is made before the columns are read, so a table without limited text
            // columns is remembered too and the catalog is not asked again.
            QHash<QString, int> &widths = m_widths[key];
            // Columns without a positive length are left out; fit then finds -1 for them and keeps
            // the whole text.
            for (const sql::ColumnInfo &info : m_c.columnInfo(table))
                if (info.length > 0)
                    widths.insert(info.name.toUpper(), info.length);
        }

        QVariant fit(const QString &table, const QString &column, const QVariant &value)
        {
            // Numbers, dates and nulls pass through untouched, and do so before the catalog is
            // read.
            if (value.typeId() != QMetaType::QString || value.isNull())
                return value;
            read(table);
            const int width = m_widths.value(table.toUpper()).value(column.toUpper(), -1);
            QString text = value.toString();
            if (width <= 0 || text.size() <= width)
                return value;
            // With a width of 5 "Ankara" becomes "Ankar". The width is above zero here, so the
            // text cannot be empty when its last character is looked at; a lone first half of a
            // surrogate pair is then dropped, which makes the text one unit shorter than the
            // column.
            text.truncate(width);
            // Never half a character.
            if (text.back().isHighSurrogate())
                text.chop(1);
            return text;
        }

    private:
        // Held by reference, so the connection must outlive this object.
        SqlConnection &m_c;
        // Table name to column name to width. It lives as long as the object, so a column widened
        // meanwhile is noticed only by a new one.
        QHash<QString, QHash<QString, int>> m_widths;
    };

    /// One INSERT as its columns and values; the texts are fitted to their columns when it runs.
    struct Insert
    {
        QString table;
        // Columns and values run in parallel: the value at position i belongs to the column at
        // position i. Adding through operator() keeps both the same length.
        QStringList columns;
        QVariantList values;

        // Returns the object itself, so that calls can be chained into a list of pairs. A column
        // must be added once only, because the database refuses an INSERT that names a column
        // twice.
        Insert &operator()(const QString &column, const QVariant &value)
        {
            columns << column;
            values << value;
            return *this;
        }

        void run(TEFaturaEntegrator &ctl, SqlConnection &c, ColumnWidths &widths) const
        {
            // The names go into the statement text and the values are bound: columns A and B give
            // "INSERT INTO T (A, B) VALUES (?, ?)". Names must therefore come from the program,
            // not from the document.
            QVariantList fitted;
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i) {
                fitted << widths.fit(table, columns[i], values[i]);
                marks << u"?"_s;
            }
            ctl.ExecSql(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                            table, columns.join(u", "_s), marks.join(u", "_s)),
                &c, fitted);
        }
    };

    /// The columns of the party that both header statements write.
    void addParty(Insert &ins, const TEFFirmaBilgi &p)
    {
        ins(u"UNVANI"_s, p.Unvani)(u"ADRES1"_s, p.AdresText())(u"ADRES3"_s, p.SehirIlceText())(
            u"VD"_s, p.VergiDairesi)(u"VDNO"_s, p.VergiNosu());
    }

    // Apostrophes go first and the cut comes after, so up to 1200 remaining characters are kept.
    // The width of the column may shorten the text further when the Insert runs.
    QString invoiceNote(const TEFFatura &f) { return QString(f.Aciklama).remove(u'\'').left(1200); }

    /// The header of an invoice read from the local test file.
    void insertTestHeader(TEFaturaEntegrator &ctl, SqlConnection &c, ColumnWidths &widths,
        const TEFFatura &f, int fatId, int subeId, int accountId)
    {
        const QString doviz = TEFaturaEntegratorBase::ProgramDovizKodu(f.DovizKodu(), &c);
        const int efatTuru = static_cast<int>(f.FaturaTuru);
        // The test import keeps the state read from the file, while insertHeader writes the fixed
        // state 1.
        const int durum = static_cast<int>(f.Durum);
        Insert ins { u"FATURA"_s, {}, {} };
        // The two database layouts name the same facts differently: the ledger has FISHESAPID,
        // DOVIZ and KUR where the other has CARIID, DOVIZKODU and DOVIZKURU. This branch writes
        // the ledger row completely and returns, so a column needed in both must be added twice.
        if (ctl.HasAccountingLedger()) {
            const QVariant depo = mainWarehouse(ctl, c, subeId);
            // In the ledger a missing due date falls back to the invoice date; the other layout
            // below stores NULL for it.
            const QVariant vade = optionalDay(f.Vade).isNull() ? day(f.Tarih) : day(f.Vade);
            ins(u"FATID"_s, fatId)(u"TARIH"_s, day(f.Tarih))(u"VADE"_s, vade)(u"SUBEID"_s, subeId)(
                u"DEPOID"_s, depo)(u"TUR"_s, 1)(u"FISTURID"_s, ledgerKind(ctl, f))(u"FISDURUMID"_s,
                0)(u"FATNO"_s, f.EFaturaNo)(u"EFATNO"_s, f.EFaturaNo)(u"EFATURA_ENTREFNO"_s,
                f.EntRefNo)(u"UUID"_s, f.UUID())(u"IRSALIYENO"_s, f.IrsaliyeNo)(
                u"IRSALIYETARIHI"_s, optionalDay(f.IrsaliyeTarih))(u"SIPARISNO"_s, f.SiparisNo)(
                u"SIPARISTARIHI"_s, optionalDay(f.SiparisTarih))(u"EDEVLETDURUM"_s, 1)(
                u"EFATTURU"_s, efatTuru)(u"EFATURADURUM"_s, durum)(u"FISHESAPID"_s, accountId);
            addParty(ins, f.GonderenFirma);
            ins(u"ULKEKODU"_s, u"052"_s)(u"DOVIZ"_s, doviz)(u"TOPLAM"_s, f.Toplam)(
                u"KDV"_s, f.KdvTutar)(u"GTOPLAM"_s, f.GenelToplam)(u"DTOPLAM"_s, f.GenelToplam)(
                u"KUR"_s, f.DovizKuru)(u"FISIVAR"_s, 0)(u"BABSHARIC"_s, 0)(u"SIND"_s, f.Indirim)(
                u"EFATURAACIKLAMA"_s, invoiceNote(f));
            ins.run(ctl, c, widths);
            return;
        }
        // Here the main warehouse of any branch will do; the ledger row above takes one of the
        // invoice's own branch.
        const QVariant depo = mainWarehouse(ctl, c, -1);
        const QString kind = kindName(ctl, c, f);
        ins(u"FATID"_s, fatId)(u"TARIH"_s, day(f.Tarih))(u"VADE"_s, optionalDay(f.Vade))(
            u"SUBEID"_s, subeId)(u"FATNO"_s, f.EFaturaNo)(u"EFATNO"_s, f.EFaturaNo)(
            u"EFATURA_ENTREFNO"_s, f.EntRefNo)(u"UUID"_s, f.UUID())(u"EFATURAZARF"_s, f.ZarfNo)(
            u"IRSALIYENO"_s, f.IrsaliyeNo)(u"IRSALIYETARIHI"_s, optionalDay(f.IrsaliyeTarih))(
            u"SIPARISNO"_s, f.SiparisNo)(u"SIPARISTARIHI"_s, optionalDay(f.SiparisTarih))(
            u"TUR"_s, 1)(u"TURADI"_s, textOrNull(kind))(u"EDEVLETDURUM"_s, 1)(
            u"EFATTURU"_s, efatTuru)(u"KAPALI"_s, 0)(u"KURUMTIPI"_s, 0)(u"CARIID"_s, accountId);
        addParty(ins, f.GonderenFirma);
        ins(u"DOVIZKODU"_s, doviz)(u"TOPLAM"_s, f.Toplam)(u"KDV"_s, f.KdvTutar)(
            u"GTOPLAM"_s, f.GenelToplam)(u"DTOPLAM"_s, f.GenelToplam)(u"DOVIZKURU"_s, f.DovizKuru)(
            u"EFATURAACIKLAMA"_s, invoiceNote(f))(u"EFATURADURUM"_s, durum)(u"SIND"_s, f.Indirim)(
            u"DEPOID"_s, depo);
        ins.run(ctl, c, widths);
    }

    void insertHeader(TEFaturaEntegrator &ctl, SqlConnection &c, ColumnWidths &widths,
        const TEFFatura &f, int fatId, int subeId, int accountId)
    {
        const QString doviz = TEFaturaEntegratorBase::ProgramDovizKodu(f.DovizKodu(), &c);
        const int efatTuru = static_cast<int>(f.FaturaTuru);
        const bool ledger = ctl.HasAccountingLedger();
        Insert ins { u"FATURA"_s, {}, {} };
        ins(u"FATID"_s, fatId);
        // The header is built in alternating parts: columns that depend on the layout stand in the
        // two ledger choices, shared ones between them. A column put into the wrong part makes the
        // INSERT fail on the database that lacks it.
        if (ledger)
            ins(u"SUBEID"_s, subeId)(u"TUR"_s, 1)(u"FISTURID"_s, ledgerKind(ctl, f))(
                u"FISDURUMID"_s, 0)(u"FISHESAPID"_s, accountId);
        else
            ins(u"KAPALI"_s, 0)(u"TURADI"_s, textOrNull(kindName(ctl, c, f)))(u"SUBEID"_s, subeId)(
                u"TUR"_s, 1)(u"KURUMTIPI"_s, 0)(u"CARIID"_s, accountId);
        // Unlike the ledger row of the test import, a missing due date stays NULL here in both
        // layouts.
        ins(u"TARIH"_s, day(f.Tarih))(u"VADE"_s, optionalDay(f.Vade))(u"FATNO"_s, f.EFaturaNo);
        addParty(ins, f.GonderenFirma);
        if (ledger)
            ins(u"ULKEKODU"_s, u"052"_s)(u"DOVIZ"_s, doviz)(u"TOPLAM"_s, f.Toplam)(
                u"KDV"_s, f.KdvTutar)(u"TEVKIFATTOPLAM"_s, f.TevkifatTutar)(
                u"GTOPLAM"_s, f.GenelToplam)(u"DTOPLAM"_s, f.GenelToplam)(u"KUR"_s, f.DovizKuru)(
                u"FISIVAR"_s, 0)(u"BABSHARIC"_s, 0);
        else
            ins(u"DOVIZKODU"_s, doviz)(u"TOPLAM"_s, f.Toplam)(u"KDV"_s, f.KdvTutar)(u"GTOPLAM"_s,
                f.GenelToplam)(u"DTOPLAM"_s, f.GenelToplam)(u"DOVIZKURU"_s, f.DovizKuru);
        // A received invoice starts with state 1, whatever state the document object carries.
        ins(u"EFATURAACIKLAMA"_s, invoiceNote(f))(u"EFATURADURUM"_s, 1)(u"EFATNO"_s, f.EFaturaNo)(
            u"UUID"_s, f.UUID())(u"EFATTURU"_s, efatTuru)(u"EFATURA_ENTREFNO"_s, f.EntRefNo)(
            u"SIND"_s, f.Indirim)(u"SIPARISNO"_s, f.SiparisNo)(
            u"SIPARISTARIHI"_s, optionalDay(f.SiparisTarih))(u"IRSALIYENO"_s, f.IrsaliyeNo)(
            u"IRSALIYETARIHI"_s, optionalDay(f.IrsaliyeTarih));
        if (ledger)
            ins(u"EDEVLETDURUM"_s, 1);
        ins.run(ctl, c, widths);
    }

    void insertLine(TEFaturaEntegrator &ctl, SqlConnection &c, ColumnWidths &widths,
        const TEFFaturaDetay &line, int fatId, int accountId, bool testFile)
    {
        // Gives "-1" when no earlier line tells the stock, which is then stored as the number -1
        // and marks the line as not yet assigned.
        const QString stokId = StokIdBul(ctl, QString::number(accountId), line);
        const QString unit = TEFaturaEntegratorBase::ProgramBirimKodu(line.BirimKodu(), &c);
        Insert ins { u"FATISL"_s, {}, {} };
        ins(u"FATID"_s, fatId)(u"STOKID"_s, stokId.toInt())(u"KDV"_s, line.KdvOran);
        // A line from the test file is stored with its plain product name and without withholding
        // columns; a received one gets the ratio text and the combined text of lineText.
        if (testFile)
            ins(u"ACIKLAMA"_s, line.UrunAdi);
        else
            ins(u"TEVKANUNKODU"_s, textOrNull(line.TevkifatKodu))(u"TEVKANUNACIKLAMA"_s,
                line.TevkifatAciklama)(u"TEVORAN"_s, withholdingRatio(ctl, line.TevkifatOran))(
                u"ACIKLAMA"_s, lineText(line));
        // Quantity and unit price each go into two columns with the same value. Missing product
        // codes are stored as NULL because StokIdBul compares them for equality: NULL equals
        // nothing, whereas stored empty texts could tie together lines that merely both lack a
        // code.
        ins(u"ADET"_s, line.Adet)(u"FADET"_s, line.Adet)(u"FBIRIM"_s, unit)(u"BFIYAT"_s,
            line.BirimFiyat)(u"FBFIYAT"_s, line.BirimFiyat)(u"ARATOPLAM"_s, line.AraToplam)(
            u"SATIRIND"_s, line.IndirimOran)(u"URETICIKODU"_s, textOrNull(line.UreticiKodu))(
            u"ALICIKODU"_s, textOrNull(line.AliciKodu))(
            u"SATICIKODU"_s, textOrNull(line.SaticiKodu));
        ins.run(ctl, c, widths);
    }

    qint64 documentNumber(const TEFFatura &f)
    {
        // A number that is empty or not a whole number becomes 0, which lastTakenNumber passes
        // over instead of letting it move or block the stored number.
        bool ok = false;
        const qint64 n = f.EntBelgeSiraNo.trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }

    /// The highest number of the taken invoices below the lowest number of those that failed.
    qint64 lastTakenNumber(const QList<qint64> &taken, const QList<qint64> &failed)
    {
        // Taken 101, 102, 105 and failed 104 give the limit 104 and the result 102, so the stored
        // number does not pass the failed invoice. Without failures the result would be 105. When
        // nothing qualifies it is 0, and the caller then stores nothing.
        qint64 limit = std::numeric_limits<qint64>::max();
        for (qint64 n : failed)
            if (n > 0)
                limit = std::min(limit, n);
        qint64 highest = 0;
        for (qint64 n : taken)
            if (n < limit)
                highest = std::max(highest, n);
        return highest;
    }

} // namespace

// Finds the branch an invoice is addressed to by the buyer's tax number. The active branch is
// tried first, so when several branches share a number the one the user works in wins.
int SubeBulVkn(TEFaturaEntegrator &ctl, const QString &taxNumber)
{
    SqlConnection &c = TEFaturaEntegrator::requireAccountingConnection();
    const QString wanted = withoutBlanks(taxNumber);
    const QString active = withoutBlanks(firstText(ctl.OpenQuery(
        u"SELECT SUBEVDNO FROM SUBELER WHERE SUBEID = ?"_s, &c, { ctl.AktifSubeID().toInt() })));
    // An active branch without a tax number must not match an invoice that has none either, hence
    // the test for empty.
    if (!active.isEmpty() && active == wanted)
        return ctl.AktifSubeID().toInt();
    const QString found = firstText(
        ctl.OpenQuery(u"SELECT TOP 1 SUBEID FROM SUBELER WHERE REPLACE(SUBEVDNO, ' ', '') = ?"_s,
            &c, { wanted }));
    // importOne calls this outside its try block, so an unknown tax number ends the whole receive
    // command and not just this invoice.
    if (found.isEmpty())
        throw EfError(taxNumber + u" vergi kimlik numarasına ait şube kaydı bulunamadı"_s);
    return found.toInt();
}

namespace {

    int findOrCreateAccount(TEFaturaEntegrator &ctl, ColumnWidths &widths,
        const TEFFirmaBilgi &party, const EfAccountChoice &chooseAccount)
    {
        SqlConnection &c = TEFaturaEntegrator::requireAccountingConnection();
        const bool ledger = ctl.HasAccountingLedger();
        const QString table = ledger ? u"MUH_HESAP"_s : u"KVS_CARI"_s;
        const QString idColumn = ledger ? u"HESAPID"_s : u"CARIID"_s;
        // The tax number alone identifies the party; a difference in name or address does not lead
        // to a second account.
        const QString found = firstText(ctl.OpenQuery(
            u"SELECT TOP 1 %1 FROM %2 WHERE REPLACE(VDNO, ' ', '') = ?"_s.arg(idColumn, table), &c,
            { withoutBlanks(party.VergiNosu()) }));
        if (!found.isEmpty())
            return found.toInt();

        // The layout without a ledger needs no code from the user and keeps "0"; a ledger account
        // cannot be opened without one, so the user is asked.
        QString code = u"0"_s;
        if (ledger) {
            const QString caption = u"Lütfen "_s + party.Unvani + u" için bir kod oluşturun."_s;
            if (!chooseAccount)
                throw EfError(caption);
            QString answer = chooseAccount(caption, u"320"_s).remove(u'\'');
            // Asks again until there is an answer. An empty one does not cancel; the loop is left
            // early only by an exception.
            while (answer.isEmpty()) {
                if (UserInteraction *ui = efInteraction())
                    ui->showMessage(MessageKind::Information, caption);
                answer = chooseAccount(caption, u"320"_s).remove(u'\'');
            }
            // The answer has two forms: "ID:57" takes the existing account 57, "KD:320.01" opens a
            // new one with the code 320.01.
            if (answer.startsWith(u"ID:"_s)) {
                const int id = answer.mid(3).toInt();
                const auto fit = [&](const QString &column, const QString &value) {
                    return widths.fit(table, column, value);
                };
                // The tax office and number are overwritten, so that the next invoice of this
                // party finds the account by itself. The address and contact columns are filled
                // only where they are NULL, which keeps what was entered before. This statement
                // does not pass through Insert, so its texts are fitted to the columns by hand.
                ctl.ExecSql(u"UPDATE MUH_HESAP SET VD = ?, VDNO = ?, ADRES1 = COALESCE(ADRES1, "
                            u"?), SEHIR = COALESCE(SEHIR, ?), ULKE = COALESCE(ULKE, ?), EMAIL = "
                            u"COALESCE(EMAIL, ?), WEB = COALESCE(WEB, ?) WHERE HESAPID = ?"_s,
                    &c,
                    { fit(u"VD"_s, party.VergiDairesi), fit(u"VDNO"_s, party.VergiNosu()),
                        fit(u"ADRES1"_s, party.AdresText()), fit(u"SEHIR"_s, party.Sehir),
                        fit(u"ULKE"_s, party.Ulke), fit(u"EMAIL"_s, party.EMail),
                        fit(u"WEB"_s, party.WebAdres), id });
                return id;
            }
            // Fewer than four characters means "KD:" without a code, which is refused like an
            // unknown form.
            if (!answer.startsWith(u"KD:"_s) || answer.size() < 4)
                throw EfError(caption);
            code = answer.mid(3);
        }
        const int id = static_cast<int>(ctl.NextCounterNumber(table, &c));
        Insert ins { table, {}, {} };
        // The account type is the first three characters of the code: "320.01" gives "320".
        if (ledger)
            ins(u"UCHESAP"_s, 1)(u"FAALIYETICI"_s, 1)(u"HESAPID"_s, id)(
                u"HESAPTIPID"_s, code.left(3))(u"ACIKLAMA"_s, party.Unvani)(u"KODU"_s, code);
        else
            ins(u"CARIID"_s, id)(u"TIP"_s, u"CARI"_s)(u"KODU"_s, u"0"_s);
        ins(u"UNVANI"_s, party.Unvani)(u"VD"_s, party.VergiDairesi)(u"VDNO"_s, party.VergiNosu())(
            u"ADRES1"_s, party.AdresText())(u"SEHIR"_s, party.Sehir)(u"ULKE"_s, u"Türkiye"_s)(
            u"EMAIL"_s, party.EMail)(u"WEB"_s, party.WebAdres);
        ins.run(ctl, c, widths);
        return id;
    }

} // namespace

int CariHesapBul(
    TEFaturaEntegrator &ctl, const TEFFirmaBilgi &party, const EfAccountChoice &chooseAccount)
{
    // A single lookup starts with an empty width cache; the catalog is read only if an account has
    // to be written. importOne passes its own cache instead and shares it with the header and the
    // lines.
    ColumnWidths widths(TEFaturaEntegrator::requireAccountingConnection());
    return findOrCreateAccount(ctl, widths, party, chooseAccount);
}

// Learns the stock item from lines stored earlier: one of the three product codes must match, or
// the same account must have used the product name as line text. Lines whose stock is still NULL
// or -1 are left out, so an unassigned line does not pass its -1 on as a finding.
QString StokIdBul(TEFaturaEntegrator &ctl, const QString &accountId, const TEFFaturaDetay &line)
{
    SqlConnection &c = TEFaturaEntegrator::requireAccountingConnection();
    const QString accountColumn = ctl.HasAccountingLedger() ? u"FISHESAPID"_s : u"CARIID"_s;
    // Of several matches the line of the lowest FATID decides. The account column differs between
    // the layouts and is put into the text, since a column name cannot be bound.
    const QString found = firstText(ctl.OpenQuery(
        u"SELECT TOP 1 L.STOKID FROM FATISL L INNER JOIN FATURA F ON F.FATID = L.FATID WHERE "
        u"L.STOKID IS NOT NULL AND L.STOKID <> -1 AND (L.URETICIKODU = ? OR L.ALICIKODU = ? OR "
        u"L.SATICIKODU = ? OR (F.%1 = ? AND L.ACIKLAMA = ?)) ORDER BY L.FATID"_s.arg(accountColumn),
        &c,
        { line.UreticiKodu, line.AliciKodu, line.SaticiKodu, accountId.toInt(), line.UrunAdi }));
    return found.isEmpty() ? u"-1"_s : found;
}

namespace {

    /// Why the invoice's number or UUID cannot be taken: an integrator sends only letters, digits,
    /// "-" and "_" there, and the files named after them must stay in their folder.
    QString nameProblem(const TEFFatura &f)
    {
        const QString plain = u" harf, rakam, \"-\" ve \"_\" dışında karakterler içeriyor; "
                              u"fatura alınmadı."_s;
        // Nothing is repaired: a name that would change when made fit for a file name is refused.
        // The UUID message can name the invoice by its number because the number has passed by
        // then.
        if (efSafeFileNamePart(f.EFaturaNo) != f.EFaturaNo)
            return u"\""_s + f.EFaturaNo + u"\" nolu faturanın numarası"_s + plain;
        if (efSafeFileNamePart(f.UUID()) != f.UUID())
            return f.EFaturaNo + u" nolu faturanın UUID'si"_s + plain;
        return {};
    }

    /// Whether an invoice of that UUID that is not deleted is in FATURA.
    bool alreadyImported(TEFaturaEntegrator &ctl, SqlConnection &c, const TEFFatura &f)
    {
        // A missing FISDURUMID counts as 0 and so as present. A row at -2 is not counted, and the
        // same invoice can be imported again beside it.
        QSqlQuery &count = ctl.OpenQuery(
            u"SELECT COUNT(*) FROM FATURA WHERE ISNULL(FISDURUMID, 0) >= -1 AND UUID = ?"_s, &c,
            { f.UUID() });
        const int found = count.next() ? count.value(0).toInt() : 0;
        count.finish();
        return found > 0;
    }

    EfImportOutcome importOne(TEFaturaEntegrator &ctl, TEFFatura &invoice,
        const EfAccountChoice &chooseAccount, bool testFile)
    {
        TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
        SqlConnection &c = TEFaturaEntegrator::requireAccountingConnection();
        a.ShowProgress(invoice.EFaturaNo + u" içeriye alınıyor..."_s);
        // Checked before a number is drawn, so a refused invoice uses up no FATID and touches no
        // account.
        if (const QString problem = nameProblem(invoice); !problem.isEmpty()) {
            a.ShowProgress(u"Hata: "_s + problem, true);
            return EfImportOutcome::Failed;
        }
        const int fatId = static_cast<int>(ctl.NextCounterNumber(u"FATURA"_s, &c));
        const int subeId = SubeBulVkn(ctl, invoice.AliciFirma.VergiNosu());
        // The catalog is read before the invoice's transaction, which then only writes.
        ColumnWidths widths(c);
        widths.read(u"FATURA"_s);
        widths.read(u"FATISL"_s);
        // The account is settled before the transaction opens, so no lock is held while the user
        // answers. An account created here stays even if the invoice then fails, and the next
        // attempt finds it by its tax number.
        const int accountId
            = findOrCreateAccount(ctl, widths, invoice.GonderenFirma, chooseAccount);
        ctl.RememberedIds.append(fatId);
        const auto alreadyThere = [&] {
            a.ShowProgress(
                u"Uyarı: "_s + invoice.EFaturaNo + u" nolu fatura sistemde zaten var."_s, true);
            return EfImportOutcome::AlreadyThere;
        };
        // A quick check without a lock, which spares known invoices the transaction. It does not
        // decide the matter, because another desk may write the invoice between here and the lock.
        if (alreadyImported(ctl, c, invoice))
            return alreadyThere();
        try {
            // Header and lines are committed together, so an error in a line does not leave a
            // header without its lines.
            sql::ScopedTransaction t(c);
            // Desks importing the same invoice at once take it one after the other; the second
            // finds the first one's invoice and writes nothing.
            c.lockUntilTransactionEnds(u"FATURA.UUID."_s + invoice.UUID());
            // Must be repeated under the lock, otherwise two desks that both passed the first
            // check would both insert. Nothing has been written yet when it returns here.
            if (alreadyImported(ctl, c, invoice))
                return alreadyThere();
            if (testFile)
                insertTestHeader(ctl, c, widths, invoice, fatId, subeId, accountId);
            else
                insertHeader(ctl, c, widths, invoice, fatId, subeId, accountId);
            for (const TEFFaturaDetay &line : invoice.FaturaDetaylari())
                insertLine(ctl, c, widths, line, fatId, accountId, testFile);
            t.commit();
        } catch (const sql::SqlError &e) {
            // Database errors and the program's own errors fail this invoice alone and let the
            // batch go on; other exceptions leave the function and end the batch.
            a.ShowProgress(u"Hata: "_s + e.message(), true);
            return EfImportOutcome::Failed;
        } catch (const EfError &e) {
            a.ShowProgress(u"Hata: "_s + e.message(), true);
            return EfImportOutcome::Failed;
        }
        // The integrator hears of the invoice only once it is in the books. A mark it refuses
        // or cannot take is shown; the invoice stays imported and the batch goes on.
        try {
            const std::unique_ptr<TEFBelgeResult> told = a.FaturaAlindi(invoice);
            if (told && !told->HataMesaji.isEmpty())
                a.ShowProgress(invoice.EFaturaNo + u" Hata : "_s + told->HataMesaji, true);
        } catch (const SilentAbort &) {
            // An abort must end the batch rather than appear as an error line. The invoice is
            // already committed at this point and stays.
            throw;
        } catch (const std::exception &e) {
            a.ShowProgress(invoice.EFaturaNo + u" Hata : "_s + efCallErrorText(e), true);
        }
        return EfImportOutcome::Imported;
    }

} // namespace

EfImportOutcome GelenFaturaAktar(
    TEFaturaEntegrator &ctl, TEFFatura &invoice, const EfAccountChoice &chooseAccount)
{
    return importOne(ctl, invoice, chooseAccount, false);
}

namespace {

    /// The start of both receive commands: the working branch, the incoming account in test
    /// mode and an empty id list. False when the command ends silently.
    bool startReceiving(TEFaturaEntegrator &ctl, const EfBranchChoice &chooseBranch)
    {
        // Without a chooser the active branch is used as it is. A chooser starts from that branch
        // and may change it; its refusal ends the command without a message.
        if (chooseBranch) {
            QString subeId = ctl.AktifSubeID();
            if (!chooseBranch(subeId))
                return false;
            ctl.setAktifSubeID(subeId);
        }
        // Branch "0" ends the command silently, while an empty branch is an error the user gets to
        // see.
        if (ctl.AktifSubeID() == u"0"_s)
            return false;
        if (ctl.AktifSubeID().isEmpty())
            throw EfError(u"Şube seçmemişsiniz!"_s);
        TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
        if (ctl.IsTestMode()) {
            // Set after the branch, since changing the branch puts its outgoing account into the
            // adapter and would overwrite these values.
            a.WsdlAdres = ctl.GelenWsdl();
            a.UserName = ctl.GelenKullaniciAdi();
            a.Password = ctl.GelenParola();
        }
        // The list is shared state of the controller; emptying it here keeps ids of an earlier
        // command out of this one's result.
        ctl.RememberedIds.clear();
        return true;
    }

} // namespace

QList<int> GelenFaturalariAl(TEFaturaEntegrator &ctl, const EfAccountChoice &chooseAccount,
    const EfBranchChoice &chooseBranch)
{
    if (!startReceiving(ctl, chooseBranch))
        return {};
    TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
    const QString last = ctl.GetConfigValue(TEFaturaEntegrator::section(), kLastNumberKey);

    // The fetch reports its highest number; it is stored only for what the books took.
    TEFSetLastDocumentNo keep = std::move(a.OnSetLastDocumentNo);
    // Emptied explicitly, because moving a callback away does not promise that the source is left
    // empty.
    a.OnSetLastDocumentNo = nullptr;
    TEFFaturaListesi chosen;
    try {
        a.FaturaAl(ctl.BranchTaxNumber(ctl.AktifSubeID().toInt()), last, chosen, true);
    } catch (...) {
        // The adapter outlives this command, so its callback has to be put back on the failing
        // path as well as on the normal one.
        a.OnSetLastDocumentNo = std::move(keep);
        throw;
    }
    a.OnSetLastDocumentNo = std::move(keep);

    // Numbers by outcome: imported invoices and those already present count as taken, because
    // neither needs to be fetched again.
    QList<qint64> taken, failed;
    // Called at the normal end and before an exception leaves the loop, so progress made before an
    // interruption is kept.
    const auto storeLast = [&] {
        const qint64 n = lastTakenNumber(taken, failed);
        if (n > 0)
            ctl.SetConfigValue(TEFaturaEntegrator::section(), kLastNumberKey, QString::number(n));
    };
    for (TEFFatura *f : std::as_const(chosen)) {
        EfImportOutcome outcome = EfImportOutcome::Failed;
        try {
            outcome = GelenFaturaAktar(ctl, *f, chooseAccount);
        } catch (...) {
            // The invoice that broke off the batch counts as failed, which keeps the stored number
            // below it. If it had already been committed, its UUID is recognised when it comes
            // again.
            failed.append(documentNumber(*f));
            storeLast();
            throw;
        }
        (outcome == EfImportOutcome::Failed ? failed : taken).append(documentNumber(*f));
    }
    storeLast();
    if (ctl.RememberedIds.isEmpty())
        a.ShowProgress(u"Hiç gelen faturanız yok."_s);
    a.CloseProgress();
    return ctl.RememberedIds;
}

// Returns no outcome when the branch choice ends the command or test.xml cannot be opened. Errors
// in reading the document are not caught here and reach the caller.
std::optional<EfImportOutcome> TestFaturaAktar(TEFaturaEntegrator &ctl,
    const EfAccountChoice &chooseAccount, const EfBranchChoice &chooseBranch)
{
    if (!startReceiving(ctl, chooseBranch))
        return std::nullopt;
    const QString folder = efProgramFolder();
    QFile file(folder + u"test.xml"_s);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        if (UserInteraction *ui = efInteraction())
            ui->showMessage(
                MessageKind::Warning, u"test.xml Dosyasi dll ile ayni klasörde değil"_s);
        return std::nullopt;
    }
    QString text = QString::fromUtf8(file.readAll());
    text.remove(u'\r').remove(u'\n');
    // Removes invoice files left in the working folder before the new document is read. Only names
    // matching Fatura_*.xml directly in that folder go; if the folder does not exist the list is
    // empty and nothing happens.
    QDir actions(folder + u"Actions_EFatura"_s);
    for (const QString &name : actions.entryList({ u"Fatura_*.xml"_s }, QDir::Files))
        actions.remove(name);
    std::unique_ptr<TEFFatura> invoice = ReadUblInvoice(text);
    // The last argument selects insertTestHeader and the short form of the lines; checks, lock and
    // the report to the integrator are the same as for a received invoice.
    return importOne(ctl, *invoice, chooseAccount, true);
}

namespace {

    EfAccountPicker &accountPicker()
    {
        // Created on first use, so a screen can set the picker at any point of the program's
        // start. There is one for the whole program, and setting it again replaces the former one.
        static EfAccountPicker picker;
        return picker;
    }

    /// The screens' picker on the accounting connection; refused when no screen set one.
    EfAccountChoice boundAccountChoice(TEFaturaEntegrator &ctl)
    {
        // Tested when the choice is built, so the command is refused before a branch is asked for
        // or an invoice fetched, not halfway through a batch.
        if (!accountPicker())
            throw EfError(u"Hesap seçme ekranı bu programda açılamıyor; gelen faturalar "
                          u"alınamaz."_s);
        // Holds the controller by reference and must not outlive it. The picker and the connection
        // are looked up at each call, not when the choice is made.
        return [&ctl](const QString &caption, const QString &startCode) {
            return accountPicker()(ctl, TEFaturaEntegrator::requireAccountingConnection(), caption,
                QString(), startCode);
        };
    }

} // namespace

void setEfAccountPicker(EfAccountPicker picker) { accountPicker() = std::move(picker); }

void FetchIncomingCommand(TEFaturaEntegrator &ctl, const EfBranchChoice &chooseBranch)
{
    // Comes first, so that a program without the account screen changes neither the branch nor the
    // adapter.
    const EfAccountChoice choose = boundAccountChoice(ctl);
    const QList<int> ids = GelenFaturalariAl(ctl, choose, chooseBranch);
    if (ids.isEmpty() || !ctl.AlisGrid)
        return;
    // The bar's refresh afterwards keeps what is selected, so the imported invoices stay so.
    efRefreshList(ctl.AlisGrid);
    efSelectIds(ctl.AlisGrid, ids);
}

void TestImportCommand(TEFaturaEntegrator &ctl, const EfBranchChoice &chooseBranch)
{
    const EfAccountChoice choose = boundAccountChoice(ctl);
    TestFaturaAktar(ctl, choose, chooseBranch);
}

} // namespace vp
