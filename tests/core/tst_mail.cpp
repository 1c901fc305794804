// Mail sending: the TLS choice of the settings and a report file sent to a local SMTP server.
#include "platform/net/smtpclient.h"
#include "tests/core/coresupport.h"
#include "tests/support/localsmtpserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

// Sends mail through TFSDM::SendMailMessage to a small SMTP server on the local machine and judges
// it from both ends: the mails the server received and the messages the user saw. Each sending
// case starts the server first, because its port is needed for the settings, then writes the
// MailServer settings and sends. Cases that must not send check that the server's list stays
// empty. The TLS choice and the header encoding are tested directly, without a server.
class TstMail : public QObject
{
    Q_OBJECT

private slots:
    // The expected numbers are 0 for no TLS, 1 for implicit, 2 for required and 3 for explicit. A
    // kind of -1 leaves the choice to the port, while a stated kind is taken as it is: 2 on port
    // 465 stays 2 instead of becoming 1. Either switch being off gives 0 whatever the kind and
    // port say.
    void tlsUse_data()
    {
        QTest::addColumn<int>("sslTuru");
        QTest::addColumn<bool>("tlsKullan");
        QTest::addColumn<bool>("sslAktif");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("expected");
        QTest::newRow("by-port-465-implicit") << -1 << true << true << 465 << 1;
        QTest::newRow("by-port-587-explicit") << -1 << true << true << 587 << 3;
        QTest::newRow("by-port-other-required") << -1 << true << true << 25 << 2;
        QTest::newRow("stated-kind-wins") << 2 << true << true << 465 << 2;
        QTest::newRow("tls-kullan-off") << 1 << false << true << 465 << 0;
        QTest::newRow("ssl-layer-off") << 3 << true << false << 587 << 0;
    }
    void tlsUse()
    {
        QFETCH(int, sslTuru);
        QFETCH(bool, tlsKullan);
        QFETCH(bool, sslAktif);
        QFETCH(int, port);
        QFETCH(int, expected);
        QCOMPARE(TFSDM::mailTlsUse(sslTuru, tlsKullan, sslAktif, port), expected);
    }

    // Plain ASCII passes unchanged, while a text with other letters is encoded whole as base64 of
    // its UTF-8 bytes, because mail headers are traditionally ASCII only.
    void headerWords()
    {
        QCOMPARE(vp::net::encodeHeaderWord(u"Daily report"_s), "Daily report");
        QCOMPARE(vp::net::encodeHeaderWord(u"Günlük Özet"_s),
            "=?UTF-8?B?" + u"Günlük Özet"_s.toUtf8().toBase64() + "?=");
        // Comma and semicolon both separate. The input falls into four pieces, of which the blank
        // one and the empty last one are dropped and the others trimmed.
        QCOMPARE(vp::net::splitAddresses(u" a@b.com, ;c@d.com;"_s),
            QStringList({ u"a@b.com"_s, u"c@d.com"_s }));
    }

