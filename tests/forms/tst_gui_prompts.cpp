// The screens' prompts: the password prompt TFSifreGir behind the operation guards, and the
// question TFBilgiSor behind the module's one-line questions, driven through their widgets.
#include "core/tabledefs.h"
#include "forms/gui/tfbilgisor.h"
#include "forms/gui/tfmailform.h"
#include "forms/gui/tfsifregir.h"
#include "forms/gui/widgetinteraction.h"
#include "tests/core/coresupport.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

/// The program's prompts with the messages recorded instead of shown.
class RecordingInteraction : public vp::gui::WidgetInteraction
{
public:
    // Only the messages are taken over, so the password, text, file and mail questions still open
    // their real dialogs. The texts collect in the order they are shown, without their kind.
    void showMessage(vp::MessageKind, const QString &text) override { messages << text; }
    QStringList messages;
};

/// A data module on a test database that asks through the program's prompts.
struct PromptFixture
{
    // The test has to move its database in here before start(), which dereferences it. Members are
    // destroyed in reverse order, so the data module goes first, while the interaction it was
    // built with, the data folder and the database still exist.
    std::unique_ptr<vp::test::TestDatabase> db;
    QTemporaryDir dataDir;
    RecordingInteraction ui;
    std::unique_ptr<TFSDM> sdm;

    // The data folder is set and holds the connection file before the data module is built, and
    // the module has its database names before the connection is opened. The tables come last
    // because they need that open connection.
    void start()
    {
        vp::setThisProgramIdentity();
        vp::setDataFolder(dataDir.path());
        db->writeConnectionFile(dataDir.path());
        sdm = std::make_unique<TFSDM>(ui);
        sdm->setDatabaseNames(db->settings().names);
        sdm->DB.ensureOpen();
        for (const vp::TableDef &t : { vp::tables::config(), vp::tables::log() })
            vp::ensureTable(sdm->DB, t);
        ui.attach(sdm.get(), nullptr);
    }
};

/// Runs `act` on the next modal dialog of type T once it is shown; a dialog left open is then
/// closed, so that a failing step ends the test instead of hanging it.
template <typename T> void onModal(std::function<void(T *)> act, bool *seen = nullptr)
{
    // A zero timer fires from the next running event loop, which is the dialog's own loop once it
    // blocks. So onModal has to be called before the call that opens the dialog, and whatever
    // `act` captures by reference, as well as `seen`, must live until that call returns.
    QTimer::singleShot(0, qApp, [act, seen] {
        // A guarded pointer, because `act` may close the dialog and its owner may delete it before
        // the second timer looks at it.
        const QPointer<QDialog> modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *form = qobject_cast<T *>(modal.data());
        // This becomes false when no modal dialog is up or when it is of another type; `act` is
        // then skipped, but the dialog is still closed below.
        if (seen)
            *seen = form != nullptr;
        if (form)
            act(form);
        // Queued after `act` has returned, so a dialog closed by its own button is no longer
        // visible and keeps its result. A check that fails inside `act` only leaves that function,
        // and the rejection here then lets the blocked caller continue.
        QTimer::singleShot(0, qApp, [modal] {
            if (modal && modal->isVisible())
                modal->done(QDialog::Rejected);
        });
    });
}

// The keys are added to what the field already holds; nothing is cleared first.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

} // namespace

// Each test arms a handler with onModal before the call that opens the dialog, since that call
// does not return until the dialog is closed. Values read from the widgets are kept in locals and
// compared afterwards.
class TstGuiPrompts : public QObject
{
    Q_OBJECT

private slots:
    // `typed` is the answer expected back, not the input: the handler enters the same password in
    // each row, so the empty text of the last two rows shows that a password given up is dropped.
    void passwordPrompt_data()
    {
        QTest::addColumn<QString>("closeWith");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("typed");
        QTest::newRow("save") << u"save"_s << true << u"Gizli1"_s;
        QTest::newRow("cancel") << u"cancel"_s << false << QString();
        QTest::newRow("escape") << u"escape"_s << false << QString();
    }
    void passwordPrompt()
    {
        QFETCH(QString, closeWith);
        QFETCH(bool, confirmed);
        QFETCH(QString, typed);
        vp::gui::WidgetInteraction ui;
        QString title;
        QString text;
        // Starts as the unmasked mode, so the later check passes only if the handler has read the
        // masked one from the field.
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        bool seen = false;
        onModal<TFSifreGir>(
            [&](TFSifreGir *form) {
                title = form->windowTitle();
                text = form->Label1->text();
                echo = form->EdSifre->echoMode();
                QCOMPARE(form->focusWidget(), form->EdSifre);
                QTest::keyClicks(form->EdSifre, u"Gizli1"_s);
                if (closeWith == u"save"_s)
                    form->BtnPost->click();
                else if (closeWith == u"cancel"_s)
                    form->BtnVazgec->click();
                else
                    QTest::keyClick(form->EdSifre, Qt::Key_Escape);
            },
            &seen);
        // Starts from a non-empty text to show that giving up empties it: after cancel or escape
        // "önceki" must be gone. The text question further down differs, as it keeps the caller's
        // text.
        QString answer = u"önceki"_s;
        QCOMPARE(ui.askPassword(u"Kasa Kapat Giriniz"_s, answer), confirmed);
        QVERIFY(seen);
        QCOMPARE(answer, typed);
        QCOMPARE(title, u"Kasa Kapat Giriniz"_s);
        QCOMPARE(text, u"Sistem Şifrenizi Giriniz."_s);
        QCOMPARE(echo, QLineEdit::Password);
    }

