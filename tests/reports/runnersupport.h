// What the tests of the report runners and the report chooser share: a data module that answers
// passwords and typed names from lists, a recording front end and host, designs in the folders.
#pragma once

#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/tddset.h"
#include "core/tfsdm.h"
#include "platform/report/exports.h"
#include "platform/report/frontend.h"
#include "reports/fastreport/reportrunners.h"
#include "reports/fastreport/tffastreport3.h"
#include "reports/reportstate.h"
#include "tests/core/coresupport.h"

#include <QDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace vp::test {

/// Answers the masked prompts and the one-line questions from lists (cancelled when none left).
class AnsweringInteraction : public ScriptedInteraction
{
public:
    // The caption is noted before the list is looked at, so a cancelled prompt is recorded too.
    // Answers leave from the front, so a test queues them in the order the prompts come. On false
    // `typed` stays as the caller passed it.
    bool askPassword(const QString &caption, QString &typed) override
    {
        passwordCaptions << caption;
        if (passwords.isEmpty())
            return false;
        typed = passwords.takeFirst();
        return true;
    }
    // `text` arrives holding the proposed value, which is recorded as the third part of
    // "caption|label|text" before the answer overwrites it.
    bool askText(const QString &caption, const QString &label, QString &text) override
    {
        textQuestions << caption + u'|' + label + u'|' + text;
        if (texts.isEmpty())
            return false;
        text = texts.takeFirst();
        return true;
    }
    // `replaceAll` keeps the value the caller gave it, even when a word is answered.
    bool askReplaceWord(
        const QString &caption, const QString &prompt, QString &text, bool &replaceAll) override
    {
        Q_UNUSED(replaceAll);
        wordQuestions << caption + u'|' + prompt + u'|' + text;
        if (words.isEmpty())
            return false;
        text = words.takeFirst();
        return true;
    }
    QStringList passwords;
    QStringList passwordCaptions;
    QStringList texts;
    QStringList textQuestions;
    QStringList words;
    QStringList wordQuestions;
};

/// A data module on the test database with the tables the runners read; the user at a level.
struct RunnerFixture
{
    // Members are destroyed in reverse order, so `sdm` goes before the `ui` it was built on and
    // before the folder and database it uses. Keep `sdm` last.
    std::unique_ptr<TestDatabase> db;
    QTemporaryDir dataDir;
    AnsweringInteraction ui;
    std::unique_ptr<TFSDM> sdm;

    // `db` must be set before this call, as VP_RUNNER_FIXTURE does. The data folder is set and the
    // connection file written into it before the module is made and opens its connection; the
    // tables then need that open connection.
    void start()
    {
        vp::setThisProgramIdentity();
        vp::setDataFolder(dataDir.path());
        db->writeConnectionFile(dataDir.path());
        sdm = std::make_unique<TFSDM>(ui);
        sdm->setDatabaseNames(db->settings().names);
        sdm->DB.ensureOpen();
        for (const vp::TableDef &t : { vp::tables::config(), vp::tables::log(),
                 vp::tables::ptarih(), vp::tables::subeler(), vp::tables::userd() })
            vp::ensureTable(sdm->DB, t);
        sdm->tSube.setCommandText(QStringLiteral("SELECT * FROM SUBELER"));
        // Login and report state are shared by the whole process, so what an earlier test left is
        // wiped before the user is set up. The rights cache is emptied last, once the new user and
        // rights code are in place.
        vp::loginState().reset();
        vp::loginState().rightLevel = 5;
        vp::loginState().userCode = QStringLiteral("KASA1");
        vp::loginState().rightsCode = QStringLiteral("KASA");
        vp::loginState().userName = QStringLiteral("Ayşe Kasa");
        vp::reportState() = vp::ReportState();
        ClearRightsCache();
    }
    // Resets the shared state so that the next test doesn't start with this user. The body runs
    // before the members are destroyed, so the module still exists here.
    ~RunnerFixture()
    {
        vp::loginState().reset();
        vp::reportState() = vp::ReportState();
    }
};

