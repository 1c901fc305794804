// Utilities of the e-invoice engine: words, envelope codes, Base64 layout, digests, zip packages.
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efformat.h"
#include "einvoice/util/efutils.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <zip.h>

using namespace Qt::StringLiterals;
using namespace vp;

// Checks the e-invoice helpers for amounts in words, envelope codes, Base64, digests, number
// pictures, zip packages and file names. Functions ending in _data supply rows to the test of the
// same name, which fetches them by column name. Before each test, init() makes a temporary folder
// and sets it as the engine's program folder, so archives and invoice files land there. The zip
// tests write with ZipStreamToFile and read back with UnzipToStreams, going to libzip directly for
// what those two do not show.
Q_DECLARE_METATYPE(TEFaturaDurum)

class TestEfUtils : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void numberToTurkishWords_data();
    void numberToTurkishWords();
    void envelopeStatusToDurum_data();
    void envelopeStatusToDurum();
    void envelopeStatusText_data();
    void envelopeStatusText();
    void base64Layout_data();
    void base64Layout();
    void md5FromCurrentPosition();
    void formatFloat_data();
    void formatFloat();
    void zipRoundTrip_data();
    void zipRoundTrip();
    void zipReplacesExistingArchive();
    void unzipOfArchiveWithoutFiles();
    void unzipInvoiceXmlText();
    void unzipInvoiceXmlTextRefusesNonXml();
    void tempFileNames();
    void deleteFilesByMask();
    void guidForm();

private:
    // A fresh engine folder for every test function.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Qt Test calls this before each test function and again before each data row, so rows do not see
// each other's files.
void TestEfUtils::init()
{
    // The new folder is created before the assignment destroys the old QTemporaryDir and deletes
    // its files, so the two paths differ.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // The program folder is global state that outlives a test; without this call the engine would
    // still point at the folder just deleted.
    setEfProgramFolder(m_folder->path());
}

void TestEfUtils::numberToTurkishWords_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("words");
    QTest::newRow("one") << 1.0 << u"Bir"_s;
    QTest::newRow("ten") << 10.0 << u"On"_s;
    QTest::newRow("hundred alone has no one") << 100.0 << u"Yüz"_s;
    // A thousands group of exactly one is written without "Bir", while a million keeps it. In
    // 1001001 both rules meet: "BirMilyon", then "Bin", then "Bir" for the units.
    QTest::newRow("thousand alone has no one") << 1000.0 << u"Bin"_s;
    QTest::newRow("two thousand") << 2000.0 << u"İkiBin"_s;
    QTest::newRow("1250") << 1250.0 << u"BinİkiYüzElli"_s;
    QTest::newRow("999") << 999.0 << u"DokuzYüzDoksanDokuz"_s;
    QTest::newRow("million keeps its one") << 1000000.0 << u"BirMilyon"_s;
    QTest::newRow("1001001") << 1001001.0 << u"BirMilyonBinBir"_s;
    // Groups of three zeros add no word: 2|000|005|000|000 gives only the trillion and the million
    // part.
    QTest::newRow("two trillion five million") << 2000005000000.0 << u"İkiTrilyonBeşMilyon"_s;
    // The leading 1 is dropped and 234|567|890|123|456 is spelled out. The number lies below 2^53,
    // so the double holds it exactly and the last digits are reliable.
    QTest::newRow("sixteen digits keep the last fifteen")
        << 1234567890123456.0
        << u"İkiYüzOtuzDörtTrilyonBeşYüzAltmışYediMilyarSekizYüzDoksanMilyonYüzYirmiÜçBinDörtYüzElliAltı"_s;
    // A tie goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Rounding half up would
    // give 3 in this row.
    QTest::newRow("rounded half to even down") << 2.5 << u"İki"_s;
    QTest::newRow("rounded half to even up") << 3.5 << u"Dört"_s;
    // Zero and negative amounts have no words. QCOMPARE treats a null and an empty QString as
    // equal, so either result passes.
    QTest::newRow("zero") << 0.0 << QString();
    QTest::newRow("negative") << -5.0 << QString();
}

