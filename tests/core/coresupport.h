// What the core tests share: answers to the data module's questions and a module on a test database.
#pragma once

#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/tabledefs.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "tests/support/testdatabase.h"

#include <QStringList>

#include <memory>

namespace vp::test {

/// Records every message and answers questions from a list.
class ScriptedInteraction : public vp::UserInteraction
{
public:
    void showMessage(vp::MessageKind, const QString &text) override { messages << text; }
    bool confirm(const QString &text) override
    {
        messages << text;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void setStatusText(const QString &text) override { statusTexts << text; }
    bool chooseDatabase() override
    {
        ++databaseChoices;
        return false;
    }

    QStringList messages;
    QStringList statusTexts;
    QList<bool> answers;
    int databaseChoices = 0;
};

/// A shared data module whose connection file reaches the test database, with the tables that
/// the connections' own logs need.
struct CoreFixture
{
    std::unique_ptr<TestDatabase> db;
    QTemporaryDir dataDir;
    ScriptedInteraction ui;
    std::unique_ptr<TFSDM> sdm;

    void start()
    {
        vp::setThisProgramIdentity();
        vp::setDataFolder(dataDir.path());
        db->writeConnectionFile(dataDir.path());
        sdm = std::make_unique<TFSDM>(ui);
        vp::sql::DatabaseNames names = db->settings().names;
        sdm->SetDatabaseNames(names);
        sdm->DB.ensureOpen();
        vp::ensureTable(sdm->DB, vp::tables::config());
        vp::ensureTable(sdm->DB, vp::tables::log());
        sdm->DBSetup.ensureOpen();
        vp::ensureTable(sdm->DBSetup, vp::tables::transactionLog());
        vp::ensureTable(sdm->DBSetup, vp::tables::transactionSqls());
    }
};

} // namespace vp::test

/// Declares `fx`, a started CoreFixture on `engine` (skipped like VP_TEST_DATABASE).
#define VP_CORE_FIXTURE(fx, engine)                                                                \
    VP_TEST_DATABASE(fx##Db, engine);                                                              \
    vp::test::CoreFixture fx;                                                                      \
    fx.db = std::move(fx##Db);                                                                     \
    VP_VERIFY_SQL(fx.start());
