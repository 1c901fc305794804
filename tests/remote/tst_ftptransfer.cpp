// The FTP transfer of report design files against a real FTP server on 127.0.0.1.
#include "remote/ftptransfer.h"
#include "tests/core/coresupport.h"
#include "tests/support/localftpserver.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::remote;

namespace {

// Stands in for the transfer window and keeps the lines the transfer reports. The lists are
// declared before t, so they already exist when t is built with *this as its view; keep that
// order.
struct Window : FtpWindow, FtpTransferView
{
    QStringList done, failed, status;
    bool finished = false;
    FtpTransfer t;
    Window(TFSDM &dm, const QString &programFolder)
        : t(dm, *this)
    {
        t.setProgramFolder(programFolder);
        // Pauses asked for through wait return at once, so the tests spend no real time on them.
        t.wait = [](int) {};
    }
    void addDone(const QString &line) override { done << line; }
    void addFailed(const QString &line) override { failed << line; }
    void setStatus(const QString &text) override { status << text; }
    FtpTransfer &transfer() override { return t; }
    void transferFinished() override { finished = true; }
};

// listWindow() builds one window on first use and keeps it for later calls, while ownWindow()
// hands a new window to its caller each time and counts it.
struct Host : FtpWindowHost
{
    TFSDM &dm;
    QString programFolder;
    std::unique_ptr<Window> list;
    // Not owned: the caller of ownWindow() holds the window, so a pointer here is valid only as
    // long as that caller keeps it.
    QList<Window *> own;
    int ownOpened = 0;
    Host(TFSDM &m, const QString &folder)
        : dm(m)
        , programFolder(folder)
    {
    }
    FtpWindow &listWindow() override
    {
        if (!list)
            list = std::make_unique<Window>(dm, programFolder);
        // The lines of the previous transfer go, but finished keeps its value, so after one ended
        // transfer it says nothing about the next.
        list->done.clear();
        list->failed.clear();
        list->status.clear();
        return *list;
    }
    std::unique_ptr<FtpWindow> ownWindow() override
    {
        ++ownOpened;
        auto w = std::make_unique<Window>(dm, programFolder);
        own << w.get();
        return w;
    }
};

// Creates the parent folders first and replaces an existing file. A failed open marks the test as
// failed but returns only from this helper, so the caller's next line still runs.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A missing file and an empty one both give an empty array, so a comparison with non-empty bytes
// also proves that the file is there.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstFtpTransfer : public QObject
{
    Q_OBJECT

    // The server's folder, the workstation's program folder and the module's root on the site.
    struct Site
    {
        // Members are destroyed in reverse order: the server goes first, then the folders.
        // Declared above them, it would outlive the folder it serves.
        QTemporaryDir serverDir;
        QTemporaryDir programDir;
        vp::test::LocalFtpServer server;
        QString root() const { return serverDir.path() + u"/Tesma/Tesma/"_s; }
        QString program() const { return programDir.path() + u"/"_s; }
    };

    // Starts the server, then stores its host, user and password under "ftp params". False, also
    // when the Python FTP package is absent, fails the calling test through QVERIFY; the test is
    // not skipped.
    bool startSite(Site &site, TFSDM &sdm)
    {
        if (!QFile::exists(u"/usr/lib/python3/dist-packages/pyftpdlib"_s)) {
            qWarning("python3-pyftpdlib is not installed");
            return false;
        }
        if (!site.server.start(site.serverDir.path()))
            return false;
        sdm.WriteConfigValue(u"ftp params"_s, u"host II"_s, site.server.host());
        sdm.WriteConfigValue(u"ftp params"_s, u"username II"_s, site.server.user);
        sdm.WriteConfigValue(u"ftp params"_s, u"password II"_s, site.server.password);
        return true;
    }

private slots:
    void splitAndPaths_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<bool>("valid");
        QTest::newRow("sub-folder")
            << u"RPR\\A.RPR"_s << u"/p/RPR/A.RPR"_s << u"Tesma/Tesma/RPR/A.RPR"_s << true;
        QTest::newRow("plain") << u"A.RPR"_s << u"/p/A.RPR"_s << u"Tesma/Tesma/A.RPR"_s << true;
        QTest::newRow("deeper") << u"FR3\\X\\B.FR3"_s << u"/p/FR3/X/B.FR3"_s
                                << u"Tesma/Tesma/FR3/X/B.FR3"_s << true;
        // Refused entries carry no expected paths, because splitAndPaths() compares the paths only
        // when valid is true.
        QTest::newRow("parent") << u"..\\..\\etc\\A.RPR"_s << QString() << QString() << false;
        // This entry begins inside RPR, but its two steps up lead out of the program folder, so
        // the start of an entry alone does not decide.
        QTest::newRow("inner parent") << u"RPR\\..\\..\\A.RPR"_s << QString() << QString() << false;
        QTest::newRow("absolute") << u"\\etc\\passwd"_s << QString() << QString() << false;
        QTest::newRow("drive") << u"C:\\A.RPR"_s << QString() << QString() << false;
    }
    void splitAndPaths()
    {
        QFETCH(QString, entry);
        QFETCH(QString, local);
        QFETCH(QString, remote);
        QFETCH(bool, valid);
        // Backslashes become slashes and the entry is put behind both roots: RPR\A.RPR gives
        // /p/RPR/A.RPR on the workstation and Tesma/Tesma/RPR/A.RPR on the site.
        const FtpEntryPaths p = FtpPathsOf(entry, {}, u"/p/"_s, FtpRemoteRoot(8, u"X"_s));
        QCOMPARE(p.valid, valid);
        if (valid) {
            QCOMPARE(p.localPath, local);
            QCOMPARE(p.remotePath, remote);
        }
    }