void TestEfUtils::numberToTurkishWords()
{
    QFETCH(double, number);
    QFETCH(QString, words);
    QCOMPARE(NumberToTurkishWords(number), words);
}

void TestEfUtils::envelopeStatusToDurum_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<TEFaturaDurum>("durum");
    QTest::newRow("1300 completed") << 1300 << TEFaturaDurum::efdrmGönderildi;
    QTest::newRow("1200 processed") << 1200 << TEFaturaDurum::efdrmYüklendi;
    QTest::newRow("1195 system error may be sent again") << 1195 << TEFaturaDurum::efdrmBeklemede;
    QTest::newRow("10001 login message") << 10001 << TEFaturaDurum::efdrmNormal;
    // 10085 and 10084 must come out as rejected and accepted, not as efdrmGönderildi, which
    // neighbouring answers such as 10104 and 10124 get.
    QTest::newRow("10085 rejected before the sent list") << 10085 << TEFaturaDurum::efdrmRedEdildi;
    QTest::newRow("10084 accepted before the sent list")
        << 10084 << TEFaturaDurum::efdrmKabulEdildi;
    QTest::newRow("10124 not commercial") << 10124 << TEFaturaDurum::efdrmGönderildi;
    QTest::newRow("10104 answer arrived") << 10104 << TEFaturaDurum::efdrmGönderildi;
    QTest::newRow("10135 schematron failed") << 10135 << TEFaturaDurum::efdrmBeklemede;
    QTest::newRow("10133 in process") << 10133 << TEFaturaDurum::efdrmYüklendi;
    // An unlisted code gives efdrmNormal, the same value as 10001, so a caller cannot tell the two
    // apart by the result.
    QTest::newRow("unknown") << 42 << TEFaturaDurum::efdrmNormal;
}

void TestEfUtils::envelopeStatusToDurum()
{
    QFETCH(int, code);
    QFETCH(TEFaturaDurum, durum);
    QCOMPARE(EnvelopeStatusToDurum(code), durum);
}

void TestEfUtils::envelopeStatusText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("first") << 1000 << u"ZARF_KUYRUGA_EKLENDI"_s;
    QTest::newRow("1163")
        << 1163 << u"GONDERILEN_ZARF_SISTEMDE_DAHA_ONCE_KAYITLI_OLAN_BIR_FATURAYI_ICERMEKTEDIR"_s;
    QTest::newRow("2005 shares its text with 1195") << 2005 << u"SISTEM_HATASI"_s;
    QTest::newRow("3000") << 3000 << u"KUYRUKTAN_OGE_OKUNAMADI"_s;
    QTest::newRow("10029 as spelled") << 10029 << u"KULLANCI_YETKISIZ"_s;
    QTest::newRow("last") << 10135 << u"FATURA_SCHEMATRON_KONTROL_BASARISIZ"_s;
    // The fallback text carries the code itself. 10136, one past the last listed code, shows that
    // the lookup does not spill over to a neighbour.
    QTest::newRow("unknown") << 42 << u"Bilinmeyen hata! 42"_s;
    QTest::newRow("gap in the integrator's codes") << 10136 << u"Bilinmeyen hata! 10136"_s;
}

void TestEfUtils::envelopeStatusText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(EnvelopeStatusText(code), text);
    // Pins the size of the text table; adding or removing a code means changing this number too.
    QCOMPARE(envelopeStatusTextCount(), 177);
}

void TestEfUtils::base64Layout_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("lineLengths");
    QTest::addColumn<bool>("endsWithLineBreak");
    // A full line takes 57 bytes, since 57 / 3 * 4 = 76 characters. The other 43 bytes need 15
    // groups of four, which makes 60.
    QTest::newRow("100 bytes: 76 and 60") << 100 << QList<int> { 76, 60 } << false;
    // A full line is followed by a line break even when it is the last one; a shorter last line
    // has none.
    QTest::newRow("57 bytes fill one line") << 57 << QList<int> { 76 } << true;
    QTest::newRow("114 bytes fill two lines") << 114 << QList<int> { 76, 76 } << true;
    QTest::newRow("1 byte") << 1 << QList<int> { 4 } << false;
    QTest::newRow("empty file") << 0 << QList<int> {} << false;
}

