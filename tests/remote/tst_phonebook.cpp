// The phone book's rules: the current accounts it copies, cut to its columns, on both engines;
// the address labels and envelopes of our designs as prepared pages.
#include "remote/phonebook.h"
#include "tests/reports/runnersupport.h"
#include "tests/support/testdata.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::test::engineRows;

namespace {

QString repeat(const QString &text, int width)
{
    return text.repeated(width / text.size() + 1).left(width);
}

void insertCari(TCorvanaDB &db, const QString &title, const QString &gsm, const QString &address1,
    const QString &status)
{
    db.execute(u"INSERT INTO CARI (UNVANI, ADRES1, ADRES2, EMAIL, GSM, FAX, TEL1, TEL2, GRUBU, "
               u"STATUSU) VALUES (?, ?, 'ADRES 2', 'cari@ornek.com.tr', ?, '02123334455', "
               u"'02124445566', '02125556677', 'ACENTA', ?)"_s,
        { title.isNull() ? QVariant() : QVariant(title), address1, gsm, status });
}

/// The contacts as name|mobile|work address|address 3|group, by name.
QStringList contacts(TFSDM &sdm)
{
    QStringList rows;
    auto set = std::make_unique<TDDSet>(nullptr, &sdm);
    set->setCommandText(u"SELECT ADISOYADI, CEPTEL, ISADRES, ISADRES3, GRUBU, EMAIL FROM REHBER "
                        u"ORDER BY ADISOYADI, COUNTER"_s);
    set->open();
    for (set->first(); !set->atEnd(); set->next()) {
        QStringList values;
        for (const QString &f :
            { u"ADISOYADI"_s, u"CEPTEL"_s, u"ISADRES"_s, u"ISADRES3"_s, u"GRUBU"_s, u"EMAIL"_s })
            values << set->fieldByName(f).AsString();
        rows << values.join(u'|');
    }
    return rows;
}

} // namespace

class TstPhoneBook : public QObject
{
    Q_OBJECT

private slots:
    // Only the accounts whose title is no contact's name are copied, each value cut to its
    // column; an account known by its title is left alone even when its data differ, and two
    // accounts of one new title both come. A second run copies nothing more.
    void currentAccountImport_data() { engineRows("import"); }
    void currentAccountImport()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TCorvanaDB &db = fx.sdm->DB;
        VP_VERIFY_SQL(vp::ensureTable(db, vp::tables::rehber()));
        VP_VERIFY_SQL(vp::ensureTable(db, vp::remote::cariTable()));
        VP_VERIFY_SQL(db.execute(
            u"INSERT INTO REHBER (ADISOYADI, CEPTEL) VALUES (N'Deniz Turizm', '05320000000')"_s));
        const QString longTitle = repeat(u"Çağlayan Su Parkı Turizm "_s, 70);
        VP_VERIFY_SQL(insertCari(db, u"Deniz Turizm"_s, u"05441111111"_s, u"YENI"_s, u"A"_s));
        VP_VERIFY_SQL(insertCari(db, u"Kayık Ltd"_s, u"05442222222"_s, u"LİMAN"_s, u"B"_s));
        VP_VERIFY_SQL(insertCari(db, u"Kayık Ltd"_s, u"05443333333"_s, u"İSKELE"_s, u"C"_s));
        VP_VERIFY_SQL(insertCari(db, longTitle, u"+90 544 444 44 44 dahili 12"_s,
            repeat(u"UZUN CADDE "_s, 80), repeat(u"DURUM "_s, 50)));
        VP_VERIFY_SQL(insertCari(db, QString(), u"05445555555"_s, u"BOŞ"_s, u"D"_s));
        VP_VERIFY_SQL(insertCari(db, u""_s, u"05446666666"_s, u"BOŞ"_s, u"E"_s));