    void splitList()
    {
        // Empty parts keep their slot: A.RPR lands in 0, nothing in 1, B.RPR in 2. The result has
        // FtpFileSlots entries however short the text is.
        const QStringList s = SplitFtpFileList(u"A.RPR;;B.RPR;"_s);
        QCOMPARE(s.size(), FtpFileSlots);
        QCOMPARE(s.mid(0, 4), (QStringList { u"A.RPR"_s, QString(), u"B.RPR"_s, QString() }));
        QStringList many;
        // F0 to F24 are 25 names and the last one kept is F19, so there are 20 slots and the five
        // names after it are dropped.
        for (int i = 0; i < 25; ++i)
            many << u"F%1"_s.arg(i);
        const QStringList cut = SplitFtpFileList(many.join(u';'));
        QCOMPARE(cut.size(), FtpFileSlots);
        QCOMPARE(cut.last(), u"F19"_s);
        QCOMPARE(SplitFtpFileList(QString(150, u'x')).first().size(), FtpFileNameWidth);
        // The module code picks the root and the second argument can change it: code 2 returns P
        // itself with no slash added, and code 8 gives one root for X above and another for
        // RADOVA.
        QCOMPARE(FtpRemoteRoot(1, u"P"_s), u"CorvanaV4/"_s);
        QCOMPARE(FtpRemoteRoot(2, u"P"_s), u"P"_s);
        QCOMPARE(FtpRemoteRoot(8, u"RADOVA"_s), u"ZivozoRizova/ZivozoRizova/"_s);
    }

    // The list download runs with a row for each of two database engines; the other transfers here
    // use sqlite.
    void downloadList_data()
    {
        vp::test::addEngineColumn();
        for (const QString &engine : { u"sqlite"_s, u"postgres"_s })
            vp::test::newEngineRow(engine, "list");
    }
    void downloadList()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        Site site;
        QVERIFY(startSite(site, *fx.sdm));
        // The line end and the bytes 01 and ff come through unchanged only in a binary transfer.
        writeFile(site.root() + u"RPR/A.RPR"_s, "new A\r\n\x01\xff");
        writeFile(site.root() + u"B.RPR"_s, "new B");
        writeFile(site.root() + u"SIL_C.RPR"_s, "old C");
        writeFile(site.program() + u"RPR/A.RPR"_s, "old A");
        Host host(*fx.sdm, site.program());
        fx.ui.answers = { true };

