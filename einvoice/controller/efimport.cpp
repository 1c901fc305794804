// Receiving incoming e-invoices into the accounting database's FATURA and FATISL.
#include "einvoice/controller/efimport.h"

#include "core/userinteraction.h"
#include "einvoice/controller/efactions.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/xml/ublreaders.h"
#include "platform/sql/sqlconnection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;
using vp::sql::SqlConnection;

namespace vp {

namespace {

    const QString kLastNumberKey = u"FATURA Son Alinan Belge No"_s;

    SqlConnection &accounting()
    {
        SqlConnection *c = TEFaturaEntegrator::accountingConnection();
        if (!c)
            throw EfError(u"Muhasebe veritabanı bağlantısı tanımlı değil."_s);
        c->ensureOpen();
        return *c;
    }

    TEFaturaEntegratorBase &adapter(TEFaturaEntegrator &ctl)
    {
        TEFaturaEntegratorBase *a = ctl.Entegrator();
        if (!a)
            throw EfError(u"Entegratör ayarlarınızı kontrol ediniz!"_s);
        return *a;
    }

    QString withoutBlanks(QString text) { return text.remove(u' '); }

    /// Empty texts are written as NULL.
    QVariant textOrNull(const QString &text)
    {
        return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
    }

    QVariant day(const QDateTime &value) { return QDateTime(value.date(), QTime(0, 0)); }

    /// An optional date of the document: a zero date (year 2000 or earlier) is NULL.
    QVariant optionalDay(const QDateTime &value)
    {
        if (!value.isValid() || value.date().year() <= 2000)
            return QVariant(QMetaType::fromType<QDateTime>());
        return day(value);
    }

    QString firstText(QSqlQuery &q)
    {
        const QString value = q.next() ? q.value(0).toString() : QString();
        q.finish();
        return value;
    }

    /// The invoice kind of the ledger schema: purchases 51 (goods) or 61, returns two above.
    int ledgerKind(const TEFaturaEntegrator &ctl, const TEFFatura &f)
    {
        const int base = ctl.FisTurID == u"Stok"_s ? 51 : 61;
        return f.FaturaTipi == TEFFaturaTip::IADE ? base + 2 : base;
    }

    /// The withholding ratio text of a percentage: the set-up database's, else tenths ("9/10").
    QString withholdingRatio(TEFaturaEntegrator &ctl, double percent)
    {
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
        return QString::number(percent / 10, 'g', 15) + u"/10"_s;
    }

    /// The line's text: the description when the product name is only the seller's code.
    QString lineText(const TEFFaturaDetay &line)
    {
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
        const QString pattern = f.FaturaTipi == TEFFaturaTip::IADE ? u"SATI_ _ADE"_s : u"ALI_"_s;
        return firstText(ctl.OpenQuery(
            u"SELECT TOP 1 TURADI FROM FATTUR WHERE TURADI LIKE ?"_s, &c, { pattern }));
    }

