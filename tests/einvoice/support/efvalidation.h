// Checks invoices against the official XSDs (with xmllint) and schematron (with Saxon-HE).
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vp::test {

/// The folder of the outside reference packages, from VP_VALIDATION_DIR or the build's setting.
QString validationFolder();

/// Unpacks every entry of a zip archive below the folder; false with a reason on failure.
bool unzipAll(const QString &archive, const QString &folder, QString *why);

/// Turns an ISO schematron (with its includes and abstract rules) into an XSLT 2 style sheet
/// whose text output holds one "FAIL|pattern|node|message" line per failed assertion.
/// Rules placed outside any pattern are checked as one pattern of their own.
QString compileSchematron(const QString &schematronFile, QString *why);

struct CheckResult
{
    bool ran = false; // the checker itself could run
    bool passed = false;
    QString output;
};

/// The official packages unpacked into a temporary folder, with the schematron compiled once.
class EfPackages
{
public:
    /// False with a reason when the packages or the checkers are not available here.
    bool prepare(QString *why);

    QString invoiceXsd() const;
    /// A main-document schema by file name ("UBL-ApplicationResponse-2.1.xsd"); the envelope
    /// schemas ("PackageProxy_1_2.xsd") sit beside them, so that an envelope is checked together
    /// with its payload.
    QString schemaFile(const QString &fileName) const;
    QString packageXml(const QString &fileName) const;
    /// A sample of the e-invoice package (envelopes, application responses).
    QString eFaturaXml(const QString &fileName) const;

    CheckResult checkXsd(const QString &xmlFile) const;
    CheckResult checkXsd(const QString &xmlFile, const QString &schema) const;
    /// Runs the schematron; type is the schematron's "type" parameter ("earchive"), or empty.
    CheckResult checkSchematron(const QString &xmlFile, const QString &type = QString()) const;

    QString workFolder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_ublRoot;
    QString m_compiled;
    QString m_saxonJar;
};

} // namespace vp::test
