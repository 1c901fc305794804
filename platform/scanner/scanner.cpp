/*
 * Scans one page through SANE into 8-bit RGB and can trim the white border of such a page. A
 * source name from sources() goes to scan(), which opens the device, lets read() set the
 * resolution, collect the raw bytes and convert them, and then closes it. All device work depends
 * on sane_init having succeeded in the constructor. Failures come back as an empty optional with
 * the reason in the error string.
 */
#include "platform/scanner/scanner.h"

#include <cstring>
#include <sane/sane.h>
#include <sane/saneopts.h>

using namespace Qt::StringLiterals;

namespace vp::scanner {

// Finds the bounding box of the pixels that are not pure white in one pass, then copies that box
// row by row. The page must hold width * height * 3 bytes without padding between rows.
ScannedPage cropWhiteMargins(const ScannedPage &page)
{
    // The bounds start inverted, so the first coloured pixel sets all four, and right stays -1
    // when there is none.
    int left = page.width;
    int right = -1;
    int top = page.height;
    int bottom = -1;
    const auto *p = reinterpret_cast<const uchar *>(page.rgb.constData());
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const uchar *px = p + (qsizetype(y) * page.width + x) * 3;
            if (px[0] == 255 && px[1] == 255 && px[2] == 255)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return page;
    ScannedPage out;
    // Both bounds are inclusive, hence the + 1: colour in columns 2 to 5 gives a width of 4.
    out.width = right - left + 1;
    out.height = bottom - top + 1;
    out.rgb.resize(qsizetype(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.rgb.data() + qsizetype(y) * out.width * 3,
            p + (qsizetype(top + y) * page.width + left) * 3, size_t(out.width) * 3);
    return out;
}

namespace {

    QString statusText(SANE_Status s) { return QString::fromLocal8Bit(sane_strstatus(s)); }

    /// SANE initialised for the scanner's life.
    class SaneScanner : public Scanner
    {
    public:
        SaneScanner()
        {
            // The library's state is process-wide, so destroying this object ends SANE for the
            // whole program.
            SANE_Int version = 0;
            m_ready = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
        }
        ~SaneScanner() override
        {
            // sane_exit is paired only with a successful sane_init.
            if (m_ready)
                sane_exit();
        }

        QStringList sources() override
        {
            QStringList out;
            const SANE_Device **devices = nullptr;
            // SANE_TRUE limits the search to devices attached to this machine, leaving out network
            // ones.
            if (!m_ready || sane_get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD)
                return out;
            // The list ends with a null pointer and belongs to SANE, so the names are copied out.
            for (int i = 0; devices && devices[i]; ++i)
                out << QString::fromLocal8Bit(devices[i]->name);
            return out;
        }

        std::optional<ScannedPage> scan(const QString &source, int dpi, QString &error) override
        {
            if (!m_ready) {
                error = u"SANE başlatılamadı"_s;
                return std::nullopt;
            }
            SANE_Handle h = nullptr;
            SANE_Status s = sane_open(source.toLocal8Bit().constData(), &h);
            if (s != SANE_STATUS_GOOD) {
                error = statusText(s);
                return std::nullopt;
            }
            // read() returns on several paths but never closes the handle; closing here covers
            // each of them.
            std::optional<ScannedPage> page = read(h, dpi, error);
            sane_close(h);
            return page;
        }

    private:
        static void setResolution(SANE_Handle h, int dpi)
        {
            // Option 0 holds the number of options, so the search starts at 1 and ends at the
            // first index without a descriptor. A device with no settable resolution keeps the one
            // it has.
            for (SANE_Int i = 1;; ++i) {
                const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
                if (!d)
                    return;
                // Some options, such as group headings, may have no name, so the pointer is tested
                // before strcmp.
                if (!d->name || std::strcmp(d->name, SANE_NAME_SCAN_RESOLUTION) != 0
                    || !SANE_OPTION_IS_SETTABLE(d->cap))
                    continue;
                // Fixed-point options take 16.16 values: 300 dpi is passed as 300 * 65536 =
                // 19660800, while integer options take 300 itself.
                SANE_Word v = d->type == SANE_TYPE_FIXED ? SANE_FIX(dpi) : SANE_Word(dpi);
                sane_control_option(h, i, SANE_ACTION_SET_VALUE, &v, nullptr);
                return;
            }
        }

        static std::optional<ScannedPage> read(SANE_Handle h, int dpi, QString &error)
        {
            setResolution(h, dpi);
            SANE_Status s = sane_start(h);
            if (s != SANE_STATUS_GOOD) {
                error = statusText(s);
                return std::nullopt;
            }
            SANE_Parameters p;
            // The parameters are asked for after sane_start because before it they are only an
            // estimate.
            s = sane_get_parameters(h, &p);
            // Accepted are gray or interleaved RGB at 8 or 16 bits, and gray at 1 bit. Scanners
            // that send each colour as a separate frame are refused, since the conversion below
            // expects whole pixels.
            if (s != SANE_STATUS_GOOD || (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB)
                || (p.depth != 8 && p.depth != 16 && !(p.depth == 1 && p.format == SANE_FRAME_GRAY))
                || p.pixels_per_line <= 0 || p.bytes_per_line <= 0) {
                sane_cancel(h);
                error = s != SANE_STATUS_GOOD ? statusText(s) : u"Desteklenmeyen tarama biçimi"_s;
                return std::nullopt;
            }
            QByteArray data;
            SANE_Byte buffer[32768];
            for (;;) {
                SANE_Int n = 0;
                s = sane_read(h, buffer, SANE_Int(sizeof buffer), &n);
                if (s == SANE_STATUS_EOF)
                    break;
                if (s != SANE_STATUS_GOOD) {
                    sane_cancel(h);
                    error = statusText(s);
                    return std::nullopt;
                }
                data.append(reinterpret_cast<const char *>(buffer), n);
            }
            sane_cancel(h);
            // The height comes from the bytes received, as a device may not know its line count in
            // advance. A partial last row is dropped: 2500 bytes at 1000 a line give 2 lines.
            const int lines = int(data.size() / p.bytes_per_line);
            if (lines <= 0) {
                error = u"Taranan sayfa boş"_s;
                return std::nullopt;
            }
            ScannedPage page;
            page.width = p.pixels_per_line;
            page.height = lines;
            page.rgb.resize(qsizetype(page.width) * page.height * 3);
            auto *out = reinterpret_cast<uchar *>(page.rgb.data());
            const auto *in = reinterpret_cast<const uchar *>(data.constData());
            const int channels = p.format == SANE_FRAME_RGB ? 3 : 1;
            for (int y = 0; y < lines; ++y) {
                // Rows are stepped by bytes_per_line because a device may pad them beyond the
                // pixel data.
                const uchar *row = in + qsizetype(y) * p.bytes_per_line;
                for (int x = 0; x < page.width; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        // Gray has a single channel, which is repeated into red, green and blue.
                        const int k = channels == 3 ? c : 0;
                        uchar v = 0;
                        if (p.depth == 8)
                            v = row[x * channels + k];
                        else if (p.depth == 16)
                            v = row[(x * channels + k) * 2
                                + (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1 : 0)];
                        else
                            // One bit a pixel, 1 is black.
                            v = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
                        *out++ = v;
                    }
                }
            }
            return page;
        }

        bool m_ready = false;
    };

} // namespace

std::unique_ptr<Scanner> saneScanner() { return std::make_unique<SaneScanner>(); }

} // namespace vp::scanner
