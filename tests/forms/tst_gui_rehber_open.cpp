// The address book as a user reaches it: by class name through the form opener, reused with its
// tab when opened again, and as a chooser whose picked row's key comes back to the caller.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "forms/gui/formopener.h"
#include "forms/gui/formtabstrip.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfrehber.h"
#include "tests/core/coresupport.h"

#include <QApplication>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::gui::FormOpener;
using vp::gui::TFormML;

namespace {

// Sets up tables, contacts, registry, window and login in one object, so that a test can open
// forms by name at once. The class has to be registered before OpenForm is asked for it.
struct AddressBookOpener
{
    explicit AddressBookOpener(TFSDM &sdm)
        : opener(sdm, nullptr, registry)
    {
        for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd(),
                 vp::tables::sayaclar(), vp::tables::rehber() })
            vp::ensureTable(sdm.DB, t);
        for (const QString &name : { u"Veli Kaya"_s, u"Ahmet Yılmaz"_s })
            sdm.DB.execute(
                u"INSERT INTO REHBER (ADISOYADI,CEPTEL) VALUES (N'"_s + name + u"','555')"_s);
        vp::gui::registerAddressBook(registry);
        new QVBoxLayout(&mainWindow);
        opener.setMainWindow(&mainWindow);
        sdm.startup.windowedForms = true;
        vp::LoginState &login = vp::loginState();
        login.userCode = u"KASA1"_s;
        login.rightLevel = 7;
        ClearRightsCache();
    }
    ~AddressBookOpener()
    {
        // The destructor's body runs before the members are destroyed, so forms still open go
        // while the opener, the window and the registry exist. topLevelWidgets() returns a list by
        // value, so deleting does not disturb the loop.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormML *>(w))
                delete w;
        vp::loginState().reset();
        ClearRightsCache();
    }
    // Searched for at each call; null while the main window has no strip.
    vp::gui::FormTabStrip *strip() const { return mainWindow.findChild<vp::gui::FormTabStrip *>(); }

    // The order matters: the opener is constructed with the registry, so the registry comes before
    // it and outlives it, as does the window.
    vp::gui::FormRegistry registry;
    QWidget mainWindow;
    FormOpener opener;
};

} // namespace

class TstGuiRehberOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    void openedByNameAndPicked_data() { vp::test::engineRows("address book"); }
    void openedByNameAndPicked()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // Declared outside the checking macro so that it lives to the end of the test, and after
        // `fx` so that it is destroyed before the data module.
        std::unique_ptr<AddressBookOpener> of;
        VP_VERIFY_SQL(of = std::make_unique<AddressBookOpener>(sdm));

        QPointer<TFormML> first;
        of->opener.OpenForm(u"TFRehber"_s, first);
        QVERIFY2(first && first->isVisible(), qPrintable(fx.ui.messages.join(u'\n')));
        QCOMPARE(of->strip()->count(), 1);
        auto *book = qobject_cast<TFRehber *>(first.data());
        QVERIFY(book);
        QCOMPARE(book->DBG->view()->model()->rowCount(), 2);
        QPointer<TFormML> again;
        // Opening the same class again must give the same object and add no tab; deleting the form
        // afterwards must take its tab away, so the count goes from 1 to 0.
        of->opener.OpenForm(u"TFRehber"_s, again);
        QCOMPARE(again.data(), first.data());
        QCOMPARE(of->strip()->count(), 1);
        delete first.data();
        QCOMPARE(of->strip()->count(), 0);

        // As a chooser: the row the user takes comes back as the key.
        const QString wanted
            = sdm.DB.scalar(u"SELECT COUNTER FROM REHBER WHERE ADISOYADI=N'Ahmet Yılmaz'"_s)
                  .toString();
        // Armed before ShowPickForm, which blocks in the chooser's event loop until a row is
        // taken.
        QTimer::singleShot(0, qApp, [] {
            auto *form = qobject_cast<TFRehber *>(QApplication::activeModalWidget());
            if (!form)
                return;
            QTableView *view = form->DBG->view();
            const QAbstractItemModel *m = view->model();
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, 1).data().toString() == u"Ahmet Yılmaz"_s)
                    view->setCurrentIndex(m->index(r, 1));
            // The chooser's "Seç".
            form->ASecExecute();
            // If the chooser is still up after the choice it is closed with -1, so the test fails
            // instead of waiting forever. The pointer is dereferenced only while it is still the
            // active modal widget.
            QTimer::singleShot(0, qApp, [form] {
                if (QApplication::activeModalWidget() == form)
                    form->done(-1);
            });
        });
        QPointer<TFormML> chooser;
        QCOMPARE(of->opener.ShowPickForm(u"TFRehber"_s, chooser), vp::gui::mrPicked);
        QCOMPARE(vp::gui::chosenKey(), wanted);
    }
};

QTEST_MAIN(TstGuiRehberOpen)
#include "tst_gui_rehber_open.moc"
