// E-invoice documents turned into HTML with their style sheets, without letting a sheet reach
// files, folders or the network.
#pragma once

#include <QByteArray>
#include <QString>

namespace vp {

/// A rendered document: the text to show and the bytes as the style sheet's output writes them
/// (its own encoding), which is what a saved page holds.
struct EfHtml
{
    QString html;
    QByteArray bytes;
    /// The folder (canonical, with a trailing "/") whose files the page may show, such as the
    /// pictures of the program's own sheets; empty when the page may show no file.
    QString resourceFolder;
};

/// Renders the document with a style sheet given as text. The sheet and what it imports may
/// read only files inside `readableFolder` (none when it is empty); it never writes a file,
/// creates a folder or reaches the network. A document or sheet with a DOCTYPE is refused, so no
/// entity is ever expanded. Raises EfError with a message for the user; nothing is written.
/// `documentUrl` and `sheetUrl` are the places relative references are taken from (may be
/// empty).
EfHtml efRenderHtml(const QByteArray &xml, const QString &documentUrl, const QByteArray &sheet,
    const QString &sheetUrl, const QString &readableFolder);

/// Renders an e-invoice file with the sheet its xml-stylesheet instruction names, or else the
/// sheet embedded in the invoice (an attachment whose file name ends with ".xslt"). A named sheet
/// must be a file inside `programFolder`; the program's own sheets may read further files of that
/// folder, while the sheet an invoice brought along (embedded, or written out as "tmp.xslt")
/// reads none.
EfHtml efRenderDocumentFile(const QString &xmlFile, const QString &programFolder);

/// The style sheet embedded in a UBL document: the last attachment of the document whose file
/// name ends with ".xslt" and that holds one, decoded; empty when there is none.
QByteArray efEmbeddedStyleSheet(const QByteArray &xml);

} // namespace vp
