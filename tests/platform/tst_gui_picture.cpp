// Pictures read from their bytes: a JPEG, a PNG and a JPEG 2000 picture (a JP2 file and a bare
// codestream, written here with OpenJPEG's encoder) come back with their size and pixels; bytes
// that hold no picture, or a cut picture, give none.
#include "platform/picture/gui/pictureimage.h"
#include "platform/picture/picture.h"
#include "tests/support/jpeg2000writer.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <openjpeg.h>

using namespace Qt::StringLiterals;
using namespace vp::picture;

namespace {

/// A 16 × 12 picture of colour bands, so that every pixel tells where it came from.
QImage pattern()
{
    QImage image(16, 12, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 16, y * 20, (x + y) * 8));
    return image;
}

QByteArray saved(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format);
    return out;
}

/// The largest difference of a colour channel between the two images.
int largestDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    return worst;
}

} // namespace

class TstGuiPicture : public QObject
{
    Q_OBJECT

private slots:
    // Each kind of picture written to a file and read back: its kind, its size and its pixels
    // (the lossless kinds exactly, JPEG within its loss).
    void readsPictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("jpeg") << saved(pattern(), "JPEG") << int(PictureKind::Jpeg) << 40;
        QTest::newRow("png") << saved(pattern(), "PNG") << int(PictureKind::Png) << 0;
        QTest::newRow("jpeg 2000 file")
            << vp::test::encodeJpeg2000(pattern(), true) << int(PictureKind::Jpeg2000File) << 0;
        QTest::newRow("jpeg 2000 codestream") << vp::test::encodeJpeg2000(pattern(), false)
                                              << int(PictureKind::Jpeg2000Codestream) << 0;
    }
    void readsPictures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(int, tolerance);
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(int(pictureKind(bytes)), kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"resim"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const QImage read = readPictureFile(path);
        QVERIFY(!read.isNull());
        QCOMPARE(read.size(), QSize(16, 12));
        QVERIFY(largestDifference(read, pattern()) <= tolerance);
        // Written as JPEG again it still reads as the picture.
        const QImage again = readPicture(jpegBytes(read));
        QCOMPARE(again.size(), QSize(16, 12));
    }

    // Bytes that hold no picture give a null image: text, nothing, a cut picture of each kind,
    // and a file that is not there.
    void refusesWhatIsNoPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("Bu bir resim değil.");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut jpeg") << saved(pattern(), "JPEG").left(4);
        QTest::newRow("cut png") << saved(pattern(), "PNG").left(20);
        QTest::newRow("cut jpeg 2000") << vp::test::encodeJpeg2000(pattern(), true).left(40);
        QTest::newRow("cut codestream") << vp::test::encodeJpeg2000(pattern(), false).left(12);
    }
    void refusesWhatIsNoPicture()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(readPicture(bytes).isNull());
        QVERIFY(readPictureFile(u"/nonexistent/resim.jpg"_s).isNull());
        QVERIFY(jpegBytes(QImage()).isEmpty());
    }
};

QTEST_MAIN(TstGuiPicture)
#include "tst_gui_picture.moc"
