/*
 * Turns schematron sources into an XSLT 2 style sheet and starts outside programs that judge XML
 * files. EfPackages::prepare() finds the archives and tools, unpacks into the object's temporary
 * folder, puts the envelope schemas beside the main documents and stores the compiled style sheet.
 * Compiling first expands the includes in the DOM, then gathers namespaces and abstract rules, and
 * only then writes, with one stream writer that the Compiler helper shares. The checks hand paths
 * to xmllint or java and report the exit state together with the output.
 */
#include "efvalidation.h"

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <memory>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace vp::test {

namespace {

    // Elements are recognised by namespace URI and local name, so a document may use whatever
    // prefix it likes for schematron.
    const QString kSch = u"http://purl.oclc.org/dsdl/schematron"_s;
    const QString kXsl = u"http://www.w3.org/1999/XSL/Transform"_s;

    // An empty name takes every schematron child; elements of other namespaces are passed over.
    // The list keeps document order, which the rule priorities and the first-one-wins handling of
    // lets depend on.
    QList<QDomElement> schChildren(const QDomElement &parent, const QString &name = QString())
    {
        QList<QDomElement> list;
        for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.namespaceURI() == kSch && (name.isEmpty() || e.localName() == name))
                list.append(e);
        }
        return list;
    }

    // Depth-first search in document order on the plain id attribute, so the first of several
    // equal ids wins; a null element means not found. QDomDocument::elementById() cannot serve
    // here, because Qt's DOM does not know which attributes are ids.
    QDomElement findById(const QDomElement &root, const QString &id)
    {
        if (root.attribute(u"id"_s) == id)
            return root;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QDomElement found = findById(e, id);
            if (!found.isNull())
                return found;
        }
        return QDomElement();
    }

    bool loadXml(const QString &file, QDomDocument &doc, QString *why)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            *why = u"cannot read "_s + file;
            return false;
        }
        // The true turns namespace processing on. Without it localName() and namespaceURI() stay
        // empty and no schematron element would be recognised.
        const auto result = doc.setContent(&f, true);
        if (!result) {
            *why = u"cannot parse "_s + file;
            return false;
        }
        return true;
    }

    // Replaces every include by the element it names, relative to the including file's folder.
    bool resolveIncludes(
        QDomDocument &doc, QDomElement element, const QString &baseFolder, QString *why)
    {
        for (QDomElement child = element.firstChildElement(); !child.isNull();) {
            // Taken before the child is touched: replaceChild() below removes the include from the
            // tree, and a removed node has no next sibling to go on from.
            QDomElement next = child.nextSiblingElement();
            if (child.namespaceURI() == kSch && child.localName() == u"include") {
                const QString href = child.attribute(u"href"_s);
                // "rules.xml#codes" gives the file "rules.xml" and the fragment "codes". Without a
                // # the fragment is empty and the root of the included document is taken.
                const QString file = href.section(u'#', 0, 0);
                const QString fragment = href.section(u'#', 1);
                QDomDocument included;
                if (!loadXml(baseFolder + u'/' + file, included, why))
                    return false;
                QDomElement target = fragment.isEmpty()
                    ? included.documentElement()
                    : findById(included.documentElement(), fragment);
                if (target.isNull()) {
                    *why = u"include target not found: "_s + href;
                    return false;
                }
                // A node belongs to the document it was parsed into, so a deep copy owned by doc
                // is made before it can be placed in this tree.
                QDomElement imported = doc.importNode(target, true).toElement();
                // Includes inside the imported part are resolved against the folder of the file it
                // came from, which may differ from baseFolder. This is done before the swap,
                // because the loop goes on with next and does not come back to the imported
                // element.
                if (!resolveIncludes(
                        doc, imported, QFileInfo(baseFolder + u'/' + file).absolutePath(), why))
                    return false;
                element.replaceChild(imported, child);
            } else if (!resolveIncludes(doc, child, baseFolder, why)) {
                return false;
            }
            child = next;
        }
        return true;
    }

    // Walks the whole tree below e, since namespaces and abstract rules can stand at any depth
    // once the includes are in place. When two abstract rules share an id, the later one replaces
    // the earlier.
    void collect(const QDomElement &e, QList<QPair<QString, QString>> &ns,
        QHash<QString, QDomElement> &abstracts)
    {
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (c.namespaceURI() == kSch && c.localName() == u"ns")
                ns.append({ c.attribute(u"prefix"_s), c.attribute(u"uri"_s) });
            if (c.namespaceURI() == kSch && c.localName() == u"rule"
                && c.attribute(u"abstract"_s) == u"true")
                abstracts.insert(c.attribute(u"id"_s), c);
            collect(c, ns, abstracts);
        }
    }

    // Writes the templates of one pattern at a time. Both members must be filled before pattern()
    // is called: w is borrowed and has to outlive the calls, and abstracts answers the extends
    // elements.
    class Compiler
    {
    public:
        QHash<QString, QDomElement> abstracts;
        QXmlStreamWriter *w = nullptr;

        // Writes the failure text from the mixed content of an assert or report. A name element
        // becomes the name of the node being checked and value-of keeps its select, so both are
        // worked out when the style sheet runs; an element of another kind is dropped together
        // with its text.
        void message(const QDomElement &assertion)
        {
            for (QDomNode n = assertion.firstChild(); !n.isNull(); n = n.nextSibling()) {
                if (n.isText()) {
                    w->writeCharacters(
                        n.nodeValue().simplified().isEmpty() ? u" "_s : n.nodeValue());
                } else if (n.isElement() && n.namespaceURI() == kSch && n.localName() == u"name") {
                    w->writeEmptyElement(kXsl, u"value-of"_s);
                    w->writeAttribute(u"select"_s, u"name()"_s);
                } else if (n.isElement() && n.namespaceURI() == kSch
                    && n.localName() == u"value-of") {
                    w->writeEmptyElement(kXsl, u"value-of"_s);
                    w->writeAttribute(u"select"_s, n.toElement().attribute(u"select"_s));
                }
            }
        }

        // Lets, asserts and reports of a rule, with those of the abstract rules it extends in
        // place.
        void body(const QDomElement &rule, const QString &pattern, QSet<QString> &seenLets)
        {
            for (const QDomElement &c : schChildren(rule)) {
                const QString kind = c.localName();
                if (kind == u"extends") {
                    // The abstract rule is written where the extends stands, and it may extend
                    // others in turn. An unknown id gives a null element without children, so
                    // nothing is written for it.
                    body(abstracts.value(c.attribute(u"rule"_s)), pattern, seenLets);
                } else if (kind == u"let") {
                    // A rule and an abstract rule it extends may define the same name. The first
                    // definition stays, and seenLets is passed by reference through the recursion
                    // so that this holds across all levels.
                    if (seenLets.contains(c.attribute(u"name"_s)))
                        continue;
                    seenLets.insert(c.attribute(u"name"_s));
                    w->writeEmptyElement(kXsl, u"variable"_s);
                    w->writeAttribute(u"name"_s, c.attribute(u"name"_s));
                    w->writeAttribute(u"select"_s, c.attribute(u"value"_s));
                } else if (kind == u"assert" || kind == u"report") {
                    const QString test = c.attribute(u"test"_s);
                    w->writeStartElement(kXsl, u"if"_s);
                    // An assert speaks up when its test is false, a report when it is true. For an
                    // assert with the test "a = b" the condition written is "not(a = b)".
                    w->writeAttribute(
                        u"test"_s, kind == u"assert" ? u"not("_s + test + u')' : test);
                    w->writeStartElement(kXsl, u"text"_s);
                    // checkSchematron() looks for this prefix in the output, so the two must
                    // change together.
                    w->writeCharacters(u"FAIL|"_s + pattern + u'|');
                    w->writeEndElement();
                    w->writeEmptyElement(kXsl, u"value-of"_s);
                    // The path of names runs from the outermost element down to the node, for
                    // example Invoice/cbc:ID. It holds no positions, so repeated siblings read
                    // alike.
                    w->writeAttribute(u"select"_s,
                        u"string-join(for $n in ancestor-or-self::node()[not(self::document-node())] return name($n), '/')"_s);
                    w->writeStartElement(kXsl, u"text"_s);
                    w->writeCharacters(u"|"_s);
                    w->writeEndElement();
                    message(c);
                    // The line feed needs xsl:text, because a text node of nothing but blanks is
                    // stripped from a style sheet.
                    w->writeStartElement(kXsl, u"text"_s);
                    w->writeCharacters(u"\n"_s);
                    w->writeEndElement();
                    w->writeEndElement();
                }
            }
        }

        // The mode keeps the patterns apart: a node taken by a rule of one pattern is still open
        // to the rules of the others.
        void pattern(const QString &mode, const QList<QDomElement> &rules)
        {
            // Nodes no rule of the pattern takes are only walked through.
            w->writeStartElement(kXsl, u"template"_s);
            w->writeAttribute(u"match"_s, u"/|*"_s);
            w->writeAttribute(u"mode"_s, mode);
            w->writeAttribute(u"priority"_s, u"-100"_s);
            w->writeEmptyElement(kXsl, u"apply-templates"_s);
            w->writeAttribute(u"select"_s, u"@*|*"_s);
            w->writeAttribute(u"mode"_s, mode);
            w->writeEndElement();
            // Attributes are walked too, since a rule's context may be an attribute. Without this
            // empty template the built-in one would copy the value of each unmatched attribute
            // into the text output.
            w->writeStartElement(kXsl, u"template"_s);
            w->writeAttribute(u"match"_s, u"@*"_s);
            w->writeAttribute(u"mode"_s, mode);
            w->writeAttribute(u"priority"_s, u"-100"_s);
            w->writeEndElement();
            // The first rule of a pattern whose context matches a node is the one that fires.
            int priority = 10000;
            for (const QDomElement &rule : rules) {
                w->writeStartElement(kXsl, u"template"_s);
                w->writeAttribute(u"match"_s, rule.attribute(u"context"_s));
                w->writeAttribute(u"mode"_s, mode);
                // XSLT applies the matching template of the highest priority, so counting down
                // turns order into precedence: three rules get 10000, 9999 and 9998. The walking
                // templates at -100 stay beneath them.
                w->writeAttribute(u"priority"_s, QString::number(priority--));
                // A new set for each rule, because the variables are local to its template and
                // another rule may use the same names.
                QSet<QString> lets;
                body(rule, mode, lets);
                // The walk goes on below a node that fired a rule; otherwise its children and
                // attributes would go unchecked in this pattern.
                w->writeEmptyElement(kXsl, u"apply-templates"_s);
                w->writeAttribute(u"select"_s, u"@*|*"_s);
                w->writeAttribute(u"mode"_s, mode);
                w->writeEndElement();
            }
        }
    };

    // VP_SAXON_JAR is taken as it stands when it is not empty, and only otherwise are the usual
    // places of the Linux packages tried. An empty result means that no jar was found.
    QString findSaxon()
    {
        const QString fromEnv = qEnvironmentVariable("VP_SAXON_JAR");
        if (!fromEnv.isEmpty())
            return fromEnv;
        for (const QString &candidate :
            { u"/usr/share/java/Saxon-HE.jar"_s, u"/usr/share/java/saxon9he.jar"_s }) {
            if (QFileInfo::exists(candidate))
                return candidate;
        }
        return QString();
    }

    // Blocks until the program ends, with 10 seconds to start and 180 to finish. A program that is
    // missing, too slow or crashed leaves both flags false, while a finished one with a non-zero
    // exit code has ran set and passed not, so callers can tell a broken setup from a bad
    // document.
    CheckResult run(const QString &program, const QStringList &args)
    {
        QProcess process;
        // xmllint writes its messages to standard error and Saxon the result to standard output;
        // merged, both end up in the one output text.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        CheckResult result;
        if (!process.waitForStarted(10000) || !process.waitForFinished(180000)) {
            result.output = program + u": "_s + process.errorString();
            return result;
        }
        result.ran = process.exitStatus() == QProcess::NormalExit;
        result.output = QString::fromUtf8(process.readAll());
        result.passed = result.ran && process.exitCode() == 0;
        return result;
    }

} // namespace

