/*
 * Sets up the park datasets, reads the park settings and offers the lookups and copy routines the
 * screens share. The constructor only configures datasets; DataModuleCreate then makes tables and
 * views, prepares the day and opens the lists. Values that outlast a module, such as the daily
 * folio, the new-record defaults and the settings, sit in the single state behind dmState, which
 * new rows and folio lookups read, so they must be filled beforehand. Batch datasets hold their
 * posts until ApplyBatch. Checks that return bool give true for a refusal, after showing the
 * reason.
 */
#include "park/tfdm.h"

#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "park/kurlar.h"
#include "park/parktables.h"

#include <QDateTime>

#include <stdexcept>

using namespace Qt::StringLiterals;

TFDM *FDM = nullptr;

ParkRunState &dmState()
{
    // Built on first use and kept until the program ends, so destroying a TFDM does not lose the
    // day's values.
    static ParkRunState state;
    return state;
}

TFDM::TFDM(TFSDM &sdm, QObject *parent)
    : QObject(parent)
    , tPAcenta(nullptr, &sdm)
    , tPUyeGrup(nullptr, &sdm)
    , tPUyeFiyat(nullptr, &sdm)
    , tUyruk(nullptr, &sdm)
    , tSehir(nullptr, &sdm)
    , tDoviz(nullptr, &sdm)
    , tDovizIsl(nullptr, &sdm)
    , tUser(nullptr, &sdm)
    , tOtel_Fatura(nullptr, &sdm)
    , tOtel_FatIsl(nullptr, &sdm)
    , tFolyoIsl(nullptr, &sdm)
    , tDepo(nullptr, &sdm)
    , tGelirGrubu(nullptr, &sdm)
    , tRezKisi(nullptr, &sdm)
    , tGirisKart(nullptr, &sdm)
    , tRezKisiVirodora(nullptr, &sdm)
    , tStok(nullptr, &sdm)
    , tKayipKart(nullptr, &sdm)
    , tDepart(nullptr, &sdm)
    , tGiris(nullptr, &sdm)
    , tOnlineBilet(nullptr, &sdm)
    , qOnlineBilet(nullptr, &sdm)
    , tPFatTur(nullptr, &sdm)
    , tBakiye(nullptr, &sdm)
    , m_sdm(sdm)
{
    setUpDatasets();
}

TFDM::~TFDM()
{
    // The global is cleared only when it points at this module; destroying another instance leaves
    // the running one reachable.
    if (FDM == this)
        FDM = nullptr;
}