void TestEfUtils::base64Layout()
{
    QFETCH(int, size);
    QFETCH(QList<int>, lineLengths);
    QFETCH(bool, endsWithLineBreak);
    QByteArray bytes(size, Qt::Uninitialized);
    // Fills the uninitialized array with a repeatable pattern: 11, 48, 85 and so on. The factor is
    // odd, so no value repeats within 256 bytes and a shifted or swapped byte shows up.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 37 + 11);
    const QString file = m_folder->filePath(u"data.bin"_s);
    SaveBytesToFile(bytes, file);

    const QString text = FileToBase64(file);
    QStringList lines = text.split(u"\r\n"_s);
    // Splitting text that ends in a line break leaves an empty last item. It is checked and
    // removed here, before the lengths are collected.
    if (endsWithLineBreak)
        QCOMPARE(lines.takeLast(), QString());
    QList<int> lengths;
    for (const QString &line : lines) {
        // Splitting an empty text still gives one empty item, which must not count as a line in
        // the empty file row.
        if (!line.isEmpty())
            lengths.append(int(line.size()));
    }
    QCOMPARE(lengths, lineLengths);
    // Equal counts mean that each line feed belongs to a CR LF pair.
    QVERIFY(!text.contains(u'\n') || text.count(u'\n') == text.count(u"\r\n"_s));

    const QString decoded = m_folder->filePath(u"decoded.bin"_s);
    // Decoding gets the text with its line breaks, so the decoder has to pass over them to restore
    // the bytes.
    SaveBase64BytesToFile(text.toLatin1(), decoded);
    QCOMPARE(LoadFileBytes(decoded), bytes);
}

void TestEfUtils::md5FromCurrentPosition()
{
    QByteArray data = "The quick brown fox jumps over the lazy dog";
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(StreamMD5Hex(buffer), u"9E107D9D372BB6826BD81D3542A419D6"_s);
    // Position 4 skips "The ", so the second digest must cover only the rest. A function that
    // rewound the stream would return the first digest again.
    buffer.seek(4);
    QCOMPARE(StreamMD5Hex(buffer),
        QString::fromLatin1(
            QCryptographicHash::hash(data.mid(4), QCryptographicHash::Md5).toHex().toUpper()));
}

void TestEfUtils::formatFloat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("text");
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67. The expected 2.68 needs rounding on the decimal digits; 1.005 and 9.995 are the same
    // case.
    QTest::newRow("half up on the decimal form") << 2.675 << u"###0.00"_s << u"2.68"_s;
    QTest::newRow("1.005") << 1.005 << u"###0.00"_s << u"1.01"_s;
    QTest::newRow("carry into the integer") << 9.995 << u"###0.00"_s << u"10.00"_s;
    QTest::newRow("subtraction noise")
        << (1308.0 - 218.00000000000003) << u"###0.00"_s << u"1090.00"_s;
    // After the point a 0 is a digit that is always printed and a # one printed only when needed:
    // 100 gives "100.00" with 0.00## and 0.1 gives "0.1" with 0.####.
    QTest::newRow("optional decimals kept") << 30.8765432 << u"###0.#######"_s << u"30.8765432"_s;
    QTest::newRow("optional decimals dropped") << 0.1 << u"###0.####"_s << u"0.1"_s;
    QTest::newRow("required decimals") << 100.0 << u"###0.00##"_s << u"100.00"_s;
    QTest::newRow("rounded at the last optional") << 0.123456789 << u"###0.00##"_s << u"0.1235"_s;
    // With no decimals left to print, the point goes as well.
    QTest::newRow("whole number without point") << 0.0 << u"###0.##"_s << u"0"_s;
    QTest::newRow("quantity") << 12.5 << u"###0.##"_s << u"12.5"_s;
    QTest::newRow("negative") << -5.0 << u"###0.00"_s << u"-5.00"_s;
    // The minus sign must disappear when the rounded value is zero.
    QTest::newRow("negative rounded to zero") << -0.001 << u"###0.00"_s << u"0.00"_s;
    QTest::newRow("large, no grouping") << 1234567.891 << u"###0.00"_s << u"1234567.89"_s;
}