QString validationFolder()
{
    // The name stands for two things: an environment variable read at run time and a macro fixed
    // at build time. The variable wins when it is not empty.
    const QString fromEnv = qEnvironmentVariable("VP_VALIDATION_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(VP_VALIDATION_DIR) : fromEnv;
}

bool unzipAll(const QString &archive, const QString &folder, QString *why)
{
    int error = 0;
    // The archive is only read, so the deleter discards the handle instead of closing it, which
    // frees it without writing on each way out. unique_ptr does not call the deleter for a null
    // handle.
    std::unique_ptr<zip_t, void (*)(zip_t *)> za(
        zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error),
        [](zip_t *z) { zip_discard(z); });
    if (!za) {
        *why = u"cannot open "_s + archive;
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(za.get(), zip_uint64_t(i), 0, &st);
        const QString name = QString::fromUtf8(st.name);
        // Names that could lead out of the folder are passed over without an error. It is a plain
        // text test, so a name like "a..b.xml" is skipped as well.
        if (name.contains(u"..") || name.startsWith(u'/'))
            continue;
        const QString target = folder + u'/' + name;
        // A name that ends in a slash is a folder entry and has no data to copy.
        if (name.endsWith(u'/')) {
            QDir().mkpath(target);
            continue;
        }
        // An archive may list a file before its folder or leave folders out altogether, so the
        // parent is made for each file; mkpath() also succeeds when it already exists.
        QDir().mkpath(QFileInfo(target).absolutePath());
        zip_file_t *zf = zip_fopen_index(za.get(), zip_uint64_t(i), 0);
        QFile out(target);
        if (!zf || !out.open(QIODevice::WriteOnly)) {
            *why = u"cannot unpack "_s + name;
            return false;
        }
        char buffer[65536];
        zip_int64_t n;
        while ((n = zip_fread(zf, buffer, sizeof buffer)) > 0)
            out.write(buffer, n);
        zip_fclose(zf);
    }
    return true;
}

