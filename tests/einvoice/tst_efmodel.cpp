// The invoice document: setters, tax subtotals, amounts in words, code mappings, style sheets and
// previews.
#include "efsamples.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vp;

// Checks the invoice model on its own, with no database or service: what a new invoice holds, how
// tax subtotals are worked out from the lines, how texts map to codes, and which files a preview
// leaves behind. The code under test reads process-wide state, namely the program folder, the
// branch switch for style sheets and the invoice hooks. So each test starts from a new temporary
// folder with the other two reset, and the tests do not depend on their order. Table-driven tests
// get their rows from the function of the same name ending in _data, and the preview tests read
// the written files back from the folder.
class TestEfModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newInvoice();
    void settersCleanTheirValue();
    void taxSubtotalsMergeByRateAndCode();
    void assignedTaxSubtotalsWin();
    void yaziyla_data();
    void yaziyla();
    void dovizFromText_data();
    void dovizFromText();
    void dovizKodu();
    void birimFromText_data();
    void birimFromText();
    void unitTable();
    void addressText();
    void defaultXsltFileName_data();
    void defaultXsltFileName();
    void previewWithDefaultSheet_data();
    void previewWithDefaultSheet();
    void previewWithOwnSheet();
    void previewWithoutSheetFails();
    void previewFromLog_data();
    void previewFromLog();
    void styleSheetFiles();

private:
    QString file(const QString &name) const { return m_folder->filePath(name); }
    QString readFile(const QString &name) const
    {
        return QString::fromUtf8(LoadFileBytes(file(name)));
    }

    // Held through a pointer so that init can give every test a new folder: replacing it destroys
    // the old QTemporaryDir, which deletes that folder with its files.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Qt Test runs this before each test function and again before each data row, so the rows of one
// table cannot see each other's files. When the folder cannot be made, QVERIFY fails here and the
// test body is not run.
void TestEfModel::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    setEfProgramFolder(m_folder->path());
    XsltSubeBazli = false;
    efInvoiceHooks() = {};
}

// Drops the hooks once a test has ended, because previewFromLog installs lambdas that capture its
// local variables by reference and those are gone by then.
void TestEfModel::cleanup()
{
    XsltSubeBazli = false;
    efInvoiceHooks() = {};
}

void TestEfModel::newInvoice()
{
    TEFFatura inv;
    QCOMPARE(inv.Durum, TEFaturaDurum::efdrmNormal);
    QCOMPARE(inv.Yon, TEFaturaYon::GELEN);
    QCOMPARE(inv.KaynakDoviz, TEFDovizCins::TRL);
    // No currency until one is given: not the enumeration's first one.
    QVERIFY(!isValid(inv.Doviz));
    QCOMPARE(inv.DovizKodu(), u"TRY"_s);
    QCOMPARE(inv.UygulamaYaniti().YanitKodu, TEFUygulamaYaniti::CEVAPSIZ);
    QCOMPARE(inv.UygulamaYaniti().Fatura, &inv);
    // The result is the position of the new entry, counted from 1; despatch notes are counted
    // apart from the invoice lines.
    QCOMPARE(inv.AddFaturaDetay({}), 1);
    QCOMPARE(inv.AddFaturaDetay({}), 2);
    QCOMPARE(inv.AddFaturaIrsaliye({ u"IRS-1"_s, {} }), 1);
    QCOMPARE(enumName(TEFaturaDurum::efdrmXMLHazırlandı), u"efdrmXMLHazırlandı"_s);
}