void TFDM::setUpDatasets()
{
    // The empty set allows no insert, update or delete on the datasets that take it.
    const TUpdateKinds readOnly;
    // Each batch dataset gets a group of its own, so applying one leaves the pending rows of the
    // others waiting.
    auto batch = [](TDDSet &set, TDDTransaction &group) {
        set.seteTransaction(&group);
        group.setCachedUpdates(true);
    };

    tPAcenta.eTableName = u"PACENTA"_s;
    tPAcenta.eAllowedUpdateKinds = readOnly;
    tPUyeGrup.eTableName = u"PUYEGRUP"_s;
    tPUyeFiyat.eTableName = u"PUYEFIYAT"_s;
    tUyruk.eTableName = u"UYRUK"_s;
    tSehir.eTableName = u"SEHIR"_s;
    tDoviz.eTableName = u"DOVIZ"_s;
    tDoviz.eAllowedUpdateKinds = readOnly;
    tDovizIsl.eTableName = u"DOVIZISL"_s;
    tUser.eTableName = u"USER"_s;
    tUser.eOrder = u"KODU"_s;

    tOtel_Fatura.eTableName = u"OTEL_FATURA"_s;
    tOtel_Fatura.eTop = u"1"_s;
    tOtel_Fatura.OnNewRecord = [this](TDDSet &set) { tOtel_FaturaNewRecord(set); };
    tOtel_FatIsl.eTableName = u"OTEL_FATISL"_s;
    tOtel_FatIsl.eTop = u"1"_s;
    tOtel_FatIsl.OnNewRecord = [this](TDDSet &set) { tOtel_FatIslNewRecord(set); };

    tFolyoIsl.eTableName = u"FOLYOISL"_s;
    batch(tFolyoIsl, trFolyoIsl);
    tDepo.eTableName = u"DEPO"_s;
    tGelirGrubu.eTableName = u"GELIRGRUP"_s;

    tRezKisi.eTableName = u"REZKISI"_s;
    tRezKisi.eTop = u"1"_s;
    batch(tRezKisi, trRezKisi);
    tGirisKart.eTableName = u"GIRISKART"_s;
    tGirisKart.eTop = u"1"_s;
    tGirisKart.OnNewRecord = [this](TDDSet &set) { tGirisKartNewRecord(set); };
    batch(tGirisKart, trGirisKart);
    tRezKisiVirodora.eTableName = u"REZKISIVIRODORA"_s;
    tRezKisiVirodora.OnNewRecord = [this](TDDSet &set) { tRezKisiVirodoraNewRecord(set); };
    batch(tRezKisiVirodora, trRezKisiVirodora);

    tStok.eTableName = u"STOK"_s;
    tStok.eFilter = u"TURU='Mamul' OR TURU ='YariMamul'"_s;
    tKayipKart.eTableName = u"KAYIPKART"_s;
    // This condition is never true, so the dataset opens without existing rows and serves only for
    // adding new ones.
    tKayipKart.eFilter = u"1=0"_s;
    batch(tKayipKart, trKayipKart);
    tDepart.eTableName = u"DEPART"_s;
    tGiris.eTableName = u"GIRIS"_s;
    batch(tGiris, trGiris);
    tOnlineBilet.eTableName = u"ONLINEBILET"_s;
    batch(tOnlineBilet, trOnlineBilet);
    qOnlineBilet.eTableName = u"QAQ_ONLINEBILET"_s;
    qOnlineBilet.eAllowedUpdateKinds = readOnly;
    tPFatTur.eTableName = u"PFATTUR"_s;
    tPFatTur.eAllowedUpdateKinds = readOnly;
}

void TFDM::ApplyBatch(TDDSet &set)
{
    // A dataset outside any group has no batch to send, so the call does nothing for it.
    if (TDDTransaction *group = set.eTransaction())
        group->applyUpdates();
}

void TFDM::DataModuleCreate()
{
    // A company database made before the park was installed gets its tables and views here.
    vp::park::ensureParkTables(m_sdm.DB);
    // Views follow the tables because they are defined over them, and both must exist before the
    // daily preparation and the reopenings below.
    vp::park::ensureParkViews(m_sdm);
    GunlukHazirlik();
    TDDSet::ReopenDataSet(tPAcenta);
    TDDSet::ReopenDataSet(tUyruk);
    TDDSet::ReopenDataSet(tPUyeGrup);
    TDDSet::ReopenDataSet(tPUyeGrup);
    TDDSet::ReopenDataSet(tPUyeFiyat);
}

// ---- new-record rules ----

void TFDM::tOtel_FaturaNewRecord(TDDSet &set)
{
    set.fieldByName(u"TARIH"_s).setValue(m_sdm.ProgramDate().startOfDay());
    // The number is drawn when the row starts: a cancelled append does not give it back.
    set.fieldByName(u"FATNO"_s)
        .setValue(QString::number(m_sdm.NextCounterValue(vp::park::SayacFaturaNo)));
    set.fieldByName(u"FISDURUMID"_s).setValue(0);
    set.fieldByName(u"KUR"_s).setValue(1.0);
    // The type name comes from the run state, so whoever starts an invoice must set FaturaTurAdi
    // before the append.
    set.fieldByName(u"TURADI"_s).setValue(state().FaturaTurAdi);
    set.fieldByName(u"ULKEKODU"_s).setValue(u"TR"_s);
    set.fieldByName(u"DOVIZ"_s).setValue(vp::park::DovizTL);
    // This is the computer's date, while TARIH above takes the program date; the two can differ
    // when the business day and the calendar day do not match.
    set.fieldByName(u"ADD_DATE"_s).setValue(QDate::currentDate().startOfDay());
    set.fieldByName(u"ADD_USERID"_s).setValue(vp::loginState().userId);
}

