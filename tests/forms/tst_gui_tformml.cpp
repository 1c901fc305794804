// The base form on the screen: translation at show, size memory at close, the caption editor,
// its key commands and the solar date pickers.
#include "forms/gui/tformml.h"
#include "forms/translationengine.h"
#include "tests/forms/translationsupport.h"

#include <QDateEdit>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::gui::TFormML;
using vp::test::LanguageScope;

namespace {

/// A small descendant as a screen would be designed in Turkish.
class TFMusteri : public TFormML
{
    Q_OBJECT
public:
    // The controls get the form as parent, which deletes them with itself. Both pointers may be
    // null, as several tests build the form without a data module or a dictionary.
    TFMusteri(TFSDM *module, vp::TranslationEngine *dictionary)
        : TFormML(module, dictionary)
    {
        auto *layout = new QVBoxLayout(this);
        label = new QLabel(u"Müşteri"_s, this);
        label->setObjectName(u"lblMusteri"_s);
        layout->addWidget(label);
        button = new QPushButton(u"Kaydet"_s, this);
        layout->addWidget(button);
        date = new QDateEdit(QDate(2025, 3, 21), this);
        // The name matters: the solar picker that covers this editor derives its own name from it.
        date->setObjectName(u"deTarih"_s);
        layout->addWidget(date);
    }
    QLabel *label;
    QPushButton *button;
    QDateEdit *date;
};

/// A dialog form of the dialog base's name: the solar pickers cover the date editors of those.
class TFSimple : public TFMusteri
{
    Q_OBJECT
public:
    using TFMusteri::TFMusteri;
};

// Stores a form text, [TYPE] 0, under its upper case key: "Müşteri" is looked up as "MUSTERI".
void addText(TFSDM &sdm, const QString &tr, const QString &en)
{
    sdm.DBSetup.execute(u"INSERT INTO LANGDICT (APPNAME,[TYPE],TR,EN) VALUES ('POS',0,"_s
        + SqlQuote(tr) + u',' + SqlQuote(en) + u')');
}

/// Answers the next modal input box, if one opens, and tells what it asked.
struct InputBoxAnswer
{
    // Stays false when the timer found no input box, which is how the tests prove that nothing
    // opened.
    bool seen = false;
    QString title;
    QString prompt;
    QString offered;
    bool handlesShown = false;

    // Call it before the action that may open the box. The timer keeps `this`, so the object has
    // to live until the timer has fired; with `form` as context it is dropped if the form is
    // destroyed first.
    void arm(TFormML *form, const QString &answer)
    {
        QTimer::singleShot(0, form, [this, form, answer] {
            auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            title = box->windowTitle();
            prompt = box->labelText();
            offered = box->textValue();
            // Noted while the box is open, since the handles are hidden again once it closes.
            // value(0) gives null for an empty list, hence the check before isVisible().
            handlesShown
                = form->designHandles().value(0) && form->designHandles().value(0)->isVisible();
            // The text is set before accept(), so the form receives it as the user's entry.
            box->setTextValue(answer);
            box->accept();
        });
    }
};

// The press alone triggers the editor. The input box opens inside this call, so with a box the
// call returns only after it was answered.
void ctrlShiftClick(QWidget *w)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
}

} // namespace