        // Two of the entries arrive and two fail, yet the call returns true. The empty slot and
        // both SIL_ names are passed over without a line: SIL_C.RPR although the site has it,
        // X_SIL_D.RPR although it does not, so SIL_ counts inside a name too.
        QVERIFY(DownloadFtpFiles(
            *fx.sdm, host, u"RPR\\A.RPR;;B.RPR;SIL_C.RPR;X_SIL_D.RPR;NONE.RPR;..\\E.RPR"_s));

        Window &w = *host.list;
        QVERIFY(w.finished);
        QCOMPARE(fx.ui.messages.first(),
            u"ftp sitesinden dosyalar indirilecek. Emin misiniz?\r\nRPR\\A.RPR;;B.RPR;SIL_C.RPR;X_SIL_D.RPR;NONE.RPR;..\\E.RPR"_s);
        QCOMPARE(readFile(site.program() + u"RPR/A.RPR"_s), QByteArray("new A\r\n\x01\xff"));
        QCOMPARE(readFile(site.program() + u"B.RPR"_s), QByteArray("new B"));
        QVERIFY(!QFile::exists(site.program() + u"SIL_C.RPR"_s));
        // The previous copy stays beside the new one under its stamped name, no temp_ file is left.
        const QStringList aside = QDir(site.program() + u"RPR"_s).entryList(QDir::Files);
        QCOMPARE(aside.size(), 2);
        // The folder holds the new file and the stamped one; taking whichever is not A.RPR keeps
        // the check free of the sort order.
        const QString stamped = aside.at(0) == u"A.RPR"_s ? aside.at(1) : aside.at(0);
        QVERIFY2(QRegularExpression(u"^A\\.RPR_\\d\\d_\\d\\d_\\d{4}__\\d\\d_\\d\\d_\\d\\d$"_s)
                     .match(stamped)
                     .hasMatch(),
            qPrintable(stamped));
        QCOMPARE(readFile(site.program() + u"RPR/"_s + stamped), QByteArray("old A"));
        // What came from the site is marked; the copy set aside is not.
        QVERIFY(receivedFromFtp(site.program() + u"RPR/A.RPR"_s));
        QVERIFY(!receivedFromFtp(site.program() + u"RPR/"_s + stamped));
        QCOMPARE(w.done,
            (QStringList { site.program() + u"RPR/A.RPR dosyasi indirildi."_s,
                site.program() + u"B.RPR dosyasi indirildi."_s }));
        QCOMPARE(w.failed.size(), 2);
        QCOMPARE(w.failed.at(0),
            site.program() + u"NONE.RPR alınamadı..Nedeni: FTP sitesinde bu dosya yok "_s);
        QVERIFY(!QFile::exists(site.program() + u"temp_NONE.RPR"_s));
        QVERIFY(w.failed.at(1).startsWith(u"..\\E.RPR"_s));
        QCOMPARE(w.status.last(), u"Aktarım Bitti"_s);
        QVERIFY(w.status.contains(site.server.host() + u" FTP Server\"ına Bağlanıldı. "_s));
        // The password never reaches a line of the window.
        for (const QString &line : w.done + w.failed + w.status)
            QVERIFY(!line.contains(site.server.password));