    /// The header of an invoice read from the local test file.
    void insertTestHeader(TEFaturaEntegrator &ctl, SqlConnection &c, const TEFFatura &f, int fatId,
        int subeId, int accountId)
    {
        const TEFFirmaBilgi &p = f.GonderenFirma;
        const QString doviz = TEFaturaEntegratorBase::ProgramDovizKodu(f.DovizKodu(), &c);
        const QString note = QString(f.Aciklama).remove(u'\'').left(1200);
        const int efatTuru = static_cast<int>(f.FaturaTuru);
        const int durum = static_cast<int>(f.Durum);
        if (ctl.HasAccountingLedger()) {
            const QVariant depo = mainWarehouse(ctl, c, subeId);
            const QVariant vade = optionalDay(f.Vade).isNull() ? day(f.Tarih) : day(f.Vade);
            ctl.ExecSql(
                u"INSERT INTO FATURA (FATID, TARIH, VADE, SUBEID, DEPOID, TUR, FISTURID, "
                u"FISDURUMID, FATNO, EFATNO, EFATURA_ENTREFNO, UUID, IRSALIYENO, IRSALIYETARIHI, "
                u"SIPARISNO, SIPARISTARIHI, EDEVLETDURUM, EFATTURU, EFATURADURUM, FISHESAPID, "
                u"UNVANI, ADRES1, ADRES3, VD, VDNO, ULKEKODU, DOVIZ, TOPLAM, KDV, GTOPLAM, "
                u"DTOPLAM, "
                u"KUR, FISIVAR, BABSHARIC, SIND, EFATURAACIKLAMA) VALUES (?, ?, ?, ?, ?, 1, ?, 0, "
                u"?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, '052', ?, ?, ?, ?, ?, ?, 0, "
                u"0, "
                u"?, ?)"_s,
                &c,
                { fatId, day(f.Tarih), vade, subeId, depo, ledgerKind(ctl, f), f.EFaturaNo,
                    f.EFaturaNo, f.EntRefNo, f.UUID(), f.IrsaliyeNo, optionalDay(f.IrsaliyeTarih),
                    f.SiparisNo, optionalDay(f.SiparisTarih), efatTuru, durum, accountId, p.Unvani,
                    p.AdresText(), p.SehirIlceText(), p.VergiDairesi, p.VergiNosu(), doviz,
                    f.Toplam, f.KdvTutar, f.GenelToplam, f.GenelToplam, f.DovizKuru, f.Indirim,
                    note });
            return;
        }
        const QVariant depo = mainWarehouse(ctl, c, -1);
        const QString kind = kindName(ctl, c, f);
        ctl.ExecSql(
            u"INSERT INTO FATURA (FATID, TARIH, VADE, SUBEID, FATNO, EFATNO, EFATURA_ENTREFNO, "
            u"UUID, EFATURAZARF, IRSALIYENO, IRSALIYETARIHI, SIPARISNO, SIPARISTARIHI, TUR, "
            u"TURADI, EDEVLETDURUM, EFATTURU, KAPALI, KURUMTIPI, CARIID, UNVANI, ADRES1, ADRES3, "
            u"VD, VDNO, DOVIZKODU, TOPLAM, KDV, GTOPLAM, DTOPLAM, DOVIZKURU, EFATURAACIKLAMA, "
            u"EFATURADURUM, SIND, DEPOID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 1, "
            u"?, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            &c,
            { fatId, day(f.Tarih), optionalDay(f.Vade), subeId, f.EFaturaNo, f.EFaturaNo,
                f.EntRefNo, f.UUID(), f.ZarfNo, f.IrsaliyeNo, optionalDay(f.IrsaliyeTarih),
                f.SiparisNo, optionalDay(f.SiparisTarih), textOrNull(kind), efatTuru, accountId,
                p.Unvani, p.AdresText(), p.SehirIlceText(), p.VergiDairesi, p.VergiNosu(), doviz,
                f.Toplam, f.KdvTutar, f.GenelToplam, f.GenelToplam, f.DovizKuru, note, durum,
                f.Indirim, depo });
    }

