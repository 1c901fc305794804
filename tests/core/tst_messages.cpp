// The message and confirmation procedures, answered by a script, and the SQL panel's trace.
#include "core/sqltrace.h"
#include "tests/core/coresupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using vp::MessageKind;
using Memo = vp::SqlTracePanel::Memo;

// Drives the TFSDM message calls through a ScriptedInteraction, which records kinds, texts and
// captions and hands back prepared answers, so no window is needed. Each test builds its own ui
// and TFSDM, makes a call, then compares what the script recorded and what came back. The later
// tests follow SQL text from AddSqlTrace into the memos of the trace panel: which memo takes a
// line, in what order lines stand, and when a full memo is emptied.
Q_DECLARE_METATYPE(MessageKind)
Q_DECLARE_METATYPE(vp::DialogAnswer)

class TstMessages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The data folder points at a temporary directory, so whatever these tests store there
        // stays out of a real installation. The directory is a member of the test object and
        // therefore lasts for the whole run.
        vp::setThisProgramIdentity();
        vp::setDataFolder(m_dir.path());
    }

    void messageKinds_data()
    {
        QTest::addColumn<int>("procedure");
        QTest::addColumn<MessageKind>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ShowMessageForm") << 0 << MessageKind::Information << u"Kayıt bulunamadı"_s;
        // Each placeholder takes the next list entry: 3 fills %d and A01 fills %s, while the
        // quotes belong to the format itself.
        QTest::newRow("ShowMessageFmt") << 1 << MessageKind::Information << u"3 kart: 'A01'"_s;
        QTest::newRow("ShowWarningMessage") << 2 << MessageKind::Warning << u"Kayıt bulunamadı"_s;
    }
    void messageKinds()
    {
        QFETCH(int, procedure);
        QFETCH(MessageKind, kind);
        QFETCH(QString, expected);
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        // The number in the data row picks the procedure; whatever is neither 0 nor 1 ends in
        // ShowWarningMessage.
        if (procedure == 0)
            sdm.ShowMessageForm(u"Kayıt bulunamadı"_s);
        else if (procedure == 1)
            sdm.ShowMessageFmt(u"%d kart: '%s'"_s, { 3, u"A01"_s });
        else
            sdm.ShowWarningMessage(u"Kayıt bulunamadı"_s);
        // Comparing whole lists also proves that the message was shown exactly once.
        QCOMPARE(ui.messages, QStringList { expected });
        QCOMPARE(ui.kinds, QList<MessageKind> { kind });
    }

    void errorMessageAbortsSilently()
    {
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        bool after = false;
        // ShowMessageAndAbort leaves the lambda at once, and runAbortable turns that into a false
        // result instead of letting it reach the test. The flag "after" would become true if
        // control ever returned to the line behind the call.
        const bool ranToEnd = vp::runAbortable([&] {
            sdm.ShowMessageAndAbort(u"Kart bloke !"_s);
            after = true;
        });
        QVERIFY(!ranToEnd);
        QVERIFY(!after);
        // The abort adds no second message: the one error text is all the user sees.
        QCOMPARE(ui.messages, QStringList { u"Kart bloke !"_s });
        QCOMPARE(ui.kinds, QList<MessageKind> { MessageKind::Error });
    }

    void confirmations_data()
    {
        QTest::addColumn<bool>("formatted");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("expected");
        QTest::newRow("evet") << false << QList<bool> { true } << true;
        QTest::newRow("hayir") << false << QList<bool> { false } << false;
        // A box closed with the window's button answers like "&Hayır": the script has no answer.
        QTest::newRow("closed") << false << QList<bool> {} << false;
        QTest::newRow("fmt-evet") << true << QList<bool> { true } << true;
        QTest::newRow("fmt-hayir") << true << QList<bool> { false } << false;
    }
    void confirmations()
    {
        QFETCH(bool, formatted);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, expected);
        vp::test::ScriptedInteraction ui;
        ui.answers = answers;
        TFSDM sdm(ui);
        // Both branches must produce the same text, "A01 silinsin mi ?", so one expected message
        // serves the plain and the formatted rows.
        const bool answer = formatted ? sdm.ConfirmMessageFmt(u"%s silinsin mi ?"_s, { u"A01"_s })
                                      : sdm.ConfirmMessage(u"A01 silinsin mi ?"_s);
        QCOMPARE(answer, expected);
        QCOMPARE(ui.messages, QStringList { u"A01 silinsin mi ?"_s });
        QCOMPARE(ui.kinds, QList<MessageKind> { MessageKind::Confirmation });
    }

    void threeWayQuestion_data()
    {
        QTest::addColumn<vp::DialogAnswer>("answer");
        QTest::addColumn<bool>("expected");
        QTest::newRow("yes") << vp::DialogAnswer::Yes << true;
        QTest::newRow("no") << vp::DialogAnswer::No << false;
        // No and Cancel both come back as false, so a caller of AskYesNoCancel cannot tell them
        // apart; only Yes gives true.
        QTest::newRow("cancel") << vp::DialogAnswer::Cancel << false;
    }
    void threeWayQuestion()
    {
        QFETCH(vp::DialogAnswer, answer);
        QFETCH(bool, expected);
        vp::test::ScriptedInteraction ui;
        ui.threeWayAnswers = { answer };
        TFSDM sdm(ui);
        QCOMPARE(sdm.AskYesNoCancel(u"Değişiklikler kaydedilsin mi ?"_s), expected);
        // This question carries the application title as its caption, and the exact list shows
        // that it was asked once.
        QCOMPARE(ui.captions, QStringList { vp::ApplicationTitle.toString() });
        QCOMPARE(ui.messages, QStringList { u"Değişiklikler kaydedilsin mi ?"_s });
        // The program's own dialog was not asked.
        QVERIFY(ui.answers.isEmpty());
    }

    void traceTarget_data()
    {
        QTest::addColumn<bool>("pageControl");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("error");
        // Target 0 stands for the Sql memo, 1 for the SqlError memo and -1 for a line that neither
        // of them takes.
        QTest::addColumn<int>("target");
        QTest::newRow("no-pages/entry") << false << 0 << false << 0;
        // Without pages an error has no memo of its own and joins the ordinary entries in Sql.
        QTest::newRow("no-pages/error") << false << 0 << true << 0;
        QTest::newRow("page0/entry") << true << 0 << false << 0;
        // With pages, a line is kept only when the active page matches its sort: entries need page
        // 0, errors page 1. A mismatch drops the line rather than storing it for the other page.
        QTest::newRow("page0/error-dropped") << true << 0 << true << -1;
        QTest::newRow("page1/error") << true << 1 << true << 1;
        QTest::newRow("page1/entry-dropped") << true << 1 << false << -1;
    }
    void traceTarget()
    {
        QFETCH(bool, pageControl);
        QFETCH(int, page);
        QFETCH(bool, error);
        QFETCH(int, target);
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        // AddSqlTrace keeps nothing until this switch is on, so without it the rows that expect a
        // line would fail.
        sdm.sqlPanelActive = true;
        sdm.sqlPanel.setPageControl(pageControl);
        sdm.sqlPanel.setActivePage(page);
        sdm.AddSqlTrace(u"SELECT 1"_s, error);
        const int sql = int(sdm.sqlPanel.lines(Memo::Sql).size());
        const int errors = int(sdm.sqlPanel.lines(Memo::SqlError).size());
        // Both memos are checked for each row, so a line that lands in the wrong memo, or in both,
        // fails; for -1 both counts must be 0.
        QCOMPARE(sql, target == 0 ? 1 : 0);
        QCOMPARE(errors, target == 1 ? 1 : 0);
    }

    void traceLines()
    {
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        QList<Memo> told;
        // The listener notes which memo changed, in the order of the changes, for the check on
        // notifications further down.
        sdm.sqlPanel.setListener([&](Memo memo) { told << memo; });

        // Tracing off: nothing is kept.
        sdm.AddSqlTrace(u"gizli değil"_s, false);
        QVERIFY(sdm.sqlPanel.lines(Memo::Sql).isEmpty());

        sdm.sqlPanelActive = true;
        const QTime before = QTime::currentTime();
        sdm.AddSqlTrace(u"first"_s, false);
        sdm.AddSqlTrace(u"second"_s, false);
        const QStringList lines = sdm.sqlPanel.lines(Memo::Sql);
        QCOMPARE(lines.size(), 2);
        // The newest line goes on top: "second" was added last and stands at index 0.
        QVERIFY(lines.at(0).endsWith(u" : second"_s));
        QVERIFY(lines.at(1).endsWith(u" : first"_s));
        // Takes the part before the first " : ", which is the time stamp.
        const QTime stamped = QTime::fromString(lines.at(1).section(u" : "_s, 0, 0), u"HH:mm:ss"_s);
        QVERIFY(stamped.isValid());
        // The stamp has whole seconds only, so it can lie slightly before the moment taken above.
        // The absolute difference with two seconds of room covers that as well as a slow run.
        QVERIFY(qAbs(stamped.secsTo(before)) <= 2);
        // Two notifications for two kept lines: the call made while tracing was off told the
        // listener nothing.
        QCOMPARE(told, (QList<Memo> { Memo::Sql, Memo::Sql }));

        // A hidden memo takes nothing.
        sdm.sqlPanel.setMemoVisible(Memo::Sql, false);
        sdm.AddSqlTrace(u"third"_s, false);
        QCOMPARE(sdm.sqlPanel.lines(Memo::Sql).size(), 2);
    }

    void traceLimit_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("after");
        // The size is tested before the new line goes in. With 5000 lines held the memo is left
        // alone and grows to 5001.
        QTest::newRow("at-limit-kept") << 5000 << 5001;
        // With 5001 lines held the next add empties the memo first, so just the new line remains.
        QTest::newRow("over-limit-emptied") << 5001 << 1;
    }
    void traceLimit()
    {
        QFETCH(int, held);
        QFETCH(int, after);
        vp::SqlTracePanel panel;
        const QTime now(10, 0);
        // Filling up to 5001 does not empty the memo on the way, because the last add of the loop
        // still finds 5000 lines.
        for (int i = 0; i < held; ++i)
            panel.add(QString::number(i), false, now);
        QCOMPARE(panel.lines(Memo::Sql).size(), held);
        panel.add(u"newest"_s, false, now);
        QCOMPARE(panel.lines(Memo::Sql).size(), after);
        // The fixed time makes the stamp predictable, and the new line must be first in both
        // cases.
        QCOMPARE(panel.lines(Memo::Sql).first(), u"10:00:00 : newest"_s);
    }
};

QTEST_GUILESS_MAIN(TstMessages)
#include "tst_messages.moc"
