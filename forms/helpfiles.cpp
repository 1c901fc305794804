/*
 * Locates, reads and writes the help files of the forms, and reduces RTF to plain text. Since
 * these files have no extension, readHelpFile tells the format from how the content begins: RTF
 * goes through rtfToPlainText, and the rest is decoded as UTF-8 and marked rich when it starts
 * like HTML. writeHelpFile stores UTF-8 whatever the file held before, so an RTF help file stops
 * being RTF once it is saved.
 */
#include "forms/helpfiles.h"

#include "core/programfolders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cctype>

using namespace Qt::StringLiterals;

namespace vp {

QString helpFilePath(const QString &componentName)
{
    const QString folder = vp::dataPath(u"Help"_s);
    // mkpath also succeeds when the folder is already there, so this can run on every call.
    QDir().mkpath(folder);
    return QDir(folder).filePath(componentName);
}

HelpText readHelpFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Tested on the raw bytes, before any decoding: RTF may hold single bytes of a code page,
    // which UTF-8 decoding would spoil.
    if (bytes.startsWith("{\\rtf"))
        return { rtfToPlainText(bytes), false };
    const QString text = QString::fromUtf8(bytes);
    return { text,
        text.startsWith(u"<!DOCTYPE HTML"_s, Qt::CaseInsensitive)
            || text.startsWith(u"<html"_s, Qt::CaseInsensitive) };
}

bool writeHelpFile(const QString &path, const QString &html, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the old one only in commit(), so a failure
    // keeps the previous help text. A failed write also makes commit() return false, which is why
    // write() is not checked by itself.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(html.toUtf8());
        if (file.commit())
            return true;
    }
    if (error)
        *error = file.errorString();
    return false;
}

QString rtfToPlainText(const QByteArray &rtf)
{
    // The bytes are walked once, with the group stack deciding whether text is kept. For {\b
    // Ev\par} the brace opens a group, \b and its blank vanish, "Ev" is kept, \par adds a line
    // break, and the trimming at the end leaves "Ev".
    QStringDecoder cp1254("windows-1254");
    QString out;
    // Per group: whether its text is left out (a destination such as \fonttbl or \*).
    QList<bool> skipped { false };
    int skipChars = 0; // characters after \uN that stand in for it
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = rtf.at(i);
        if (c == '{') {
            // A group inherits the state of the one around it, so groups nested in a font table
            // stay out too; the closing brace brings the outer state back.
            skipped.append(skipped.last());
        } else if (c == '}') {
            // The bottom entry is never removed, so skipped.last() stays valid even with too many
            // closing braces.
            if (skipped.size() > 1)
                skipped.removeLast();
        } else if (c == '\\' && i + 1 < n) {
            const char next = rtf.at(i + 1);
            if (next == '\\' || next == '{' || next == '}') {
                if (!skipped.last())
                    out += QLatin1Char(next);
                ++i;
            } else if (next == '\'' && i + 3 < n) {
                const QByteArray hex = rtf.mid(i + 2, 2);
                bool ok = false;
                const char byte = char(hex.toUInt(&ok, 16));
                if (ok && !skipped.last()) {
                    if (skipChars > 0)
                        --skipChars;
                    else
                        out += cp1254(QByteArray(1, byte));
                }
                i += 3;
            } else if (next == '*') {
                skipped.last() = true;
                ++i;
            } else if (next == '\r' || next == '\n') {
                if (!skipped.last())
                    out += u'\n';
                ++i;
            } else {
                // A control word is letters, then an optional number, then one blank that belongs
                // to it. In "\fs24 Ev" the word is fs, the number 24, and the text goes on at E.
                qsizetype j = i + 1;
                while (j < n && std::isalpha(static_cast<unsigned char>(rtf.at(j))))
                    ++j;
                const QByteArray word = rtf.mid(i + 1, j - i - 1);
                qsizetype k = j;
                if (k < n
                    && (rtf.at(k) == '-' || std::isdigit(static_cast<unsigned char>(rtf.at(k)))))
                    ++k;
                while (k < n && std::isdigit(static_cast<unsigned char>(rtf.at(k))))
                    ++k;
                const QByteArray number = rtf.mid(j, k - j);
                if (k < n && rtf.at(k) == ' ')
                    ++k;
                // One less than the next position, because the loop adds one.
                i = k - 1;
                if (word.isEmpty()) {
                    // A control symbol such as \~ (a fixed blank).
                    if (!skipped.last() && next == '~')
                        out += u' ';
                    continue;
                }
                static const QList<QByteArray> destinations { "fonttbl", "colortbl", "stylesheet",
                    "info", "pict", "header", "footer", "listtable", "listoverridetable" };
                if (destinations.contains(word)) {
                    skipped.last() = true;
                } else if (skipped.last()) {
                    continue;
                } else if (word == "par" || word == "line") {
                    out += u'\n';
                } else if (word == "tab") {
                    out += u'\t';
                } else if (word == "u") {
                    // RTF writes this number as a signed 16-bit value, so codes above 32767 arrive
                    // negative: -4064 becomes 61472.
                    int code = number.toInt();
                    if (code < 0)
                        code += 65536;
                    out += QChar(char16_t(code));
                    skipChars = 1;
                }
            }
        } else if (c == '\r' || c == '\n') {
            // Line breaks of the file are not text.
        } else if (!skipped.last()) {
            if (skipChars > 0)
                --skipChars;
            else if (static_cast<unsigned char>(c) < 0x80)
                out += QLatin1Char(c);
            else
                out += cp1254(QByteArray(1, c));
        }
    }
    // The last paragraph mark would otherwise leave empty lines at the end.
    while (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

} // namespace vp
