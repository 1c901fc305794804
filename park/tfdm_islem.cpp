// The park's postings: folio lines, invoice headers and lines with their totals, the card
// holder's balance and the rate lookup.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/tfdm.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

/// Leaves a dataset that was appending in browse state when a posting stops half way, so that
/// the half-filled row is neither kept nor sent later.
void dropUnsentRow(TDDSet &set)
{
    if (set.state() == vp::DataSetState::Insert || set.state() == vp::DataSetState::Edit)
        set.cancel();
}

/// The rate columns of DOVIZISL a setting may name.
QString rateColumn(const QString &name)
{
    static const QStringList columns { u"KUR1"_s, u"KUR2"_s, u"KUR3"_s, u"KUR4"_s, u"MBDOVSATIS"_s,
        u"MBEFALIS"_s, u"MBEFSATIS"_s };
    for (const QString &c : columns) {
        if (name.trimmed().compare(c, Qt::CaseInsensitive) == 0)
            return c;
    }
    return {};
}

} // namespace

QString TFDM::gelirGrubuBul(const QString &dept)
{
    // Within one invoice a department is looked up once.
    if (m_invoiceGroups) {
        const auto found = m_invoiceGroups->constFind(dept);
        if (found != m_invoiceGroups->cend())
            return found.value();
    }
    const QString group
        = m_sdm.DB.scalar(u"SELECT STDGELIRGRUBU FROM DEPART WITH(NOLOCK) WHERE KODU=?"_s, { dept })
              .toString();
    if (m_invoiceGroups)
        m_invoiceGroups->insert(dept, group);
    return group;
}

void TFDM::FolyoIslemEkle(int cariId, const QString &kisiNo, double folyoNo, const QString &dept,
    const QString &note, const QString &iade, double borc, const QString &doviz, double dovizTutar)
{
    const ParkRunState &s = state();
    const QString gelirGrubu = gelirGrubuBul(dept);
    const QString dovizKodu = doviz == vp::park::DovizVisa ? vp::park::DovizTL : doviz;
    const qint64 folyo = std::llround(folyoNo);

    TDDSet &f = tFolyoIsl;
    f.eTop = u"0"_s;
    try {
        if (!f.isActive() && !f.OpenAndUpgrade())
            f.open();
        // The lines posted before are in the database: the dataset holds the new one only.
        f.ForgetRows();
        f.append();
        f.fieldByName(u"FOLYONO"_s).setValue(folyo);
        f.fieldByName(u"ILKKNO"_s).setValue(folyo);
        if (s.AktifFatId > 0)
            f.fieldByName(u"FATID"_s).setValue(s.AktifFatId);
        f.fieldByName(u"TARIH"_s).setValue(m_sdm.ProgramDate().startOfDay());
        // A time of day, on the day the date-time numbering starts from.
        f.fieldByName(u"SAAT"_s).setValue(QDateTime(QDate(1899, 12, 30), QTime::currentTime()));
        f.fieldByName(u"IT"_s).setValue(s.AktifIslemTuru);
        f.fieldByName(u"KISINO"_s).setValue(kisiNo);
        f.fieldByName(u"YETKILI"_s).setValue(vp::loginState().userCode);
        f.fieldByName(u"DEPT"_s).setValue(dept);
        f.fieldByName(u"NOTE"_s).setValue(note);
        f.fieldByName(u"BORC"_s).setValue(borc);
        if (!iade.isEmpty())
            f.fieldByName(u"IADE"_s).setValue(iade);
        f.fieldByName(u"DOVIZKODU"_s).setValue(dovizKodu);
        f.fieldByName(u"DOVIZTUTAR"_s).setValue(dovizTutar);
        f.fieldByName(u"GELIRGRUBU"_s).setValue(gelirGrubu);
        f.fieldByName(u"RECID"_s).setValue(s.AktifKisiId);
        f.fieldByName(u"CARIID"_s).setValue(cariId);
        // The line number and the line are one transaction: a line that is not written gives
        // its number back. It begins once the line is filled, so that the counter is held
        // (against the other desks) for the line's own write only.
        vp::sql::ScopedTransaction transaction(*f.connection());
        f.fieldByName(u"ENO"_s).setValue(
            QString::number(m_sdm.NextCounterValue(vp::park::SayacFolyoIsl)));
        f.post();
        ApplyBatch(f);
        transaction.commit();
    } catch (...) {
        // A line that did not reach the database must not go with the next posting: the held
        // rows are dropped with the dataset, which the next posting opens again.
        f.eTop.clear();
        f.close();
        throw;
    }
    f.eTop.clear();
}

