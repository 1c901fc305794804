// The message dialog on the screen, and the user interaction that answers the data module with it.
#include "core/gui/waitform.h"
#include "forms/gui/tfbilgisor.h"
#include "forms/gui/tfconfirmmsgform.h"
#include "forms/gui/tfsifregir.h"
#include "forms/gui/widgetinteraction.h"
#include "forms/translationengine.h"
#include "tests/forms/translationsupport.h"

#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using vp::gui::TFConfirmMsgForm;
using vp::test::LanguageScope;
using Picture = TFConfirmMsgForm::Picture;

namespace {

/// What the dialog showed before the test closed it.
struct Seen
{
    // Stays false when no message dialog was active as the timer fired; the other fields then hold
    // their defaults, so the tests check this one before they compare the rest.
    bool shown = false;
    QString caption;
    QString message;
    QString yes;
    QString no;
    bool noVisible = false;
    bool frame = false;
    Picture picture = Picture::Information;
    QSize size;
    // Maximum of the vertical scroll bar: 0 when the text fits, above 0 when part of it has to be
    // scrolled to.
    int scrollRange = 0;
    int labelHeight = 0;
    int lineHeight = 0;
};

/// Closes the next message dialog with `button` once `look` has seen it.
void answerNext(Seen &seen, const std::function<QPushButton *(TFConfirmMsgForm *)> &button,
    const std::function<void(TFConfirmMsgForm *)> &look = {})
{
    // Has to be armed before the call that opens the dialog: that call blocks in the dialog's own
    // event loop, and the timer fires in there. `seen` is held by reference and must outlive the
    // dialog, while `button` and `look` are copied because this function has returned by then.
    QTimer::singleShot(0, qApp, [&seen, button, look] {
        auto *form = qobject_cast<TFConfirmMsgForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        seen.shown = true;
        seen.caption = form->windowTitle();
        seen.message = form->messageLabel()->text();
        seen.yes = form->yesButton()->text();
        seen.no = form->noButton()->text();
        // isVisible() is true only while the dialog itself is on the screen, so this and the
        // pictures are read before the click.
        seen.noVisible = form->noButton()->isVisible();
        seen.frame = form->hasRedFrame();
        // With several pictures visible the last of this list would win; with none the field keeps
        // Information.
        for (Picture p :
            { Picture::Question, Picture::Information, Picture::Error, Picture::Warning })
            if (form->picture(p)->isVisible())
                seen.picture = p;
        seen.size = form->size();
        seen.scrollRange = form->messageBox()->verticalScrollBar()->maximum();
        seen.labelHeight = form->messageLabel()->height();
        seen.lineHeight = form->messageLabel()->fontMetrics().height();
        // Runs ahead of the click, while the dialog is still open and laid out.
        if (look)
            look(form);
        // Ends the modal loop, and control goes back to the test behind the call that opened the
        // dialog.
        button(form)->click();
    });
}

// These two are passed by name to answerNext, which calls them with the open form to find the
// button to click.
QPushButton *yes(TFConfirmMsgForm *f) { return f->yesButton(); }
QPushButton *no(TFConfirmMsgForm *f) { return f->noButton(); }

// Stores a message under [TYPE] 1; the texts of forms are under 0. The key is the upper case form
// of the Turkish sentence with plain Latin letters, and SqlQuote supplies the quotes around both
// values.
void addMessage(TFSDM &sdm, const QString &key, const QString &en)
{
    sdm.DBSetup.execute(u"INSERT INTO LANGDICT ([TYPE],TR,EN) VALUES (1,"_s + SqlQuote(key) + u','
        + SqlQuote(en) + u')');
}

} // namespace

