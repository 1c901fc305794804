// What the entry sale tests share: a prepared park day with agencies and their prices, card
// ranges, the day's rates, departments, online tickets of a web order and a promotion range,
// and the voucher layout printed into a file.
#pragma once

#include "core/programfolders.h"
#include "core/tfsdm.h"
#include "park/girissatis.h"
#include "park/parktables.h"
#include "park/printersettings.h"
#include "park/tfdm.h"

#include <QDir>
#include <QFile>

namespace vp::test {

/// Agencies of the seed.
enum SeedAgency {
    AgencyDenizTur = 1,
    AgencyYerliMunferit = 2,
    AgencyYabanciMunferit = 3,
    AgencyKaraListe = 4,
    AgencyWeb = 5
};

/// The web order whose four tickets (an adult, a menu adult, two children) the QR code
/// "NTUwMQ==" (5501 in Base64) stands for.
inline const int WebOrder = 5501;
inline const char16_t *const WebOrderQr = u"NTUwMQ==";

/// The voucher layout: the entry and one line per new code.
inline const char VoucherLayout[] = "GIRIS [GIRISID  ]\r\n{KOD [GIRISPROMKODU][$TUTAR    ]}\r\n";

/// Seeds the sale data on the module's main connection and prepares the day (daily folio, its
/// collective person, the park settings with the walk-in agencies 2 and 3); the vouchers print
/// into `voucherFile` when it is given.
inline void seedEntrySales(TFSDM &sdm, TFDM &dm, const QString &voucherFile = QString())
{
    vp::sql::SqlConnection &db = sdm.DB;
    const QString day = sdm.SqlDateLiteral(sdm.ProgramDate());
    for (const char *code : { "90", "91", "92", "71", "72", "74", "75", "81", "83" })
        db.execute(QStringLiteral("INSERT INTO DEPART (KODU, ADI, STDGELIRGRUBU) VALUES ('%1', "
                                  "'Departman %1', 'G%1')")
                       .arg(QString::fromLatin1(code)));
    const QString agency = QStringLiteral(
        "INSERT INTO PACENTA (ACENTAID, KODU, UNVANI, DOVIZ, GKISIUCRET, GCCKUCRET, GMKISIUCRET, "
        "GMCCKUCRET, KARALISTE, ISMUNF, URUNFREE1, URUNFREE2) VALUES ");
    for (const char *row : { "(1, 'DT', N'Deniz Tur', 'EURO', 10, 5, 15, 8, 0, 0, 3, 1)",
             "(2, 'YM', N'Yerli Münferit', 'TL', 100, 50, 0, 0, 0, 1, 0, 0)",
             "(3, 'YBM', N'Yabancı Münferit', 'EURO', 20, 10, 0, 0, 0, 1, 0, 0)",
             "(4, 'KT', N'Kara Tur', 'TL', 10, 5, 0, 0, 1, 0, 0, 0)",
             "(5, 'WEB', N'Web Satış', 'TL', 80, 40, 90, 45, 0, 0, 2, 0)" })
        db.execute(agency + QString::fromUtf8(row));
    // The entry ranges 1-8 by person type, and a spending-card range.
    for (int id = 1; id <= 9; ++id) {
        const QString from = QString::number(id * 10000000);
        const QString to = QString::number(id * 10000000 + 9999);
        db.execute(
            QStringLiteral("INSERT INTO KARTLAR (KARTLARID, TUR1, TUR2, BASLANGIC, BITIS) VALUES "
                           "(%1, '%2', 'NORMAL', '%3', '%4')")
                .arg(id)
                .arg(id == 9 ? QStringLiteral("HARCAMA") : QStringLiteral("GIRIS"), from, to));
    }
    for (const char *rate : { "'EURO', 35.5", "'USD', 32.25", "'GBP', 41" })
        db.execute(QStringLiteral("INSERT INTO DOVIZISL (TARIH, KODU, KUR3) VALUES (%1, %2)")
                       .arg(day, QString::fromLatin1(rate)));
    db.execute(
        QStringLiteral("INSERT INTO UYRUK (UYRUKID, KODU, ADI) VALUES (1, 'DE', 'Almanya')"));
    // The web order's tickets: the fourth letter tells adult or child, the eighth plain or menu.
    const QString ticket = QStringLiteral(
        "INSERT INTO ONLINEBILET (ONLINEBILETID, PROMKODU, GIRISHAKKI, KULLANILAN, KALAN, id, "
        "name, surname, tcno_passport, address, city) VALUES (%1, '%2', 1, 0, 1, %3, N'Ayşe', "
        "N'Kaya', 'P1234567', N'Lara Cad. 5', N'Antalya')");
    int ticketId = 7001;
    for (const char *code : { "GG1Y000L01", "GG1Y000M02", "GG1C000L03", "GG1C000L04" })
        db.execute(ticket.arg(ticketId++).arg(QString::fromLatin1(code)).arg(WebOrder));
    db.execute(QStringLiteral("INSERT INTO WEBORDERS (id, name, surname, num_guests, price) "
                              "VALUES (6600, N'Can', N'Demir', 3, 240)"));
    // The web agency's ranges: the tickets, and group codes for walk-ins.
    db.execute(QStringLiteral("INSERT INTO PROMOSYON (PROMID, BASLANGIC, BITIS, ACENTAID) VALUES "
                              "(1, 'GG1A000A00', 'GG1Z999Z99', 5)"));
    db.execute(QStringLiteral("INSERT INTO PROMOSYON (PROMID, BASLANGIC, BITIS, ACENTAID) VALUES "
                              "(2, '7000100', '7000199', 5)"));

    sdm.WriteConfigValue(QStringLiteral("Aqua Giris"), QStringLiteral("Yerli Munferit AcentaId"),
        QStringLiteral("2"));
    sdm.WriteConfigValue(QStringLiteral("Aqua Giris"), QStringLiteral("Yabanci Munferit AcentaId"),
        QStringLiteral("3"));
    if (!voucherFile.isEmpty()) {
        vp::park::PrinterSettings printers(sdm);
        sdm.WriteConfigValue(printers.promotionSection(), printers.promotionKey(), voucherFile);
        QDir().mkpath(vp::dataFolder() + QStringLiteral("/Tsr"));
        QFile f(vp::dataFolder() + QStringLiteral("/Tsr/PGirisPromosyon.RPF"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(VoucherLayout);
    }
    vp::park::ensureParkViews(sdm);
    dm.GunlukHazirlik();
}

/// Reads the cards in turn into the card dialog's rules; false when one was refused.
inline bool readCards(vp::park::TKartOkuma &cards, const QStringList &numbers)
{
    bool all = true;
    for (const QString &n : numbers)
        all = cards.KartOku(n) && all;
    return all;
}

/// `count` card numbers of a range from `first` on.
inline QStringList cardRun(int first, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::number(first + i);
    return out;
}

} // namespace vp::test
