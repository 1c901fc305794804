// Pictures read from their bytes: a JPEG, a PNG and a JPEG 2000 picture (a JP2 file and a bare
// codestream, written here with OpenJPEG's encoder) come back with their size and pixels; bytes
// that hold no picture, or a cut picture, give none.
#include "platform/picture/gui/pictureimage.h"
#include "platform/picture/picture.h"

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

struct Sink
{
    QByteArray bytes;
    OPJ_OFF_T at = 0;
};

OPJ_SIZE_T writeBytes(void *buffer, OPJ_SIZE_T count, void *user)
{
    auto *s = static_cast<Sink *>(user);
    if (s->bytes.size() < s->at + OPJ_OFF_T(count))
        s->bytes.resize(s->at + OPJ_OFF_T(count));
    std::memcpy(s->bytes.data() + s->at, buffer, count);
    s->at += OPJ_OFF_T(count);
    return count;
}
OPJ_OFF_T skipBytes(OPJ_OFF_T count, void *user)
{
    static_cast<Sink *>(user)->at += count;
    return count;
}
OPJ_BOOL seekBytes(OPJ_OFF_T to, void *user)
{
    static_cast<Sink *>(user)->at = to;
    return OPJ_TRUE;
}

/// The image as a lossless JPEG 2000 picture (a JP2 file or a bare codestream).
QByteArray encodeJpeg2000(const QImage &image, bool file)
{
    opj_image_cmptparm_t parts[3];
    std::memset(parts, 0, sizeof parts);
    for (auto &p : parts) {
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(image.width());
        p.h = OPJ_UINT32(image.height());
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t *j = opj_image_create(3, parts, OPJ_CLRSPC_SRGB);
    j->x0 = j->y0 = 0;
    j->x1 = OPJ_UINT32(image.width());
    j->y1 = OPJ_UINT32(image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int i = y * image.width() + x;
            j->comps[0].data[i] = qRed(c);
            j->comps[1].data[i] = qGreen(c);
            j->comps[2].data[i] = qBlue(c);
        }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    parameters.numresolution = 2;
    opj_codec_t *codec = opj_create_compress(file ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &parameters, j);
    Sink sink;
    opj_stream_t *stream = opj_stream_default_create(OPJ_FALSE);
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, writeBytes);
    opj_stream_set_skip_function(stream, skipBytes);
    opj_stream_set_seek_function(stream, seekBytes);
    const bool ok = opj_start_compress(codec, j, stream) && opj_encode(codec, stream)
        && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(j);
    return ok ? sink.bytes : QByteArray();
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
            << encodeJpeg2000(pattern(), true) << int(PictureKind::Jpeg2000File) << 0;
        QTest::newRow("jpeg 2000 codestream")
            << encodeJpeg2000(pattern(), false) << int(PictureKind::Jpeg2000Codestream) << 0;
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
        QTest::newRow("cut jpeg 2000") << encodeJpeg2000(pattern(), true).left(40);
        QTest::newRow("cut codestream") << encodeJpeg2000(pattern(), false).left(12);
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