void TFDM::tOtel_FatIslNewRecord(TDDSet &set)
{
    set.fieldByName(u"DOVIZ"_s).setValue(vp::park::DovizTL);
}

void TFDM::tRezKisiVirodoraNewRecord(TDDSet &set)
{
    // Taken at the moment of the append: YeniKisiFolyoTuru must already hold the kind of this
    // person, otherwise the row gets the value left by an earlier one, or 0 at the start of a run.
    set.fieldByName(u"PFOLYOTURID"_s).setValue(state().YeniKisiFolyoTuru);
    set.fieldByName(u"ADD_DATE"_s).setValue(QDate::currentDate().startOfDay());
}

void TFDM::tGirisKartNewRecord(TDDSet &set)
{
    // First and last day are both the program date, so a new card row covers one day unless the
    // caller widens it.
    const QDateTime day = m_sdm.ProgramDate().startOfDay();
    set.fieldByName(u"ILKTARIH"_s).setValue(day);
    set.fieldByName(u"SONTARIH"_s).setValue(day);
}

// ---- park settings ----

namespace {

// Surrounding spaces are accepted, so " 70 " gives 70. An empty text or "70,5" throws, with the
// section, key and text found in the message.
int wholeNumber(const QString &section, const QString &key, const QString &value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(
            (u"\""_s + section + u"\" / \""_s + key + u"\": '"_s + value + u"' tam sayı değil"_s)
                .toStdString());
    return n;
}

// Reading a fee and reporting a bad one use the same constants, so the message names the setting
// exactly as it is stored.
const QString AnahtarAyarlari = u"Anahtar"_s;
const QString DepozitoAyari = u"Anahtar Depozito Ucreti"_s;
const QString KayipAnahtarAyari = u"Kayip Anahtar Ucreti"_s;
const QString KartAyarlari = u"Kart"_s;
const QString KayipKartAyari = u"Kayip Kart Ucreti"_s;

} // namespace

double vp::park::settingAmount(const QString &section, const QString &key, const QString &value)
{
    // Zero is a valid amount and passes, so a fee can be switched off with "0"; "-1" and text that
    // cannot be converted throw.
    const std::optional<double> amount = vp::park::KurMetniSayiyaCevir(value);
    if (!amount || *amount < 0)
        throw std::invalid_argument((u"\""_s + section + u"\" / \""_s + key + u"\": '"_s + value
            + u"' geçerli bir tutar değil"_s)
                                        .toStdString());
    return *amount;
}

double ParkSettings::keyDeposit() const
{
    // The stored text is converted again on each call, so the amount follows the last settings
    // read and nothing has to be kept in step.
    return vp::park::settingAmount(AnahtarAyarlari, DepozitoAyari, AnahtarDepozitoUcreti);
}

double ParkSettings::lostKeyFee() const
{
    return vp::park::settingAmount(AnahtarAyarlari, KayipAnahtarAyari, KayipAnahtarUcreti);
}

double ParkSettings::lostCardFee() const
{
    return vp::park::settingAmount(KartAyarlari, KayipKartAyari, KayipKartUcreti);
}