// Tests of the base form through small descendants. The data-driven ones run once per engine or
// once per engine and setting; the others need no database.
class TstGuiTFormML : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    void shownTranslatedAndNotified_data() { vp::test::engineRows("dictionary"); }
    void shownTranslatedAndNotified()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(addText(sdm, u"MUSTERI"_s, u"Customer"_s));
        LanguageScope en(u"en"_s);
        vp::TranslationEngine dict(sdm);
        VP_VERIFY_SQL(dict.LoadLanguageDictionary());

        // Never shown itself: it only carries the callback that the other form invokes through
        // setCallingForm().
        TFormML caller(&sdm, &dict);
        QList<QWidget *> shown;
        caller.StdFormOnShow = [&](QWidget *f) { shown << f; };
        auto form = std::make_unique<TFMusteri>(&sdm, &dict);
        form->setCallingForm(&caller);
        auto *toolbarCaption = new QLabel(u"Müşteri Listesi"_s, form.get());
        // A label of this name supplies the window title. It is added before show(), which is when
        // the title is taken over.
        toolbarCaption->setObjectName(u"mnuFormCaption"_s);
        form->show();
        QCOMPARE(form->label->text(), u"Customer"_s);
        QCOMPARE(shown, QList<QWidget *> { form.get() });
        // This longer caption has no entry in the dictionary, so it stays Turkish although the
        // language is English.
        QCOMPARE(form->windowTitle(), u"Müşteri Listesi"_s);
        // The eight handles exist from the first show on but stay hidden until a caption is
        // edited.
        QCOMPARE(form->designHandles().size(), 8);
        QCOMPARE(form->designHandles().at(3)->objectName(), u"Node3"_s);
        QVERIFY(form->designHandles().at(3)->isHidden());

        // Every show translates again: a caption set back to Turkish meanwhile is translated.
        form->hide();
        form->label->setText(u"Müşteri"_s);
        form->show();
        QCOMPARE(form->label->text(), u"Customer"_s);
        QCOMPARE(shown.size(), 2);
    }

    // The size is stored only with auto save at 1 and max size at 0; a max size of 1 wins over
    // auto save.
    void placementOnClose_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("maxSize");
        QTest::addColumn<QString>("autoSave");
        QTest::addColumn<bool>("saved");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "auto save on") << u"0"_s << u"1"_s << true;
            vp::test::newEngineRow(e, "auto save off") << u"0"_s << u"0"_s << false;
            vp::test::newEngineRow(e, "max size switches saving off") << u"1"_s << u"1"_s << false;
        }
    }
    void placementOnClose()
    {
        QFETCH(QString, engine);
        QFETCH(QString, maxSize);
        QFETCH(QString, autoSave);
        QFETCH(bool, saved);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::formlar()));
        // Both settings are written before the form is built, so it works with the values of this
        // row.
        sdm.WriteConfigValue(u"StdForm"_s, u"Form Boyutu Max Olsun"_s, maxSize);
        sdm.WriteConfigValue(u"StdForm"_s, u"Form Boyutlarını Otomatik Kaydet"_s, autoSave);

        TFormML caller(&sdm, nullptr);
        QList<QWidget *> destroyed;
        caller.StdFormOnDestroy = [&](QWidget *f) { destroyed << f; };
        // On the heap, because the form deletes itself after closing. QPointer does not own it,
        // but turns null when it is gone.
        QPointer<TFMusteri> form = new TFMusteri(&sdm, nullptr);
        form->setCallingForm(&caller);
        QSignalSpy tabRemoval(form.data(), &TFormML::formTabRemovalRequested);
        form->show();
        form->setGeometry(40, 50, 300, 200);
        // Read back instead of repeating the numbers, because the window system may place the
        // window differently from what was asked.
        const QRect placed = form->geometry();
        QVERIFY(form->close());

        // The row is looked up by the form's class name; without a saved placement the optional
        // stays empty.
        std::optional<TFSDM::FormPlacement> row;
        VP_VERIFY_SQL(row = sdm.readFormPlacement(u"TFMusteri"_s));
        QCOMPARE(row.has_value(), saved);
        if (saved)
            QCOMPARE(*row,
                (TFSDM::FormPlacement {
                    u"TFMusteri"_s, 0, placed.width(), placed.height(), placed.x(), placed.y() }));

        // A form shown on its own is freed when it closes, and tells its caller and the tab strip.
        QVERIFY(form);
        // Closing only queues the deletion, and outside an event loop that event has to be
        // delivered by hand. The form therefore still exists on the line above and is gone on the
        // line below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form);
        QCOMPARE(destroyed.size(), 1);
        QCOMPARE(tabRemoval.size(), 1);
    }

    // The caller of a modal form owns it: closing does not free it under the caller.
    void modalFormStaysWithItsCaller()
    {
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        auto form = std::make_unique<TFMusteri>(nullptr, nullptr);
        // Queued first, as exec() blocks until the form is accepted.
        QTimer::singleShot(0, form.get(), [&] { form->accept(); });
        QCOMPARE(form->exec(), int(QDialog::Accepted));
        // A deletion queued by closing would take place here, and the unique_ptr would later
        // delete the form a second time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form->testAttribute(Qt::WA_DeleteOnClose));
    }

    void captionEditor_data() { vp::test::engineRows("dictionary"); }
    // Follows one label through the editor: refused in Turkish, ignored on a plain click, edited,
    // given its own key, and finally switched off.
    void captionEditor()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(addText(sdm, u"MUSTERI"_s, u"Customer"_s));
        // Reads the stored translation straight from the table, past the loaded dictionary.
        const QString english = u"SELECT EN FROM LANGDICT WHERE TR='MUSTERI' AND [TYPE]=0"_s;

        {
            // Turkish: nothing opens and no handle stays visible.
            LanguageScope tr(u"tr"_s);
            vp::TranslationEngine dict(sdm);
            TFMusteri form(&sdm, &dict);
            form.show();
            InputBoxAnswer answer;
            answer.arm(&form, u"Client"_s);
            ctrlShiftClick(form.label);
            // Lets the armed timer fire now, with no box open. Left pending, it could answer a box
            // of a later step.
            QCoreApplication::processEvents();
            QVERIFY(!answer.seen);
            QCOMPARE(form.label->text(), u"Müşteri"_s);
            for (QFrame *node : form.designHandles())
                QVERIFY(node->isHidden());
        }

        LanguageScope en(u"en"_s);
        vp::TranslationEngine dict(sdm);
        VP_VERIFY_SQL(dict.LoadLanguageDictionary());
        TFMusteri form(&sdm, &dict);
        form.show();
        QCOMPARE(form.label->text(), u"Customer"_s);

        // A plain click is no edit.
        InputBoxAnswer none;
        none.arm(&form, u"x"_s);
        QTest::mousePress(form.label, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!none.seen);

        InputBoxAnswer answer;
        answer.arm(&form, u"Client"_s);
        // Opens the box, and the timer answers "Client" before the call returns.
        VP_VERIFY_SQL(ctrlShiftClick(form.label));
        QVERIFY(answer.seen);
        // The box asks with the dictionary key and offers the present translation, not the Turkish
        // caption of the design.
        QCOMPARE(answer.prompt, u"MUSTERI"_s);
        QCOMPARE(answer.offered, u"Customer"_s);
        QCOMPARE(answer.title, u"Yeni Etiket"_s);
        QVERIFY(answer.handlesShown);
        QCOMPARE(form.selectedControl(), form.label);
        // The label's corner in form coordinates. Handle 0 sits 2 left of and 2 above it, handle 4
        // at the opposite corner: a label at (9, 9) of size 100 x 20 has them at (7, 7) and (107,
        // 27).
        const QPoint at = form.label->mapTo(&form, QPoint(0, 0));
        QCOMPARE(form.designHandles().at(0)->pos(), at - QPoint(2, 2));
        QCOMPARE(form.designHandles().at(4)->pos(),
            at + QPoint(form.label->width() - 2, form.label->height() - 2));
        // The edit reaches both the label on the screen and the row in the dictionary table.
        QCOMPARE(form.label->text(), u"Client"_s);
        QCOMPARE(sdm.DBSetup.scalar(english).toString(), u"Client"_s);
        for (QFrame *node : form.designHandles())
            QVERIFY(node->isHidden());

        // The Turkish key itself stores nothing.
        InputBoxAnswer key;
        key.arm(&form, u"MUSTERI"_s);
        VP_VERIFY_SQL(ctrlShiftClick(form.label));
        // The box did open and was accepted; just its answer was not taken over, so the earlier
        // "Client" remains in both places.
        QVERIFY(key.seen);
        QCOMPARE(form.label->text(), u"Client"_s);
        QCOMPARE(sdm.DBSetup.scalar(english).toString(), u"Client"_s);

        // Switched off by the setting.
        sdm.WriteConfigValue(u"Language"_s, u"Etikete DblClick Ile Translation Gir"_s, u"0"_s);
        // The setting works on the form already open, with no need to build or show it again.
        InputBoxAnswer off;
        off.arm(&form, u"Buyer"_s);
        ctrlShiftClick(form.label);
        QCoreApplication::processEvents();
        QVERIFY(!off.seen);
        QCOMPARE(form.label->text(), u"Client"_s);
    }

    void keyCommands_data() { vp::test::engineRows("dictionary"); }
    // Commands are observed through the form's signals; the form opens no editor itself here.
    void keyCommands()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        TFMusteri form(&sdm, nullptr);
        form.setWindowTitle(u"Müşteri"_s);
        form.show();
        QSignalSpy dictionary(&form, &TFormML::dictionaryEditorRequested);
        QSignalSpy rights(&form, &TFormML::rightsEditorRequested);

        // Shift on top of Ctrl+Alt makes it another key combination, so the modifiers have to
        // match exactly.
        QTest::keyClick(
            &form, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(dictionary.size(), 0);
        // Sent to a child this time: the command has to work wherever the focus is, and the signal
        // still comes from the form.
        QTest::keyClick(form.button, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(dictionary.size(), 1);
        QCOMPARE(dictionary.at(0).at(0).value<QWidget *>(), &form);

        // The rights editor needs the system password; the scripted user gives none.
        VP_VERIFY_SQL(QTest::keyClick(&form, Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier));
        // No request goes out without the password; the user is told with one message instead,
        // which the scripted interaction records.
        QCOMPARE(rights.size(), 0);
        QCOMPARE(fx.ui.messages.size(), 1);
    }

    void solarPickers()
    {
        // The login state is shared by the whole program. It is set before the forms are built and
        // shown.
        vp::loginState().persianCalendar = true;
        struct Reset
        {
            // Runs also when a failed check leaves the function early, so the Persian calendar
            // cannot reach later tests.
            ~Reset() { vp::loginState().reset(); }
        } reset;

        // Has the same date editor as the dialog below, but its class is not among those that get
        // pickers.
        TFMusteri plain(nullptr, nullptr);
        plain.show();
        QVERIFY(plain.solarPickers().isEmpty());
        QVERIFY(plain.date->isVisible());

        TFSimple dialog(nullptr, nullptr);
        dialog.show();
        QCOMPARE(dialog.solarPickers().size(), 1);
        QDateEdit *picker = dialog.solarPickers().first();
        // The picker carries the editor's name behind "PERS_", which ties the two together.
        QCOMPARE(picker->objectName(), u"PERS_deTarih"_s);
        QVERIFY(dialog.date->isHidden());
        QVERIFY(picker->isVisible());
        // indexOf() gives -1 for a widget outside the layout, so this shows that the picker is
        // laid out with the other controls.
        QVERIFY(dialog.layout()->indexOf(picker) >= 0);
        QCOMPARE(picker->calendar().name(), QCalendar(QCalendar::System::Jalali).name());
        // Both editors hold the same day and differ only in the calendar they show: 21 March 2025
        // is the first day of 1404 in the Jalali calendar.
        QCOMPARE(picker->date(), QDate(2025, 3, 21));
        // The link works in both directions: the hidden editor updates the picker, and a date set
        // in the picker goes back to the editor that the form's code reads.
        dialog.date->setDate(QDate(2026, 1, 5));
        QCOMPARE(picker->date(), QDate(2026, 1, 5));
        picker->setDate(QDate(2024, 12, 31));
        QCOMPARE(dialog.date->date(), QDate(2024, 12, 31));
    }
};

QTEST_MAIN(TstGuiTFormML)
#include "tst_gui_tformml.moc"