        bool ok = false;
        VP_VERIFY_SQL(ok = vp::remote::ImportCurrentAccounts(*fx.sdm));
        QVERIFY(ok);
        QStringList expected = {
            longTitle.left(50) + u"|+90 544 444 44|"_s + repeat(u"UZUN CADDE "_s, 55) + u'|'
                + repeat(u"DURUM "_s, 20) + u"|ACENTA|cari@ornek.com.tr"_s,
            u"Deniz Turizm|05320000000|||"_s + u'|',
            u"Kayık Ltd|05442222222|LİMAN|B|ACENTA|cari@ornek.com.tr"_s,
            u"Kayık Ltd|05443333333|İSKELE|C|ACENTA|cari@ornek.com.tr"_s,
        };
        // The engines order Turkish letters differently: compared in one order here.
        std::sort(expected.begin(), expected.end());
        QStringList got = contacts(*fx.sdm);
        std::sort(got.begin(), got.end());
        QCOMPARE(got, expected);
        VP_VERIFY_SQL(ok = vp::remote::ImportCurrentAccounts(*fx.sdm));
        got = contacts(*fx.sdm);
        std::sort(got.begin(), got.end());
        QCOMPARE(got, expected);
    }

    // Labels and envelopes of the listed contacts through our designs, which are written into
    // the design folder when it lacks them; a design the site changed is kept.
    void labelsAndEnvelopes_data()
    {
        QTest::addColumn<QString>("design");
        QTest::newRow("labels") << s(vp::remote::LabelDesign);
        QTest::newRow("small envelopes") << s(vp::remote::SmallEnvelopeDesign);
        QTest::newRow("large envelopes") << s(vp::remote::LargeEnvelopeDesign);
    }
    void labelsAndEnvelopes()
    {
        QFETCH(QString, design);
        VP_RUNNER_FIXTURE(fx, u"sqlite"_s);
        TFSDM &sdm = *fx.sdm;
        vp::test::RecordingHost host;
        vp::fastreport::ReportRunners runners(sdm, host);
        sdm.WriteConfigValue(u"ftp"_s, u"Raporlari Otomatik ftp sitesinden guncelle"_s, u"0"_s);
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::rehber()));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO REHBER (ADISOYADI, FIRMA, ISADRES, ISADRES2, ISADRES3, ISPKODU) VALUES "
            u"(N'Ayşe Demir', N'Deniz Turizm', N'ATATÜRK CAD. 12', N'KONAK', N'İZMİR', '35250'), "
            u"(N'Mehmet Kaya', '', N'SAHİL YOLU 5', N'BODRUM', N'MUĞLA', '48400')"_s));
        TDDSet list(nullptr, &sdm);
        list.setCommandText(u"SELECT * FROM REHBER ORDER BY ADISOYADI"_s);
        VP_VERIFY_SQL(list.open());

        QString error;
        QVERIFY2(vp::remote::EnsurePhoneBookDesign(sdm, design, &error), qPrintable(error));
        VP_VERIFY_SQL(runners.RunFastReportSets(vp::remote::PhoneBookDesignFile(design),
            { &list, nullptr, nullptr, nullptr, nullptr, nullptr }, false, false));
        QCOMPARE(host.screens.previews.size(), 1);
        const QString pages = host.screens.previews.first();
        // One line per printed object: page, band, object, box and text.
        QFile golden(vp::test::testDataPath(u"remote/phonebook/"_s + design + u".txt"_s));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(pages, QString::fromUtf8(golden.readAll()));

        // The site's own design stays as it is.
        const QString path = sdm.Fr3Folder() + vp::remote::PhoneBookDesignFile(design);
        vp::test::writeDesign(sdm, path, vp::test::printsKodu);
        const QByteArray own = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(vp::remote::EnsurePhoneBookDesign(sdm, design));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), own);
    }

private:
    static QString s(const char16_t *text) { return QString::fromUtf16(text); }
};

QTEST_GUILESS_MAIN(TstPhoneBook)
#include "tst_phonebook.moc"
