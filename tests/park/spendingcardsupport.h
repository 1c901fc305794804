// What the spending-card tests share: a prepared park day of entry sales with the spending and
// collection departments and their income groups, the day's credit rates, a range of
// replacement cards, the product prices, the receipt layouts printed into one file, a walk-in
// guest's entry, a hotel database with a guest, and the golden print files.
#pragma once

#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/tfsdm.h"
#include "park/creditloading.h"
#include "park/girissatis.h"
#include "park/parktables.h"
#include "park/printersettings.h"
#include "park/spendingcarddesk.h"
#include "park/tfdm.h"
#include "tests/park/girissupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace vp::test {

/// The business day of the spending-card tests, so that the receipts print one date.
inline const QDate SpendingDay(2026, 7, 15);
/// The moment the receipts print as their time.
inline const QDateTime ReceiptTime(SpendingDay, QTime(14, 35, 10));

/// The walk-in guest of the day: an adult on entry card 10000001.
inline const char16_t *const GuestEntryCard = u"10000001";
inline const char16_t *const GuestSpendingCard = u"90000001";

/// Logs in the cashier of the spending-card desk.
inline void loginCashier()
{
    vp::loginState().reset();
    vp::loginState().userCode = QStringLiteral("KASA1");
    vp::loginState().userName = QStringLiteral("Kasa Bir");
    vp::loginState().userId = 12;
    vp::loginState().rightLevel = 7;
}

/// Seeds the entry sales (seedEntrySales) and what the spending cards need: the spending
/// departments 50-56 and 73 ("B") with their income groups (56 at 8 % VAT, the others 18 %), the
/// collection departments 90 and 91 ("A"), the day's rates in the credit column KUR1 (EURO 35,
/// USD 32, GBP 40), a range of replacement cards 95000000-95009999, the hat at 25 TL and the
/// receipt layouts; the receipts print into `printFile`.
inline void seedSpendingCards(TFSDM &sdm, TFDM &dm, const QString &printFile)
{
    seedEntrySales(sdm, dm);
    vp::sql::SqlConnection &db = sdm.DB;
    for (const char *row : { "'50', 'Kayip Kart', 'G50', 'Kayıp Kart', 18",
             "'51', 'Bot', 'G51', 'Bot Kiralama', 18", "'52', 'SafeBox', 'G52', 'SafeBox', 18",
             "'53', 'Hediyelik', 'G53', 'Hediyelik Eşya', 18", "'54', 'Sapka', 'G54', 'Şapka', 18",
             "'55', 'Tisort', 'G55', 'Tişört', 18", "'56', 'Yiyecek', 'G56', 'Yiyecek İçecek', 8",
             "'73', 'Timsah', 'G73', 'Oyuncak', 18" }) {
        const QStringList v = QString::fromUtf8(row).split(QStringLiteral(", "));
        db.execute(QStringLiteral("INSERT INTO DEPART (KODU, ADI, TUR, STDGELIRGRUBU) VALUES "
                                  "(%1, %2, 'B', %3)")
                       .arg(v[0], v[1], v[2]));
        db.execute(QStringLiteral("INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES (%1, N%2, %3)")
                       .arg(v[2], v[3], v[4]));
    }
    db.execute(QStringLiteral("UPDATE DEPART SET TUR='A' WHERE KODU IN ('90','91','92')"));
    for (const auto &[code, rate] : { std::pair { "EURO", 35 }, { "USD", 32 }, { "GBP", 40 } })
        db.execute(QStringLiteral("UPDATE DOVIZISL SET KUR1=%1 WHERE KODU='%2'")
                       .arg(rate)
                       .arg(QString::fromLatin1(code)));
    db.execute(QStringLiteral("INSERT INTO KARTLAR (KARTLARID, TUR1, TUR2, BASLANGIC, BITIS) "
                              "VALUES (10, 'HARCAMA', 'KAYIP KART', '95000000', '95009999')"));
    sdm.WriteConfigValue(QStringLiteral("Satis Dep Kodlari"),
        QStringLiteral("Departman Kodu Şapka,Fiyati"), QStringLiteral("54,25"));

    if (printFile.isEmpty())
        return;
    vp::park::PrinterSettings printers(sdm);
    sdm.WriteConfigValue(printers.creditSection(), printers.creditKey(), printFile);
#ifdef VP_PARK_DATA
    QDir().mkpath(vp::dataFolder() + QStringLiteral("/Tsr"));
    const QDir layouts(QStringLiteral(VP_PARK_DATA "/layouts"));
    for (const QString &name : layouts.entryList({ QStringLiteral("*.RPF") }, QDir::Files)) {
        const QString target = vp::dataFolder() + QStringLiteral("/Tsr/") + name;
        QFile::remove(target);
        QFile::copy(layouts.filePath(name), target);
    }
#endif
}

