/*
 * Converts text between Qt strings and the byte encodings of printers and files. encode and decode
 * both run a loop around iconv, with UTF-8 as the form in between, and step over input that iconv
 * rejects, so that one bad character does not cost the rest. decodeTextFile picks the encoding
 * from a byte-order mark and falls back to decode; splitTextLines works on text that is already
 * decoded.
 */
#include "platform/print/codepage.h"

#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace vp::print {

namespace {

    // Owns one iconv descriptor for the length of a conversion. Copying is deleted because two
    // owners would close the same descriptor twice.
    class Iconv
    {
    public:
        Iconv(const char *to, const char *from)
            : m_cd(iconv_open(to, from))
        {
        }
        ~Iconv()
        {
            if (valid())
                iconv_close(m_cd);
        }
        Iconv(const Iconv &) = delete;
        Iconv &operator=(const Iconv &) = delete;
        // iconv_open reports failure as -1 cast to iconv_t, not as null, so a null test would miss
        // it.
        bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
        iconv_t handle() const { return m_cd; }

    private:
        iconv_t m_cd;
    };

    int utf8SequenceLength(unsigned char lead)
    {
        if (lead < 0x80)
            return 1;
        if ((lead & 0xE0) == 0xC0)
            return 2;
        if ((lead & 0xF0) == 0xE0)
            return 3;
        if ((lead & 0xF8) == 0xF0)
            return 4;
        // A stray continuation byte such as 0x80 counts as length 1, so the caller's loop still
        // moves forward.
        return 1;
    }

} // namespace

QByteArray encode(const QString &text, const char *codePage, char replacement)
{
    QByteArray in = text.toUtf8();
    QByteArray out;
    if (in.isEmpty())
        return out;
    Iconv cd(codePage, "UTF-8");
    if (!cd.valid())
        return in;
    out.resize(in.size() + 16);
    char *src = in.data();
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd.handle(), &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            // Growing may move the buffer, so dst is rebuilt from its offset. iconv has already
            // advanced src past what it converted, and the loop resumes there.
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
            continue;
        }
        // A character outside the code page (EILSEQ) or a cut sequence (EINVAL): one stand-in.
        const int skip
            = std::min<size_t>(utf8SequenceLength(static_cast<unsigned char>(*src)), srcLeft);
        // With "a€b" for CP857 iconv stops at the euro sign: lead byte 0xE2 gives 3 bytes to skip,
        // one replacement is written, and "b" is converted next.
        src += skip;
        srcLeft -= size_t(skip);
        if (dstLeft == 0) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
        }
        *dst++ = replacement;
        --dstLeft;
    }
    out.resize(dst - out.data());
    return out;
}

QString decode(const QByteArray &bytes, const char *codePage)
{
    if (bytes.isEmpty())
        return {};
    Iconv cd("UTF-8", codePage);
    if (!cd.valid())
        return QString::fromLatin1(bytes);
    QByteArray in = bytes;
    QByteArray out;
    out.resize(in.size() * 4 + 16);
    char *src = in.data();
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd.handle(), &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == E2BIG)
            break;
        // Undefined byte of the code page: dropped, as the Windows conversion loop does.
        ++src;
        --srcLeft;
    }
    out.resize(dst - out.data());
    return QString::fromUtf8(out);
}

QString decodeTextFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto decoder = QStringDecoder(
            bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    return decode(bytes, AnsiCodePage);
}

QStringList splitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // "a\r\nb\n" gives two lines: after the last break start equals n, so no empty third line is
    // added.
    if (start < n)
        lines << text.mid(start);
    return lines;
}

} // namespace vp::print