void TFDM::ReadParkPercentages()
{
    ParkSettings &a = state().Ayarlar;
    const QString section = u"Park Giris"_s;
    const QString usageKey = u"Folyo Islem Park Kullanim Yuzdesi"_s;
    const QString entryKey = u"Folyo Islem Park Giris Yuzdesi"_s;
    // The defaults 70 and 30 add up to the 100 that ParkYuzdeKontrol expects. Each member is
    // assigned after its text has been converted, so a bad value leaves the earlier percentage in
    // place, and a bad first one also stops the second from being read.
    a.ParkKullanimYuzdesi
        = wholeNumber(section, usageKey, m_sdm.ReadConfigValue(section, usageKey, u"70"_s));
    a.ParkGirisYuzdesi
        = wholeNumber(section, entryKey, m_sdm.ReadConfigValue(section, entryKey, u"30"_s));
}

void TFDM::ReadSeasonAndRateSettings()
{
    ParkSettings &a = state().Ayarlar;
    // These stay text and are not checked here, unlike the percentages and the fees.
    a.SezonSonuTarihi = m_sdm.ReadConfigValue(u"Uye"_s, u"Sezon Sonu Tarihi"_s, u"31.10.2016"_s);
    a.KrediKurKolonu = m_sdm.ReadConfigValue(u"Kredi Yukleme"_s, u"Doviz Kuru"_s, u"KUR1"_s);
    a.GirisKurKolonu = m_sdm.ReadConfigValue(u"Giris"_s, u"Doviz Kuru"_s, u"KUR3"_s);
    a.YabanciMunferitAcentaId
        = m_sdm.ReadConfigValue(u"Aqua Giris"_s, u"Yabanci Munferit AcentaId"_s, u"-1"_s);
    a.YerliMunferitAcentaId
        = m_sdm.ReadConfigValue(u"Aqua Giris"_s, u"Yerli Munferit AcentaId"_s, u"-1"_s);
}

void TFDM::ReadDepartmentCodesAndFees()
{
    ParkSettings &a = state().Ayarlar;
    const QString d = u"Departman Kodlari"_s;
    auto code = [this, &d](const QString &key, const QString &fallback) {
        return m_sdm.ReadConfigValue(d, key, fallback);
    };
    a.DepartmanKoduNakit = code(u"Departman Kodu Nakit"_s, u"90"_s);
    a.DepartmanKoduVisa = code(u"Departman Kodu Visa"_s, u"91"_s);
    a.OtelDepartmanKoduNakit = code(u"Otel Departman Kodu Nakit"_s, u"98"_s);
    a.OtelDepartmanKoduVisa = code(u"Otel Departman Kodu Visa"_s, u"99"_s);
    a.DepartmanKoduKredi = code(u"Departman Kodu Kredi"_s, u"92"_s);
    a.DepartmanKoduDolapAnahtari = code(u"Departman Kodu Dolap Anahtari"_s, u"60"_s);
    a.DepartmanKoduUyeKayit = code(u"Departman Kodu Uye Kayit"_s, u"78"_s);
    a.DepartmanKoduSahadaKalanGeliri = code(u"Departman Kodu Sahada Kalan Geliri"_s, u"79"_s);
    a.DepartmanKoduAcentaGiris = code(u"Departman Kodu Acenta Giris"_s, u"81"_s);
    a.DepartmanKoduAcentaMenu = code(u"Departman Kodu Acenta Menu"_s, u"83"_s);
    a.DepartmanKoduKayipKart = code(u"Departman Kodu Kayip Kart"_s, u"50"_s);
    a.DepartmanKoduMunferitGiris = code(u"Departman Kodu Munferit Giris"_s, u"71"_s);
    a.DepartmanKoduMunferitPark = code(u"Departman Kodu Munferit Park"_s, u"72"_s);
    a.DepartmanKoduYMunferitGiris = code(u"Departman Kodu Y. Munferit Giris"_s, u"74"_s);
    a.DepartmanKoduYMunferitPark = code(u"Departman Kodu Y. Munferit Park"_s, u"75"_s);
    a.AnahtarDepozitoUcreti = m_sdm.ReadConfigValue(AnahtarAyarlari, DepozitoAyari, u"10"_s);
    a.KayipAnahtarUcreti = m_sdm.ReadConfigValue(AnahtarAyarlari, KayipAnahtarAyari, u"5"_s);
    a.KayipKartUcreti = m_sdm.ReadConfigValue(KartAyarlari, KayipKartAyari, u"5"_s);
    // A fee that is no amount stops here, before any desk charges it as nothing.
    a.keyDeposit();
    a.lostKeyFee();
    a.lostCardFee();
}

