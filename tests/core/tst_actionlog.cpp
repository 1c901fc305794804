// Action files: one entry per event, none lost within a second.
#include "core/actionlog.h"
#include "core/programfolders.h"
#include "platform/ini/inifile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstActionLog : public QObject
{
    Q_OBJECT

private slots:
    void entries()
    {
        QTemporaryDir dir;
        vp::setDataFolder(dir.path());
        // All hundred calls get this one time, so the time alone cannot tell their keys apart. The
        // file name comes from the first argument, not from here.
        const QDateTime when(QDate(2026, 5, 1), QTime(10, 15, 30));
        for (int i = 0; i < 100; ++i)
            vp::writeActionLogAt(u"2024/05"_s, u"olay %1"_s.arg(i), when);
        WriteActionLog(u"C:\\Program\\Sistem.Act"_s, u"S Db:PARK Degistirdi."_s);

        // The slash of the given name becomes a dot: "2024/05" is the file 2024.05 directly in
        // Actions, not a file 05 in a folder 2024.
        const QString path = vp::actionLogPath(u"2024/05"_s);
        QCOMPARE(QFileInfo(path).fileName(), u"2024.05"_s);
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(dir.path()).filePath(u"Actions"_s));
        vp::IniFile ini(path);
        QVERIFY(ini.load());
        QCOMPARE(ini.sections(), QStringList { u"Liste"_s });
        const QStringList keys = ini.keys(u"Liste"_s);
        QCOMPARE(keys.size(), 100);
        QStringList values;
        for (const QString &k : keys)
            values << ini.value(u"Liste"_s, k);
        // The count shows that no key was overwritten; this shows that each text arrived, in
        // whatever order the keys are.
        for (int i = 0; i < 100; ++i)
            QVERIFY(values.contains(u"olay %1"_s.arg(i)));

        // Only the file name of the path given to WriteActionLog counts: the entry lands in
        // Actions of the data folder.
        vp::IniFile system(QDir(dir.path()).filePath(u"Actions/Sistem.Act"_s));
        QVERIFY(system.load());
        QCOMPARE(system.keys(u"Liste"_s).size(), 1);
        QCOMPARE(
            system.value(u"Liste"_s, system.keys(u"Liste"_s).first()), u"S Db:PARK Degistirdi."_s);
    }
};

QTEST_GUILESS_MAIN(TstActionLog)
#include "tst_actionlog.moc"