void TestEfModel::settersCleanTheirValue()
{
    TEFFatura inv;
    inv.setUUID(u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"_s);
    QCOMPARE(inv.UUID(), u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s);
    inv.AliciFirma.setVergiNosu(u"111 222 3333"_s);
    QCOMPARE(inv.AliciFirma.VergiNosu(), u"1112223333"_s);
}

void TestEfModel::taxSubtotalsMergeByRateAndCode()
{
    TEFFatura inv;
    inv.AddFaturaDetay(test::efSampleLine(u"a"_s, 1, 100, 100, 18));
    inv.AddFaturaDetay(test::efSampleLine(u"b"_s, 1, 50, 50, 18));
    TEFFaturaDetay other = test::efSampleLine(u"c"_s, 1, 10, 10, 18);
    other.KdvDagilim[0].Kodu = u"0071"_s;
    // The entry's base is the line's tax, not its amount: 18 per cent of 10 is 1.8, and 90 per
    // cent of that, 1.62, is withheld.
    TEFKdvDetay withheld { u"602"_s, u"KDV TEVKIFAT"_s, 0, 1, 90, 1.62, 1.8, {}, {} };
    other.AddKdvDetay(withheld);
    inv.AddFaturaDetay(other);

    const TEF_ArrayOfKdvDetay taxes = inv.KdvDetay();
    // Entries are grouped by rate and code together. Lines a and b share 18 and 0015 and merge
    // into 100 + 50 = 150 with 27 of tax; line c has the same rate under 0071 and stays apart; its
    // withholding under 602 makes the third, which gets no sequence number.
    QCOMPARE(taxes.size(), 3);
    QCOMPARE(taxes[0].Kodu, u"0015"_s);
    QCOMPARE(taxes[0].Tutar, 150.0);
    QCOMPARE(taxes[0].KdvTutar, 27.0);
    QCOMPARE(taxes[0].SiraNo, 1);
    QCOMPARE(taxes[1].Kodu, u"0071"_s);
    QCOMPARE(taxes[1].Tutar, 10.0);
    QCOMPARE(taxes[1].SiraNo, 2);
    QCOMPARE(taxes[2].Kodu, u"602"_s);
    QCOMPARE(taxes[2].Tevkifat, 1);
    QCOMPARE(taxes[2].SiraNo, 0);
    QCOMPARE(taxes[2].KdvOran, 90.0);

    // Not stored: a changed line shows in the next read.
    inv.FaturaDetaylari()[1].KdvDagilim[0].Tutar = 60;
    QCOMPARE(inv.KdvDetay()[0].Tutar, 160.0);
    QCOMPARE(inv.FaturaDetaylari()[2].FindKdvDetay(u"602")->KdvTutar, 1.62);
    // A code has to match as a whole: 60 is only the start of 602, so nothing is found and the
    // result is null.
    QCOMPARE(inv.FaturaDetaylari()[2].FindKdvDetay(u"60"), nullptr);
}

void TestEfModel::assignedTaxSubtotalsWin()
{
    TEFFatura inv;
    inv.AddFaturaDetay(test::efSampleLine(u"a"_s, 1, 100, 100, 18));
    TEFKdvDetay own;
    own.Kodu = u"0015"_s;
    own.KdvOran = 8;
    // An assigned list replaces the computed one completely. The line alone would give a subtotal
    // at 18 per cent, yet the read returns just this entry at 8.
    inv.setKdvDetay({ own });
    QCOMPARE(inv.KdvDetay().size(), 1);
    QCOMPARE(inv.KdvDetay()[0].KdvOran, 8.0);
}

void TestEfModel::yaziyla_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("words");
    QTest::newRow("lira and kurus") << 1250.50 << u"BinİkiYüzElli TL-Elli KR"_s;
    // 0.999 is 99.9 kurus, which rounds to 100; that has to become one more lira with no kurus
    // part left.
    QTest::newRow("kurus rounding to 100 carries") << 0.999 << u"Bir TL"_s;
    QTest::newRow("thousand") << 1000.0 << u"Bin TL"_s;
    QTest::newRow("zero") << 0.0 << u"TL"_s;
    QTest::newRow("only kurus") << 0.5 << u"TL-Elli KR"_s;
    // 0.125 is exact in binary, so 12.5 kurus is a true tie and goes to the even 12; rounding half
    // up would say 13.
    QTest::newRow("half kurus to even") << 0.125 << u"TL-Onİki KR"_s;
    // 10.29 less 10 comes out slightly below 0.29 in binary, so cutting off instead of rounding
    // would give 28 kurus.
    QTest::newRow("binary noise of 0.29") << 10.29 << u"On TL-YirmiDokuz KR"_s;
}

void TestEfModel::yaziyla()
{
    QFETCH(double, total);
    QFETCH(QString, words);
    TEFFatura inv;
    inv.GenelToplam = total;
    QCOMPARE(inv.Yaziyla(), words);
}

