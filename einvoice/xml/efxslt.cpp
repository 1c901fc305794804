/*
 * Applies an XSLT sheet to an e-invoice document through libxslt and returns the page as text and
 * as bytes. The public functions call securityPrefs() first, parse the document and, to show it,
 * hand it with a sheet to render(). Sheets, imports and documents read by document() all go
 * through parse(), and the reads a sheet asks for through permittedRead(). The callbacks must not
 * throw through C code, so they leave refusals and errors in the thread's Render, which render()
 * turns into an EfError once libxslt has returned.
 */
#include "einvoice/xml/efxslt.h"

#include "einvoice/util/eferror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>
#include <QUrl>

#include <cstdarg>
#include <cstdio>
#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // No network, no DTD loading, no entity substitution: a DOCTYPE stops the parse outright.
    constexpr int kParseOptions
        = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // Messages after the fifth are dropped, which keeps the text shown to the user short.
    constexpr int kMaxErrorLines = 5;

    // What one rendering allows and what went wrong in it; libxml2 and libxslt report through
    // callbacks that know only the thread they run on.
    struct Render
    {
        QString readableFolder; // canonical, with a trailing "/"; empty: no file may be read
        QString sheetUrl; // the sheet's own place, which document('') names
        // The first forbidden read or write; once it is set the rendering fails, even if libxslt
        // delivers a result.
        QString refusal;
        QStringList errors;
    };

    // Points to the Render of the render() call running on this thread and is null outside one.
    // Being thread-local, it keeps renderings on several threads from mixing their messages.
    thread_local Render *t_render = nullptr;

    // Binds a Render to this thread for one render() call. It must end before the Render it points
    // to, and scopes must not be nested: the inner destructor would leave the outer one without
    // its Render.
    struct RenderScope
    {
        explicit RenderScope(Render &render)
        {
            t_render = &render;
            // Routes the messages of libxml2; those of libxslt are routed in securityPrefs() and
            // on each transform context.
            xmlSetGenericErrorFunc(nullptr, &RenderScope::collect);
        }
        ~RenderScope()
        {
            xmlSetGenericErrorFunc(nullptr, nullptr);
            t_render = nullptr;
        }
        RenderScope(const RenderScope &) = delete;
        RenderScope &operator=(const RenderScope &) = delete;

        // The message arrives as printf arguments and has to be formatted before it can be kept.
        // Text beyond 1023 bytes is cut, and blank messages are skipped so that they take none of
        // the five places.
        static void collect(void *, const char *format, ...)
        {
            // securityPrefs() installs this callback for the whole process, so it can be called
            // while no rendering is under way.
            if (!t_render)
                return;
            char buffer[1024];
            va_list args;
            va_start(args, format);
            std::vsnprintf(buffer, sizeof buffer, format, args);
            va_end(args);
            const QString text = QString::fromUtf8(buffer).trimmed();
            if (text.isEmpty())
                return;
            if (t_render->errors.size() < kMaxErrorLines)
                t_render->errors.append(text);
        }
    };

    // Keeps the first refusal, because later ones can be mere consequences of it. Outside a
    // rendering it does nothing.
    void refuse(const QString &message)
    {
        if (t_render && t_render->refusal.isEmpty())
            t_render->refusal = message;
    }

    // Resolves links and ".." and ends the result with a slash so that isInside() can compare by
    // prefix: /application/x.xsl does not start with /app/, but it does start with /app. A folder
    // that does not exist gives an empty string, and then no file may be read.
    QString canonicalFolder(const QString &folder)
    {
        if (folder.isEmpty())
            return {};
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty())
            return {};
        return canonical.endsWith(u'/') ? canonical : canonical + u'/';
    }

    // The test for an empty folder is needed because every string starts with the empty one, which
    // would open all files. Both arguments must already be canonical.
    bool isInside(const QString &canonicalFile, const QString &folder)
    {
        return !folder.isEmpty() && !canonicalFile.isEmpty() && canonicalFile.startsWith(folder);
    }

    bool isNetworkReference(const QString &reference)
    {
        const qsizetype scheme = reference.indexOf(u"://");
        return scheme > 0 && !reference.startsWith(u"file://", Qt::CaseInsensitive);
    }

    // The local file a reference names, or empty when it names none (a network address, a
    // relative name without a base).
    QString localPath(const QString &reference)
    {
        if (reference.startsWith(u"file:", Qt::CaseInsensitive))
            return QUrl(reference).toLocalFile();
        if (reference.contains(u"://"))
            return {};
        return QDir::fromNativeSeparators(reference);
    }

    // The one check of every read a style sheet asks for; empty (with the refusal noted) when
    // the read is not allowed.
    QString permittedRead(const QString &reference)
    {
        if (isNetworkReference(reference)) {
            refuse(u"Stil sayfasının ağdan \"%1\" okumasına izin verilmedi."_s.arg(reference));
            return {};
        }
        const QString path = localPath(reference);
        // A relative path is not resolved, since it would be taken from the process's working
        // directory. The canonical form undoes ".." and links before the comparison: /app/../etc/x
        // becomes /etc/x and falls outside /app/. A file that does not exist has no canonical path
        // and is refused as well.
        const QString canonical
            = QFileInfo(path).isAbsolute() ? QFileInfo(path).canonicalFilePath() : QString();
        if (!t_render || !isInside(canonical, t_render->readableFolder)) {
            refuse(u"Stil sayfasının \"%1\" dosyasını okumasına izin verilmedi."_s.arg(reference));
            return {};
        }
        // The resolved path is returned, not the reference, so that the caller opens the path that
        // was compared.
        return canonical;
    }

    // document('') and document('#...') name the sheet itself, which libxslt takes from memory
    // once the load gives nothing; no file is read for them.
    bool isSheetItself(const QString &reference)
    {
        if (reference.isEmpty() || reference.startsWith(u'#'))
            return true;
        if (!t_render || t_render->sheetUrl.isEmpty())
            return false;
        if (reference == t_render->sheetUrl)
            return true;
        // Another spelling of the sheet's own path counts too, provided both resolve to the same
        // existing file.
        const QString canonical = QFileInfo(localPath(reference)).canonicalFilePath();
        return !canonical.isEmpty()
            && canonical == QFileInfo(t_render->sheetUrl).canonicalFilePath();
    }

    // libxslt takes 1 as permission and 0 as refusal. The sheet itself passes even when no folder
    // is readable, because safeLoader() opens nothing for it.
    int checkRead(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char *value)
    {
        const QString reference = QString::fromUtf8(value);
        if (isSheetItself(reference))
            return 1;
        return permittedRead(reference).isEmpty() ? 0 : 1;
    }

    // Like the three callbacks below, it refuses whatever it is asked. Noting the refusal matters
    // as much as the 0: it makes render() fail with a message that names the target.
    int forbidNetworkRead(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char *value)
    {
        refuse(u"Stil sayfasının ağdan \"%1\" okumasına izin verilmedi."_s.arg(
            QString::fromUtf8(value)));
        return 0;
    }

    // Asked when a sheet wants to write an output file of its own, for example with exsl:document.
    int forbidWrite(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char *value)
    {
        refuse(u"Stil sayfasının \"%1\" dosyasına yazmasına izin verilmedi."_s.arg(
            QString::fromUtf8(value)));
        return 0;
    }

    // Asked when the folder of such an output file would first have to be created.
    int forbidDirectory(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char *value)
    {
        refuse(u"Stil sayfasının \"%1\" klasörünü oluşturmasına izin verilmedi."_s.arg(
            QString::fromUtf8(value)));
        return 0;
    }

    int forbidNetworkWrite(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char *value)
    {
        refuse(u"Stil sayfasının ağa \"%1\" yazmasına izin verilmedi."_s.arg(
            QString::fromUtf8(value)));
        return 0;
    }

    // Takes the place of libxml2's own handler and runs before the declarations inside the DOCTYPE
    // are read, so no entity gets defined. The flag reached through _private tells parse() why the
    // parse ended.
    void onDoctype(void *context, const xmlChar *, const xmlChar *, const xmlChar *)
    {
        auto *parser = static_cast<xmlParserCtxtPtr>(context);
        *static_cast<bool *>(parser->_private) = true;
        xmlStopParser(parser);
    }

    struct DocFree
    {
        void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
    };
    using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

    enum class ParseFailure { None, Doctype, Malformed };

    // Either doc is set and failure is None, or doc is empty and failure says why. Only Malformed
    // comes with a reason.
    struct Parsed
    {
        DocPtr doc;
        ParseFailure failure = ParseFailure::None;
        QString reason;
    };

    // Every document and sheet, the imported and the document()-read ones included, is parsed
    // here. `dict`, when given, is the style sheet's name dictionary, which libxslt expects its
    // documents to share.
    Parsed parse(const QByteArray &bytes, const QString &url, xmlDictPtr dict)
    {
        Parsed result;
        xmlParserCtxtPtr parser = xmlNewParserCtxt();
        if (!parser) {
            result.failure = ParseFailure::Malformed;
            result.reason = u"bellek yetersiz"_s;
            return result;
        }
        // The parser's own dictionary is dropped and the shared one gains a reference, because
        // xmlFreeParserCtxt() gives one back at the end. Without the extra reference the style
        // sheet would lose its dictionary while still using it.
        if (dict) {
            xmlDictFree(parser->dict);
            parser->dict = dict;
            xmlDictReference(dict);
        }
        // A local variable is enough for the flag, since the parser that points to it is freed
        // before the function returns.
        bool doctype = false;
        parser->_private = &doctype;
        parser->sax->internalSubset = &onDoctype;
        const QByteArray urlBytes = url.toUtf8();
        // The address becomes the document's base, from which libxslt resolves the relative names
        // in imports and document() calls.
        xmlDocPtr doc = xmlCtxtReadMemory(parser, bytes.constData(), int(bytes.size()),
            url.isEmpty() ? nullptr : urlBytes.constData(), nullptr, kParseOptions);
        // Asked first, because a parse stopped at a DOCTYPE would otherwise be reported as
        // malformed.
        if (doctype) {
            xmlFreeDoc(doc);
            result.failure = ParseFailure::Doctype;
        } else if (!doc) {
            result.failure = ParseFailure::Malformed;
            const xmlError *error = xmlCtxtGetLastError(parser);
            result.reason = error && error->message ? QString::fromUtf8(error->message).trimmed()
                                                    : u"belge XML değil"_s;
            if (error && error->line > 0)
                result.reason += u" (satır %1)"_s.arg(error->line);
        } else {
            result.doc.reset(doc);
        }
        xmlFreeParserCtxt(parser);
        return result;
    }

    // libxslt calls this for imports, includes and document() reads. The parse options it passes
    // are ignored in favour of kParseOptions, and the path is checked here as well, so a file is
    // opened only after permittedRead() has passed it. A returned document belongs to libxslt.
    xmlDocPtr safeLoader(const xmlChar *uri, xmlDictPtr dict, int, void *, xsltLoadType type)
    {
        const QString reference = QString::fromUtf8(reinterpret_cast<const char *>(uri));
        if (isSheetItself(reference))
            return nullptr;
        const QString path = permittedRead(reference);
        if (path.isEmpty())
            return nullptr;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            refuse(u"Stil sayfasının okumak istediği \"%1\" dosyası açılamadı."_s.arg(reference));
            return nullptr;
        }
        // The file is parsed under the name it was asked for by, so its own relative references
        // start from there.
        Parsed parsed = parse(file.readAll(), reference, dict);
        if (parsed.failure == ParseFailure::Doctype) {
            refuse(type == XSLT_LOAD_DOCUMENT
                    ? u"Stil sayfasının okumak istediği \"%1\" belgesi DOCTYPE bildirimi "
                      "içeriyor; güvenlik nedeniyle okunmadı."_s.arg(reference)
                    : u"Stil sayfasının eklediği \"%1\" sayfası DOCTYPE bildirimi içeriyor; "
                      "güvenlik nedeniyle okunmadı."_s.arg(reference));
            return nullptr;
        }
        // For a malformed file this is null and no refusal is noted; libxslt then handles it as a
        // load that failed.
        return parsed.doc.release();
    }

    // Sets up libxml2, EXSLT and the hooks once per process, however many threads ask. The
    // preferences are never freed, since the library default and the transform contexts keep
    // pointing to them.
    xsltSecurityPrefsPtr securityPrefs()
    {
        static xsltSecurityPrefsPtr prefs = nullptr;
        static std::once_flag once;
        std::call_once(once, [] {
            xmlInitParser();
            exsltRegisterAll();
            prefs = xsltNewSecurityPrefs();
            xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_FILE, &checkRead);
            xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, &forbidWrite);
            xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, &forbidDirectory);
            xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, &forbidNetworkRead);
            xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, &forbidNetworkWrite);
            // Imports and includes are checked with the default preferences and loaded by the
            // default loader, which otherwise parses sheets with entities substituted.
            xsltSetDefaultSecurityPrefs(prefs);
            // This holds for the whole process: other code using libxslt goes through safeLoader()
            // too, and outside a rendering it gets no document from it.
            xsltSetLoaderFunc(&safeLoader);
            xsltSetGenericErrorFunc(nullptr, &RenderScope::collect);
        });
        return prefs;
    }

    QString errorsText(const Render &render)
    {
        return render.errors.isEmpty() ? u"bilinmeyen hata"_s : render.errors.join(u' ');
    }

    // Gives the result in the encoding that the sheet's xsl:output asks for, or nothing when
    // saving fails. libxml2 allocated the text, so it is copied and then released with xmlFree().
    QByteArray serialized(xmlDocPtr result, xsltStylesheetPtr style)
    {
        xmlChar *text = nullptr;
        int size = 0;
        if (xsltSaveResultToString(&text, &size, result, style) != 0 || !text)
            return {};
        QByteArray bytes(reinterpret_cast<const char *>(text), size);
        xmlFree(text);
        return bytes;
    }

    // A buffer without an encoder keeps libxml2's internal UTF-8 whatever encoding the sheet
    // declares, so a sheet with ISO-8859-9 output still gives correct text here. The content must
    // be copied before closing the buffer frees it.
    QString serializedUtf8(xmlDocPtr result, xsltStylesheetPtr style)
    {
        xmlOutputBufferPtr buffer = xmlAllocOutputBuffer(nullptr);
        if (!buffer)
            return {};
        xsltSaveResultTo(buffer, result, style);
        const QString text
            = QString::fromUtf8(reinterpret_cast<const char *>(xmlOutputBufferGetContent(buffer)),
                qsizetype(xmlOutputBufferGetSize(buffer)));
        xmlOutputBufferClose(buffer);
        return text;
    }

    // Turns a failed parse into an exception, so callers can use the returned doc without testing
    // it. It runs outside a RenderScope; the reason comes from the parser itself, not from
    // collected messages.
    Parsed parseDocument(const QByteArray &xml, const QString &url)
    {
        Parsed parsed = parse(xml, url, nullptr);
        if (parsed.failure == ParseFailure::Doctype)
            throw EfError(u"E-fatura belgesi DOCTYPE bildirimi içeriyor; güvenlik nedeniyle "
                          "gösterilmiyor."_s);
        if (parsed.failure == ParseFailure::Malformed)
            throw EfError(u"E-fatura belgesi okunamadı: "_s + parsed.reason);
        return parsed;
    }

    // Parses and compiles the sheet, applies it and frees it again; the document remains the
    // caller's. An empty folder, or one that does not exist, leaves the sheet without any readable
    // file.
    EfHtml render(xmlDocPtr document, const QByteArray &sheet, const QString &sheetUrl,
        const QString &readableFolder)
    {
        Render state;
        state.readableFolder = canonicalFolder(readableFolder);
        state.sheetUrl = sheetUrl;
        xsltSecurityPrefsPtr prefs = securityPrefs();
        // Declared after state and therefore destroyed before it, also when an exception leaves
        // the function.
        RenderScope scope(state);

        Parsed sheetDoc = parse(sheet, sheetUrl, nullptr);
        if (sheetDoc.failure == ParseFailure::Doctype)
            throw EfError(u"Stil sayfası DOCTYPE bildirimi içeriyor; güvenlik nedeniyle "
                          "kullanılmıyor."_s);
        if (sheetDoc.failure == ParseFailure::Malformed)
            throw EfError(u"Stil sayfası okunamadı: "_s + sheetDoc.reason);
        xsltStylesheetPtr style = xsltParseStylesheetDoc(sheetDoc.doc.get());
        if (!state.refusal.isEmpty()) {
            if (style)
                xsltFreeStylesheet(style);
            throw EfError(state.refusal);
        }
        if (!style)
            throw EfError(u"Stil sayfası okunamadı: "_s + errorsText(state));
        sheetDoc.doc.release(); // the style sheet owns it now
        // From here on the sheet is freed on every way out. The guard is declared before
        // resultDoc, so the result tree goes first.
        const auto styleEnd = qScopeGuard([style] { xsltFreeStylesheet(style); });

        xsltTransformContextPtr context = xsltNewTransformContext(style, document);
        if (!context)
            throw EfError(u"E-fatura belgesi stil sayfasıyla gösterilemedi: bellek yetersiz."_s);
        // The context carries the limits itself, so that what the sheet asks for during the
        // transform is checked against them, and its errors end up in the same list as those of
        // the compilation.
        xsltSetCtxtSecurityPrefs(prefs, context);
        xsltSetCtxtParseOptions(context, kParseOptions);
        xsltSetTransformErrorFunc(context, nullptr, &RenderScope::collect);
        xmlDocPtr result
            = xsltApplyStylesheetUser(style, document, nullptr, nullptr, nullptr, context);
        // A result tree alone does not prove success: after an error or a terminating xsl:message
        // libxslt can still return a partial one. The state has to be read before the context is
        // freed.
        const bool failed
            = !result || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED;
        xsltFreeTransformContext(context);
        const DocPtr resultDoc(result);
        // Comes before the general failure because it names the file or address concerned. It also
        // discards a finished result, so a page that lacks something the sheet was refused is not
        // shown.
        if (!state.refusal.isEmpty())
            throw EfError(state.refusal);
        if (failed)
            throw EfError(
                u"E-fatura belgesi stil sayfasıyla gösterilemedi: "_s + errorsText(state));
        EfHtml html;
        // Both forms are written from the same tree: the bytes for saving, the text for display.
        html.bytes = serialized(result, style);
        html.html = serializedUtf8(result, style);
        html.resourceFolder = state.readableFolder;
        return html;
    }

    // To the parser an instruction's data is plain text, so its pairs are picked out here. From
    // type="text/xsl" href='a.xslt' the name href yields a.xslt through the second group, which
    // holds single-quoted values. The name must follow a blank or the start, so xhref does not
    // pass for href; it enters the pattern unescaped and must hold no special characters.
    QString pseudoAttribute(const QString &data, const QString &name)
    {
        const QRegularExpression pattern(
            u"(?:^|\\s)"_s + name + u"\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"_s);
        const QRegularExpressionMatch match = pattern.match(data);
        if (!match.hasMatch())
            return {};
        return match.capturedView(1).isNull() ? match.captured(2) : match.captured(1);
    }

    // The href of the document's first xml-stylesheet instruction for an XSLT sheet.
    QString styleSheetReference(xmlDocPtr doc)
    {
        // Such instructions stand beside the root element, so only the document's direct children
        // are searched.
        for (xmlNodePtr node = doc->children; node; node = node->next) {
            if (node->type != XML_PI_NODE
                || !xmlStrEqual(node->name, reinterpret_cast<const xmlChar *>("xml-stylesheet")))
                continue;
            const QString data = QString::fromUtf8(reinterpret_cast<const char *>(node->content));
            const QString type = pseudoAttribute(data, u"type"_s).toLower();
            // A missing type is accepted, while text/css is passed over and the search goes on.
            if (!type.isEmpty() && !type.contains(u"xsl") && type != u"text/xml"
                && type != u"application/xml")
                continue;
            const QString href = pseudoAttribute(data, u"href"_s);
            if (!href.isEmpty())
                return href;
        }
        return {};
    }

    // Prefix and namespace are ignored: cac:Attachment and a plain Attachment both match
    // "Attachment".
    bool isElement(xmlNodePtr node, const char *localName)
    {
        return node && node->type == XML_ELEMENT_NODE
            && xmlStrEqual(node->name, reinterpret_cast<const xmlChar *>(localName));
    }

    // Descends by direct children only and does not stop at the first hit: a later sheet replaces
    // an earlier one, but an attachment that decodes to blanks leaves the earlier one in place.
    QByteArray embeddedSheet(xmlDocPtr doc)
    {
        QByteArray sheet;
        xmlNodePtr root = xmlDocGetRootElement(doc);
        if (!root)
            return sheet;
        for (xmlNodePtr reference = root->children; reference; reference = reference->next) {
            if (!isElement(reference, "AdditionalDocumentReference"))
                continue;
            for (xmlNodePtr attachment = reference->children; attachment;
                 attachment = attachment->next) {
                if (!isElement(attachment, "Attachment"))
                    continue;
                for (xmlNodePtr object = attachment->children; object; object = object->next) {
                    if (!isElement(object, "EmbeddedDocumentBinaryObject"))
                        continue;
                    // Without the attribute this is null, the file name becomes empty and the
                    // object is skipped.
                    xmlChar *name
                        = xmlGetProp(object, reinterpret_cast<const xmlChar *>("filename"));
                    const QString fileName
                        = QString::fromUtf8(reinterpret_cast<const char *>(name));
                    xmlFree(name);
                    if (!fileName.endsWith(u".xslt"_s, Qt::CaseInsensitive))
                        continue;
                    // Base64 in XML is often wrapped over several lines, so blanks and line breaks
                    // are taken out before decoding.
                    xmlChar *content = xmlNodeGetContent(object);
                    QByteArray decoded
                        = QByteArray::fromBase64(QByteArray(reinterpret_cast<const char *>(content))
                                                     .simplified()
                                                     .replace(' ', QByteArray()));
                    xmlFree(content);
                    // The byte-order mark and surrounding blanks are removed, because an XML
                    // declaration may stand only at the very start of the text.
                    if (decoded.startsWith("\xEF\xBB\xBF"))
                        decoded.remove(0, 3);
                    if (!decoded.trimmed().isEmpty())
                        sheet = decoded.trimmed();
                }
            }
        }
        return sheet;
    }

    // The failure text must hold a %1, which takes the path.
    QByteArray readFile(const QString &path, const QString &failure)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EfError(failure.arg(QDir::toNativeSeparators(path)));
        return file.readAll();
    }

} // namespace