// Tests of the modal message box and the other prompts. Each dialog blocks its caller, so a test
// first arms a zero timer that plays the user, then makes the call, and checks the result and what
// the timer noted once the call is back.
class TstGuiTFConfirmMsgForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    // Six rows for each engine, crossing the language with question or plain message and with
    // fixed or formatted text. Qt Test runs the function below once per row.
    void messageInTheUsersLanguage_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("question");
        QTest::addColumn<bool>("formatted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("yesCaption");
        QTest::addColumn<QString>("noCaption");
        // The source sentence, which is also what the test hands to confirm(). In Turkish it has
        // to come out unchanged.
        const QString sentence = u"Kayıt Silinecek; Emin misiniz ?"_s;
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "turkish")
                << u"tr"_s << true << false << sentence << u"&Evet"_s << u"&Hayır"_s;
            vp::test::newEngineRow(e, "english translated")
                << u"en"_s << true << false << u"Record will be deleted; are you sure ?"_s
                << u"&Yes"_s << u"&No"_s;
            // The test puts no entry for this sentence into the dictionary, so the Turkish text is
            // shown while the button is English. The last column is not compared in rows without a
            // question, as the second button is hidden there.
            vp::test::newEngineRow(e, "english without translation")
                << u"en"_s << false << false << u"Bağlantı Kurulamadı"_s << u"&OK"_s << u"&No"_s;
            // The lookup uses the pattern, not the finished text: "%s Kayıt Silinecek..." leads to
            // "%s records will be deleted...", and the 5 then takes the place of %s.
            vp::test::newEngineRow(e, "format translated")
                << u"en"_s << true << true << u"5 records will be deleted; are you sure ?"_s
                << u"&Yes"_s << u"&No"_s;
            // An entry exists here, but its English text equals its key, so the Turkish pattern is
            // used and gives "5 Kayıt Bulunamadı" in its normal spelling.
            vp::test::newEngineRow(e, "format without translation")
                << u"en"_s << false << true << u"5 Kayıt Bulunamadı"_s << u"&OK"_s << u"&No"_s;
            vp::test::newEngineRow(e, "format in turkish")
                << u"tr"_s << true << true << u"5 Kayıt Silinecek; Emin misiniz ?"_s << u"&Evet"_s
                << u"&Hayır"_s;
        }
    }
    void messageInTheUsersLanguage()
    {
        QFETCH(QString, engine);
        QFETCH(QString, language);
        QFETCH(bool, question);
        QFETCH(bool, formatted);
        QFETCH(QString, message);
        QFETCH(QString, yesCaption);
        QFETCH(QString, noCaption);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The key differs from the sentence in case and in its dotted and dotless i, so the row is
        // found only if the lookup folds "Kayıt Silinecek" to "KAYIT SILINECEK".
        VP_VERIFY_SQL(addMessage(sdm, u"KAYIT SILINECEK; EMIN MISINIZ ?"_s,
            u"Record will be deleted; are you sure ?"_s));
        // Folding to upper case turns the placeholder into %S in the key as well; the translation
        // keeps %s, which is the one filled in.
        VP_VERIFY_SQL(addMessage(sdm, u"%S KAYIT SILINECEK; EMIN MISINIZ ?"_s,
            u"%s records will be deleted; are you sure ?"_s));
        // A "translation" that is only the key again is no translation.
        VP_VERIFY_SQL(addMessage(sdm, u"%S KAYIT BULUNAMADI"_s, u"%s KAYIT BULUNAMADI"_s));
        LanguageScope scope(language);
        vp::TranslationEngine dict(sdm);
        VP_VERIFY_SQL(dict.LoadLanguageDictionary());
        vp::gui::WidgetInteraction ui;
        // `ui` gets pointers to both objects. It is declared after them and so is destroyed before
        // them.
        ui.attach(&sdm, &dict);

        Seen seen;
        answerNext(seen, yes);
        // Starts as false, so that a question row passes only when the click on yes comes back as
        // true.
        bool answer = false;
        // One of the four entry points is used per row. Each call returns only after the timer
        // armed above has clicked the button.
        if (question && formatted)
            VP_VERIFY_SQL(answer = ui.confirmFmt(u"%s Kayıt Silinecek; Emin misiniz ?"_s, { 5 }));
        else if (question)
            VP_VERIFY_SQL(answer = ui.confirm(u"Kayıt Silinecek; Emin misiniz ?"_s));
        else if (formatted)
            VP_VERIFY_SQL(
                ui.showMessageFmt(vp::MessageKind::Information, u"%s Kayıt Bulunamadı"_s, { 5 }));
        else
            VP_VERIFY_SQL(ui.showMessage(vp::MessageKind::Information, u"Bağlantı Kurulamadı"_s));
        QVERIFY(seen.shown);
        QCOMPARE(seen.message, message);
        QCOMPARE(seen.yes, yesCaption);
        // A plain message has a single button. The caption and the answer of the second one matter
        // only for questions.
        QCOMPARE(seen.noVisible, question);
        if (question) {
            QCOMPARE(seen.no, noCaption);
            QVERIFY(answer);
            QCOMPARE(seen.picture, Picture::Question);
        } else {
            QCOMPARE(seen.picture, Picture::Information);
        }
        QCOMPARE(seen.caption, u"DOZAZUVORUVIZUZ Message"_s);
        // The frame belongs to error boxes; neither a question nor an information has it.
        QVERIFY(!seen.frame);
        // Messages are whole sentences of the dictionary, never recorded as texts of the form.
        QCOMPARE(vp::test::countOf(sdm.DBSetup,
                     u"SELECT COUNT(*) FROM LANGDICT WHERE [TYPE]=0 AND TR LIKE '%KAYIT%'"_s),
            0);
    }

    // Here `ui` has no data module and no dictionary attached, so the dialogs have to work without
    // either and show their Turkish captions.
    void answersAndPictures()
    {
        vp::gui::WidgetInteraction ui;
        Seen seen;
        answerNext(seen, no);
        QVERIFY(!ui.confirm(u"Devam edilsin mi ?"_s));
        QVERIFY(seen.shown);

        // Esc is no "Evet".
        Seen escaped;
        // answerNext always ends with a click on a button, so the Esc key needs a timer of its
        // own. Any active modal widget will do here, as just the key press counts.
        QTimer::singleShot(0, qApp, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                escaped.shown = true;
                QTest::keyClick(w, Qt::Key_Escape);
            }
        });
        // Closing by key must give false, the same as the no button, so that a dismissed question
        // never counts as consent.
        QVERIFY(!TFConfirmMsgForm::AskYesNo(nullptr, nullptr, u"Devam edilsin mi ?"_s));
        QVERIFY(escaped.shown);

        Seen warning;
        answerNext(warning, yes);
        ui.showMessage(vp::MessageKind::Warning, u"Dikkat"_s);
        QCOMPARE(warning.picture, Picture::Warning);
        // The single button reads "&Tamam" here, where the English rows of the test above expect
        // "&OK".
        QCOMPARE(warning.yes, u"&Tamam"_s);
        QVERIFY(!warning.frame);
    }

    // The error box has the red frame; the procedure ends the operation without a second message.
    void errorEndsSilently()
    {
        // The exception leaves the call only after the box was closed, so `seen` is filled
        // although ShowErrorAndAbort never returns normally.
        Seen seen;
        answerNext(seen, yes);
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort,
            TFConfirmMsgForm::ShowErrorAndAbort(nullptr, nullptr, u"Kart Bulunamadı"_s));
        QVERIFY(seen.frame);
        QCOMPARE(seen.picture, Picture::Error);
        QCOMPARE(seen.message, u"Kart Bulunamadı"_s);

        QTemporaryDir data;
        // Set before the data module is built. QTemporaryDir deletes its folder when destroyed,
        // and being declared first it outlives `sdm`.
        vp::setDataFolder(data.path());
        vp::gui::WidgetInteraction ui;
        // The module and the interaction refer to each other: `ui` must exist to construct the
        // module, and only then can the module be attached to `ui`.
        TFSDM sdm(ui);
        ui.attach(&sdm, nullptr);
        Seen abort;
        answerNext(abort, yes);
        // The same ending reached from the data module: it asks through `ui`, the error box opens,
        // and SilentAbort comes back through the module to the caller.
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, sdm.AbortWithMessage(u"Bakiye Yetersiz"_s));
        QCOMPARE(abort.message, u"Bakiye Yetersiz"_s);
        QVERIFY(abort.frame);
        // The operation is over: nothing else was asked.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Three texts test the limits of the size: many lines, one long line and a single word.
    void growsWithItsText()
    {
        // The full screen, with no allowance for a taskbar, as the dialog's height is compared
        // with it.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QStringList lines;
        for (int i = 1; i <= 60; ++i)
            lines << u"Satır %1: hareket kaydedilemedi"_s.arg(i);
        Seen tall;
        answerNext(tall, yes);
        TFConfirmMsgForm::ShowInfo(nullptr, nullptr, lines.join(u'\n'));
        // The form stops growing at the height of the screen; the rest of the text is reached by
        // scrolling.
        QCOMPARE(tall.size.height(), screen.height());
        QVERIFY(tall.scrollRange > 0);
        // The label itself is not cut: with a line height of 16, for example, it is 960 high,
        // whatever part of it the scroll area shows.
        QCOMPARE(tall.labelHeight, 60 * tall.lineHeight);

        Seen wide;
        QString copied;
        int wanted = 0;
        answerNext(wide, yes, [&](TFConfirmMsgForm *f) {
            // Copied while the dialog is open; the comparison below shows that the whole text
            // arrives, including its trailing blank.
            f->copyButton()->click();
            copied = QGuiApplication::clipboard()->text();
            // The width that would show the line in full: the label's right edge inside the scroll
            // area, the area's own offset in the form and 50 more. A right edge of 699 and an
            // offset of 60 give 809.
            wanted = f->messageLabel()->geometry().right() + f->messageBox()->x() + 50;
        });
        // Eight times 15 characters make one line of 120 without a line break.
        const QString longLine = QString(u"Uzun bir ileti "_s).repeated(8);
        TFConfirmMsgForm::ShowInfo(nullptr, nullptr, longLine);
        QCOMPARE(copied, longLine);
        // Makes sure that the line is long enough to widen the form; otherwise the next comparison
        // would say little.
        QVERIFY(wanted > 450);
        // The width is capped at 100 less than the screen: a wanted 809 stays 809 on a screen 1920
        // wide and becomes 700 on one 800 wide.
        QCOMPARE(wide.size.width(), qMin(wanted, screen.width() - 100));

        Seen small;
        answerNext(small, yes);
        TFConfirmMsgForm::ShowInfo(nullptr, nullptr, u"Tamam"_s);
        // A short text brings the form down to this width and no further.
        QCOMPARE(small.size.width(), 424);
    }

    // The remaining prompts of the interaction. Their dialogs are of other classes, so each timer
    // casts to the expected one and touches nothing if another is open.
    void promptsWaitFormAndCursor()
    {
        vp::gui::WidgetInteraction ui;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        QTimer::singleShot(0, qApp, [&] {
            if (auto *box = qobject_cast<TFSifreGir *>(QApplication::activeModalWidget())) {
                // Read while the box exists. The variable starts as Normal, so Password can only
                // have come from the field.
                echo = box->EdSifre->echoMode();
                box->EdSifre->setText(u"gizli"_s);
                box->BtnPost->click();
            }
        });
        QString typed;
        // True stands for a posted box, and the typed text comes back through the reference.
        QVERIFY(ui.askPassword(u"Sistem Şifresi"_s, typed));
        QCOMPARE(typed, u"gizli"_s);
        QCOMPARE(echo, QLineEdit::Password);

        QString offered;
        QTimer::singleShot(0, qApp, [&] {
            if (auto *box = qobject_cast<TFBilgiSor *>(QApplication::activeModalWidget())) {
                // Title and preset text are joined with "|" so that one comparison covers both.
                offered = box->GroupBox1->title() + u'|' + box->Edit1->text();
                box->BtnVazgec->click();
            }
        });
        QString text = u"12"_s;
        // Cancelling returns false and must leave the caller's text as it was, here "12".
        QVERIFY(!ui.askText(u"Karşı Kodu Giriniz"_s, u"Güvenlik Kodu : 7"_s, text));
        QCOMPARE(offered, u"Güvenlik Kodu : 7|12"_s);
        QCOMPARE(text, u"12"_s);

        vp::DialogAnswer answer = vp::DialogAnswer::Yes;
        QTimer::singleShot(0, qApp, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::No)->click();
        });
        answer = ui.askYesNoCancel(u"Başlık"_s, u"Kaydedilsin mi ?"_s);
        QCOMPARE(answer, vp::DialogAnswer::No);

        // The wait form does not block, so no timer is needed: the call returns at once and the
        // form can be looked up while it is open.
        ui.showWaitForm(u"Lütfen Bekleyiniz"_s);
        QVERIFY(vp::gui::findWaitForm());
        ui.setWaitFormText(u"Kayıtlar okunuyor"_s);
        QCOMPARE(vp::gui::findWaitForm()->messageLabel()->text(), u"Kayıtlar okunuyor"_s);
        ui.hideWaitForm();
        QVERIFY(!vp::gui::findWaitForm());

        // Qt keeps override cursors on a stack. Setting the wait cursor twice may push only one
        // entry, because a single reset has to clear it.
        ui.setSqlWaitCursor(true);
        ui.setSqlWaitCursor(true);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        ui.setSqlWaitCursor(false);
        QVERIFY(!QApplication::overrideCursor());
    }
};

// Supplies main() with a QApplication and runs the slots above. The moc output is included behind
// it because the class with Q_OBJECT lives in this source file.
QTEST_MAIN(TstGuiTFConfirmMsgForm)
#include "tst_gui_tfconfirmmsgform.moc"