void TestEfModel::dovizFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("doviz");
    const int trl = int(TEFDovizCins::TRL);
    QTest::newRow("tl") << u"tl"_s << trl;
    QTest::newRow("lira sign") << u"₺"_s << trl;
    QTest::newRow("TR") << u"TR"_s << trl;
    QTest::newRow("ytl") << u"ytl"_s << trl;
    QTest::newRow("euro sign") << u"€"_s << int(TEFDovizCins::EUR);
    QTest::newRow("euro") << u"Euro"_s << int(TEFDovizCins::EUR);
    QTest::newRow("usd") << u"usd"_s << int(TEFDovizCins::USD);
    QTest::newRow("dollar sign names nothing") << u"$"_s << -1;
    QTest::newRow("TRY is not in the edition") << u"TRY"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestEfModel::dovizFromText()
{
    QFETCH(QString, text);
    QFETCH(int, doviz);
    QCOMPARE(TEFFatura::DovizFromText(text), doviz);
}

void TestEfModel::dovizKodu()
{
    TEFFatura inv;
    inv.Doviz = TEFDovizCins::TRL;
    QCOMPARE(inv.DovizKodu(), u"TRL"_s);
    QCOMPARE(int(TEFDovizCins::TRL), 140);
    QCOMPARE(dovizName(TEFDovizCins::ZWD), u"ZWD"_s);
    QCOMPARE(int(TEFDovizCins::ZWD), kDovizCinsCount - 1);
    // The text gives -1, and the cast carries it into the field as an invalid currency, so the
    // code turns to TRY instead of keeping the TRL set above.
    inv.Doviz = static_cast<TEFDovizCins>(TEFFatura::DovizFromText(u"$"_s));
    QCOMPARE(inv.DovizKodu(), u"TRY"_s);
}

void TestEfModel::birimFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("adet trimmed") << u" adet "_s << u"NIU"_s;
    QTest::newRow("kgm") << u"kgm"_s << u"KGM"_s;
    QTest::newRow("pk") << u"pk"_s << u"PK"_s;
    QTest::newRow("KILO names nothing") << u"KILO"_s << QString();
    // The blank before kgm is not removed and the lookup fails, while adet with a blank on either
    // side is found.
    QTest::newRow("only ADET and PK are trimmed") << u" kgm"_s << QString();
    QTest::newRow("digit code as written") << u"05"_s << u"_05"_s;
    QTest::newRow("digit code as named") << u"_05"_s << u"_05"_s;
    QTest::newRow("reserved word as written") << u"set"_s << u"SET_"_s;
    QTest::newRow("reserved word as named") << u"On_"_s << u"ON_"_s;
}

void TestEfModel::birimFromText()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    const int unit = TEFFaturaDetay::BirimFromText(text);
    // An empty name in a row means that no unit may be found, so a row fails on an unexpected unit
    // just as on a missing one.
    QCOMPARE(unit < 0, name.isEmpty());
    if (unit >= 0) {
        TEFFaturaDetay line;
        line.Birim = static_cast<TEFBirimCins>(unit);
        QCOMPARE(line.BirimKodu(), name);
    }
}

void TestEfModel::unitTable()
{
    QCOMPARE(unitCount(), 2152);
    QSet<QString> codes;
    int digitFirst = 0;
    for (int i = 0; i < unitCount(); ++i) {
        const QString code = unitCode(static_cast<TEFBirimCins>(i));
        QVERIFY2(!codes.contains(code), qPrintable(code));
        codes.insert(code);
        if (code.at(0).isDigit())
            ++digitFirst;
    }
    QCOMPARE(digitFirst, 144);
    TEFFaturaDetay line;
    // An index outside the table falls back to NIU, the same code that adet maps to.
    line.Birim = static_cast<TEFBirimCins>(-1);
    QCOMPARE(line.BirimKodu(), u"NIU"_s);
}

void TestEfModel::addressText()
{
    TEFFirmaBilgi party;
    party.Bolge = u"Alsancak"_s;
    party.Cadde = u"Sahil Cad."_s;
    party.BinaNo = u"4"_s;
    party.KapiNo = u"12"_s;
    party.PostaKodu = u"35250"_s;
    party.Sehir = u"İzmir"_s;
    party.Ilce = u"Konak"_s;
    QCOMPARE(party.AdresText(), u"Alsancak Sahil Cad. BİNA NO:4 KAPI NO :12 PK:35250 "_s);
    QCOMPARE(party.SehirIlceText(), u"İzmir/Konak"_s);
    QCOMPARE(TEFFirmaBilgi().AdresText(), QString());
}