        // The next list download reuses the window with cleared lists; No does nothing.
        fx.ui.answers = { false };
        QVERIFY(DownloadFtpFiles(*fx.sdm, host, u"B.RPR"_s));
        // Still the two lines of the first download: a declined question ends the call, with true,
        // before listWindow() could clear them.
        QVERIFY(w.done.size() == 2);
    }

    void uploadList()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        Site site;
        QVERIFY(startSite(site, *fx.sdm));
        writeFile(site.program() + u"RPR/A.RPR"_s, "mine A");
        writeFile(site.program() + u"SIL_B.RPR"_s, "mine B");
        writeFile(site.root() + u"RPR/A.RPR"_s, "site A");
        Host host(*fx.sdm, site.program());
        fx.ui.answers = { true };

        // Unlike the list download, the upload takes SIL_ names as well. The last entry has no
        // local file, and the call still returns true and ends with the success message.
        QVERIFY(UploadFtpFiles(*fx.sdm, host, u"RPR\\A.RPR;SIL_B.RPR;FR3\\NEW\\MISSING.FR3"_s));

        QCOMPARE(host.ownOpened, 1);
        QCOMPARE(readFile(site.root() + u"RPR/A.RPR"_s), QByteArray("mine A"));
        QCOMPARE(readFile(site.root() + u"SIL_B.RPR"_s), QByteArray("mine B"));
        // The site's previous file stays in its folder under SIL_ and the stamp.
        const QStringList kept
            = QDir(site.root() + u"RPR"_s).entryList({ u"SIL_A.RPR_*"_s }, QDir::Files);
        // Here SIL_ goes in front of the old name, so the kept copy has a name of the kind the
        // list download passes over; a download sets its old file aside with the stamp only.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(site.root() + u"RPR/"_s + kept.first()), QByteArray("site A"));
        QCOMPARE(fx.ui.messages.last(), u"Dosyalar başarı ile yüklendi."_s);
    }

    void downloadFolder()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        Site site;
        QVERIFY(startSite(site, *fx.sdm));
        writeFile(site.root() + u"FR3/A.FR3"_s, "a");
        writeFile(site.root() + u"FR3/SUB/B.FR3"_s, "b");
        writeFile(site.root() + u"FR3/SUB/SIL_C.FR3"_s, "c");
        Host host(*fx.sdm, site.program());
        fx.ui.answers = { true };

        // The folder is walked with its sub-folders, which are created locally, and SIL_C.FR3
        // comes along, although a list download would leave such a name out.
        QVERIFY(DownloadFtpFolder(*fx.sdm, host, u"FR3"_s, u"FR3"_s));

        QCOMPARE(readFile(site.program() + u"FR3/A.FR3"_s), QByteArray("a"));
        QCOMPARE(readFile(site.program() + u"FR3/SUB/B.FR3"_s), QByteArray("b"));
        QCOMPARE(readFile(site.program() + u"FR3/SUB/SIL_C.FR3"_s), QByteArray("c"));
        QCOMPARE(fx.ui.messages.first(), u"ftp sitesinden FR3 dizini indirilecek. Emin misiniz?"_s);
    }

    void failures()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        Site site;
        QVERIFY(startSite(site, *fx.sdm));
        Host host(*fx.sdm, site.program());
        // A wrong password: the connect fails, nothing is transferred.
        fx.sdm->WriteConfigValue(u"ftp params"_s, u"password II"_s, u"yanlis"_s);
        fx.ui.answers = { true, true, true };
        // This first call also creates host.list; the checks and the network switch below rely on
        // it being there.
        QVERIFY(!DownloadFtpFiles(*fx.sdm, host, u"A.RPR"_s));
        QCOMPARE(host.list->status.last(), u"FTP ye bağlanılamadı"_s);
        QVERIFY(host.list->failed.first().startsWith(u"FTP ye bağlanılamadı....Nedeni: "_s));
        QVERIFY(host.list->failed.first().endsWith(u" Tesma/Tesma/"_s));
        QVERIFY(!UploadFtpFiles(*fx.sdm, host, u"A.RPR"_s));
        QCOMPARE(fx.ui.messages.last(), u"ftp sitesine bağlanılamadı."_s);
        // Without a network the site is not tried.
        host.list->t.internetConnected = [] { return false; };
        QVERIFY(!DownloadFtpFiles(*fx.sdm, host, u"A.RPR"_s));
        QCOMPARE(fx.ui.messages.last(), u"Internet bağlantısı yok."_s);
        // Empty because listWindow() removed the line of the failed connect and the missing
        // network is told by a message alone. The switch was set on the list window's transfer, so
        // the window opened by an upload does not have it.
        QVERIFY(host.list->failed.isEmpty());
        // A refused operation password reaches the caller as an error.
        fx.sdm->WriteConfigValue(u"Sistem"_s, u"İnternete Yükleme Şifreniz"_s, u"1234"_s);
        // The error leaves UploadFtpFiles() as an exception, so a caller has to handle it besides
        // the false of a failed connect.
        QVERIFY_THROWS_EXCEPTION(FtpRightError, UploadFtpFiles(*fx.sdm, host, u"A.RPR"_s));
    }
};

// Runs with a core application only, so nothing reached from these tests may create a widget.
QTEST_GUILESS_MAIN(TstFtpTransfer)
#include "tst_ftptransfer.moc"
