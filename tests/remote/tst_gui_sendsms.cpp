// The phone book's screen with the SMS form: three selected contacts get one message by each
// route through the provider's stand-in, the credit and originators show on the form, failures
// are reported with their step texts; one mail goes to every address; F3 brings the missing
// current accounts into the list; labels print after their question.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfrehber.h"
#include "forms/gui/tfsendsms.h"
#include "platform/ini/inifile.h"
#include "remote/phonebook.h"
#include "remote/sendsms.h"
#include "tests/core/coresupport.h"
#include "tests/park/modalsupport.h"
#include "tests/reports/runnersupport.h"
#include "tests/support/smsproviderserver.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using vp::gui::TFSendSMS;
using vp::test::SmsProviderServer;
namespace sms = vp::remote::smssettings;

namespace {

// The setting names are zero-terminated char16_t constants, while the configuration calls take
// QString.
QString s(const char16_t *text) { return QString::fromUtf16(text); }

/// Receives the addresses the screens hand to the desktop.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // Qt finds the slot by its name "open", so the slot must keep that name, stay invokable and
    // take a QUrl. The handlers hold for the whole process; the destructor gives the three schemes
    // back for the tests that follow.
    OpenedUrls()
    {
        for (const QString &scheme : { u"mailto"_s, u"http"_s, u"https"_s })
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenedUrls() override
    {
        for (const QString &scheme : { u"mailto"_s, u"http"_s, u"https"_s })
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Gives a test a known user and leaves an empty login state behind, not the previous one. The
// rights cache is cleared at both ends, so that rights looked up for one user are not used for
// another. The name becomes the mail body in mailAndWeb(), and the level leads to the report
// choice in currentAccountsAndLabels().
struct LoginScope
{
    LoginScope()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().userName = u"Ayşe Kasa"_s;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
    }
    ~LoginScope()
    {
        vp::loginState().reset();
        ClearRightsCache();
    }
};

void fill(TCorvanaDB &db)
{
    // The contacts are inserted out of order on purpose of the row numbers below: sorted by name,
    // row 0 is Ahmet without an e-mail, 1 is Ali without a mobile number, 2 is Deniz and 3 is
    // Veli. The three mobile numbers are written with 0, with 90 and with neither in front.
    for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd(),
             vp::tables::sayaclar(), vp::tables::rehber() })
        vp::ensureTable(db, t);
    // Listed by name: Ahmet, Ali, Deniz, Veli.
    db.execute(u"INSERT INTO REHBER (ADISOYADI, CEPTEL, EMAIL, WEB) VALUES "
               u"(N'Veli Kaya', '05321112233', 'veli@ornek.com.tr', 'javascript:alert(1)'), "
               u"(N'Ahmet Yılmaz', '5442223344', '', 'www.ornek.com.tr'), "
               u"(N'Ali Demir', '', 'ali+park@ornek.com.tr', ''), "
               u"(N'Deniz Su', '905553334455', 'deniz@ornek.com.tr', '')"_s);
}

