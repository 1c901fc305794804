// The connection-string editor: fields filled from the text, edits written back, other keys kept.
#include "core/gui/connectionstringdialog.h"
#include "platform/sql/adoconnectionstring.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks the editor in both directions: a dialog built directly shows the parts of a connection
// string, and EditConnectionString runs the dialog and rewrites its argument only on OK. That call
// blocks until the dialog closes, so the tests queue their typing on a timer before making it.
class TstConnectionStringDialog : public QObject
{
    Q_OBJECT

private slots:
    void fieldsComeFromTheText()
    {
        // The double quotes delimit the password, so the semicolon inside them does not end the
        // value and the field shows a;b without quotes.
        vp::ConnectionStringDialog dialog(
            u"Provider=SQLOLEDB.1;Password=\"a;b\";Persist Security Info=True;User ID=sa;Initial Catalog=PARK;Data Source=KASA-01\\DURAVIVO"_s);
        QCOMPARE(dialog.windowTitle(), u"Veri Baglantisi"_s);
        QCOMPARE(dialog.providerEdit()->currentText(), u"SQLOLEDB.1"_s);
        QCOMPARE(dialog.serverEdit()->text(), u"KASA-01\\DURAVIVO"_s);
        QCOMPARE(dialog.databaseEdit()->text(), u"PARK"_s);
        QCOMPARE(dialog.userEdit()->text(), u"sa"_s);
        QCOMPARE(dialog.passwordEdit()->text(), u"a;b"_s);
        QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    }

    void editsAreWrittenBack_data()
    {
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // Password stands before Persist Security Info here, and the rows that keep a password
        // expect it at that same place: an edited key is rewritten where it was, not moved to the
        // end.
        const QString start
            = u"Provider=SQLOLEDB.1;Password=eski;Persist Security Info=True;User ID=sa;Initial Catalog=PARK;Data Source=SRV"_s;
        QTest::newRow("plain password")
            << start << u"yeni"_s
            << u"Provider=SQLOLEDB.1;Password=yeni;Persist Security Info=True;User ID=kasa;Initial Catalog=FİRMA02;Data Source=SRV,1433"_s;
        // The value holds both a semicolon and a double quote, so it is wrapped in single quotes
        // and its double quote stays as it is.
        QTest::newRow("password with ; and quotes")
            << start << u"x;y\"z"_s
            << u"Provider=SQLOLEDB.1;Password='x;y\"z';Persist Security Info=True;User ID=kasa;Initial Catalog=FİRMA02;Data Source=SRV,1433"_s;
        // An empty password takes the whole key out instead of leaving "Password=" behind; reading
        // the missing key back must then compare equal to an empty string.
        QTest::newRow("password removed")
            << start << QString()
            << u"Provider=SQLOLEDB.1;Persist Security Info=True;User ID=kasa;Initial Catalog=FİRMA02;Data Source=SRV,1433"_s;
        // With no text to follow, the keys come in the dialog's own order, User ID before
        // Password, and Persist Security Info is not added.
        QTest::newRow("empty text gets every field")
            << QString() << u"p"_s
            << u"Provider=SQLOLEDB.1;User ID=kasa;Password=p;Initial Catalog=FİRMA02;Data Source=SRV,1433"_s;
    }
    void editsAreWrittenBack()
    {
        QFETCH(QString, original);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QString text = original;
        // The dialog is modal: the fields are typed while it runs, then OK is pressed.
        QTimer::singleShot(0, this, [password] {
            // The zero timer fires inside the dialog's own event loop, when the dialog is the
            // active modal widget; this is the only way to reach it, as EditConnectionString
            // creates it internally.
            auto *dialog
                = qobject_cast<vp::ConnectionStringDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->providerEdit()->setEditText(u"SQLOLEDB.1"_s);
            dialog->userEdit()->setText(u"kasa"_s);
            dialog->databaseEdit()->setText(u"FİRMA02"_s);
            dialog->serverEdit()->setText(u"SRV,1433"_s);
            dialog->passwordEdit()->setText(password);
            // Return in a line edit goes on to the dialog's default button, which accepts the
            // dialog.
            QTest::keyClick(dialog->serverEdit(), Qt::Key_Return);
        });
        QVERIFY(EditConnectionString(text));
        QCOMPARE(text, expected);
        // Parsing the result again proves that the quoting can be undone: 'x;y"z' has to come back
        // as x;y"z.
        const vp::sql::AdoConnectionString parsed(text);
        QCOMPARE(parsed.value(u"Password"_s), password);
        QCOMPARE(parsed.value(u"Initial Catalog"_s), u"FİRMA02"_s);
    }

    void cancelKeepsTheText()
    {
        QString text = u"Provider=SQLOLEDB.1;Data Source=SRV"_s;
        QTimer::singleShot(0, this, [] {
            auto *dialog
                = qobject_cast<vp::ConnectionStringDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The field is changed before Escape, so an unchanged text shows that the edit was
            // dropped and not merely that nothing was typed.
            dialog->serverEdit()->setText(u"BASKA"_s);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(!EditConnectionString(text));
        QCOMPARE(text, u"Provider=SQLOLEDB.1;Data Source=SRV"_s);
    }
};

QTEST_MAIN(TstConnectionStringDialog)
#include "tst_connectionstringdialog.moc"