int TFDM::writeInvoice(const ParkInvoiceHeader &header, const QList<ParkInvoiceLine> &lines)
{
    ParkRunState &s = state();
    const int before = s.AktifFatId;
    // The number, the header and its lines are kept together or not at all: a header alone
    // would use up its number and stand as an empty invoice.
    vp::sql::ScopedTransaction transaction(m_sdm.DB);
    QHash<QString, QString> groups;
    m_invoiceGroups = &groups;
    const auto forget = qScopeGuard([this] { m_invoiceGroups = nullptr; });
    try {
        FaturaBaslikEkle(header.unvani, header.adres1, header.vade, header.adres2, header.vd,
            header.vdNo, header.aciklama, header.email, header.girisId, header.acentaId,
            header.uyemId, header.cariId, header.fatTurId);
        QList<vp::VatLine> brutler;
        for (const ParkInvoiceLine &l : lines) {
            FaturaSatirEkle(l.aciklama, l.dept, l.kdv, l.brutTutar, l.dovizTutar, l.kur, l.doviz);
            brutler << vp::VatLine { double(l.kdv), l.brutTutar, 0 };
        }
        faturaToplamlari(brutler);
        transaction.commit();
    } catch (...) {
        s.AktifFatId = before;
        // The rows the datasets hold may be gone with the rollback: they are read again next
        // time.
        for (TDDSet *set : { &tOtel_Fatura, &tOtel_FatIsl }) {
            dropUnsentRow(*set);
            set->close();
        }
        throw;
    }
    return s.AktifFatId;
}

void TFDM::FaturaBaslikEkle(const QString &unvani, const QString &adres1, const QDate &vade,
    const QString &adres2, const QString &vd, const QString &vdNo, const QString &aciklama,
    const QString &email, int girisId, int acentaId, int uyemId, int cariId, int fatTurId)
{
    TDDSet &f = tOtel_Fatura;
    if (!f.isActive())
        f.open();
    f.append();
    f.fieldByName(u"CARIID"_s).setValue(cariId);
    f.fieldByName(u"VADE"_s).setValue(vade.isValid() ? QVariant(vade.startOfDay()) : QVariant());
    f.fieldByName(u"PFATTURID"_s).setValue(fatTurId);
    f.fieldByName(u"UNVANI"_s).setValue(unvani);
    f.fieldByName(u"ADRES1"_s).setValue(adres1);
    f.fieldByName(u"ADRES2"_s).setValue(adres2);
    f.fieldByName(u"VD"_s).setValue(vd);
    f.fieldByName(u"VDNO"_s).setValue(vdNo);
    f.fieldByName(u"ACIKLAMA"_s).setValue(aciklama);
    f.fieldByName(u"PGIRISID"_s).setValue(girisId);
    f.fieldByName(u"PACENTAID"_s).setValue(acentaId);
    f.fieldByName(u"PUYEMID"_s).setValue(uyemId);
    f.fieldByName(u"YETKILI"_s).setValue(vp::loginState().userCode);
    f.fieldByName(u"EMAIL"_s).setValue(email);
    // Registered e-invoice users get e-invoices, everyone else e-archive invoices.
    const int registered
        = m_sdm.DBSetup
              .scalar(u"SELECT COUNT(*) FROM EFATURA_FIRMA WITH(NOLOCK) WHERE VDNO=?"_s, { vdNo })
              .toInt();
    f.fieldByName(u"EDEVLETDURUM"_s).setValue(registered > 0 ? 1 : 2);
    f.fieldByName(u"EFATURADURUM"_s).setValue(1);
    f.post();
    state().AktifFatId = f.fieldByName(u"FATID"_s).AsInteger();
}

