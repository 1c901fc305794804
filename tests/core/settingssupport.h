// What the tests of the settings editor and the log viewer share: password answers, a data
// module on the test database, and a deleted record whose content LOG holds.
#pragma once

#include "tests/core/coresupport.h"

#include <QSqlQuery>

#include <memory>

namespace vp::test {

/// Answers the password prompts from a list (cancelled when none is left).
class PasswordInteraction : public ScriptedInteraction
{
public:
    bool askPassword(const QString &caption, QString &typed) override
    {
        captions << caption;
        if (passwords.isEmpty())
            return false;
        const auto answer = passwords.takeFirst();
        typed = answer.second;
        return answer.first;
    }
    /// Confirmed or cancelled, with the typed text.
    QList<QPair<bool, QString>> passwords;
};

/// A data module on the test database, with CONFIG and LOG, that asks through
/// PasswordInteraction.
struct EditorFixture
{
    std::unique_ptr<TestDatabase> db;
    QTemporaryDir dataDir;
    PasswordInteraction ui;
    std::unique_ptr<TFSDM> sdm;

    void start()
    {
        vp::setThisProgramIdentity();
        vp::setDataFolder(dataDir.path());
        db->writeConnectionFile(dataDir.path());
        sdm = std::make_unique<TFSDM>(ui);
        sdm->setDatabaseNames(db->settings().names);
        sdm->DB.ensureOpen();
        for (const vp::TableDef &t : { vp::tables::config(), vp::tables::log() })
            vp::ensureTable(sdm->DB, t);
    }
};

/// A table keyed by a plain integer, with the kinds the put-back writes differently.
inline vp::TableDef restoreTable()
{
    using vp::ColumnKind;
    return { QStringLiteral("TGERIAL"),
        { { QStringLiteral("KAYITID"), ColumnKind::Integer },
            { QStringLiteral("KODU"), ColumnKind::Text, 20 },
            { QStringLiteral("AKTIF"), ColumnKind::Boolean },
            { QStringLiteral("TARIH"), ColumnKind::DateTime },
            { QStringLiteral("SAAT"), ColumnKind::DateTime },
            { QStringLiteral("TUTAR"), ColumnKind::Float },
            { QStringLiteral("ACIKLAMA"), ColumnKind::Text, 50 } } };
}

struct LoggedRow
{
    QString operation;
    QString table;
    QString content;
};

inline LoggedRow lastLogRow(TCorvanaDB &db)
{
    QSqlQuery q
        = db.query(QStringLiteral("SELECT ISLEM, [TABLE], ICERIK1 FROM LOG ORDER BY LOGID DESC"));
    if (!q.next())
        return {};
    return { q.value(0).toString(), q.value(1).toString(), q.value(2).toString() };
}

/// Inserts the row 7 of TGERIAL and deletes it through a dataset, which logs its content.
inline LoggedRow deletedRow(TFSDM &sdm)
{
    vp::ensureTable(sdm.DB, restoreTable());
    sdm.DB.execute(QStringLiteral(
        "INSERT INTO TGERIAL (KAYITID, KODU, AKTIF, TARIH, SAAT, TUTAR, ACIKLAMA) "
        "VALUES (7, N'Ağaç', 1, '2024-05-17 10:30:00', '1899-12-30 14:05:00', 12.5, 'a:b')"));
    sdm.DB.eUserCode = QStringLiteral("ADMIN");
    TDDSet ds(nullptr, &sdm);
    ds.eTableName = QStringLiteral("TGERIAL");
    ds.addFields(restoreTable());
    ds.open();
    ds.deleteRecord();
    return lastLogRow(sdm.DB);
}

} // namespace vp::test

#define VP_EDITOR_FIXTURE(fx, engine)                                                              \
    VP_TEST_DATABASE(fx##Db, engine);                                                              \
    vp::test::EditorFixture fx;                                                                    \
    fx.db = std::move(fx##Db);                                                                     \
    VP_VERIFY_SQL(fx.start());