    void insertHeader(TEFaturaEntegrator &ctl, SqlConnection &c, const TEFFatura &f, int fatId,
        int subeId, int accountId)
    {
        const TEFFirmaBilgi &p = f.GonderenFirma;
        const QString doviz = TEFaturaEntegratorBase::ProgramDovizKodu(f.DovizKodu(), &c);
        const QString note = QString(f.Aciklama).remove(u'\'').left(1200);
        const int efatTuru = static_cast<int>(f.FaturaTuru);
        if (ctl.HasAccountingLedger()) {
            ctl.ExecSql(
                u"INSERT INTO FATURA (FATID, SUBEID, TUR, FISTURID, FISDURUMID, FISHESAPID, TARIH, "
                u"VADE, FATNO, UNVANI, ADRES1, ADRES3, VD, VDNO, ULKEKODU, DOVIZ, TOPLAM, KDV, "
                u"TEVKIFATTOPLAM, GTOPLAM, DTOPLAM, KUR, FISIVAR, BABSHARIC, EFATURAACIKLAMA, "
                u"EFATURADURUM, EFATNO, UUID, EFATTURU, EFATURA_ENTREFNO, SIND, SIPARISNO, "
                u"SIPARISTARIHI, IRSALIYENO, IRSALIYETARIHI, EDEVLETDURUM) VALUES (?, ?, 1, ?, 0, "
                u"?, ?, ?, ?, ?, ?, ?, ?, ?, '052', ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 1, ?, ?, ?, ?, "
                u"?, ?, ?, ?, ?, 1)"_s,
                &c,
                { fatId, subeId, ledgerKind(ctl, f), accountId, day(f.Tarih), optionalDay(f.Vade),
                    f.EFaturaNo, p.Unvani, p.AdresText(), p.SehirIlceText(), p.VergiDairesi,
                    p.VergiNosu(), doviz, f.Toplam, f.KdvTutar, f.TevkifatTutar, f.GenelToplam,
                    f.GenelToplam, f.DovizKuru, note, f.EFaturaNo, f.UUID(), efatTuru, f.EntRefNo,
                    f.Indirim, f.SiparisNo, optionalDay(f.SiparisTarih), f.IrsaliyeNo,
                    optionalDay(f.IrsaliyeTarih) });
            return;
        }
        const QString kind = kindName(ctl, c, f);
        ctl.ExecSql(
            u"INSERT INTO FATURA (FATID, KAPALI, TURADI, SUBEID, TUR, KURUMTIPI, CARIID, TARIH, "
            u"VADE, FATNO, UNVANI, ADRES1, ADRES3, VD, VDNO, DOVIZKODU, TOPLAM, KDV, GTOPLAM, "
            u"DTOPLAM, DOVIZKURU, EFATURAACIKLAMA, EFATURADURUM, EFATNO, UUID, EFATTURU, "
            u"EFATURA_ENTREFNO, SIND, SIPARISNO, SIPARISTARIHI, IRSALIYENO, IRSALIYETARIHI) "
            u"VALUES (?, 0, ?, ?, 1, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, "
            u"?, ?, ?, ?, ?, ?, ?)"_s,
            &c,
            { fatId, textOrNull(kind), subeId, accountId, day(f.Tarih), optionalDay(f.Vade),
                f.EFaturaNo, p.Unvani, p.AdresText(), p.SehirIlceText(), p.VergiDairesi,
                p.VergiNosu(), doviz, f.Toplam, f.KdvTutar, f.GenelToplam, f.GenelToplam,
                f.DovizKuru, note, f.EFaturaNo, f.UUID(), efatTuru, f.EntRefNo, f.Indirim,
                f.SiparisNo, optionalDay(f.SiparisTarih), f.IrsaliyeNo,
                optionalDay(f.IrsaliyeTarih) });
    }

    void insertLine(TEFaturaEntegrator &ctl, SqlConnection &c, const TEFFaturaDetay &line,
        int fatId, int accountId, bool testFile)
    {
        const QString stokId = StokIdBul(ctl, QString::number(accountId), line);
        const QString unit = TEFaturaEntegratorBase::ProgramBirimKodu(line.BirimKodu(), &c);
        if (testFile) {
            ctl.ExecSql(u"INSERT INTO FATISL (FATID, STOKID, KDV, ACIKLAMA, ADET, FADET, FBIRIM, "
                        u"BFIYAT, FBFIYAT, ARATOPLAM, SATIRIND, URETICIKODU, ALICIKODU, "
                        u"SATICIKODU) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                &c,
                { fatId, stokId.toInt(), line.KdvOran, line.UrunAdi, line.Adet, line.Adet, unit,
                    line.BirimFiyat, line.BirimFiyat, line.AraToplam, line.IndirimOran,
                    textOrNull(line.UreticiKodu), textOrNull(line.AliciKodu),
                    textOrNull(line.SaticiKodu) });
            return;
        }
        ctl.ExecSql(
            u"INSERT INTO FATISL (FATID, STOKID, KDV, TEVKANUNKODU, TEVKANUNACIKLAMA, "
            u"TEVORAN, ACIKLAMA, ADET, FADET, FBIRIM, BFIYAT, FBFIYAT, ARATOPLAM, SATIRIND, "
            u"URETICIKODU, ALICIKODU, SATICIKODU) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            u"?, ?, ?, ?, ?, ?)"_s,
            &c,
            { fatId, stokId.toInt(), line.KdvOran, textOrNull(line.TevkifatKodu),
                line.TevkifatAciklama, withholdingRatio(ctl, line.TevkifatOran), lineText(line),
                line.Adet, line.Adet, unit, line.BirimFiyat, line.BirimFiyat, line.AraToplam,
                line.IndirimOran, textOrNull(line.UreticiKodu), textOrNull(line.AliciKodu),
                textOrNull(line.SaticiKodu) });
    }

