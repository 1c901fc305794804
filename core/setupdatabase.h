// The set-up database NEMRASETUP: its tables, its creation, the language rows and the company
// table.
#pragma once

#include "core/tabledefs.h"

#include <QList>
#include <QString>

class TFSDM;

namespace vp {

namespace tables::setup {
    TableDef options();
    TableDef cities();
    TableDef efaturaFirma();
    TableDef reports();
    /// The reporting tool's definitions as the set-up database keeps them (keyed by REPORTID).
    TableDef rtReports();
    TableDef rtUserRights();
    /// The companies: SIRKETADI is shown at login, SIRKETCS is the connection without its password.
    TableDef sirketler();
    TableDef sirketlerYetki();
    TableDef kdvMuafTanim();
    TableDef faturaTevoran();
    TableDef locations();
    /// Every table of the set-up database, in the order it is created.
    QList<TableDef> all();
} // namespace tables::setup

/// The ten languages written into an empty LANGCODE: code and name.
QList<QPair<QString, QString>> defaultLanguages();

/// Creates NEMRASETUP on the configured server when it is missing (with Turkish_CI_AS and the
/// simple recovery model on SQL Server, as a database file or schema elsewhere), then its tables
/// and the language rows. A failure to create the database is shown once; the table steps then
/// show their own errors. False when the set-up database could not be reached.
bool CreateSetupDatabase(TFSDM &module);

/// The unique dictionary index and the default languages. Refuses with "Tablo bulunamadı önce
/// genel bakımı çalıştırınız." (shown, false) when the set-up database has no LANGCODE.
bool PrepareLanguageTables(TFSDM &module);

/// Creates SIRKETLER in the set-up database and records the main connection as its first
/// company, without the password. Nothing happens when the table exists already; an error is
/// shown. True when the company row was written.
bool CreateCompanyTable(TFSDM &module);

/// Whether a database name, or the name of a database file with its folder and extension, is
/// the set-up database of the configured server: it is never offered or opened as a company.
bool IsSetupDatabase(const TFSDM &module, const QString &name);

/// A main connection string as a shared table or a list may show it: without its password.
QString connectionStringWithoutSecret(const QString &connectionString);

} // namespace vp
