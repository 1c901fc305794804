// The FTP transfer window against a real FTP server on 127.0.0.1: the list download leaves its
// window open with the close button and reuses it; an upload's window goes with the upload.
#include "forms/gui/tfstdftp.h"
#include "tests/core/coresupport.h"
#include "tests/support/localftpserver.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::gui::TFStdFtp;

namespace {

// Creates missing parent folders first, since QFile does not. It returns void because QVERIFY
// leaves the function with a plain return on failure.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Counts visible windows only, so one that is closed but not yet deleted is already left out.
QList<TFStdFtp *> openWindows()
{
    QList<TFStdFtp *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFStdFtp *>(w); f && f->isVisible())
            out << f;
    return out;
}

} // namespace

class TstGuiStdFtp : public QObject
{
    Q_OBJECT

private slots:
    void listDownloadAndUpload_data()
    {
        vp::test::addEngineColumn();
        // The engines are listed here by name, so the test runs once on each of these two.
        for (const QString &engine : { u"sqlite"_s, u"postgres"_s })
            vp::test::newEngineRow(engine, "window");
    }
    void listDownloadAndUpload()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        vp::ensureTable(fx.sdm->DB, vp::tables::formlar());
        // The server needs this Python package; without it the test fails with a clear message and
        // is not skipped.
        if (!QFile::exists(u"/usr/lib/python3/dist-packages/pyftpdlib"_s))
            QFAIL("python3-pyftpdlib is not installed");
        QTemporaryDir serverDir, programDir;
        vp::test::LocalFtpServer server;
        QVERIFY(server.start(serverDir.path()));
        TFSDM &sdm = *fx.sdm;
        // Connection settings are read from the configuration, so they are written before the
        // first transfer.
        sdm.WriteConfigValue(u"ftp params"_s, u"host II"_s, server.host());
        sdm.WriteConfigValue(u"ftp params"_s, u"username II"_s, server.user);
        sdm.WriteConfigValue(u"ftp params"_s, u"password II"_s, server.password);
        // Only A.RPR is placed on the server. B.RPR is requested too, which gives one success and
        // one failure in the same run.
        writeFile(serverDir.path() + u"/Tesma/Tesma/RPR/A.RPR"_s, "A");
        QVERIFY(QDir(programDir.path()).mkpath(u"RPR"_s));
        vp::gui::FtpTransferWindows windows(sdm, nullptr);
        windows.programFolder = programDir.path();
        // Replaces the pauses between steps with nothing, so the test does not sit through them.
        windows.wait = [](int) {};

        fx.ui.answers = { true };
        // The call returns true even though B.RPR is missing; failures are reported in the
        // window's second list. Backslashes in the file list become slashes in the local path.
        QVERIFY(vp::remote::DownloadFtpFiles(sdm, windows, u"RPR\\A.RPR;RPR\\B.RPR"_s));
        QCOMPARE(openWindows().size(), 1);
        TFStdFtp *w = openWindows().first();
        QCOMPARE(w->objectName(), u"FStdFtp"_s);
        QCOMPARE(w->windowTitle(), u"ftp bağlantısı"_s);
        QVERIFY(w->btnKapat->isVisible());
        QCOMPARE(w->mmGeldi->toPlainText(), programDir.path() + u"/RPR/A.RPR dosyasi indirildi."_s);
        QVERIFY(w->mmGelmedi->toPlainText().contains(
            u"B.RPR alınamadı..Nedeni: FTP sitesinde bu dosya yok"_s));
        QCOMPARE(w->pnlStatus->text(), u"Aktarım Bitti"_s);
        // The finished window keeps its connection open until it is closed.
        QVERIFY(w->ftp().Connected());

        // The next list download finds the open window and starts it with empty lists.
        fx.ui.answers = { true };
        QVERIFY(vp::remote::DownloadFtpFiles(sdm, windows, u"RPR\\A.RPR"_s));
        // The same pointer proves that the window was reused and not replaced.
        QCOMPARE(openWindows(), QList<TFStdFtp *> { w });
        QCOMPARE(w->mmGelmedi->toPlainText(), QString());

        // An upload's window is gone when the upload returns.
        fx.ui.answers = { true };
        QVERIFY(vp::remote::UploadFtpFiles(sdm, windows, u"RPR\\A.RPR"_s));
        // Only the download window is left, so the upload used one of its own.
        QCOMPARE(openWindows(), QList<TFStdFtp *> { w });
        QVERIFY(QFile::exists(serverDir.path() + u"/Tesma/Tesma/RPR/A.RPR"_s));

        // Kapat disconnects and closes the window, which frees it.
        QPointer<TFStdFtp> alive(w);
        QTest::mouseClick(w->btnKapat, Qt::LeftButton);
        QVERIFY(openWindows().isEmpty());
        QTRY_VERIFY(alive.isNull());
    }
};

QTEST_MAIN(TstGuiStdFtp)
#include "tst_gui_stdftp.moc"
