/*
 * Rewrites the schemas of a service description by text replacement into a set that refers to
 * local files, then validates request bodies against it. The first function writes the numbered
 * files and gives the path of xsd0.xsd, which serves as the schema argument of the second. That
 * one writes each body to a file in the folder, runs xmllint on it and stops at the first failure.
 */
#include "uyumsoftdescription.h"

#include "efvalidation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vp::test {

QString writeUyumSoftRequestSchema(const QString &folder, QString *why)
{
    const QString source = validationFolder() + u"/wsdl/uyumsoft"_s;
    if (!QFile::exists(source + u"/BasicIntegration7.xsd"_s)) {
        *why = u"the service description is not beside the checkout"_s;
        return {};
    }
    // xsd0..xsd8 of the description, by the namespace each one declares.
    const QStringList files { u"BasicIntegration7"_s, u"BasicIntegration8"_s,
        u"BasicIntegration5"_s, u"BasicIntegration6"_s, u"BasicIntegration3"_s,
        u"BasicIntegration4"_s, u"BasicIntegration1"_s, u"BasicIntegration2"_s,
        u"BasicIntegration"_s };
    // The place in the list is the number in the written name: BasicIntegration8 stands second and
    // becomes xsd1.xsd. The order must match the numbers the imports use.
    for (const QString &f : files) {
        QFile in(source + u'/' + f + u".xsd"_s);
        if (!in.open(QIODevice::ReadOnly)) {
            *why = in.fileName() + u": "_s + in.errorString();
            return {};
        }
        QString text = QString::fromUtf8(in.readAll());
        // A location ending in "?xsd=xsd3" becomes "xsd3.xsd", a file in the same folder, so the
        // imports resolve without the network.
        text.replace(QRegularExpression(u"schemaLocation=\"[^\"]*\\?xsd=xsd(\\d)\""_s),
            u"schemaLocation=\"xsd\\1.xsd\""_s);
        if (f == u"BasicIntegration7"_s) {
            // Only the query's ids: the list queries' ids are repeated in both.
            const QString repeated = u"<xs:element minOccurs=\"0\" maxOccurs=\"unbounded\" "
                                     u"name=\"InvoiceIds\" type=\"xs:string\" />"_s;
            // The search for the ids starts at the type's opening tag and takes the first hit
            // after it. A miss in either search gives -1 and is reported, so a changed description
            // does not slip through unadapted.
            const qsizetype at = text.indexOf(u"<xs:complexType name=\"InvoiceQueryModel\">"_s);
            const qsizetype ids = at < 0 ? -1 : text.indexOf(repeated, at);
            if (ids < 0) {
                *why = u"InvoiceQueryModel's InvoiceIds not found in the description"_s;
                return {};
            }
            text.replace(ids, repeated.size(),
                u"<xs:element minOccurs=\"0\" maxOccurs=\"1\" name=\"InvoiceIds\" "
                u"type=\"tns:ArrayOfString\" />"_s);
            text.replace(u"minOccurs=\"1\" maxOccurs=\"1\" name=\"CreateDateUtc\""_s,
                u"minOccurs=\"0\" maxOccurs=\"1\" name=\"CreateDateUtc\""_s);
            // The ref needs a global invoice element to point to, which is added to
            // BasicIntegration8 below; the two changes belong together.
            text.replace(
                u"minOccurs=\"0\" maxOccurs=\"1\" name=\"invoice\" type=\"q1:InvoiceType\""_s,
                u"minOccurs=\"0\" maxOccurs=\"1\" ref=\"q1:invoice\""_s);
        }
        if (f == u"BasicIntegration8"_s)
            text.replace(u"</xs:schema>"_s,
                u"<xs:element name=\"invoice\" type=\"tns:InvoiceType\" /></xs:schema>"_s);
        if (f == u"BasicIntegration6"_s) {
            // The file's own text is dropped for a single Signature element that takes any
            // content; "skip" tells the validator not to look for declarations of what is inside.
            text = u"<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                   u"targetNamespace=\"http://www.w3.org/2000/09/xmldsig#\" "
                   u"elementFormDefault=\"qualified\"><xs:element "
                   u"name=\"Signature\"><xs:complexType>"
                   u"<xs:sequence><xs:any processContents=\"skip\" minOccurs=\"0\" "
                   u"maxOccurs=\"unbounded\"/></xs:sequence></xs:complexType></xs:element>"
                   u"</xs:schema>"_s;
        }
        QFile out(QDir(folder).filePath(u"xsd%1.xsd"_s.arg(files.indexOf(f))));
        if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0) {
            *why = out.fileName() + u": "_s + out.errorString();
            return {};
        }
    }
    return QDir(folder).filePath(u"xsd0.xsd"_s);
}

QString checkUyumSoftRequests(
    const QString &folder, const QString &schema, const QList<QByteArray> &bodies)
{
    // prepare() is not called, because a check against a given schema path needs only xmllint and
    // none of the packages.
    EfPackages checker;
    int i = 0;
    for (const QByteArray &body : bodies) {
        const QString file = QDir(folder).filePath(u"request%1.xml"_s.arg(++i));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(body) < 0)
            return file + u": "_s + f.errorString();
        // Writes the buffered bytes out before xmllint opens the file.
        f.close();
        const CheckResult r = checker.checkXsd(file, schema);
        if (!r.ran || !r.passed)
            return r.output + QString::fromUtf8(body);
    }
    return {};
}

} // namespace vp::test