void TestEfUtils::formatFloat()
{
    QFETCH(double, value);
    QFETCH(QString, picture);
    QFETCH(QString, text);
    const QLocale saved;
    // Turkish writes a decimal comma and groups with points. The expected texts have neither, so
    // the result must not follow the default locale.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // The qualifier is needed because the test method of the same name hides the function.
    const QString result = vp::formatFloat(value, picture);
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // later tests with the Turkish locale.
    QLocale::setDefault(saved);
    QCOMPARE(result, text);
}

void TestEfUtils::zipRoundTrip_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("xml") << QByteArray("<Invoice>çğış</Invoice>");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("large") << QByteArray(3 * 1024 * 1024, 'x');
}

void TestEfUtils::zipRoundTrip()
{
    QFETCH(QByteArray, content);
    QByteArray data = content;
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // The stream is left in its middle on purpose: the archive must still hold the whole content,
    // so ZipStreamToFile may not start at the current position.
    buffer.seek(data.size() / 2);
    const QString archive = m_folder->filePath(u"paket.zip"_s);
    ZipStreamToFile(archive, u"Fatura_DLG2024000000001.xml"_s, buffer);

    QCOMPARE(UnzipToStreams(archive), QList<QByteArray> { content });

    // One entry, with its name and the archive attribute, as another reader sees it.
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    QVERIFY(za);
    QCOMPARE(zip_get_num_entries(za, 0), zip_int64_t(1));
    QCOMPARE(QByteArray(zip_get_name(za, 0, 0)), QByteArray("Fatura_DLG2024000000001.xml"));
    zip_uint8_t os = 0;
    zip_uint32_t attributes = 0;
    QCOMPARE(zip_file_get_external_attributes(za, 0, 0, &os, &attributes), 0);
    // The attribute bits have the DOS meaning only when the entry names DOS as its system, so this
    // is checked before bit 0x20.
    QCOMPARE(os, zip_uint8_t(ZIP_OPSYS_DOS));
    QCOMPARE(attributes & 0x20u, 0x20u);
    zip_discard(za);
}

void TestEfUtils::zipReplacesExistingArchive()
{
    const QString archive = m_folder->filePath(u"paket.zip"_s);
    // The first write meets a file that is no archive, the second a valid one. Both must be
    // replaced; adding to the old archive would return "first" as well.
    SaveBytesToFile("not a zip file", archive);
    QByteArray first = "first";
    QBuffer a(&first);
    a.open(QIODevice::ReadOnly);
    ZipStreamToFile(archive, u"a.xml"_s, a);
    QByteArray second = "second";
    QBuffer b(&second);
    b.open(QIODevice::ReadOnly);
    ZipStreamToFile(archive, u"b.xml"_s, b);
    QCOMPARE(UnzipToStreams(archive), QList<QByteArray> { "second" });
}

void TestEfUtils::unzipOfArchiveWithoutFiles()
{
    const QString archive = m_folder->filePath(u"bos.zip"_s);
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(za);
    // libzip does not write an archive without entries, so a folder entry is needed to have a file
    // at all. It must not appear as an empty stream in the result.
    QVERIFY(zip_dir_add(za, "klasor", 0) >= 0);
    QCOMPARE(zip_close(za), 0);
    QCOMPARE(UnzipToStreams(archive), QList<QByteArray>());
}