QString compileSchematron(const QString &schematronFile, QString *why)
{
    QDomDocument doc;
    if (!loadXml(schematronFile, doc, why))
        return QString();
    QDomElement root = doc.documentElement();
    // QDomElement is a handle onto the document's own data, so the includes are replaced in doc
    // itself and the steps below read the expanded tree through root.
    if (!resolveIncludes(doc, root, QFileInfo(schematronFile).absolutePath(), why))
        return QString();

    QList<QPair<QString, QString>> ns;
    Compiler compiler;
    // Has to come after the includes, which may bring namespaces and abstract rules of their own,
    // and before writing starts, because a rule may extend an abstract rule that stands further
    // down.
    collect(root, ns, compiler.abstracts);

    QString text;
    QXmlStreamWriter w(&text);
    compiler.w = &w;
    w.writeStartDocument();
    // Declared ahead of the start tag so that the root element already takes the xsl prefix;
    // otherwise the writer would make up a prefix for it.
    w.writeNamespace(kXsl, u"xsl"_s);
    w.writeStartElement(kXsl, u"stylesheet"_s);
    w.writeAttribute(u"version"_s, u"2.0"_s);
    w.writeNamespace(u"http://www.w3.org/2001/XMLSchema"_s, u"xs"_s);
    // The prefixes occur inside match, select and test expressions, which are plain text to the
    // writer. It cannot declare them by itself, so each one is declared on the root.
    for (const auto &[prefix, uri] : ns)
        w.writeNamespace(uri, prefix);
    // With text output the result carries no XML declaration, and it stays empty when no assertion
    // fails.
    w.writeEmptyElement(kXsl, u"output"_s);
    w.writeAttribute(u"method"_s, u"text"_s);

    // The schema's own lets are parameters ("type" chooses e-invoice or e-archive rules); the
    // lets of patterns (the code lists) are global variables.
    QList<QPair<QString, QList<QDomElement>>> patterns;
    QList<QDomElement> loose;
    // Names already declared at the top level. XSLT takes two global variables or parameters of
    // one name as an error, so a let that comes again in a later pattern is left out and the first
    // one serves all patterns.
    QSet<QString> globals;
    for (const QDomElement &c : schChildren(root)) {
        if (c.localName() == u"let") {
            w.writeEmptyElement(kXsl, u"param"_s);
            w.writeAttribute(u"name"_s, c.attribute(u"name"_s));
            w.writeAttribute(u"select"_s, c.attribute(u"value"_s));
            globals.insert(c.attribute(u"name"_s));
        } else if (c.localName() == u"rule" && c.attribute(u"abstract"_s) != u"true") {
            loose.append(c);
        } else if (c.localName() == u"pattern") {
            QList<QDomElement> rules;
            for (const QDomElement &p : schChildren(c)) {
                if (p.localName() == u"let" && !globals.contains(p.attribute(u"name"_s))) {
                    w.writeEmptyElement(kXsl, u"variable"_s);
                    w.writeAttribute(u"name"_s, p.attribute(u"name"_s));
                    w.writeAttribute(u"select"_s, p.attribute(u"value"_s));
                    globals.insert(p.attribute(u"name"_s));
                } else if (p.localName() == u"rule" && p.attribute(u"abstract"_s) != u"true") {
                    rules.append(p);
                }
            }
            // A pattern without an id is named by the count of those kept before it, p0 if it is
            // the first. One that holds only abstract rules is dropped and uses up no number.
            if (!rules.isEmpty())
                patterns.append({ c.attribute(u"id"_s, u"p%1"_s.arg(patterns.size())), rules });
        }
    }
    if (!loose.isEmpty())
        patterns.append({ u"general"_s, loose });

    // This template has no mode, so the transformation starts here. Each pattern then walks the
    // whole document in its own mode, which groups the failures by pattern.
    w.writeStartElement(kXsl, u"template"_s);
    w.writeAttribute(u"match"_s, u"/"_s);
    for (const auto &[id, rules] : patterns) {
        w.writeEmptyElement(kXsl, u"apply-templates"_s);
        w.writeAttribute(u"select"_s, u"."_s);
        w.writeAttribute(u"mode"_s, id);
    }
    w.writeEndElement();
    for (const auto &[id, rules] : patterns)
        compiler.pattern(id, rules);
    w.writeEndElement();
    w.writeEndDocument();
    return text;
}