void TFDM::FaturaSatirEkle(const QString &aciklama, const QString &dept, int kdv, double brutTutar,
    double dovizTutar, double kur, const QString &doviz)
{
    const QString gelirGrubu = gelirGrubuBul(dept);
    const double net = Yuvarla2(brutTutar / (kdv / 100.0 + 1));

    TDDSet &l = tOtel_FatIsl;
    if (!l.isActive())
        l.open();
    l.append();
    l.fieldByName(u"FATID"_s).setValue(state().AktifFatId);
    l.fieldByName(u"ACIKLAMA"_s).setValue(aciklama);
    l.fieldByName(u"DEPT"_s).setValue(dept);
    l.fieldByName(u"GELIRGRUP"_s).setValue(gelirGrubu);
    l.fieldByName(u"KDV"_s).setValue(kdv);
    l.fieldByName(u"TUTAR"_s).setValue(net);
    l.fieldByName(u"DOVIZ"_s).setValue(doviz);
    l.fieldByName(u"KUR"_s).setValue(kur);
    l.fieldByName(u"DTUTAR"_s).setValue(dovizTutar);
    l.post();
}

void TFDM::faturaToplamlari(const QList<vp::VatLine> &brutler)
{
    // The VAT is figured from what was collected, per rate, and rounded to cents; the line nets
    // are rounded one by one, so their sum may differ from TOPLAM by a cent.
    const vp::InvoiceTotals t = vp::invoiceTotalsFromGross(brutler);
    const int id = state().AktifFatId;
    // One statement text for every invoice, so that the connection keeps it prepared.
    const QString lines = u" FROM OTEL_FATISL WHERE FATID=?"_s;
    m_sdm.DB.execute(u"UPDATE OTEL_FATURA SET DGTOPLAM=(SELECT ISNULL(SUM(DTUTAR),0)"_s + lines
            + u"), TOPLAM=?, KDV=?, GTOPLAM=?, SATIRIND=(SELECT ISNULL(SUM(INDIRIM),0)"_s + lines
            + u"), KUR=(SELECT MAX(KUR)"_s + lines + u"), DOVIZ=(SELECT MAX(DOVIZ)"_s + lines
            + u"), INDORAN=ISNULL(INDORAN,0) WHERE FATID=?"_s,
        { id, t.toplam, t.kdv, t.gtoplam, id, id, id, id });
}

double KurGetir(TFSDM &sdm, const QString &doviz, const QString &kurKolonu)
{
    if (doviz == vp::park::DovizTL)
        return 1;
    // The column comes from a setting: only a rate column of DOVIZISL reaches the query.
    const QString column = rateColumn(kurKolonu);
    if (column.isEmpty())
        return 0;
    return sdm.SqlScalarFloat(u"SELECT "_s + column + u" FROM DOVIZISL WITH(NOLOCK) WHERE TARIH="_s
        + SqlTarih(sdm) + u" AND KODU="_s + SqlQuote(doviz));
}

namespace {

/// Points the postings dataset at the database of the card's folio; it is read again only when
/// that database changes.
void postTo(TDDSet &postings, vp::sql::SqlConnection &c)
{
    if (postings.connection() == &c)
        return;
    postings.close();
    postings.setConnection(&c);
}

/// A park person's balance: the sum of the person's lines.
QString parkBakiyesi(const QString &kisi, const QString &hint)
{
    return u"ISNULL((SELECT SUM(F.BORC) FROM FOLYOISL F"_s + hint + u" WHERE F.RECID="_s + kisi
        + u"),0)"_s;
}

/// A hotel guest's balance: the lines of the folio `res` (entries aside), less its credit limit.
QString otelBakiyesi(const QString &res, const QString &hint)
{
    return u"ISNULL((SELECT SUM(F.BORC) FROM FOLYOISL F"_s + hint + u" WHERE F.FOLYONO="_s + res
        + u".KNO AND ISNULL(F.KISINO,'')<>'A'),0) - ISNULL("_s + res + u".HLIMITI,0)"_s;
}

const QString NoLock = u" WITH(NOLOCK)"_s;

} // namespace