void TestEfModel::defaultXsltFileName_data()
{
    QTest::addColumn<int>("edevlet");
    QTest::addColumn<QString>("iletim");
    QTest::addColumn<bool>("subeBazli");
    QTest::addColumn<QString>("name");
    QTest::newRow("e-invoice") << 1 << u"MAIL"_s << false << u"default.xslt"_s;
    QTest::newRow("e-archive by mail") << 2 << u"MAIL"_s << false << u"defaultarsive.xslt"_s;
    QTest::newRow("e-archive on paper") << 2 << u"KAGIT"_s << false << u"defaultarsiv.xslt"_s;
    // The branch number goes between the name and the extension: defaultarsive and 3 give
    // defaultarsive3.xslt.
    QTest::newRow("e-archive by mail, branch 3")
        << 2 << u"MAIL"_s << true << u"defaultarsive3.xslt"_s;
    QTest::newRow("e-archive on paper, branch 3")
        << 2 << QString() << true << u"defaultarsiv3.xslt"_s;
    QTest::newRow("e-invoice, branch 3") << 1 << QString() << true << u"default3.xslt"_s;
}

void TestEfModel::defaultXsltFileName()
{
    QFETCH(int, edevlet);
    QFETCH(QString, iletim);
    QFETCH(bool, subeBazli);
    QFETCH(QString, name);
    TEFFatura inv;
    inv.EDevletDurum = edevlet;
    inv.IletimYontemi = iletim;
    inv.SubeId = 3;
    XsltSubeBazli = subeBazli;
    QCOMPARE(inv.DefaultXsltFileName(), efProgramFolder() + name);
}

void TestEfModel::previewWithDefaultSheet_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<bool>("subeBazli");
    QTest::addColumn<QString>("href");
    QTest::newRow("e-invoice") << u"temel-satis-tl"_s << false << u"default.xslt"_s;
    QTest::newRow("e-archive by mail, branch 3")
        << u"earsiv-satis-kisi"_s << true << u"defaultarsive3.xslt"_s;
    QTest::newRow("e-archive on paper") << u"earsiv-tek-isim"_s << false << u"defaultarsiv.xslt"_s;
    QTest::newRow("purchase copies Default.xslt") << u"alis"_s << false << u"DefaultAlis.xslt"_s;
}

void TestEfModel::previewWithDefaultSheet()
{
    QFETCH(QString, sample);
    QFETCH(bool, subeBazli);
    QFETCH(QString, href);
    const bool purchase = sample == u"alis";
    auto inv = test::makeEfSample(purchase ? u"temel-satis-tl"_s : sample);
    if (purchase) {
        // A purchase is a received invoice, shown as it came.
        inv->Yon = TEFaturaYon::GELEN;
        inv->FaturaTipi = TEFFaturaTip::ALIS;
        // Has to exist before the preview is built, because a purchase gets its own copy of it,
        // DefaultAlis.xslt. The other rows run without any sheet file in the folder.
        SaveBytesToFile("<xsl:stylesheet/>", file(u"Default.xslt"_s));
    }
    XsltSubeBazli = subeBazli;

    QCOMPARE(inv->BuildPreviewFile(), u"inv.xml"_s);
    // The document is built once more here and has to equal the one in the files, so building it
    // may not put anything new into it.
    const QString ubl = inv->UblDocument().text();
    QCOMPARE(readFile(u"inv.xml"_s),
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<?xml-stylesheet type=\"text/xsl\" href=\""_s
            + href + u"\"?>\r"_s + ubl);
    QCOMPARE(readFile(u"invo.xml"_s), ubl);
    if (purchase)
        QCOMPARE(readFile(u"DefaultAlis.xslt"_s), u"<xsl:stylesheet/>"_s);
}

void TestEfModel::previewWithOwnSheet()
{
    auto inv = test::makeEfSample(u"temel-satis-tl"_s);
    inv->XSLT = u"\r\n  <xsl:stylesheet version=\"1.0\"/>\r\n\r\n"_s;
    inv->BuildPreviewFile();
    // The surrounding line breaks are trimmed away. The preview then names this sheet with its
    // full folder, whereas a default sheet is named by its file name alone.
    QCOMPARE(readFile(u"tmp.xslt"_s), u"<xsl:stylesheet version=\"1.0\"/>"_s);
    QVERIFY(readFile(u"inv.xml"_s)
                .contains(u"href=\""_s + efProgramFolder() + u"tmp.xslt\"?>\r<Invoice "_s));
}