    // Here `typed` really is the input. The third row enters the right password but presses the
    // cancel button, so a correct text alone must not let the operation through.
    void operationGuardAsksThroughThePrompt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("right password") << u"1234"_s << true << true;
        QTest::newRow("wrong password") << u"4321"_s << true << false;
        QTest::newRow("right password given up") << u"1234"_s << false << false;
    }
    void operationGuardAsksThroughThePrompt()
    {
        QFETCH(QString, typed);
        QFETCH(bool, save);
        QFETCH(bool, allowed);
        VP_TEST_DATABASE(db, u"sqlite"_s);
        PromptFixture fx;
        fx.db = std::move(db);
        VP_VERIFY_SQL(fx.start());
        // The password is stored under the operation's own name, the same one AskOperationPassword
        // is given below, so "1234" is the text that opens it.
        VP_VERIFY_SQL(fx.sdm->WriteConfigValue(u"Sistem"_s, u"Kasa Kapat"_s, u"1234"_s));

        QString title;
        bool seen = false;
        onModal<TFSifreGir>(
            [&](TFSifreGir *form) {
                title = form->windowTitle();
                QTest::keyClicks(form->EdSifre, typed);
                (save ? form->BtnPost : form->BtnVazgec)->click();
            },
            &seen);
        QCOMPARE(fx.sdm->AskOperationPassword(u"Kasa Kapat"_s, QString()), allowed);
        QVERIFY(seen);
        // The title is built from the operation's name: "Kasa Kapat" gives "Kasa Kapat Giriniz".
        QCOMPARE(title, u"Kasa Kapat Giriniz"_s);
        // A refusal gives exactly one message, the same for a wrong password and for a prompt
        // given up; a granted operation gives none.
        QCOMPARE(fx.ui.messages,
            allowed ? QStringList() : QStringList { u"Bu İşlemi Yapmak İçin Yetkiniz Yok !"_s });
    }

    void infoQuestion()
    {
        VP_TEST_DATABASE(db, u"sqlite"_s);
        PromptFixture fx;
        fx.db = std::move(db);
        VP_VERIFY_SQL(fx.start());

        // An empty or blank answer is refused and the question stays; a name is taken.
        QString question;
        QString caption;
        QStringList refusals;
        bool stayedOpen = false;
        // No `seen` flag is needed: if the handler did not run, `question` would stay empty and
        // the comparison after the call would fail.
        onModal<TFBilgiSor>([&](TFBilgiSor *form) {
            question = form->GroupBox1->title();
            caption = form->windowTitle();
            QCOMPARE(form->focusWidget(), form->Edit1);
            form->BtnOnayla->click();
            typeInto(form->Edit1, u"   "_s);
            form->BtnOnayla->click();
            // Copied before the accepted answer is sent, so the list holds just what the empty and
            // the three-space tries caused.
            refusals = fx.ui.messages;
            stayedOpen = form->isVisible();
            // Without this the name would follow the three blanks already in the field.
            form->Edit1->clear();
            typeInto(form->Edit1, u"PARK"_s);
            form->BtnOnayla->click();
        });
        QString name;
        fx.sdm->AskInfoText(u"Şirket Adını Giriniz"_s, name);
        QCOMPARE(question, u"Şirket Adını Giriniz"_s);
        QCOMPARE(caption, u"Bilgi Sor"_s);
        QCOMPARE(refusals,
            QStringList(
                { u"Lütfen Veritabanı Adını Giriniz."_s, u"Lütfen Veritabanı Adını Giriniz."_s }));
        QVERIFY(stayedOpen);
        QCOMPARE(name, u"PARK"_s);

        // Given up, the text stays as it was, whatever was typed.
        onModal<TFBilgiSor>([&](TFBilgiSor *form) {
            // The caller's text is offered for editing, so the field starts with PARK; the X typed
            // next changes the field but not `name`.
            QCOMPARE(form->Edit1->text(), u"PARK"_s);
            typeInto(form->Edit1, u"X"_s);
            form->BtnVazgec->click();
        });
        fx.sdm->AskInfoText(u"Şirket Adını Giriniz"_s, name);
        QCOMPARE(name, u"PARK"_s);

        // A question with a label asks the label under the caption.
        onModal<TFBilgiSor>([&](TFBilgiSor *form) {
            question = form->GroupBox1->title();
            caption = form->windowTitle();
            form->BtnVazgec->click();
        });
        QString code;
        // The first text becomes the window title and the second the group box title. AskInfoText
        // above has only one text, which goes to the group box under the fixed caption "Bilgi
        // Sor".
        QVERIFY(!fx.ui.askText(u"Karşı Kodu Giriniz"_s, u"Güvenlik Kodu : 7"_s, code));
        QCOMPARE(question, u"Güvenlik Kodu : 7"_s);
        QCOMPARE(caption, u"Karşı Kodu Giriniz"_s);
    }

    // The file-save question: the program's dialog under the title and filter, proposing the
    // name given; the chosen name comes back, a cancelled dialog leaves the name as it was.
    void saveFileQuestion()
    {
        RecordingInteraction ui;
        QTemporaryDir dir;
        const QString proposed = dir.filePath(u"DLG2024000000001.xml"_s);
        QString title;
        QStringList filters;
        QStringList shown;
        onModal<QFileDialog>([&](QFileDialog *d) {
            title = d->windowTitle();
            filters = d->nameFilters();
            shown = d->selectedFiles();
            // A bare name is resolved against the folder the dialog stands in, here that of the
            // proposed file, which is why the result is expected inside `dir`.
            d->selectFile(u"secilen.xml"_s);
            // QFileDialog declares accept() protected while QDialog has it public; the call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(d)->accept();
        });
        QString name = proposed;
        QVERIFY(ui.askSaveFileName(u"E-Fatura Kaydet"_s, u"Fatura UBL_TR|*.xml"_s, name));
        QCOMPARE(title, u"E-Fatura Kaydet"_s);
        // The part before the bar is the label and the part after it the pattern, so "Fatura
        // UBL_TR|*.xml" is shown as "Fatura UBL_TR (*.xml)".
        QCOMPARE(filters, QStringList { u"Fatura UBL_TR (*.xml)"_s });
        QCOMPARE(shown, QStringList { proposed });
        QCOMPARE(name, dir.filePath(u"secilen.xml"_s));

        onModal<QFileDialog>([](QFileDialog *d) { d->reject(); });
        // The accepted dialog has replaced the name, so it is set back before the cancelled one is
        // tried.
        name = proposed;
        QVERIFY(!ui.askSaveFileName(u"E-Fatura Kaydet"_s, u"Fatura UBL_TR|*.xml"_s, name));
        QCOMPARE(name, proposed);
    }

    void mailForm()
    {
        VP_TEST_DATABASE(db, u"sqlite"_s);
        PromptFixture fx;
        fx.db = std::move(db);
        VP_VERIFY_SQL(fx.start());
        // The draft's subject and text are shown; the typed fields come back after Gönder.
        QString shownSubject;
        onModal<TFMailForm>([&](TFMailForm *form) {
            shownSubject = form->eKonu->text();
            typeInto(form->eKime, u"mudur@example.com"_s);
            typeInto(form->eCC, u"muhasebe@example.com"_s);
            QCOMPARE(form->BtnPost->text(), u"&Gönder"_s);
            form->BtnPost->click();
        });
        // Both address fields start empty and are filled by the handler; subject and text are not
        // touched there, so the text must come back as it went in.
        vp::MailDraft draft { QString(), QString(), u"Rapor"_s, u"Metin"_s };
        QVERIFY(fx.ui.composeMail(draft));
        QCOMPARE(shownSubject, u"Rapor"_s);
        QCOMPARE(draft.to, u"mudur@example.com"_s);
        QCOMPARE(draft.cc, u"muhasebe@example.com"_s);
        QCOMPARE(draft.body, u"Metin"_s);

        onModal<TFMailForm>([](TFMailForm *form) { form->BtnVazgec->click(); });
        QVERIFY(!fx.ui.composeMail(draft));
    }
};

// The test class with its Q_OBJECT is defined in this source file, so the generated moc code has
// to be included after it.
QTEST_MAIN(TstGuiPrompts)
#include "tst_gui_prompts.moc"