// Has to succeed before the methods that read m_ublRoot, m_compiled or m_saxonJar are used;
// checkXsd() with a schema path reads none of them. Files and tools are looked for first, so a
// machine that lacks one gets its reason before anything is unpacked.
bool EfPackages::prepare(QString *why)
{
    const QString gib = validationFolder() + u"/gib/"_s;
    const QString ublZip = gib + u"UBL-TR1.2.1_Paketi.zip"_s;
    const QString efZip = gib + u"e-FaturaPaketi-20231228.zip"_s;
    if (!QFileInfo::exists(ublZip) || !QFileInfo::exists(efZip)) {
        *why = u"the official packages are not in "_s + gib;
        return false;
    }
    if (QStandardPaths::findExecutable(u"xmllint"_s).isEmpty()) {
        *why = u"xmllint is not installed (libxml2-utils)"_s;
        return false;
    }
    m_saxonJar = findSaxon();
    if (m_saxonJar.isEmpty() || QStandardPaths::findExecutable(u"java"_s).isEmpty()) {
        *why = u"Saxon-HE or java is not installed (libsaxonhe-java, default-jre-headless)"_s;
        return false;
    }
    if (!m_dir.isValid()) {
        *why = u"no temporary folder"_s;
        return false;
    }
    // Each package gets a folder of its own, so files of the same name cannot overwrite each other
    // and each search below stays within one package.
    if (!unzipAll(ublZip, m_dir.path() + u"/ubltr"_s, why)
        || !unzipAll(efZip, m_dir.path() + u"/efatura"_s, why))
        return false;
    QDirIterator xsd(m_dir.path() + u"/ubltr"_s, { u"UBL-Invoice-2.1.xsd"_s }, QDir::Files,
        QDirIterator::Subdirectories);
    if (!xsd.hasNext()) {
        *why = u"UBL-Invoice-2.1.xsd is not in the package"_s;
        return false;
    }
    // Two steps up from the schema's folder: from xsdrt/maindoc this is the folder that holds
    // xsdrt, and invoiceXsd(), schemaFile() and packageXml() build their paths from it.
    m_ublRoot = QFileInfo(xsd.next()).absolutePath() + u"/../.."_s;
    // The envelope schemas import the main documents from their own folder (the user-list schema
    // they import too is not needed for invoices and answers; xmllint skips it).
    QDirIterator envelope(m_dir.path() + u"/efatura"_s, { u"PackageProxy_1_2.xsd"_s }, QDir::Files,
        QDirIterator::Subdirectories);
    if (envelope.hasNext()) {
        const QDir from = QFileInfo(envelope.next()).absoluteDir();
        // schemaFile() works here only because m_ublRoot is already set. QFile::copy() does not
        // overwrite, so a schema that is already in the folder is kept.
        for (const QString &name : from.entryList({ u"*.xsd"_s }, QDir::Files))
            QFile::copy(from.filePath(name), schemaFile(name));
    }
    QDirIterator sch(m_dir.path() + u"/efatura"_s, { u"UBL-TR_Main_Schematron.xml"_s }, QDir::Files,
        QDirIterator::Subdirectories);
    if (!sch.hasNext()) {
        *why = u"UBL-TR_Main_Schematron.xml is not in the package"_s;
        return false;
    }
    const QString xslt = compileSchematron(sch.next(), why);
    if (xslt.isEmpty())
        return false;
    m_compiled = m_dir.path() + u"/schematron.xsl"_s;
    // Saxon reads the style sheet from a path. Leaving the function closes the file and so flushes
    // it, before a check can use it.
    QFile out(m_compiled);
    if (!out.open(QIODevice::WriteOnly) || out.write(xslt.toUtf8()) < 0) {
        *why = u"cannot write "_s + m_compiled;
        return false;
    }
    return true;
}