// Expands to several statements with two declarations, so it belongs directly in a test function's
// body and not under an unbraced `if`. With `fx` as the name it makes `fxDb`, then moves it into
// `fx.db` before start() needs it.
#define VP_RUNNER_FIXTURE(fx, engine)                                                              \
    VP_TEST_DATABASE(fx##Db, engine);                                                              \
    vp::test::RunnerFixture fx;                                                                    \
    fx.db = std::move(fx##Db);                                                                     \
    VP_VERIFY_SQL(fx.start());

/// Records what the screens were asked to show and print; prints always succeed.
class RecordingFrontEnd : public vp::report::ReportFrontEnd
{
public:
    const vp::report::TextMeasurer &textMeasurer() const override { return m_measurer; }
    // The report is only lent for the call, so its dump is kept as text that a test can compare
    // later.
    void showPreview(const vp::report::PreparedReport &report, const PreviewOptions &) override
    {
        previews << report.dump();
    }
    bool print(
        const vp::report::PreparedReport &report, const vp::report::PrintOptions &options) override
    {
        prints << Print { options, report.pageCount(), report.dump() };
        return true;
    }
    bool exportReport(const vp::report::PreparedReport &report, vp::report::ExportKind kind,
        const QString &path, QString *error) override
    {
        // PDF needs painting: the tests only look at the file's presence and the dump.
        if (kind == vp::report::ExportKind::Pdf) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return false;
            // The PDF signature is followed by the dump in UTF-8, so a test can search the file
            // for the report's text.
            f.write("%PDF-1.4\n" + report.dump().toUtf8());
            return true;
        }
        return vp::report::writeExport(report, kind, path, error);
    }
    // Leaves the report untouched and returns false. Both lists grow by one per call, so entry i
    // of `designs` and of `designDatasets` belong to the same call.
    bool design(vp::report::Report &, const DesignOptions &options) override
    {
        designs << options.folder;
        designDatasets << options.datasets;
        return false;
    }

    struct Print
    {
        vp::report::PrintOptions options;
        int pages = 0;
        QString dump;
    };
    QStringList previews;
    QList<Print> prints;
    QStringList designs;
    /// The datasets each design call offered.
    QList<QList<vp::report::DesignDataset>> designDatasets;

private:
    vp::report::FixedTextMeasurer m_measurer;
};

// Answers the runners from preset values and notes what they asked for. A test sets `action` or
// `download` before the run and reads the lists afterwards.
class RecordingHost : public vp::fastreport::ReportRunnerHost
{
public:
    vp::report::ReportFrontEnd *frontEnd() override { return &screens; }
    int chooseReportAction() override
    {
        ++choices;
        return action;
    }
    // Without a `download` function this succeeds but creates no file. A test that needs the file
    // to arrive, or the transfer to fail, supplies one.
    bool downloadFtpFiles(const QString &fileList) override
    {
        downloads << fileList;
        return download ? download(fileList) : true;
    }
    bool uploadFtpFiles(const QString &fileList) override
    {
        uploads << fileList;
        return true;
    }
    bool downloadFtpFolder(const QString &remoteFolder, const QString &localFolder) override
    {
        folders << remoteFolder + u'>' + localFolder;
        return true;
    }

    // frontEnd() hands out a pointer to this member, so the host must outlive whatever keeps that
    // pointer.
    RecordingFrontEnd screens;
    int action = vp::fastreport::ActionShow;
    int choices = 0;
    QStringList downloads;
    QStringList uploads;
    QStringList folders;
    std::function<bool(const QString &)> download;
};

/// Writes the built-in design, changed by `change`, as a design file.
inline void writeDesign(
    TFSDM &sdm, const QString &path, const std::function<void(vp::report::Report &)> &change = {})
{
    // A failed QVERIFY2 below returns from this helper only; the calling test carries on, with the
    // failure recorded.
    TFFastReport3 form(sdm);
    if (change)
        change(form.fr);
    QString error;
    QVERIFY2(form.SaveToFile(path, &error), qPrintable(error));
}

/// The built-in design printing frDB's KODU in its data band.
inline void printsKodu(vp::report::Report &r)
{
    // The object is used without a null check, so the design must still contain Memo4. Meant to be
    // passed to writeDesign() as `change`.
    r.findObject(QStringLiteral("Memo4"))->text = QStringLiteral("[frDB.\"KODU\"]");
}

// Builds one SELECT per value: {"B", "A"} becomes SELECT 'B' AS KODU UNION ALL SELECT 'A' AS KODU
// ORDER BY 1, which reads back as A, B. UNION ALL keeps duplicates. The list needs at least one
// value, and values go between the quotes unescaped, so they can't contain an apostrophe.
inline std::unique_ptr<TDDSet> codes(TFSDM &sdm, const QStringList &values)
{
    QStringList parts;
    for (const QString &v : values)
        parts << QStringLiteral("SELECT '%1' AS KODU").arg(v);
    auto set = std::make_unique<TDDSet>(nullptr, &sdm);
    set->setCommandText(parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1"));
    set->open();
    return set;
}

} // namespace vp::test