    // No host is set. Both calls refuse to send, but the one passing true also ends the caller's
    // operation with an exception.
    void emptyHostSendsNothing()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fx.sdm->SendMailMessage(u"kasa@example.com"_s, u"Rapor"_s, u"Metin"_s, {}, false, 1, {}, 0);
        QVERIFY(fx.ui.messages.contains(u"Mail Ayarlarınızı Yapınız"_s));
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort,
            fx.sdm->SendMailMessage(
                u"kasa@example.com"_s, u"Rapor"_s, u"Metin"_s, {}, true, 1, {}, 0));
    }

    void reportArrivesWithAttachment()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        // A missing server package fails the case with a clear reason instead of a timeout later
        // on.
        if (!QFile::exists(u"/usr/lib/python3/dist-packages/aiosmtpd"_s))
            QFAIL("python3-aiosmtpd is not installed");
        vp::test::LocalSmtpServer server;
        QVERIFY(server.start(fx.dataDir.path()));
        TFSDM &sdm = *fx.sdm;
        const QString s = u"MailServer"_s;
        sdm.WriteConfigValue(s, u"Mail Server Host"_s, u"127.0.0.1"_s);
        sdm.WriteConfigValue(s, u"Mail Server Port"_s, QString::number(server.port));
        // The local server is started without a certificate here, so TLS has to be switched off
        // for the mail to go through.
        sdm.WriteConfigValue(s, u"TLS Kullan"_s, u"0"_s);
        sdm.WriteConfigValue(s, u"Standart GÖnderen Email Adresi"_s, u"park@example.com"_s);
        sdm.WriteConfigValue(s, u"Standart GÖnderen Adı"_s, u"Su Parkı"_s);

        // The blank and the letter ü in the name make the attachment header use its encoded form,
        // checked below as %20 and %C3%BC.
        const QString report = fx.dataDir.filePath(u"Günlük Rapor.txt"_s);
        // The 200 lines come to 3890 bytes, or 5188 base64 characters, so the attachment must be
        // folded over many lines.
        QByteArray content;
        for (int i = 0; i < 200; ++i)
            content += "Kasa " + QByteArray::number(i) + " 125,50 TL\r\n";
        QFile f(report);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing writes out what is still buffered; the mail would otherwise pick up a short or
        // empty file.
        f.close();

        sdm.SendMailMessage(
            u"mudur@example.com"_s, u"Günlük Özet"_s, u"Ekte rapor var."_s, {}, true, 1, report, 0);
        // Checked before waiting for the mail, so that a failed sending shows its own reason and
        // not just a timeout.
        QVERIFY2(!fx.ui.messages.join(u'|').contains(u"Gönderilemedi"_s),
            qPrintable(fx.ui.messages.join(u'|')));
        // The mail may reach the server's list a little after the call returns, hence the polling
        // for up to five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(server.mails().size(), 1, 5000);
        const QString mail = server.mails().first();
        QVERIFY(mail.contains(u"To: <mudur@example.com>"_s));
        QVERIFY(mail.contains(u"Subject: =?UTF-8?B?"_s
            + QString::fromLatin1(u"Günlük Özet"_s.toUtf8().toBase64()) + u"?="_s));
        QVERIFY(mail.contains(u"filename*=UTF-8''G%C3%BCnl%C3%BCk%20Rapor.txt"_s));
        QVERIFY(mail.contains(u"multipart/mixed"_s));
        // The attachment's base64 lines, joined again, give back the file.
        const qsizetype start = mail.indexOf(u"\n\n"_s, mail.indexOf(u"filename*="_s));
        // The content lies between the blank line that ends the attachment's headers and the
        // closing boundary.
        const qsizetype end = mail.indexOf(u"--=_vp_part_boundary--"_s);
        // indexOf gives -1 for a text not found, which would make the range below meaningless.
        QVERIFY(start > 0 && end > start);
        QString b64 = mail.mid(start, end - start);
        b64.remove(u'\r').remove(u'\n');
        QCOMPARE(QByteArray::fromBase64(b64.toLatin1()), content);

        // The next mail of the batch goes over the open session.
        sdm.SendMailMessage(u"mudur@example.com"_s, u"İkinci"_s, u"Metin"_s, {}, true, 2, {}, 0);
        QTRY_COMPARE_WITH_TIMEOUT(server.mails().size(), 2, 5000);
    }

    void defaultsNeverSendInClear()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        vp::test::LocalSmtpServer server;
        QVERIFY(server.start(fx.dataDir.path()));
        TFSDM &sdm = *fx.sdm;
        // Only host and port are set: TLS stays on, and a server without STARTTLS gets no mail.
        sdm.WriteConfigValue(u"MailServer"_s, u"Mail Server Host"_s, u"127.0.0.1"_s);
        sdm.WriteConfigValue(u"MailServer"_s, u"Mail Server Port"_s, QString::number(server.port));
        sdm.WriteConfigValue(
            u"MailServer"_s, u"Standart GÖnderen Email Adresi"_s, u"park@example.com"_s);
        // TLS Kullan is left unset on purpose, since its default is what is being tested. Passing
        // false lets the call return after the failure, so the message can be read.
        sdm.SendMailMessage(u"mudur@example.com"_s, u"Rapor"_s, u"Metin"_s, {}, false, 1, {}, 0);
        QVERIFY(fx.ui.messages.last().startsWith(u"Mail Gönderilemedi. Nedeni:"_s));
        // A mail that must not come cannot be polled for. Without the pause the count could be 0
        // simply because the mail was still on its way.
        QTest::qWait(200);
        QCOMPARE(server.mails().size(), 0);
    }

    void unknownCertificateIsRefused()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        // A server whose certificate no authority signed: the session must stop at the
        // handshake, never fall back to sending in clear.
        const QString cert = fx.dataDir.filePath(u"smtp.crt"_s);
        const QString key = fx.dataDir.filePath(u"smtp.key"_s);
        QProcess openssl;
        // Makes a self-signed certificate for the host used below, valid for one day. The key is
        // left without a passphrase so that the server can load it unattended.
        openssl.start(u"openssl"_s,
            { u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"1"_s,
                u"-subj"_s, u"/CN=127.0.0.1"_s, u"-keyout"_s, key, u"-out"_s, cert });
        QVERIFY(openssl.waitForFinished(30000));
        // Finishing is not enough: openssl also finishes when it fails, and then there would be no
        // usable certificate.
        QCOMPARE(openssl.exitCode(), 0);
        vp::test::LocalSmtpServer server;
        QVERIFY(server.start(fx.dataDir.path(), { cert, key }));
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(u"MailServer"_s, u"Mail Server Host"_s, u"127.0.0.1"_s);
        sdm.WriteConfigValue(u"MailServer"_s, u"Mail Server Port"_s, QString::number(server.port));
        sdm.WriteConfigValue(
            u"MailServer"_s, u"Standart GÖnderen Email Adresi"_s, u"park@example.com"_s);
        sdm.SendMailMessage(u"mudur@example.com"_s, u"Rapor"_s, u"Metin"_s, {}, false, 1, {}, 0);
        const QString last = fx.ui.messages.last();
        QVERIFY2(last.startsWith(u"Mail Gönderilemedi. Nedeni:"_s), qPrintable(last));
        // The reason must concern the certificate or SSL, so that a failure of another kind, such
        // as a refused connection, does not pass for the refusal. The exact wording is left open.
        QVERIFY2(last.contains(u"certificate"_s, Qt::CaseInsensitive) || last.contains(u"SSL"_s),
            qPrintable(last));
        QTest::qWait(200);
        QCOMPARE(server.mails().size(), 0);
    }

    // An empty recipient brings up the mail form. The fixture records the draft offered and
    // replies with mailAnswer, which is unset at first and so stands for a form given up.
    void recipientsAskedInTheMailForm()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        vp::test::LocalSmtpServer server;
        QVERIFY(server.start(fx.dataDir.path()));
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(u"MailServer"_s, u"Mail Server Host"_s, u"127.0.0.1"_s);
        sdm.WriteConfigValue(u"MailServer"_s, u"Mail Server Port"_s, QString::number(server.port));
        sdm.WriteConfigValue(u"MailServer"_s, u"TLS Kullan"_s, u"0"_s);
        sdm.WriteConfigValue(
            u"MailServer"_s, u"Standart GÖnderen Email Adresi"_s, u"park@example.com"_s);

        // Given up, nothing is sent and nothing is said.
        sdm.SendMailMessage(QString(), u"Rapor"_s, u"Metin"_s, {}, true, 1, {}, 0);
        QCOMPARE(fx.ui.mailDrafts.size(), 1);
        QCOMPARE(fx.ui.mailDrafts.first().subject, u"Rapor"_s);
        QCOMPARE(fx.ui.mailDrafts.first().body, u"Metin"_s);
        QVERIFY(fx.ui.messages.isEmpty());

        // Sent without a recipient, the operation ends with the form's message.
        fx.ui.mailAnswer
            = vp::MailDraft { QString(), u"muhasebe@example.com"_s, u"Rapor"_s, u"Metin"_s };
        // A copy recipient alone is not enough: the form's answer has one, but no main recipient.
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort,
            sdm.SendMailMessage(QString(), u"Rapor"_s, u"Metin"_s, {}, true, 2, {}, 0));
        QCOMPARE(fx.ui.messages, QStringList { u"Gönderilecek Kişi Bilgisi Mevcut Değil!"_s });

        // The form's recipients, copy recipients, subject and text make the mail.
        fx.ui.mailAnswer = vp::MailDraft { u"mudur@example.com"_s, u"muhasebe@example.com"_s,
            u"Kasa Özeti"_s, u"Ekte."_s };
        sdm.SendMailMessage(QString(), u"Rapor"_s, u"Metin"_s, {}, true, 3, {}, 0);
        // Exactly one mail also proves that the two attempts before it sent nothing.
        QTRY_COMPARE_WITH_TIMEOUT(server.mails().size(), 1, 5000);
        const QString mail = server.mails().first();
        QVERIFY(mail.contains(u"To: <mudur@example.com>"_s));
        QVERIFY(mail.contains(u"Cc: <muhasebe@example.com>"_s));
        // The subject typed in the form replaces the one passed to the call.
        QVERIFY(mail.contains(QString::fromLatin1(u"Kasa Özeti"_s.toUtf8().toBase64())));
    }

    void refusedConnectionIsReported()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        // A port with no server behind it, so the connection itself fails; TLS is off to keep it
        // out of the result.
        const int port = vp::test::freeLocalPort();
        QVERIFY(port > 0);
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(u"MailServer"_s, u"Mail Server Host"_s, u"127.0.0.1"_s);
        sdm.WriteConfigValue(u"MailServer"_s, u"Mail Server Port"_s, QString::number(port));
        sdm.WriteConfigValue(u"MailServer"_s, u"TLS Kullan"_s, u"0"_s);
        sdm.SendMailMessage(u"mudur@example.com"_s, u"Rapor"_s, u"Metin"_s, {}, false, 1, {}, 0);
        // Only the start of the message is compared, because the reason after it depends on the
        // system.
        QVERIFY(fx.ui.messages.last().startsWith(u"Mail Gönderilemedi. Nedeni:"_s));
    }
};

QTEST_GUILESS_MAIN(TstMail)
#include "tst_mail.moc"