bool BakiyeBul(TFDM &dm, const QString &kartNo)
{
    TFSDM &sdm = dm.sdm();
    const QVariantList card { kartNo, vp::park::FolyoAcik };
    // The card's postings go to the park's database unless the card is found as a hotel guest's.
    postTo(dm.tFolyoIsl, sdm.DB);

    TDDSet &b = dm.tBakiye;
    b.eAllowedUpdateKinds = {};
    b.close();
    b.setConnection(&sdm.DB);
    b.setCommandText(u"SELECT TOP 1 K.REZKISIID, 1 AS PSUBEID, R.KNO, K.AD, K.SOYAD, K.MKARTNO, "_s
                     u"'' AS GKARTNO, K.CITARIHI, K.COUTTARIHI, "_s
            + parkBakiyesi(u"K.REZKISIID"_s, NoLock)
            + u" AS BAKIYE FROM REZKISI K WITH(NOLOCK) INNER JOIN RES R WITH(NOLOCK) "_s
              u"ON R.KNO=K.KNO WHERE K.MKARTNO=? AND R.DURUM=?"_s,
        card);
    b.open();
    if (!b.isEmpty())
        return true;

    // A park without a hotel knows only its own folios: the card is unknown.
    if (!sdm.hotelConnectionConfigured())
        return false;
    // A guest of the hotel: the balance of the person's folio, less its credit limit.
    b.close();
    b.setConnection(&sdm.DBEnt);
    b.setCommandText(u"SELECT TOP 1 K.REZKISIID, 2 AS PSUBEID, R.KNO, K.AD, K.SOYAD, R.ODANO, "_s
            + otelBakiyesi(u"R"_s, NoLock)
            + u" AS BAKIYE FROM REZKISI K WITH(NOLOCK) INNER JOIN RES R WITH(NOLOCK) "_s
              u"ON R.KNO=K.KNO WHERE K.MKARTNO=? AND R.DURUM=?"_s,
        card);
    b.open();
    if (b.isEmpty())
        return false;
    postTo(dm.tFolyoIsl, sdm.DBEnt);
    sdm.DBEnt.ensureOpen();
    return true;
}

vp::sql::SqlConnection &BakiyeBaglantisi(TFSDM &sdm, int sube)
{
    return sube == vp::park::SubeOtel ? sdm.DBEnt : sdm.DB;
}

double BakiyeKilitle(TFDM &dm, int sube, int kisiId, int folyoNo)
{
    vp::sql::SqlConnection &c = BakiyeBaglantisi(dm.sdm(), sube);
    const bool otel = sube == vp::park::SubeOtel;
    // A hotel guest spends from the folio, a park guest from the person.
    c.lockUntilTransactionEnds(otel ? u"BAKIYE RES "_s + QString::number(folyoNo)
                                    : u"BAKIYE REZKISI "_s + QString::number(kisiId));
    // Read without NOLOCK: under the lock the value is the committed one the postings follow.
    const QVariant v = otel
        ? c.scalar(u"SELECT "_s + otelBakiyesi(u"R"_s, QString()) + u" FROM RES R WHERE R.KNO=?"_s,
            { folyoNo })
        : c.scalar(u"SELECT "_s + parkBakiyesi(u"?"_s, QString()), { kisiId });
    return v.toDouble();
}

bool BakiyeYeterli(double bakiye, double tutar) { return Yuvarla2(tutar + bakiye) <= 0; }
