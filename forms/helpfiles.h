// The help files of the forms: the supplied help text and the user's notes, per form.
#pragma once

#include <QString>

namespace vp {

/// The help file of a form: the "Help" folder of the data folder (made when missing) and the
/// form's component name, without an extension.
QString helpFilePath(const QString &componentName);
/// The user's notes beside a help file: its path followed by "Ek".
inline QString helpNotesPath(const QString &helpPath) { return helpPath + QStringLiteral("Ek"); }

/// What a help file holds, for a rich-text editor: Qt rich text as written, plain text as it
/// stands, an RTF file as its text. A missing or unreadable file gives an empty text.
struct HelpText
{
    QString text;
    bool rich = false;
};
HelpText readHelpFile(const QString &path);
/// Writes the editor's rich text; false with the reason when the file cannot be written.
bool writeHelpFile(const QString &path, const QString &html, QString *error = nullptr);

/// The text of an RTF document: paragraphs and line breaks as line breaks, \'hh in the Turkish
/// code page, \uN as the character; font, colour and style tables and other destinations left out.
QString rtfToPlainText(const QByteArray &rtf);

} // namespace vp
