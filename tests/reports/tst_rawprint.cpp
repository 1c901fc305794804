// Raw jobs through a private print server: the bytes of the file arrive at the device unchanged.
#include "platform/print/ttranprn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cups/cups.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const char *const Queue = "fis";

// True only when every byte was written and, if permissions are given, they were set too. Empty
// permissions leave the file with its default mode.
bool writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return permissions ? f.setPermissions(permissions) : true;
}

// A missing or unreadable file gives an empty array, so the polling loop in the job test can treat
// a device file that isn't there yet as zero bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// initTestCase writes a complete CUPS configuration into a temporary folder and starts a cupsd of
// its own there. The tests then share that server and its one queue, and cleanupTestCase stops it.
// The queue's device is a plain file, so what was printed can be read back.
class TestRawPrint : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Declared after m_dir and therefore destroyed before it: the process is gone when its folder
    // is removed.
    QProcess m_cupsd;
    QString m_device;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all the tests of the class, not just this step.
        const QString cupsd = u"/usr/sbin/cupsd"_s;
        if (!QFile::exists(cupsd))
            QSKIP("cupsd is not installed (Debian package cups-daemon)");
        QVERIFY(m_dir.isValid());
        // The server runs its filters as an unprivileged user: they must reach the spool.
        ::chmod(m_dir.path().toUtf8().constData(), 0755);
        // mkpath creates parents as well, so root/ppd brings root with it.
        for (const QString &sub :
            { u"root/ppd"_s, u"spool"_s, u"tmp"_s, u"cache"_s, u"state"_s, u"log"_s, u"filter"_s })
            QVERIFY(QDir().mkpath(path(sub)));
        // The modes are set explicitly because those mkpath gives depend on the umask. Here root
        // is named on its own, since each folder on the way needs its own mode.
        for (const QString &sub : { u"root"_s, u"root/ppd"_s, u"spool"_s, u"tmp"_s, u"cache"_s,
                 u"state"_s, u"log"_s, u"filter"_s })
            ::chmod(path(sub).toUtf8().constData(), 0755);
        m_device = path(u"device.bin"_s);
        const QByteArray dir = m_dir.path().toUtf8();
        const QFile::Permissions exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
            | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        // A raw queue on a file device writes nothing without a filter: this one passes the
        // job's bytes through unchanged.
        QVERIFY(writeFile(path(u"filter/passthrough"_s),
            "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; else exec cat; fi\n", exec));
        // The only listener is a socket in the temporary folder, so no port is taken and the
        // system's own print server is not involved. The same path goes to cupsSetServer below.
        QVERIFY(writeFile(path(u"cupsd.conf"_s),
            "Listen " + dir
                + "/cups.sock\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                  "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"));
        // Files that cupsd writes go to the temporary folder, while its programs and data come
        // from the installed package. FileDevice Yes is needed because cupsd otherwise refuses
        // file: device URIs.
        QVERIFY(writeFile(path(u"cups-files.conf"_s),
            "ServerRoot " + dir + "/root\nRequestRoot " + dir + "/spool\nTempDir " + dir
                + "/tmp\nCacheDir " + dir + "/cache\nStateDir " + dir + "/state\nErrorLog " + dir
                + "/log/error_log\nAccessLog " + dir + "/log/access_log\nPageLog " + dir
                + "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nFileDevice "
                  "Yes\n"));
        // The cupsFilter line ties raw jobs to the passthrough script, at cost 0 and by its
        // absolute path.
        QVERIFY(writeFile(path(u"root/ppd/fis.ppd"_s),
            "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
            "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"FIS.PPD\"\n"
            "*Manufacturer: \"Test\"\n*Product: \"(Fis)\"\n*ModelName: \"Fis\"\n"
            "*ShortNickName: \"Fis\"\n*NickName: \"Fis\"\n*PSVersion: \"(3010.000) 0\"\n"
            "*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
            "*FileSystem: False\n*Throughput: \"1\"\n"
            "*cupsFilter: \"application/vnd.cups-raw 0 "
                + dir
                + "/filter/passthrough\"\n"
                  "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize A4: \"\"\n*CloseUI: "
                  "*PageSize\n"));
        QVERIFY(writeFile(path(u"root/printers.conf"_s),
            QByteArray("<Printer ") + Queue + ">\nDeviceURI file://" + m_device.toUtf8()
                + "\nState Idle\nAccepting Yes\nShared No\n</Printer>\n"));

        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // With -f cupsd stays in the foreground; otherwise it would detach and QProcess would lose
        // hold of it.
        m_cupsd.start(cupsd,
            { u"-f"_s, u"-c"_s, path(u"cupsd.conf"_s), u"-s"_s, path(u"cups-files.conf"_s) });
        QVERIFY2(m_cupsd.waitForStarted(5000), qPrintable(m_cupsd.errorString()));
        // From here on libcups calls for the default server go to the private socket, which the
        // tests below depend on.
        cupsSetServer(path(u"cups.sock"_s).toUtf8().constData());
        QElapsedTimer t;
        t.start();
        cups_dest_t *dest = nullptr;
        // waitForStarted only tells that the process runs, not that it listens. The queue is
        // therefore asked for every 100 ms, for up to 15 seconds, and only once the socket exists.
        while (!dest && t.elapsed() < 15000) {
            if (QFile::exists(path(u"cups.sock"_s)))
                dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, Queue, nullptr);
            if (!dest)
                QThread::msleep(100);
        }
        QVERIFY2(dest,
            qPrintable(QString::fromUtf8(m_cupsd.readAll() + readFile(path(u"log/error_log"_s)))));
        // The caller owns the destination that cupsGetNamedDest returns.
        cupsFreeDests(1, dest);
    }

    void cleanupTestCase()
    {
        // Also covers a skipped run, where the process was never started.
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000))
                m_cupsd.kill();
        }
    }

    void rawJobArrivesByteForByte()
    {
        // 3000 bytes are 11 full rounds of 0 to 255 plus 184 more, so each byte value occurs, zero
        // and line ends included. The seven bytes added after the loop make 3007.
        QByteArray job;
        for (int i = 0; i < 3000; ++i)
            job += char(i % 256);
        job += "\x1b\x0f\x9e\x9f\r\n\f";
        const QString file = path(u"Dokum0.Txt"_s);
        QVERIFY(writeFile(file, job));
        // The wait below goes by size, so bytes already in the device file would end it too early.
        QFile::remove(m_device);

        TTranPrn printer;
        printer.FileName = file;
        printer.PrinterName = QString::fromLatin1(Queue);
        printer.DocumentName = u"Fiş"_s;
        int before = 0, after = 0;
        qint64 bytesRead = 0;
        printer.OnBeforePrint = [&](TTranPrn &) { ++before; };
        printer.OnAfterPrint = [&](TTranPrn &) { ++after; };
        // Counts calls, so the comparison below expects one call per byte: 3007.
        printer.OnAfterReadByte = [&](TTranPrn &) { ++bytesRead; };
        QVERIFY2(printer.PrintFile(), qPrintable(printer.LastError()));
        QCOMPARE(before, 1);
        QCOMPARE(after, 1);
        QCOMPARE(bytesRead, qint64(job.size()));

        QElapsedTimer t;
        t.start();
        // cupsd writes to the device on its own time after the job is handed over. On a timeout
        // the comparison that follows fails and shows the difference.
        while (readFile(m_device).size() < job.size() && t.elapsed() < 20000)
            QThread::msleep(100);
        QCOMPARE(readFile(m_device), job);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("printerName");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("message");
        // Each row breaks one thing only: here the file exists and the queue does not, in the next
        // row it is the other way round.
        QTest::newRow("printer-not-installed")
            << u"olmayan-yazici"_s << true << u"Error:OpenPrinter!"_s;
        QTest::newRow("file-missing")
            << QString::fromLatin1(Queue) << false << u"Error:OpenFile!"_s;
    }
    void errors()
    {
        QFETCH(QString, printerName);
        QFETCH(bool, fileExists);
        QFETCH(QString, message);
        const QString file = path(fileExists ? u"var.Txt"_s : u"yok.Txt"_s);
        if (fileExists)
            QVERIFY(writeFile(file, "x"));
        TTranPrn printer;
        printer.FileName = file;
        printer.PrinterName = printerName;
        QStringList shown;
        printer.showMessage = [&](const QString &text) { shown << text; };
        QVERIFY(!printer.PrintFile());
        QCOMPARE(shown, QStringList { message });

        // A handler takes the error instead of the message; without DefaultMessage nothing shows.
        shown.clear();
        int handled = 0;
        // Both events share one counter, so a count of 1 means that exactly one of them fired.
        printer.OnOpenPrinterError = printer.OnOpenFileError = [&](TTranPrn &) { ++handled; };
        QVERIFY(!printer.PrintFile());
        QCOMPARE(handled, 1);
        QVERIFY(shown.isEmpty());
        // With the handlers gone, only DefaultMessage can keep the third run silent; LastError
        // still has to carry the text.
        printer.OnOpenPrinterError = printer.OnOpenFileError = nullptr;
        printer.DefaultMessage = false;
        QVERIFY(!printer.PrintFile());
        QVERIFY(shown.isEmpty());
        QVERIFY(printer.LastError().startsWith(message));
    }

    void printerList()
    {
        // The list comes from the private server because initTestCase redirected libcups to it.
        QVERIFY(vp::print::installedPrinters().contains(QString::fromLatin1(Queue)));
    }
};

// The test class is declared in this source file, so its moc output is included right after;
// without it the meta-object would be missing at link time.
QTEST_GUILESS_MAIN(TestRawPrint)
#include "tst_rawprint.moc"