// Adds to the selection and does not replace it, so a test that wants other rows must clear the
// old ones first. Column 1 only names a cell; the Rows flag extends it to the full row.
void selectRows(TFStdDev &form, const QList<int> &rows)
{
    QTableView *view = form.DBG->view();
    for (int r : rows)
        view->selectionModel()->select(
            view->model()->index(r, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Gateway is the route left when configure() switches none of the other three on.
enum class Route { Soap, Form, Xml, Gateway };

// Returns the values of the "Liste" section in key order. With no log file, or more than one, it
// returns a single line naming what was found, so the failed comparison in the test shows the
// reason.
QStringList bulkLogLines(const QString &dataDir)
{
    const QDir actions(dataDir + u"/Actions"_s);
    const QStringList files = actions.entryList({ u"SMS*.Txt"_s }, QDir::Files);
    if (files.size() != 1)
        return { u"files: "_s + files.join(u',') };
    vp::IniFile ini(actions.filePath(files.first()));
    ini.load();
    QStringList lines;
    for (const QString &key : ini.keys(u"Liste"_s))
        lines << ini.value(u"Liste"_s, key);
    return lines;
}

} // namespace

// A macro because its checks must return from the test itself and its variables must live until
// the test ends. The tables are filled and the user set before the form is built, since the form
// works on both. Destruction runs the other way: form, login, then fx. The text editor is set to a
// program that ends at once.
#define VP_PHONEBOOK_FIXTURE(engine)                                                               \
    VP_CORE_FIXTURE(fx, engine);                                                                   \
    VP_VERIFY_SQL(fill(fx.sdm->DB));                                                               \
    LoginScope login;                                                                              \
    fx.sdm->startup.windowedForms = false;                                                         \
    fx.sdm->WriteConfigValue(u"Sistem"_s, u"Metin Editörü Programı"_s, u"/bin/true"_s);            \
    auto form = std::make_unique<TFRehber>(*fx.sdm, nullptr);                                      \
    form->resize(900, 600);                                                                        \
    form->show();                                                                                  \
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

// One provider serves all tests of the class, so its messages pile up: each test compares with a
// count or list taken beforehand, and whatever failure it switches on has to be switched off
// again.
class TstGuiSendSms : public QObject
{
    Q_OBJECT

    SmsProviderServer provider;

    // Writes the account and all addresses for each route and lets three switches decide: Form
    // sets UrlPostOn, Xml sets XmlPostOn, Soap names the provider, and Gateway leaves them off.
    // Form and Xml share UrlPostAddress, which therefore has to change with the route. Switches
    // not in use are written too, as 0 or empty.
    void configure(TFSDM &sdm, Route route)
    {
        auto set = [&sdm](const char16_t *section, const char16_t *key, const QString &value) {
            sdm.WriteConfigValue(s(section), s(key), value);
        };
        set(sms::AccountSection, sms::User, provider.user);
        set(sms::AccountSection, sms::Company, provider.company);
        set(sms::AccountSection, sms::Password, provider.password);
        set(sms::Section, sms::ServiceAddress, provider.url(SmsProviderServer::SoapPath));
        set(sms::Section, sms::GatewayAddress, provider.url(SmsProviderServer::GatewayPath));
        set(sms::Section, sms::UrlPostAddress,
            provider.url(
                route == Route::Xml ? SmsProviderServer::XmlPath : SmsProviderServer::FormPath));
        set(sms::Section, sms::UrlCreditAddress, provider.url(SmsProviderServer::XmlCreditPath));
        set(sms::Section, sms::UrlPostOn, route == Route::Form ? u"1"_s : u"0"_s);
        set(sms::Section, sms::XmlPostOn, route == Route::Xml ? u"1"_s : u"0"_s);
        set(sms::Section, sms::Provider, route == Route::Soap ? u"ttmesaj"_s : QString());
    }

private slots:
    // The provider must run before configure() asks it for addresses. If the start fails, Qt Test
    // runs none of the tests.
    void initTestCase() { QVERIFY(provider.start()); }

    // F2 on four selected contacts, one without a mobile number: the form asks the credit and
    // originators, shows them, and sends the typed message to the three numbers; the log holds
    // the message and the numbers.
    void bulkSmsFromThePhoneBook_data()
    {
        // The route travels through the data table as an int and is cast back to Route in the
        // test.
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("routeName");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QStringList>("originators");
        QTest::newRow("soap") << int(Route::Soap) << u"soap"_s << u"1500"_s
                              << QStringList { u"VIRODORA"_s, u"AQUAPARK"_s };
        // The two post routes report the credit but no originators, so the list on the form stays
        // empty for them.
        QTest::newRow("form post") << int(Route::Form) << u"form"_s << u"1500"_s << QStringList();
        QTest::newRow("xml post") << int(Route::Xml) << u"xml"_s << u"1500"_s << QStringList();
        QTest::newRow("gateway") << int(Route::Gateway) << u"gateway"_s << u"1500"_s
                                 << QStringList { u"VIRODORA"_s, u"AQUAPARK"_s };
    }
    void bulkSmsFromThePhoneBook()
    {
        QFETCH(int, route);
        QFETCH(QString, routeName);
        QFETCH(QString, credit);
        QFETCH(QStringList, originators);
        VP_PHONEBOOK_FIXTURE(u"sqlite"_s);
        configure(*fx.sdm, Route(route));
        const qsizetype before = provider.messages().size();
        selectRows(*form, { 0, 1, 2, 3 });
        // The question of F2 takes the three-way answer, the form's own question before sending
        // takes the plain one; both must be set before the action runs.
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        fx.ui.answers = { true };
        vp::test::Watchdog watchdog;
        QString shownCredit;
        QStringList shownOriginators;
        // Registered before the trigger, because the trigger returns only after the modal form has
        // closed. A failed QCOMPARE in here leaves just the lambda, so the form is then not sent
        // from here; the watchdog is checked after the trigger.
        vp::test::whenModal<TFSendSMS>([&](TFSendSMS *sms) {
            QCOMPARE(sms->windowTitle(), u"Mobilus SMS"_s);
            QCOMPARE(sms->txtPw->echoMode(), QLineEdit::Password);
            QCOMPARE(sms->txtCompany->echoMode(), QLineEdit::Password);
            // The account typed on the form: the query fills the credit and the originators.
            sms->txtUser->setText(provider.user);
            sms->txtPw->setText(provider.password);
            sms->txtCompany->setText(provider.company);
            // The query is finished when click() returns, which is why the credit and the list can
            // be read on the next lines.
            sms->btnGetCreditOriginator->click();
            shownCredit = sms->txtCredit->text();
            for (int i = 0; i < sms->cmbOriginator->count(); ++i)
                shownOriginators << sms->cmbOriginator->itemText(i);
            // No originator can be picked on the form route, so one is typed. The XML route has an
            // empty list as well, but its message goes out without typing one.
            if (Route(route) == Route::Form)
                sms->cmbOriginator->setEditText(u"VIRODORA"_s);
            sms->memMsg->setPlainText(u"Bugün köpük partisi!"_s);
            sms->BitBtn1->click();
        });
        // The action is looked up by its object name; renaming it on the form would give a null
        // pointer here.
        form->findChild<QAction *>(u"F2SMSGnder1"_s)->trigger();
        QVERIFY(!watchdog.fired);
        // The question counts the selected rows, 4, although only 3 messages follow, as one
        // contact has no mobile number.
        QCOMPARE(fx.ui.messages,
            (QStringList { u"4 Adet Seçili Kayıda SMS Gönderilecektir. Emin misiniz ? "_s,
                u"Mesaj Seçili Tüm Kişilere Gönderilecektir"_s }));
        QCOMPARE(shownCredit, credit);
        QCOMPARE(shownOriginators, originators);
        // Only what arrived since the start of this row; the earlier routes have left their
        // messages in the provider.
        const auto sent = provider.messages().mid(before);
        QStringList numbers;
        for (const auto &m : sent) {
            QCOMPARE(m.route, routeName);
            // The text arrives with a line end added after it. Removing the carriage returns makes
            // one expected text fit each route.
            QCOMPARE(QString(m.text).remove(u'\r'), u"Bugün köpük partisi!\n"_s);
            numbers << m.number;
        }
        // From the last selected row to the first, Ali without a mobile number skipped.
        QCOMPARE(numbers, (QStringList { u"05321112233"_s, u"905553334455"_s, u"5442223344"_s }));
        const QStringList log = bulkLogLines(fx.dataDir.path());
        QCOMPARE(log.value(0), u"Bugün köpük partisi!"_s);
        // Four lines are the message and the three numbers; on the form route the log holds the
        // message alone.
        QCOMPARE(log.size(), Route(route) == Route::Form ? 1 : 4);
    }

    // What the user is told when the provider fails, with the step that failed.
    void failuresOnTheScreen_data()
    {
        // An empty code and status 0 mean that the provider answers normally. The account and
        // credit rows get one message each; when no usable answer comes at all, the failed step is
        // told first and a general line follows.
        QTest::addColumn<QString>("gatewayCode");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("wrong account")
            << u"01"_s << 0 << false << QStringList { u"Hatalı Kullanıcı Adı/Parola"_s };
        QTest::newRow("no credit") << u"02"_s << 0 << false << QStringList { u"Yetersiz kredi"_s };
        QTest::newRow("server error") << QString() << 500 << false
                                      << QStringList { u"Dönüş bilgisi alınamadı. (287)"_s,
                                             u"Sunucudan bilgi alınamıyor. (393)"_s };
        QTest::newRow("nobody listening") << QString() << 0 << true
                                          << QStringList { u"Sorgu bilgisi gönderilemedi. (285)"_s,
                                                 u"Sunucudan bilgi alınamıyor. (393)"_s };
    }
    void failuresOnTheScreen()
    {
        QFETCH(QString, gatewayCode);
        QFETCH(int, httpStatus);
        QFETCH(bool, unreachable);
        QFETCH(QStringList, messages);
        VP_PHONEBOOK_FIXTURE(u"sqlite"_s);
        configure(*fx.sdm, Route::Gateway);
        // Must come after configure(), which writes the working gateway address. The provider
        // itself keeps running, but the form no longer reaches it.
        if (unreachable)
            fx.sdm->WriteConfigValue(
                s(sms::Section), s(sms::GatewayAddress), u"http://127.0.0.1:1/com.mobilus"_s);
        provider.setGatewayCode(gatewayCode);
        provider.setHttpStatus(httpStatus);
        const qsizetype before = provider.messages().size();
        // Shown with show(), not as a modal form, so the test goes on at once and needs neither a
        // handler nor a watchdog.
        TFSendSMS sms(*fx.sdm, {}, form.get());
        sms.show();
        sms.txtUser->setText(provider.user);
        sms.txtPw->setText(provider.password);
        sms.txtCompany->setText(provider.company);
        sms.btnGetCreditOriginator->click();
        // Set back before the checks: a failed QCOMPARE leaves the function, and the shared
        // provider would then go on failing in the tests after this one.
        provider.setGatewayCode({});
        provider.setHttpStatus(0);
        QCOMPARE(fx.ui.messages, messages);
        QCOMPARE(sms.txtCredit->text(), QString());
        // Asking for the credit sends no message, so the count must not move.
        QCOMPARE(provider.messages().size(), before);
    }

    // F4: one mail to the addresses of the selected rows; the e-mail button writes to the row's
    // address with the user's name; "Web" opens web addresses only.
    void mailAndWeb()
    {
        VP_PHONEBOOK_FIXTURE(u"sqlite"_s);
        OpenedUrls opened;
        // Ahmet, Ali and Veli. The addresses are gathered from the last row to the first, each
        // closed with a semicolon, and Ahmet without one adds nothing: Veli, then Ali.
        selectRows(*form, { 0, 1, 3 });
        form->findChild<QAction *>(u"F4EMailAt1"_s)->trigger();
        QCOMPARE(opened.urls.size(), 1);
        QCOMPARE(opened.urls.first().toString(QUrl::FullyEncoded),
            u"mailto:veli@ornek.com.tr;ali+park@ornek.com.tr;"_s);

        // Rows without an address give a mail without one.
        form->DBG->clearSelectedRows();
        selectRows(*form, { 0 });
        form->findChild<QAction *>(u"F4EMailAt1"_s)->trigger();
        QCOMPARE(opened.urls.last().toString(), u"mailto:"_s);

        // The e-mail and web buttons work on the current row, which locate() moves, and not on the
        // selected rows: row 0 is still selected here, yet the mail goes to Deniz.
        QVERIFY(form->tDBG.locate(u"ADISOYADI"_s, u"Deniz Su"_s));
        form->btnEMail->click();
        // The body is the user name from LoginScope, percent-encoded as UTF-8: ş becomes C5 9F and
        // the space becomes 20.
        QCOMPARE(opened.urls.last().toString(QUrl::FullyEncoded),
            u"mailto:deniz@ornek.com.tr?body=Ay%C5%9Fe%20Kasa"_s);

        QVERIFY(form->tDBG.locate(u"ADISOYADI"_s, u"Ahmet Yılmaz"_s));
        form->btnWeb->click();
        // The stored address has no scheme; http is put in front of it before it is opened.
        QCOMPARE(opened.urls.last(), QUrl(u"http://www.ornek.com.tr"_s));
        const qsizetype count = opened.urls.size();
        QVERIFY(form->tDBG.locate(u"ADISOYADI"_s, u"Veli Kaya"_s));
        form->btnWeb->click();
        // An address with another scheme is not handed to the desktop: the count stays and the
        // user gets a message.
        QCOMPARE(opened.urls.size(), count);
        QCOMPARE(fx.ui.messages.last(), u"Geçerli bir web adresi değil: javascript:alert(1)"_s);
    }

    // F3 copies the missing current accounts and shows them at once; under module code 1 the
    // command is not offered. Labels print the listed contacts after the question.
    void currentAccountsAndLabels()
    {
        VP_PHONEBOOK_FIXTURE(u"sqlite"_s);
        VP_VERIFY_SQL(vp::ensureTable(fx.sdm->DB, vp::remote::cariTable()));
        // Veli is in the phone book already, with another number, so he is matched by name and not
        // added again. Only Yeni Acenta is new, which takes the list from 4 to 5.
        VP_VERIFY_SQL(fx.sdm->DB.execute(
            u"INSERT INTO CARI (UNVANI, GSM) VALUES (N'Veli Kaya', '1'), (N'Yeni Acenta', '2')"_s));
        // Declined first, to show that the question alone changes nothing; the same question then
        // appears a second time in the messages.
        fx.ui.answers = { false };
        form->MCari->trigger();
        QCOMPARE(form->tDBG.recordCount(), 4);
        fx.ui.answers = { true };
        form->MCari->trigger();
        QCOMPARE(fx.ui.messages,
            (QStringList { u"Rehberde Olmayan Cari Kartlar Eklenecektir; Emin misiniz ?"_s,
                u"Rehberde Olmayan Cari Kartlar Eklenecektir; Emin misiniz ?"_s }));
        QCOMPARE(form->tDBG.recordCount(), 5);
        QVERIFY(form->tDBG.locate(u"ADISOYADI"_s, u"Yeni Acenta"_s));

        // fill() creates only the four tables of the phone book, so this one is added before the
        // labels are printed.
        VP_VERIFY_SQL(vp::ensureTable(fx.sdm->DB, vp::tables::subeler()));
        fx.sdm->tSube.setCommandText(u"SELECT * FROM SUBELER"_s);
        vp::test::RecordingHost host;
        vp::fastreport::ReportRunners runners(*fx.sdm, host);
        vp::fastreport::ReportRunners::setCurrent(&runners);
        // Turns off the automatic update of reports from the FTP site, so that printing labels
        // does not depend on one.
        fx.sdm->WriteConfigValue(u"ftp"_s, u"Raporlari Otomatik ftp sitesinden guncelle"_s, u"0"_s);
        fx.ui.messages.clear();
        // Used up in order: the first trigger is declined and must show and print nothing, the
        // second is accepted.
        fx.ui.answers = { false, true };
        form->findChild<QAction *>(u"ekEtiketBas1"_s)->trigger();
        QCOMPARE(host.screens.previews.size() + host.screens.prints.size(), 0);
        form->findChild<QAction *>(u"ekEtiketBas1"_s)->trigger();
        // runners is a local variable, so the pointer to it is taken back before it goes out of
        // scope.
        vp::fastreport::ReportRunners::setCurrent(nullptr);
        QCOMPARE(fx.ui.messages.value(0),
            u"Listedeki Kayıtlara Etiket Basılacaktır ; Onaylar mısınız ?"_s);
        // The level-7 user chooses what to do with the report: shown here.
        QCOMPARE(host.choices, 1);
        // The accepted run gives one preview. It lists Yeni Acenta, the contact added by F3 above,
        // so the labels follow the list as it stands now.
        QCOMPARE(host.screens.previews.size(), 1);
        QVERIFY(host.screens.previews.first().contains(u"| Etiket | Ad | "_s));
        QVERIFY(host.screens.previews.first().contains(u"Yeni Acenta"_s));

        // The program identity is shared by the whole process. FormShow() applies the module code
        // to the menu, so it runs once after the change and again after the old value is back.
        const int module = vp::programIdentity().moduleCode;
        vp::programIdentity().moduleCode = 1;
        form->FormShow();
        QVERIFY(!form->MCari->isVisible());
        vp::programIdentity().moduleCode = module;
        form->FormShow();
    }

    // No to the question of F2 opens no form and sends nothing.
    void bulkSmsDeclined()
    {
        VP_PHONEBOOK_FIXTURE(u"sqlite"_s);
        selectRows(*form, { 0, 1 });
        fx.ui.threeWayAnswers = { vp::DialogAnswer::No };
        // The full list of calls is compared, not just the messages. No handler for the SMS form
        // is registered, because none may open.
        const QStringList calls = provider.calls();
        form->findChild<QAction *>(u"F2SMSGnder1"_s)->trigger();
        QCOMPARE(fx.ui.messages,
            QStringList { u"2 Adet Seçili Kayıda SMS Gönderilecektir. Emin misiniz ? "_s });
        QCOMPARE(provider.calls(), calls);
    }
};

// The tests show real widgets, so they need the full application object and a platform plugin that
// can show windows.
QTEST_MAIN(TstGuiSendSms)
#include "tst_gui_sendsms.moc"