void TestEfUtils::unzipInvoiceXmlText()
{
    const QString actions = m_folder->filePath(u"Actions_EFatura"_s);
    QVERIFY(QDir().mkpath(actions));
    // The call is expected to clear old Fatura_ files from this folder but to leave the Yanit_
    // file.
    SaveBytesToFile("old", actions + u"/Fatura_1.xml"_s);
    SaveBytesToFile("keep", actions + u"/Yanit_1.xml"_s);

    const QString text
        = u"<?xml version=\"1.0\" encoding=\"ISO-8859-9\"?><fatura><unvan>Işıklı Şirket</unvan></fatura>"_s;
    // The bytes are really in the encoding the declaration names, so the Turkish letters survive
    // only if the reader honours that declaration.
    QStringEncoder encoder("ISO-8859-9");
    QVERIFY(encoder.isValid());
    QByteArray xml = encoder(text);
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    const QString archive = m_folder->filePath(u"gelen.zip"_s);
    ZipStreamToFile(archive, u"fatura.xml"_s, buffer);

    // The source text has no line break at its end; the returned text gains one.
    QCOMPARE(UnzipInvoiceXmlText(LoadFileBytes(archive)), text + u"\r\n"_s);
    QVERIFY(!QFile::exists(actions + u"/Fatura_1.xml"_s));
    QVERIFY(QFile::exists(actions + u"/Yanit_1.xml"_s));
    QCOMPARE(QDir(efTempFolder()).entryList(QDir::Files), QStringList());
}

void TestEfUtils::unzipInvoiceXmlTextRefusesNonXml()
{
    QByteArray notXml = "<fatura><acik>";
    QBuffer buffer(&notXml);
    buffer.open(QIODevice::ReadOnly);
    const QString archive = m_folder->filePath(u"bozuk.zip"_s);
    ZipStreamToFile(archive, u"fatura.xml"_s, buffer);
    QVERIFY_THROWS_EXCEPTION(EfError, UnzipInvoiceXmlText(LoadFileBytes(archive)));
    // The temporary folder must be empty after a failure too, so the clean-up has to run when the
    // exception is thrown.
    QCOMPARE(QDir(efTempFolder()).entryList(QDir::Files), QStringList());
}

void TestEfUtils::tempFileNames()
{
    for (const QString &extension : { u".zip"_s, u"xml"_s }) {
        const QString name = TempFileNameWithExt(extension);
        const QFileInfo info(name);
        // absolutePath() leaves out the last part of a path, so for efTempFolder() it yields that
        // folder itself as long as the string ends in a slash.
        QCOMPARE(info.absolutePath(), QFileInfo(efTempFolder()).absolutePath());
        QVERIFY2(info.fileName().startsWith(u"~~"), qPrintable(name));
        QCOMPARE(info.suffix(), extension.startsWith(u'.') ? extension.sliced(1) : extension);
        // Only a name is returned; creating the file is left to the caller.
        QVERIFY(!info.exists());
        QCOMPARE(QDir(efTempFolder()).entryList(QDir::Files), QStringList());
    }
    // No file is created between the two calls, so names cannot be kept apart merely by looking at
    // which files exist.
    QVERIFY(TempFileNameWithExt(u".zip"_s) != TempFileNameWithExt(u".zip"_s));
}

void TestEfUtils::deleteFilesByMask()
{
    const QString folder = m_folder->filePath(u"Actions_EFatura"_s);
    // A folder whose name fits the mask must stay. FATURA_2.XML must go, so the mask ignores case.
    QVERIFY(QDir().mkpath(folder + u"/Fatura_klasor.xml"_s));
    SaveBytesToFile("a", folder + u"/Fatura_1.xml"_s);
    SaveBytesToFile("b", folder + u"/FATURA_2.XML"_s);
    SaveBytesToFile("c", folder + u"/Fatura_3.txt"_s);
    DeleteFilesByMask(folder, u"Fatura_*.xml"_s);
    const QStringList left
        = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(left, (QStringList { u"Fatura_3.txt"_s, u"Fatura_klasor.xml"_s }));
}

void TestEfUtils::guidForm()
{
    // Upper-case digits without braces, 36 characters in all.
    static const QRegularExpression form(
        u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
    const QString guid = NewGuidString();
    QVERIFY2(form.match(guid).hasMatch(), qPrintable(guid));
    QVERIFY(NewGuidString() != guid);
}

QTEST_GUILESS_MAIN(TestEfUtils)
#include "tst_efutils.moc"