EfHtml efRenderHtml(const QByteArray &xml, const QString &documentUrl, const QByteArray &sheet,
    const QString &sheetUrl, const QString &readableFolder)
{
    // Comes first because it also initialises libxml2, which parseDocument() already uses.
    securityPrefs();
    Parsed document = parseDocument(xml, documentUrl);
    return render(document.doc.get(), sheet, sheetUrl, readableFolder);
}

QByteArray efEmbeddedStyleSheet(const QByteArray &xml)
{
    securityPrefs();
    Parsed document = parseDocument(xml, QString());
    return embeddedSheet(document.doc.get());
}

// An href in the instruction decides; the embedded sheet is looked for only when there is none. A
// named sheet that cannot be used raises an error and does not fall back to the embedded one.
EfHtml efRenderDocumentFile(const QString &xmlFile, const QString &programFolder)
{
    securityPrefs();
    const QFileInfo info(xmlFile);
    const QByteArray xml = readFile(info.absoluteFilePath(), u"E-fatura belgesi açılamadı: %1"_s);
    Parsed document = parseDocument(xml, info.absoluteFilePath());

    const QString href = styleSheetReference(document.doc.get());
    if (href.isEmpty()) {
        const QByteArray sheet = embeddedSheet(document.doc.get());
        if (sheet.isEmpty())
            throw EfError(u"E-fatura belgesinde stil sayfası bulunamadı."_s);
        // With neither an address nor a folder, the embedded sheet can name itself but read no
        // file.
        return render(document.doc.get(), sheet, QString(), QString());
    }
    // Asked before localPath(), which gives an empty path for such an address; joined to the
    // invoice's folder, it would be reported as a missing sheet.
    if (isNetworkReference(href))
        throw EfError(u"E-fatura belgesinin stil sayfası ağda (\"%1\"); ağdan stil sayfası "
                      "okunmuyor."_s.arg(href));
    QString path = localPath(href);
    // A relative href counts from the invoice's folder: a.xslt named in /in/1.xml becomes
    // /in/a.xslt.
    if (QFileInfo(path).isRelative())
        path = info.absolutePath() + u'/' + path;
    const QFileInfo sheetInfo(path);
    if (!sheetInfo.isFile())
        throw EfError(u"E-fatura belgesinin stil sayfası bulunamadı: %1"_s.arg(
            QDir::toNativeSeparators(path)));
    const QString folder = canonicalFolder(programFolder);
    // The comparison uses the resolved path, so an href that leaves the folder through ".." or a
    // link is caught.
    const QString sheetPath = sheetInfo.canonicalFilePath();
    if (!isInside(sheetPath, folder))
        throw EfError(u"E-fatura belgesinin stil sayfası program klasörünün dışında: %1"_s.arg(
            QDir::toNativeSeparators(path)));
    // The program's own sheets sit in the program folder itself; the sheet an invoice brought
    // along is written there as "tmp.xslt", and received sheets are kept below it.
    const bool ownSheet = sheetInfo.canonicalPath() + u'/' == folder
        && sheetInfo.fileName().compare(u"tmp.xslt"_s, Qt::CaseInsensitive) != 0;
    const QByteArray sheet = readFile(sheetPath, u"Stil sayfası açılamadı: %1"_s);
    // With the folder /app/, the sheet /app/a.xslt may read files there, while
    // /app/received/b.xslt and /app/tmp.xslt are given an empty folder.
    return render(document.doc.get(), sheet, sheetPath, ownSheet ? folder : QString());
}

} // namespace vp