bool TFDM::ParkYuzdeKontrol()
{
    const ParkSettings &a = state().Ayarlar;
    // True means refused: 70 and 30 pass with false, while 70 and 20 make 90, show the message and
    // return true.
    if (a.ParkKullanimYuzdesi + a.ParkGirisYuzdesi == 100)
        return false;
    m_sdm.ShowMessageForm(u"Park Kullanım Yüzdesi ile Park Giris Yüzdesi Toplamı yanlış"_s);
    return true;
}

// ---- unit-level routines ----

void RaporCalistir(TFDM &dm, const QString &fileName)
{
    // A true result is a refusal whose message was already shown, so the report just does not
    // start.
    if (YetkiSeviyeKontrol(dm.sdm()))
        return;
    // Calling an empty std::function would throw, so without a runner the request ends quietly.
    if (dm.RaporHazirla)
        dm.RaporHazirla(fileName, u"1.0"_s);
}

void SP_REZKISI_PFOLYOTURID_UPD(TFSDM &sdm)
{
    // MAX settles several park records: kinds 2 and 5 give 5, and null kinds are ignored. The
    // EXISTS condition limits the update to persons who have a kind to take, so no row is
    // rewritten from null to null.
    sdm.DB.execute(u"UPDATE REZKISI SET PFOLYOTURID = (SELECT MAX(V.PFOLYOTURID) FROM "
                   u"REZKISIVIRODORA V WHERE V.REZKISIID = REZKISI.REZKISIID) WHERE PFOLYOTURID "
                   u"IS NULL AND EXISTS (SELECT 1 FROM REZKISIVIRODORA V WHERE V.REZKISIID = "
                   u"REZKISI.REZKISIID AND V.PFOLYOTURID IS NOT NULL)"_s);
}

bool YetkiSeviyeKontrol(TFSDM &sdm)
{
    // Level 3 is the lowest that passes; level 2 is refused.
    if (vp::loginState().rightLevel >= 3)
        return false;
    sdm.ShowMessageForm(u"Yetki Seviyeniz 2 den Buyuk Olmalidir."_s);
    return true;
}

QString SqlTarih(TFSDM &sdm)
{
    QString text;
    sdm.ProgramDateLiteral(text);
    return text;
}

double Yuvarla2(double x) { return RoundDecimals(2, x); }

QString GunlukFolyoSql(TFSDM &sdm, const QDate &date)
{
    // NOLOCK reads without waiting for other desks, so a folio from a transaction still open can
    // be seen. GunlukOdaKodu must be set first, since it is what marks a folio as the daily one.
    return u"SELECT TOP 1 KNO FROM RES WITH(NOLOCK) WHERE CITARIHI="_s + sdm.SqlDateLiteral(date)
        + u" AND ODANO="_s + SqlQuote(dmState().GunlukOdaKodu) + u" ORDER BY KNO"_s;
}

int GunlukFolyoBul(TFSDM &sdm, const QDate &date)
{
    return sdm.SqlScalarInt(GunlukFolyoSql(sdm, date));
}

int GunlukFolyoKisiBul(TFSDM &sdm, const QDate &date)
{
    // The folio comes from the run state, not from the date, so GunlukFolyoKno must be set before
    // the call. Folio, date and both name parts must all match; otherwise the result is 0.
    return sdm.SqlScalarInt(u"SELECT TOP 1 REZKISIID FROM REZKISI WITH(NOLOCK) WHERE KNO="_s
        + QString::number(dmState().GunlukFolyoKno) + u" AND CITARIHI="_s + sdm.SqlDateLiteral(date)
        + u" AND AD="_s + SqlQuote(vp::park::GunlukKisiAdi) + u" AND SOYAD="_s
        + SqlQuote(vp::park::GunlukKisiSoyadi) + u" ORDER BY REZKISIID"_s);
}