/// Sells the walk-in entry of the day: one adult, Ayşe Yılmaz, paid 100 TL cash, on the entry
/// card `card`. The GIRISID, or 0 when the sale was refused.
inline int sellGuestEntry(TFDM &dm, const QString &card = QString::fromUtf16(GuestEntryCard),
    int girisTuru = vp::park::GirisYerliMunferit)
{
    vp::park::TGirisSatis s(dm, girisTuru);
    s.FormuHazirla();
    if (girisTuru == vp::park::GirisAcenta) {
        s.giris.ACENTAID = AgencyDenizTur;
        s.AcentaFiyatlariniAl();
        s.giris.AD = QStringLiteral("Okul");
        s.giris.SOYAD = QStringLiteral("Grubu");
        s.giris.VOUCHER = QStringLiteral("V-7");
    } else {
        s.giris.AD = QStringLiteral("Ayşe");
        s.giris.SOYAD = QStringLiteral("Yılmaz");
        s.giris.VATNO = QStringLiteral("12345678901");
        s.giris.ADRES = QStringLiteral("Konyaaltı");
    }
    s.giris.sayilar.TKISI = 1;
    s.FiyatHesapla();
    vp::park::TKartOkuma cards(dm, s.giris.sayilar);
    if (!cards.KartOku(card))
        return 0;
    const bool saved = girisTuru == vp::park::GirisAcenta
        ? s.AcentaGirisiKaydet(false, cards)
        : s.MunferitKaydet({ s.tutarlar.TTUTAR, vp::park::DovizTL }, QStringLiteral("90"), cards);
    return saved ? s.sonGirisId() : 0;
}

/// The guest of the day at the desk: the entry sold on `entryCard`, read at the desk, and the
/// spending card given. The person's REZKISIID, or 0 when a step was refused.
inline int issueGuestCard(TFDM &dm, vp::park::SpendingCardDesk &desk,
    const QString &entryCard = QString::fromUtf16(GuestEntryCard),
    const QString &spendingCard = QString::fromUtf16(GuestSpendingCard))
{
    if (sellGuestEntry(dm, entryCard) == 0)
        return 0;
    desk.refundTab = false;
    if (desk.readCard(entryCard) != vp::park::DeskCardRead::EntryCard)
        return 0;
    if (!desk.readSpendingCard(spendingCard))
        return 0;
    return desk.record.REZKISIID;
}

/// A credit of `amount` in `doviz` on the desk's current person, as the credit dialog takes it.
inline bool loadCredit(vp::park::SpendingCardDesk &desk, const QString &card, double amount,
    const QString &doviz = QStringLiteral("TL"), vp::ReportOutputs *outputs = nullptr,
    const QString &layout = vp::park::IlkKrediFisi)
{
    vp::park::CreditLoading c(desk.dm(), card, layout, false);
    c.simdi = [] { return ReceiptTime; };
    c.prepare(desk.folyoNo(), desk.record.ADI, desk.record.SOYAD);
    c.setDoviz(doviz);
    c.setAmount(amount);
    if (!c.KrediOnayla() || !c.save())
        return false;
    c.printReceipt(outputs);
    return true;
}

/// The hotel's front office on its own database: its folio tables, a collection department of
/// its own and folio 900 (room 214, credit limit `limit`) with guest 31 (SIRA 1) on card
/// 40000001.
inline void useHotel(TFSDM &sdm, const vp::sql::DriverSettings &hotel, double limit)
{
    sdm.DBEnt.onBeforeConnect = {};
    sdm.DBEnt.onAfterConnect = {};
    sdm.DBEnt.setSettings(hotel);
    sdm.DBEnt.ensureOpen();
    vp::park::ensureParkTables(sdm.DBEnt);
    sdm.DBEnt.execute(
        QStringLiteral("INSERT INTO RES (KNO, DURUM, ODANO, HLIMITI) VALUES (900, 'I', '214', %1)")
            .arg(limit));
    sdm.DBEnt.execute(QStringLiteral("INSERT INTO REZKISI (REZKISIID, SIRA, KNO, AD, SOYAD, "
                                     "MKARTNO) VALUES (31, 1, 900, N'Otel', N'Misafir', "
                                     "'40000001')"));
}

#ifdef VP_PARK_DATA
/// The print file's bytes compared with the golden file tests/data/park/<name>; with
/// VP_UPDATE_GOLDEN=1 the golden file is written first.
inline void compareWithGolden(const QString &printFile, const QString &name)
{
    QFile printed(printFile);
    QVERIFY2(printed.open(QIODevice::ReadOnly), qPrintable(printFile));
    const QByteArray bytes = printed.readAll();
    const QString golden = QStringLiteral(VP_PARK_DATA "/") + name;
    if (qEnvironmentVariable("VP_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(golden).path());
        QFile out(golden);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    QFile expected(golden);
    QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(golden));
    const QByteArray want = expected.readAll();
    QVERIFY2(bytes == want,
        qPrintable(QStringLiteral("%1 differs:\n--- printed\n%2\n--- golden\n%3")
                       .arg(name, QString::fromLatin1(bytes), QString::fromLatin1(want))));
}
#endif

} // namespace vp::test
