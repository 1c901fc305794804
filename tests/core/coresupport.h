// What the core tests share: answers to the data module's questions and a module on a test
// database.
#pragma once

#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/tabledefs.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "tests/support/testdatabase.h"

#include <QPoint>
#include <QSize>
#include <QStringList>

#include <memory>
#include <optional>

namespace vp::test {

/// Records every message and answers questions from a list.
class ScriptedInteraction : public vp::UserInteraction
{
public:
    void showMessage(vp::MessageKind kind, const QString &text) override
    {
        messages << text;
        kinds << kind;
    }
    bool confirm(const QString &text) override
    {
        messages << text;
        kinds << vp::MessageKind::Confirmation;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    /// Recorded like a question, with its caption; answered from threeWayAnswers (Cancel when
    /// none is left).
    vp::DialogAnswer askYesNoCancel(const QString &caption, const QString &text) override
    {
        messages << text;
        kinds << vp::MessageKind::Confirmation;
        captions << caption;
        return threeWayAnswers.isEmpty() ? vp::DialogAnswer::Cancel : threeWayAnswers.takeFirst();
    }
    /// The masked password prompt: answered from passwordAnswers in turn, then with
    /// passwordAnswer every time (cancelled when there is neither); the captions are kept.
    bool askPassword(const QString &caption, QString &typed) override
    {
        passwordPrompts << caption;
        passwordCaptions << caption;
        if (!passwordAnswers.isEmpty()) {
            typed = passwordAnswers.takeFirst();
            return true;
        }
        if (!passwordAnswer)
            return false;
        typed = *passwordAnswer;
        return true;
    }
    /// Answered from textAnswers (cancelled when none is left); "caption/label" is kept.
    bool askText(const QString &caption, const QString &label, QString &text) override
    {
        textPrompts << caption + u'/' + label;
        if (textAnswers.isEmpty())
            return false;
        text = textAnswers.takeFirst();
        return true;
    }
    void setStatusText(const QString &text) override { statusTexts << text; }
    void setStatusPanelText(int panel, const QString &text) override
    {
        panelTexts << qMakePair(panel, text);
        UserInteraction::setStatusPanelText(panel, text);
    }
    QSize mainWindowSize() const override { return windowSize; }
    void showHint(
        const QPoint &at, const QString &caption, int maxWidth, const QString &text) override
    {
        hints << Hint { at, caption, maxWidth, text };
        hintVisible = true;
    }
    void hideHint() override { hintVisible = false; }
    bool rightToLeft() const override { return layoutRightToLeft; }
    void applySkin(const QString &skinName, bool nativeStyle) override
    {
        skins << (nativeStyle ? QStringLiteral("Native") : skinName);
    }
    bool chooseDatabase() override
    {
        ++databaseChoices;
        return false;
    }
    /// The wait form: its texts, and whether it is on the screen.
    void showWaitForm(const QString &text) override
    {
        waitFormTexts << text;
        waitFormShown = true;
    }
    void hideWaitForm() override { waitFormShown = false; }
    /// The mail form: recorded with what it was given, answered with mailAnswer (given up when
    /// there is none).
    bool composeMail(vp::MailDraft &draft) override
    {
        mailDrafts << draft;
        if (!mailAnswer)
            return false;
        draft = *mailAnswer;
        return true;
    }

    /// The check-list chooser: the rows and ticks it was shown, answered with pickAnswer
    /// (cancelled when there is none).
    bool pickFromList(const QStringList &rows, QList<bool> &ticks) override
    {
        pickedRows = rows;
        pickedTicks = ticks;
        if (!pickAnswer)
            return false;
        ticks = *pickAnswer;
        return true;
    }

    QStringList passwordCaptions;
    std::optional<QString> passwordAnswer;
    QStringList messages;
    /// The kind of each entry of messages, in the same order.
    QList<vp::MessageKind> kinds;
    QStringList captions;
    QStringList statusTexts;
    QList<bool> answers;
    QList<vp::DialogAnswer> threeWayAnswers;
    QStringList passwordAnswers;
    QStringList passwordPrompts;
    QStringList textAnswers;
    QStringList textPrompts;
    QStringList pickedRows;
    QList<bool> pickedTicks;
    std::optional<QList<bool>> pickAnswer;
    int databaseChoices = 0;
    QStringList waitFormTexts;
    bool waitFormShown = false;
    QList<vp::MailDraft> mailDrafts;
    std::optional<vp::MailDraft> mailAnswer;
    QList<QPair<int, QString>> panelTexts;
    struct Hint
    {
        QPoint at;
        QString caption;
        int maxWidth = 0;
        QString text;
    };
    QList<Hint> hints;
    bool hintVisible = false;
    QSize windowSize;
    bool layoutRightToLeft = false;
    /// The skins handed over to be applied; "Native" for the platform's own style.
    QStringList skins;
};

/// Set-up database tables that the data module's creation and datasets reach; their own upkeep
/// comes with the database choice.
inline vp::TableDef langCodeTable()
{
    return { QStringLiteral("LANGCODE"),
        { { QStringLiteral("LANGCODE"), vp::ColumnKind::Text, 3 },
            { QStringLiteral("LANGNAME"), vp::ColumnKind::Text, 20 } } };
}
inline vp::TableDef locationsTable()
{
    return { QStringLiteral("LOCATIONS"),
        { { QStringLiteral("ID"), vp::ColumnKind::AutoInc },
            { QStringLiteral("NAME"), vp::ColumnKind::Text, 50 },
            { QStringLiteral("REFID"), vp::ColumnKind::Integer },
            { QStringLiteral("REFTYPE"), vp::ColumnKind::SmallInt } } };
}
inline vp::TableDef optionsTable()
{
    return { QStringLiteral("OPTIONS"),
        { { QStringLiteral("ID"), vp::ColumnKind::AutoInc },
            { QStringLiteral("NAME"), vp::ColumnKind::Text, 200 },
            { QStringLiteral("VALUE"), vp::ColumnKind::Text, 50 },
            { QStringLiteral("SECTION"), vp::ColumnKind::Text, 200 },
            { QStringLiteral("CREATED"), vp::ColumnKind::DateTime },
            { QStringLiteral("MODIFIED"), vp::ColumnKind::DateTime },
            { QStringLiteral("ACTIVE"), vp::ColumnKind::Boolean },
            { QStringLiteral("DELETED"), vp::ColumnKind::Boolean } } };
}
inline vp::TableDef citiesTable()
{
    return { QStringLiteral("CITIES"),
        { { QStringLiteral("ID"), vp::ColumnKind::AutoInc },
            { QStringLiteral("COUNTRY_CODE"), vp::ColumnKind::Text, 10 },
            { QStringLiteral("NAME"), vp::ColumnKind::Text, 10 },
            { QStringLiteral("CODE"), vp::ColumnKind::Text, 10 } } };
}
/// No layout of DESIGNES is given anywhere: a key, the form it belongs to and the stored design.
inline vp::TableDef designesTable()
{
    return { QStringLiteral("DESIGNES"),
        { { QStringLiteral("ID"), vp::ColumnKind::AutoInc },
            { QStringLiteral("FORMADI"), vp::ColumnKind::Text, 100 },
            { QStringLiteral("DESIGN"), vp::ColumnKind::Memo } } };
}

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
        sdm->setDatabaseNames(names);
        sdm->DB.ensureOpen();
        for (const vp::TableDef &t : { vp::tables::config(), vp::tables::log(), vp::tables::doviz(),
                 vp::tables::dovizisl(), vp::tables::ptarih() })
            vp::ensureTable(sdm->DB, t);
        sdm->DBSetup.ensureOpen();
        for (const vp::TableDef &t : { vp::tables::transactionLog(), vp::tables::transactionSqls(),
                 langCodeTable(), locationsTable(), optionsTable(), citiesTable() })
            vp::ensureTable(sdm->DBSetup, t);
        if (create)
            sdm->DataModuleCreate();
    }

    /// Whether start() runs the module's creation; off for the tests of single routines, which
    /// count the rows they write.
    bool create = false;
};

} // namespace vp::test

/// Declares `fx`, a started CoreFixture on `engine` (skipped like VP_TEST_DATABASE).
#define VP_CORE_FIXTURE(fx, engine)                                                                \
    VP_TEST_DATABASE(fx##Db, engine);                                                              \
    vp::test::CoreFixture fx;                                                                      \
    fx.db = std::move(fx##Db);                                                                     \
    VP_VERIFY_SQL(fx.start());

/// Declares `fx`, a CoreFixture on `engine` whose module has run its creation.
#define VP_CREATED_CORE_FIXTURE(fx, engine)                                                        \
    VP_TEST_DATABASE(fx##Db, engine);                                                              \
    vp::test::CoreFixture fx;                                                                      \
    fx.db = std::move(fx##Db);                                                                     \
    fx.create = true;                                                                              \
    VP_VERIFY_SQL(fx.start());