void TestEfModel::previewWithoutSheetFails()
{
    auto inv = test::makeEfSample(u"temel-satis-tl"_s);
    // No default sheet belongs to 0. The refusal has to come before anything is written, so that
    // no unfinished inv.xml is left.
    inv->EDevletDurum = 0;
    QVERIFY_THROWS_EXCEPTION(EfError, inv->BuildPreviewFile());
    QVERIFY(!QFile::exists(file(u"inv.xml"_s)));
}

void TestEfModel::previewFromLog_data()
{
    // This function runs before init has made the folder for a row, so the folder is not known
    // yet; %1 holds its place in the expected text and the test fills it in.
    QTest::addColumn<bool>("logged");
    QTest::addColumn<bool>("useStored");
    QTest::addColumn<QString>("storedXml");
    QTest::addColumn<QString>("storedSheet");
    QTest::addColumn<QString>("expectedStart");
    const QString header
        = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<?xml-stylesheet type=\"text/xsl\" href=\""_s;
    const QString plain
        = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><fatura><no>1</no></fatura>"_s;
    QTest::newRow("no log entry builds afresh")
        << false << true << QString() << QString() << header + u"default.xslt\"?>\r<Invoice "_s;
    QTest::newRow("stored texts with their sheet")
        << true << true << plain << u"<xsl:stylesheet/>"_s
        << header + u"%1tmp.xslt\"?>\r<fatura><no>1</no>"_s;
    QTest::newRow("stored text under the default sheet")
        << true << true << u"<Invoice/>"_s << QString()
        << header + u"default.xslt\"?>\r<Invoice/>"_s;
    // With useStored off the logged document is passed over, but the logged sheet is still used:
    // tmp.xslt in front of a newly built Invoice.
    QTest::newRow("stored sheet over a new document")
        << true << false << plain << u"<xsl:stylesheet/>"_s
        << header + u"%1tmp.xslt\"?>\r<Invoice "_s;
}

void TestEfModel::previewFromLog()
{
    QFETCH(bool, logged);
    QFETCH(bool, useStored);
    QFETCH(QString, storedXml);
    QFETCH(QString, storedSheet);
    QFETCH(QString, expectedStart);
    auto inv = test::makeEfSample(u"temel-satis-tl"_s);
    QString askedUuid, shown;
    efInvoiceHooks().readLog
        = [&](const QString &uuid) -> std::optional<std::pair<QString, QString>> {
        askedUuid = uuid;
        if (!logged)
            return std::nullopt;
        return std::pair { storedXml, storedSheet };
    };
    efInvoiceHooks().showPreview = [&](const QString &previewFile) { shown = previewFile; };

    inv->PreviewFromLog(useStored);
    QCOMPARE(askedUuid, inv->UUID());
    QCOMPARE(shown, file(u"inv.xml"_s));
    const QString text = readFile(u"inv.xml"_s);
    // The marker is looked for first, since QString::arg prints a warning when there is none to
    // replace.
    const QString expected
        = expectedStart.contains(u"%1") ? expectedStart.arg(efProgramFolder()) : expectedStart;
    QVERIFY2(text.startsWith(expected), qPrintable(text.left(200)));
}

void TestEfModel::styleSheetFiles()
{
    TEFFatura inv;
    const QString target = file(u"kayit.xslt"_s);
    inv.SaveXsltFile(target);
    QVERIFY2(!QFile::exists(target), "an empty sheet writes no file");

    SaveBytesToFile("\xEF\xBB\xBF<xsl:stylesheet>ş</xsl:stylesheet>\r\n", file(u"gelen.xslt"_s));
    // Loading and saving are not mirror images: loading drops the byte order mark but keeps the
    // final line break, while saving trims the text and writes UTF-8 without a mark.
    inv.LoadXsltFile(file(u"gelen.xslt"_s));
    QCOMPARE(inv.XSLT, u"<xsl:stylesheet>ş</xsl:stylesheet>\r\n"_s);
    inv.SaveXsltFile(target);
    QCOMPARE(LoadFileBytes(target), QByteArray("<xsl:stylesheet>\xC5\x9F</xsl:stylesheet>"));

    inv.OzgunXML = u"  <Invoice/>\n"_s;
    inv.SaveOzgunXmlFile(file(u"ozgun.xml"_s));
    QCOMPARE(readFile(u"ozgun.xml"_s), u"<Invoice/>"_s);
}

QTEST_GUILESS_MAIN(TestEfModel)
#include "tst_efmodel.moc"