QString KartRezKisiSql(const QString &kartNo)
{
    // The join keeps only persons whose folio is open, so a card number still written on a person
    // of a closed folio does not count. There is no ORDER BY: if several open persons carry the
    // card, which one comes back is not defined.
    return u"SELECT TOP 1 K.REZKISIID FROM REZKISI K WITH(NOLOCK) "_s
           u"INNER JOIN RES R WITH(NOLOCK) ON R.KNO=K.KNO WHERE K.MKARTNO="_s
        + SqlQuote(kartNo) + u" AND R.DURUM="_s + SqlQuote(vp::park::FolyoAcik);
}

int KartRezKisiBul(TFSDM &sdm, const QString &kartNo)
{
    return sdm.SqlScalarInt(KartRezKisiSql(kartNo));
}

void KayitlariKopyala(TDDSet &source, TDDSet &target, const QString &haric)
{
    // Reopening reads the target afresh, and the copies are added to whatever rows it then holds.
    // An empty source appends nothing.
    target.close();
    target.open();
    source.first();
    while (!source.atEnd()) {
        // There is no post in this loop, so after the last row the caller has to post the target
        // itself. The source is left at its end.
        target.append();
        KayitAlanlariniKopyala(source, target, haric);
        source.next();
    }
}

// Fields are paired by name, not by position, so the two datasets may differ in order and number
// of columns. An empty haric excludes nothing.
void KayitAlanlariniKopyala(TDDSet &source, TDDSet &target, const QString &haric)
{
    for (int i = 0; i < source.fieldCount(); ++i) {
        const TDDField &from = source.field(i);
        TDDField *to = target.findField(from.FieldName);
        // Only stored columns of the target's own table are written; calculated fields and columns
        // from elsewhere have nowhere to be saved.
        if (!to || !to->isDataField() || !to->isInTable())
            continue;
        // Names are matched as parts of the text: excluding KARTNO also excludes NO.
        if (haric.contains(from.FieldName, Qt::CaseInsensitive))
            continue;
        AlanDegeriKopyala(*to, from);
    }
}

void AlanDegeriKopyala(TDDField &target, const TDDField &source)
{
    using vp::FieldKind;
    // A null memo is let through on purpose: it reaches the Memo case below, which hands over the
    // raw value instead of clearing the target.
    if (source.IsNull() && source.kind != FieldKind::Memo) {
        target.Clear();
        return;
    }
    // The source's kind chooses the conversion, so a target of another kind receives the value in
    // the source's form.
    switch (source.kind) {
    case FieldKind::Text:
        target.setValue(source.AsString());
        break;
    case FieldKind::SmallInt:
    case FieldKind::Integer:
        target.setValue(source.AsInteger());
        break;
    case FieldKind::Boolean:
        target.setValue(source.AsBoolean());
        break;
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::Bcd:
        target.setValue(source.AsFloat());
        break;
    case FieldKind::Date:
    case FieldKind::Time:
        target.setValue(source.AsDateTime());
        break;
    case FieldKind::DateTime: {
        // Day 0 of the date-time numbering is no date: the copy stays empty.
        const QDateTime value = source.AsDateTime();
        // Only midnight of that day counts as empty: 30.12.1899 00:00 clears the target, while
        // 30.12.1899 08:30 is copied as it is.
        if (!value.isValid() || value == QDate(1899, 12, 30).startOfDay())
            target.Clear();
        else
            target.setValue(value);
        break;
    }
    case FieldKind::Blob:
    case FieldKind::Memo:
        // The raw value is passed on, so binary content does not go through a text conversion.
        target.setValue(source.Value());
        break;
    default:
        // A kind not listed above leaves the target's value untouched; it is not cleared.
        break;
    }
}