QString EfPackages::invoiceXsd() const
{
    return m_ublRoot + u"/xsdrt/maindoc/UBL-Invoice-2.1.xsd"_s;
}

QString EfPackages::schemaFile(const QString &fileName) const
{
    return m_ublRoot + u"/xsdrt/maindoc/"_s + fileName;
}

QString EfPackages::packageXml(const QString &fileName) const
{
    return m_ublRoot + u"/xml/"_s + fileName;
}

QString EfPackages::eFaturaXml(const QString &fileName) const
{
    // The package's inner folders are not fixed here: the search goes to any depth and takes the
    // first file of that name. An empty string means there is none.
    QDirIterator it(
        m_dir.path() + u"/efatura"_s, { fileName }, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

CheckResult EfPackages::checkXsd(const QString &xmlFile, const QString &schema) const
{
    // --nonet keeps xmllint from fetching schemas over the network, and --noout leaves the
    // document itself out of the output, so only messages remain.
    return run(u"xmllint"_s, { u"--noout"_s, u"--nonet"_s, u"--schema"_s, schema, xmlFile });
}

CheckResult EfPackages::checkXsd(const QString &xmlFile) const
{
    return run(u"xmllint"_s, { u"--noout"_s, u"--nonet"_s, u"--schema"_s, invoiceXsd(), xmlFile });
}

CheckResult EfPackages::checkSchematron(const QString &xmlFile, const QString &type) const
{
    QStringList args { u"-cp"_s, m_saxonJar, u"net.sf.saxon.Transform"_s, u"-s:"_s + xmlFile,
        u"-xsl:"_s + m_compiled };
    // An argument of the form name=value sets a top-level parameter of the style sheet. Without it
    // the parameter keeps the value that the schema's own let gives it.
    if (!type.isEmpty())
        args << u"type="_s + type;
    CheckResult result = run(u"java"_s, args);
    // Saxon exits with 0 once the transformation has run, whatever the assertions found, so
    // failures have to be read from the text. ran stays true, as the checker itself did its work.
    if (result.passed && result.output.contains(u"FAIL|"))
        result.passed = false;
    return result;
}

} // namespace vp::test
