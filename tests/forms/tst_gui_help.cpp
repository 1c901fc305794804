// The help window: the supplied help text and the user's notes per form, and RTF help files.
#include "forms/gui/tfhelp.h"
#include "forms/gui/tfsimple.h"
#include "forms/helpfiles.h"
#include "tests/core/coresupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A file that is missing or cannot be opened gives an empty array, so a failed save shows up in
// the caller's contains or startsWith check.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The folder must already exist, as QFile creates the file but not its directories. The destructor
// closes the file, so the bytes are on disk when the caller shows the window. A failing QVERIFY
// leaves only this helper: the test is marked as failed but runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Apart from the RTF conversion rows, the tests drive the one shared TFHelp window against a
// fixture's module and data folder. Replies are queued in fx.ui.answers before the click that
// asks, and the questions and errors are read back from fx.ui.messages.
class TstGuiHelp : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test and each data row, also when a check failed midway. The
    // window was shown without a parent, so nothing else deletes it. For rtfText, which opens no
    // window, deleting a null pointer does nothing.
    void cleanup() { delete TFHelp::instance(); }

    void rtfText_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        // The header names only \ansi, yet the bytes are read as Turkish (Windows-1254): fe gives
        // ş and fd gives ı, where Windows-1252 would give þ and ý.
        QTest::newRow("paragraphs")
            << QByteArray("{\\rtf1\\ansi Giri\\'fe\\par Sat\\'fd\\'fe}") << u"Giriş\nSatış"_s;
        // The closing \par adds no line break to the result, and the space that ends \tab belongs
        // to the control word, not to the text.
        QTest::newRow("tables left out")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
                          "{\\*\\generator Editor;}\\f0\\fs20 Kart\\tab No\\par}")
            << u"Kart\tNo"_s;
        // 305 is the decimal code of ı. The question mark after it is the substitute for readers
        // without Unicode and must be skipped.
        QTest::newRow("unicode and escapes")
            << QByteArray("{\\rtf1 \\u305?zin \\{1\\} a\\\\b}") << u"ızin {1} a\\b"_s;
    }

    void rtfText()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(vp::rtfToPlainText(rtf), text);
    }

    void formWithoutHelpFiles()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        TFHelp *help = TFHelp::showHelp(fx.sdm.get(), nullptr, u"FKasa"_s);
        QVERIFY(help->isVisible());
        QCOMPARE(help->LDosya->text(), u"FKasa"_s);
        // The form's name is the file name, without an extension; the notes lie beside it under
        // the same path with "Ek" added.
        QCOMPARE(help->helpPath(), QDir(fx.dataDir.path()).filePath(u"Help/FKasa"_s));
        QVERIFY(help->HelpText->toPlainText().isEmpty());
        QVERIFY(help->HelpText->isReadOnly());
        QVERIFY(help->KullaniciText->toPlainText().isEmpty());
        QCOMPARE(help->PageControl1->currentIndex(), 0);

        // Closed without changes, no question is asked and an empty notes file is written.
        help->BtnKapat->click();
        QVERIFY(!help->isVisible());
        QVERIFY(fx.ui.messages.isEmpty());
        QVERIFY(QFile::exists(help->helpPath() + u"Ek"_s));
        QVERIFY(!QFile::exists(help->helpPath()));
    }

    void notesKeptOrSaved()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        const QString path = vp::helpFilePath(u"FKasa"_s);
        // Written before the window is shown, because the text is expected right after showHelp.
        // The escapes e7, fd and fe stand for ç, ı and ş.
        writeFile(path, "{\\rtf1\\ansi Kasa a\\'e7\\'fdl\\'fd\\'fe\\'fd\\par}");
        TFHelp *help = TFHelp::showHelp(fx.sdm.get(), nullptr, u"FKasa"_s);
        QCOMPARE(help->HelpText->toPlainText(), u"Kasa açılışı"_s);

        help->PageControl1->setCurrentIndex(1);
        help->KullaniciText->setFocus();
        // Inserted rather than set: setPlainText clears the modified flag, and an unchanged window
        // closes without asking.
        help->KullaniciText->insertPlainText(u"Akşam sayımı"_s);

        // No keeps the window open with the notes as typed.
        fx.ui.answers = { false };
        help->BtnKapat->click();
        QCOMPARE(fx.ui.messages.last(),
            u"Kullanıcı Notlarında Yaptığınız Değişiklikler Kaydedilecektir; Emin misiniz ?"_s);
        QVERIFY(help->isVisible());
        QCOMPARE(help->KullaniciText->toPlainText(), u"Akşam sayımı"_s);
        QVERIFY(!QFile::exists(path + u"Ek"_s));

        // Esc asks the same; Yes saves the notes and closes.
        fx.ui.answers = { true };
        QTest::keyClick(help->KullaniciText, Qt::Key_Escape);
        QVERIFY(!help->isVisible());
        // The raw bytes are searched, so the notes must be stored as UTF-8 with ş and ı unescaped.
        QVERIFY(QString::fromUtf8(readAll(path + u"Ek"_s)).contains(u"Akşam sayımı"_s));

        // Shown again (the same window), the notes come back and the help text is read-only again.
        QCOMPARE(TFHelp::showHelp(fx.sdm.get(), nullptr, u"FKasa"_s), help);
        QCOMPARE(help->KullaniciText->toPlainText(), u"Akşam sayımı"_s);
        // Loaded notes must count as unchanged, or closing an untouched window would ask again.
        QVERIFY(!help->KullaniciText->document()->isModified());

        // "Yazılabilir Yap" and "Kaydet": the help text is written after the question.
        help->Yazlabilir1->trigger();
        QVERIFY(!help->HelpText->isReadOnly());
        help->HelpText->setPlainText(u"Kasa açılışında sayım yapılır."_s);
        fx.ui.answers = { false };
        help->Kaydet->trigger();
        // After No, the file must still be the RTF written at the start.
        QVERIFY(readAll(path).startsWith("{\\rtf"));
        fx.ui.answers = { true };
        help->Kaydet->trigger();
        QCOMPARE(fx.ui.messages.last(), u"Değişiklikler Kaydedilecektir; Emin misiniz ?"_s);
        QVERIFY(QString::fromUtf8(readAll(path)).contains(u"Kasa açılışında sayım yapılır."_s));
        help->BtnKapat->click();
        QCOMPARE(TFHelp::showHelp(fx.sdm.get(), nullptr, u"FKasa"_s)->HelpText->toPlainText(),
            u"Kasa açılışında sayım yapılır."_s);
    }

    void unwritableNotesKeepTheWindow()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        // A folder where the notes file would be: the notes cannot be written.
        QVERIFY(QDir().mkpath(vp::helpFilePath(u"FKasa"_s) + u"Ek"_s));
        TFHelp *help = TFHelp::showHelp(fx.sdm.get(), nullptr, u"FKasa"_s);
        help->KullaniciText->insertPlainText(u"Not"_s);
        // The question is answered with Yes so that the write is really tried. The failure is
        // reported after the question, hence the look at the last message.
        fx.ui.answers = { true };
        help->BtnKapat->click();
        QVERIFY(fx.ui.messages.last().startsWith(u"Yardım Dosyası Kaydedilemedi; "_s));
        QVERIFY(help->isVisible());
        QCOMPARE(help->KullaniciText->toPlainText(), u"Not"_s);
    }

    void dialogHelpButton()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        vp::gui::installHelpWindow();
        TFSimple dialog(fx.sdm.get(), nullptr);
        // The object name selects the help: it reaches the window as the form name.
        dialog.setObjectName(u"FOdeme"_s);
        dialog.show();
        dialog.SBHelp->click();
        QVERIFY(TFHelp::instance());
        QVERIFY(TFHelp::instance()->isVisible());
        QCOMPARE(TFHelp::instance()->LDosya->text(), u"FOdeme"_s);
        // Another dialog's help reuses the window.
        TFSimple other(fx.sdm.get(), nullptr);
        other.setObjectName(u"FIade"_s);
        other.show();
        TFHelp *first = TFHelp::instance();
        other.SBHelp->click();
        QCOMPARE(TFHelp::instance(), first);
        QCOMPARE(first->LDosya->text(), u"FIade"_s);
        // The handler is static and would outlive this test, so it is taken out again.
        TFSimple::setHelpHandler({});
    }
};

QTEST_MAIN(TstGuiHelp)
#include "tst_gui_help.moc"