    qint64 documentNumber(const TEFFatura &f)
    {
        bool ok = false;
        const qint64 n = f.EntBelgeSiraNo.trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }

    /// The highest number of the taken invoices below the lowest number of those that failed.
    qint64 lastTakenNumber(const QList<qint64> &taken, const QList<qint64> &failed)
    {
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

int SubeBulVkn(TEFaturaEntegrator &ctl, const QString &taxNumber)
{
    SqlConnection &c = accounting();
    const QString wanted = withoutBlanks(taxNumber);
    const QString active = withoutBlanks(firstText(ctl.OpenQuery(
        u"SELECT SUBEVDNO FROM SUBELER WHERE SUBEID = ?"_s, &c, { ctl.AktifSubeID().toInt() })));
    if (!active.isEmpty() && active == wanted)
        return ctl.AktifSubeID().toInt();
    const QString found = firstText(
        ctl.OpenQuery(u"SELECT TOP 1 SUBEID FROM SUBELER WHERE REPLACE(SUBEVDNO, ' ', '') = ?"_s,
            &c, { wanted }));
    if (found.isEmpty())
        throw EfError(taxNumber + u" vergi kimlik numarasına ait şube kaydı bulunamadı"_s);
    return found.toInt();
}

int CariHesapBul(
    TEFaturaEntegrator &ctl, const TEFFirmaBilgi &party, const EfAccountChoice &chooseAccount)
{
    SqlConnection &c = accounting();
    const bool ledger = ctl.HasAccountingLedger();
    const QString table = ledger ? u"MUH_HESAP"_s : u"KVS_CARI"_s;
    const QString idColumn = ledger ? u"HESAPID"_s : u"CARIID"_s;
    const QString found = firstText(ctl.OpenQuery(
        u"SELECT TOP 1 %1 FROM %2 WHERE REPLACE(VDNO, ' ', '') = ?"_s.arg(idColumn, table), &c,
        { withoutBlanks(party.VergiNosu()) }));
    if (!found.isEmpty())
        return found.toInt();

    QString code = u"0"_s;
    if (ledger) {
        const QString caption = u"Lütfen "_s + party.Unvani + u" için bir kod oluşturun."_s;
        if (!chooseAccount)
            throw EfError(caption);
        QString answer = chooseAccount(caption, u"320"_s).remove(u'\'');
        while (answer.isEmpty()) {
            if (UserInteraction *ui = efInteraction())
                ui->showMessage(MessageKind::Information, caption);
            answer = chooseAccount(caption, u"320"_s).remove(u'\'');
        }
        if (answer.startsWith(u"ID:"_s)) {
            const int id = answer.mid(3).toInt();
            ctl.ExecSql(u"UPDATE MUH_HESAP SET VD = ?, VDNO = ?, ADRES1 = COALESCE(ADRES1, ?), "
                        u"SEHIR = COALESCE(SEHIR, ?), ULKE = COALESCE(ULKE, ?), EMAIL = "
                        u"COALESCE(EMAIL, ?), WEB = COALESCE(WEB, ?) WHERE HESAPID = ?"_s,
                &c,
                { party.VergiDairesi, party.VergiNosu(), party.AdresText(), party.Sehir, party.Ulke,
                    party.EMail, party.WebAdres, id });
            return id;
        }
        if (!answer.startsWith(u"KD:"_s) || answer.size() < 4)
            throw EfError(caption);
        code = answer.mid(3);
    }
    const int id = static_cast<int>(ctl.NextCounterNumber(table, &c));
    if (ledger) {
        ctl.ExecSql(u"INSERT INTO MUH_HESAP (UCHESAP, FAALIYETICI, HESAPID, HESAPTIPID, ACIKLAMA, "
                    u"KODU, UNVANI, VD, VDNO, ADRES1, SEHIR, ULKE, EMAIL, WEB) VALUES (1, 1, ?, ?, "
                    u"?, ?, ?, ?, ?, ?, ?, 'Türkiye', ?, ?)"_s,
            &c,
            { id, code.left(3), party.Unvani, code, party.Unvani, party.VergiDairesi,
                party.VergiNosu(), party.AdresText(), party.Sehir, party.EMail, party.WebAdres });
    } else {
        ctl.ExecSql(u"INSERT INTO KVS_CARI (CARIID, TIP, KODU, UNVANI, VD, VDNO, ADRES1, SEHIR, "
                    u"ULKE, EMAIL, WEB) VALUES (?, 'CARI', '0', ?, ?, ?, ?, ?, 'Türkiye', ?, ?)"_s,
            &c,
            { id, party.Unvani, party.VergiDairesi, party.VergiNosu(), party.AdresText(),
                party.Sehir, party.EMail, party.WebAdres });
    }
    return id;
}

QString StokIdBul(TEFaturaEntegrator &ctl, const QString &accountId, const TEFFaturaDetay &line)
{
    SqlConnection &c = accounting();
    const QString accountColumn = ctl.HasAccountingLedger() ? u"FISHESAPID"_s : u"CARIID"_s;
    const QString found = firstText(ctl.OpenQuery(
        u"SELECT TOP 1 L.STOKID FROM FATISL L INNER JOIN FATURA F ON F.FATID = L.FATID WHERE "
        u"L.STOKID IS NOT NULL AND L.STOKID <> -1 AND (L.URETICIKODU = ? OR L.ALICIKODU = ? OR "
        u"L.SATICIKODU = ? OR (F.%1 = ? AND L.ACIKLAMA = ?)) ORDER BY L.FATID"_s.arg(accountColumn),
        &c,
        { line.UreticiKodu, line.AliciKodu, line.SaticiKodu, accountId.toInt(), line.UrunAdi }));
    return found.isEmpty() ? u"-1"_s : found;
}

namespace {

    EfImportOutcome importOne(TEFaturaEntegrator &ctl, TEFFatura &invoice,
        const EfAccountChoice &chooseAccount, bool testFile)
    {
        TEFaturaEntegratorBase &a = adapter(ctl);
        SqlConnection &c = accounting();
        a.ShowProgress(invoice.EFaturaNo + u" içeriye alınıyor..."_s);
        const int fatId = static_cast<int>(ctl.NextCounterNumber(u"FATURA"_s, &c));
        const int subeId = SubeBulVkn(ctl, invoice.AliciFirma.VergiNosu());
        const int accountId = CariHesapBul(ctl, invoice.GonderenFirma, chooseAccount);
        ctl.RememberedIds.append(fatId);
        QSqlQuery &count = ctl.OpenQuery(
            u"SELECT COUNT(*) FROM FATURA WHERE ISNULL(FISDURUMID, 0) >= -1 AND UUID = ?"_s, &c,
            { invoice.UUID() });
        const int already = count.next() ? count.value(0).toInt() : 0;
        count.finish();
        if (already > 0) {
            a.ShowProgress(
                u"Uyarı: "_s + invoice.EFaturaNo + u" nolu fatura sistemde zaten var."_s, true);
            return EfImportOutcome::AlreadyThere;
        }
        try {
            sql::ScopedTransaction t(c);
            if (testFile)
                insertTestHeader(ctl, c, invoice, fatId, subeId, accountId);
            else
                insertHeader(ctl, c, invoice, fatId, subeId, accountId);
            for (const TEFFaturaDetay &line : invoice.FaturaDetaylari())
                insertLine(ctl, c, line, fatId, accountId, testFile);
            t.commit();
        } catch (const sql::SqlError &e) {
            a.ShowProgress(u"Hata: "_s + e.message(), true);
            return EfImportOutcome::Failed;
        } catch (const EfError &e) {
            a.ShowProgress(u"Hata: "_s + e.message(), true);
            return EfImportOutcome::Failed;
        }
        // The integrator hears of the invoice only once it is in the books.
        a.FaturaAlindi(invoice);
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
        if (chooseBranch) {
            QString subeId = ctl.AktifSubeID();
            if (!chooseBranch(subeId))
                return false;
            ctl.setAktifSubeID(subeId);
        }
        if (ctl.AktifSubeID() == u"0"_s)
            return false;
        if (ctl.AktifSubeID().isEmpty())
            throw EfError(u"Şube seçmemişsiniz!"_s);
        TEFaturaEntegratorBase &a = adapter(ctl);
        if (ctl.IsTestMode()) {
            a.WsdlAdres = ctl.GelenWsdl();
            a.UserName = ctl.GelenKullaniciAdi();
            a.Password = ctl.GelenParola();
        }
        ctl.RememberedIds.clear();
        return true;
    }

} // namespace

QList<int> GelenFaturalariAl(TEFaturaEntegrator &ctl, const EfAccountChoice &chooseAccount,
    const EfBranchChoice &chooseBranch)
{
    if (!startReceiving(ctl, chooseBranch))
        return {};
    TEFaturaEntegratorBase &a = adapter(ctl);
    const QString last = ctl.GetConfigValue(TEFaturaEntegrator::section(), kLastNumberKey);

    // The fetch reports its highest number; it is stored only for what the books took.
    TEFSetLastDocumentNo keep = std::move(a.OnSetLastDocumentNo);
    a.OnSetLastDocumentNo = nullptr;
    TEFFaturaListesi chosen;
    try {
        a.FaturaAl(ctl.BranchTaxNumber(ctl.AktifSubeID().toInt()), last, chosen, true);
    } catch (...) {
        a.OnSetLastDocumentNo = std::move(keep);
        throw;
    }
    a.OnSetLastDocumentNo = std::move(keep);

    QList<qint64> taken, failed;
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
    QDir actions(folder + u"Actions_EFatura"_s);
    for (const QString &name : actions.entryList({ u"Fatura_*.xml"_s }, QDir::Files))
        actions.remove(name);
    std::unique_ptr<TEFFatura> invoice = ReadUblInvoice(text);
    return importOne(ctl, *invoice, chooseAccount, true);
}

namespace {

    EfAccountPicker &accountPicker()
    {
        static EfAccountPicker picker;
        return picker;
    }

    /// The screens' picker on the accounting connection; refused when no screen set one.
    EfAccountChoice boundAccountChoice(TEFaturaEntegrator &ctl)
    {
        if (!accountPicker())
            throw EfError(u"Hesap seçme ekranı bu programda açılamıyor; gelen faturalar "
                          u"alınamaz."_s);
        return [&ctl](const QString &caption, const QString &startCode) {
            return accountPicker()(ctl, accounting(), caption, QString(), startCode);
        };
    }

} // namespace

void setEfAccountPicker(EfAccountPicker picker) { accountPicker() = std::move(picker); }

void FetchIncomingCommand(TEFaturaEntegrator &ctl, const EfBranchChoice &chooseBranch)
{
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
