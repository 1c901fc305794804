/*
 * Prepares the data module for use: it binds the datasets to their tables and rules, then reads
 * the start-up settings and chooses the skin. Dataset rules are stored as callbacks that run
 * later, on open, insert or delete, and a callback refuses a delete by throwing SilentAbort.
 * DataModuleCreate fills the shared startup values step by step, and later steps rely on earlier
 * ones: the TL row needs the TL code, and the menu file needs the user name. In server mode a
 * missing language table ends it early, before the skin is applied and before creationCompleted is
 * set.
 */
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/sqlquote.h"
#include "core/tabledefs.h"
#include "core/tfsdm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <memory>

using namespace Qt::StringLiterals;
using vp::sql::SqlError;

namespace {

const QString Sistem = u"Sistem"_s;

// Only the exact text 1 switches a setting on; an empty value, 0 or a 1 with spaces around it
// counts as off.
bool isOne(const QString &value) { return value == u"1"_s; }

// Spaces around the number are accepted, so " 5 " gives 5, while an empty text, "abc" or "2.5"
// gives the fallback.
int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// Gives the position of the first field with that name in any letter case, or -1 when the set has
// none.
int fieldIndex(const TDDSet &set, const QString &name)
{
    for (int i = 0; i < set.fieldCount(); ++i) {
        if (set.field(i).FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// ---- datasets ----

void TFSDM::setUpDatasets()
{
    tUser.eTableName = u"USER"_s;
    // A new user starts without rights; an administrator raises the level.
    tUser.OnNewRecord = [](TDDSet &set) {
        // findField gives null when the table has no such column, and the new row then goes on
        // without the default.
        if (TDDField *f = set.findField(u"YETKISI"_s))
            f->setValue(0);
    };
    // Both delete callbacks outlive this function and share this string through the pointer.
    // BeforeDelete notes the code while the row is still there, since AfterDelete can no longer
    // read it from the deleted row.
    auto deletedUser = std::make_shared<QString>();
    tUser.BeforeDelete = [this, deletedUser](TDDSet &set) {
        if (!m_ui.confirm(u"Kullanıcı Yetkileriyle Birlikte Silinecektir; Emin misiniz ?"_s)) {
            m_ui.showMessage(vp::MessageKind::Information, u"İşlem iptal Edildi"_s);
            throw vp::SilentAbort();
        }
        *deletedUser = set.fieldByName(u"KODU"_s).AsString();
    };
    // The rights go only once the user row is gone, so a delete the server refuses keeps both.
    tUser.AfterDelete = [this, deletedUser](TDDSet &) {
        DB.execute(u"DELETE FROM USERD WHERE KODU="_s + SqlQuote(*deletedUser));
    };
    tUserD.eTableName = u"USERD"_s;
    tUserD.setMaster(&tUser);
    tUserD.eMasterDetayFilter = u"KODU = :KODU"_s;
    tLU_User.eTableName = u"USER"_s;
    // A user whose ADI is null is listed under the code instead, so the message lookup on ADI
    // below still has a text to show. An empty ADI is not null and stays empty.
    tLU_User.eColumns = u"USERID, KODU, ISNULL(ADI,KODU) AS ADI, GOREVI, GRUBU, DEPT"_s;

    tCONFIG.eTableName = u"CONFIG"_s;
    qConfig.eTableName = u"CONFIG"_s;
    tKonfig.eTableName = u"CONFIG"_s;
    TSAYACLAR.eTableName = u"SAYACLAR"_s;
    // A condition that is never true makes the set open with its columns but no rows, so the
    // table's contents are not loaded.
    TSAYACLAR.eFilter = u"1=0"_s;
    tPtarih.eTableName = u"PTARIH"_s;

    tLog.eTableName = u"LOG"_s;
    tLog.eOrder = u"TARIH DESC,SAAT DESC"_s;
    tMesaj.eTableName = u"MESAJ"_s;
    tMesaj.addFields(vp::tables::mesaj());
    tMesaj.addLookupField(u"ALANNADI"_s, u"ALAN"_s, &tLU_User, u"KODU"_s, u"ADI"_s);
    tMesaj.OnNewRecord = [](TDDSet &set) {
        set.fieldByName(u"GONDEREN"_s).setValue(vp::loginState().userCode);
        set.fieldByName(u"TARIH"_s).setValue(QDateTime::currentDateTime());
        set.fieldByName(u"OKUNDU"_s).setValue(false);
    };
    TTBL_NOTLAR.eTableName = u"TBL_NOTLAR"_s;
    TTBL_NOTLAR.eFilter = u"1=0"_s;

    tDoviz.eTableName = u"DOVIZ"_s;
    tDoviz.AfterOpen = &TFSDM::currencyAfterOpen;
    tDovizD.eTableName = u"DOVIZISL"_s;
    tDovizD.setMaster(&tDoviz);
    tDovizD.eMasterDetayFilter = u"KODU = :KODU"_s;
    tKurGir.eTableName = u"DOVIZISL"_s;
    // New rate rows take the program date, not the computer's clock. The time is midnight because
    // ReadExchangeRate looks for TARIH equal to a plain date, and a time of day could keep the row
    // from being found.
    auto stampProgramDate = [this](TDDSet &set) {
        if (TDDField *f = set.findField(u"TARIH"_s))
            f->setValue(ProgramDate().startOfDay());
    };
    tDovizD.OnNewRecord = stampProgramDate;
    tKurGir.OnNewRecord = stampProgramDate;

    tSube.setCommandText(u"SELECT  * FROM [SUBELER] WITH(NOLOCK) "_s);
    tSube.eNotClrCT = true;
    // Rebuilds the branch list at each open. It is cleared first so that reopening does not double
    // the entries, and it stays empty when one of the three columns is missing.
    tSube.AfterOpen = [this](TDDSet &set) {
        repSubeSec.clear();
        const int name = fieldIndex(set, u"SUBEADI"_s);
        const int code = fieldIndex(set, u"SUBEKODU"_s);
        const int id = fieldIndex(set, u"SUBEID"_s);
        if (name < 0 || code < 0 || id < 0)
            return;
        for (int row = 0; row < set.recordCount(); ++row) {
            repSubeSec.append({ set.valueAt(row, name).toString(),
                set.valueAt(row, code).toString(), set.valueAt(row, id).toInt() });
        }
    };
    tSehir.eTableName = u"SEHIR"_s;
    TSABITLER.eTableName = u"OPTIONS"_s;
    TSABITLER.setConnection(&DBSetup);
    TILLER.eTableName = u"CITIES"_s;
    TILLER.setConnection(&DBSetup);

    // The five sets share one table as a tree: 1 is the root, 2 hangs under 1, 3 under 2, and both
    // 4 and 5 under 3. Because the last two have the same parent, they need the REFTYPE filter to
    // keep their rows apart.
    setUpLocation(TULKE, 1, u"REFID IS NULL OR REFID = -1"_s, nullptr);
    setUpLocation(TSEHIRLER, 2, {}, &TULKE);
    setUpLocation(TILCE, 3, {}, &TSEHIRLER);
    setUpLocation(TMAHALLE, 4, u"REFTYPE=4"_s, &TILCE);
    setUpLocation(TSEMT, 5, u"REFTYPE=5"_s, &TILCE);

    tLangCode.eTableName = u"LANGCODE"_s;
    tLangCode.setConnection(&DBSetup);
    TFORMLAR.eTableName = u"FORMLAR"_s;
    TDESIGNES.eTableName = u"DESIGNES"_s;
    TDESIGNES.setConnection(&DBSetup);

    tRehber.eTableName = u"REHBER"_s;
    tHesapKod.eTableName = u"MUH_HESAP"_s;
    tFaaliyetPlan.eTableName = u"FAALIYET_PLAN"_s;
    tFaaliyetPlan.eColumns = u"FAALIYETID, KODU, ACIKLAMA, KODU+' '+ACIKLAMA AS KODAD, DOVTURU"_s;
    tFaaliyetPlan.eOrder = u"KODU"_s;
}

// Without a parent the filter alone picks the rows; with one, REFID ties them to the parent's ID.
// The level is captured by value, because the callbacks run after this call has returned.
void TFSDM::setUpLocation(TDDSet &set, int level, const QString &filter, TDDSet *parent)
{
    set.eTableName = u"LOCATIONS"_s;
    set.setConnection(&DBSetup);
    set.eFilter = filter;
    set.eOrder = u"NAME"_s;
    if (parent) {
        set.setMaster(parent);
        set.eMasterDetayFilter = u"REFID = :ID"_s;
    }
    set.OnNewRecord = [level](TDDSet &s) { s.fieldByName(u"REFTYPE"_s).setValue(level); };
    // Levels 4 and 5 are no set's parent here, so they get no check for rows below them.
    if (level > 3)
        return;
    // One row of the next level is enough to refuse the delete. For a level 1 row with ID 7 the
    // query asks for REFTYPE = 2 AND REFID = 7; if it finds a row, the user is told and the throw
    // stops the delete.
    set.BeforeDelete = [this, level](TDDSet &s) {
        const qint64 id = s.fieldByName(u"ID"_s).AsLargeInt();
        QSqlQuery q = DBSetup.query(
            u"SELECT TOP 1 ID FROM LOCATIONS WHERE REFTYPE = %1 AND REFID = %2"_s.arg(level + 1)
                .arg(id));
        if (q.next()) {
            m_ui.showMessage(vp::MessageKind::Error,
                u"Tanımlı alt kayıtlar olduğundan bu kaydı silemezsiniz."_s);
            throw vp::SilentAbort();
        }
    };
}

// ---- creation ----

QString TFSDM::preparedReportFolderWord(const QString &programFileName)
{
    return QFileInfo(programFileName).fileName().contains(u"CLUB"_s, Qt::CaseInsensitive)
        ? u"CLUBNAR"_s
        : u"NAR"_s;
}

// Runs the start-up in a fixed order. The main connection is opened outside any try block, so a
// failure there reaches the caller, whereas the currency block further down lets the start go on.
// An early return leaves the remaining values as StartupValues sets them.
void TFSDM::DataModuleCreate()
{
    StartupValues &v = startup;
    // Starting from fresh values keeps nothing from an earlier run, including a creationCompleted
    // that was already set.
    v = StartupValues();
    // The upper bound is exclusive, so the index runs from 0 to 14.
    v.listBarColorIndex = int(QRandomGenerator::global()->bounded(15));
    companyConnectionString.clear();
    databaseNameOverride.clear();
    vp::loginState().rightLevel = 0;

    LoadConnectionSettings();

    // The log list view is a server-mode object; its mark read is the main connection's first
    // use there, while the local file opens at the first setting read below.
    if (Settings.SqlServerMode)
        recreateLogListView();
    HideWaitForm();
    DB.ensureOpen();

    // USERNAME is used only when USER is not set at all; the name is cut to 30 characters.
    v.windowsUserName = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME")).left(30);
    QString hostError;
    // A failed lookup does not stop the start: both values are emptied so that no half-filled
    // result stays, and the error text is dropped.
    if (!GetHostNameAndAddress(v.hostName, v.hostAddress, hostError)) {
        v.hostName.clear();
        v.hostAddress.clear();
    }

    v.excelBackgroundColours
        = isOne(ReadConfigValue(u"Excel"_s, u"Excelde Background Renkleri Kullan"_s, u"1"_s));
    v.listOutputKind = numberOr(ReadComputerConfigValue(u"Printer"_s,
                                    u"Listeden Çıktı Türü (0:EkranI 1:EkranII 2:Excel 3:Dosya "
                                    u"5:XML 9:Yazici)"_s,
                                    u"0"_s),
        0);
    v.reportMenuByUserName = isOne(
        ReadConfigValue(u"Menu"_s, u"Kullanıcı Tanımlı Raporlar Network User Name Gore"_s, u"0"_s));
    m_traceConfigValues = isOne(ReadConfigValue(
        Sistem, u"Kullanılan konfigurasyon parametreleri ekranda gorunsun"_s, u"0"_s));

    const QString menuFolder = QDir(vp::dataFolder()).filePath(u"MNU"_s);
    QDir().mkpath(menuFolder);
    const QString menuName = v.reportMenuByUserName ? v.windowsUserName : GetLocalComputerName();
    // The name becomes part of a path, so one that is not a plain file name leaves reportMenuFile
    // unset. With the name AYSE the file is AYSE.MNU in the MNU folder.
    if (vp::isPlainPathComponent(menuName))
        v.reportMenuFile = QDir(menuFolder).filePath(menuName + u".MNU"_s);

    ProgramDate();

    // The first step that throws skips the rest of this block, and the start goes on with what has
    // been set so far.
    try {
        v.tlCode = ReadConfigValue(u"TL"_s, u"TL Kodu"_s, u"TL"_s).toUpper();
        v.mainCurrency = ReadConfigValue(u"TL"_s, u"Ana Para Birimi"_s, u"TL"_s);
        // An empty or TL main currency gives 1.0 without a query. Otherwise today's KUR3 rate is
        // read, and 0.0 stands for no rate found.
        v.mainCurrencyRate
            = ReadExchangeRate(v.mainCurrency, QString(), QDate::currentDate()).value_or(0.0);
        // Must follow the reading of tlCode, which it uses as the key.
        ensureTlCurrencyRow();
    } catch (const SqlError &) {
    } catch (const vp::SilentAbort &) {
    }

    vp::LoginState &login = vp::loginState();
    if (login.language.isEmpty())
        login.language = u"tr"_s;
    // Set after the default language is filled in, so an empty language counts as Turkish.
    // SetStatusBarText relies on this flag.
    login.notTurkish = login.language != u"tr"_s;

    // The RPR and TSR folders and the user folder come with the folder helpers and the login.

    v.preparedReportFolder = preparedReportFolderWord(QCoreApplication::applicationFilePath());
    ReadHotelCode(v.hotelCode);
    v.reportTitleLine2
        = ReadDatabaseIniValue(u"Rapor Tasarim"_s, u"Raporda Standart Unvan2"_s, QString());

    v.reportsShowSqlFilters = isOne(ReadConfigValue(
        u"Rapor Tasarım"_s, u"Raporlarken SQL i Filitreleri ile Birlikte Göster"_s, u"0"_s));
    v.noSpecialRightMessage = ReadConfigValue(Sistem, u"Ozel Yetkiniz Yok Mesajı"_s, QString());
    v.rightsCheck = true;
    // The flag is on while its own setting is being read, and then takes the value found, which is
    // on by default.
    m_keepSettingsInMemory = true;
    m_keepSettingsInMemory
        = isOne(ReadConfigValue(Sistem, u"Parametreleri Hafızada Tut"_s, u"1"_s));

    v.listRecordCount = ReadConfigValue(u"DataSet"_s, u"Listelerde Std Kayit Sayisi"_s, u"1000"_s);
    v.auditLog = isOne(ReadConfigValue(Sistem, u"Log Tutma Aktif"_s, u"1"_s));
    v.saveFormNames = isOne(ReadConfigValue(Sistem, u"Form Adı Kaydet Modu"_s, u"0"_s));
    v.trialBalanceDifferences = isOne(ReadConfigValue(
        u"Genel Tanimlar"_s, u"Mizanda Bakiye Sutunlarini Fark Alarak Hesapla"_s, u"0"_s));
    v.reportScreenOutputLocked = isOne(
        ReadConfigValue(u"Rapor Tasarim"_s, u"Ekran Ciktisina Mudahale Edilemesin"_s, u"1"_s));
    v.tlDecimals = numberOr(ReadConfigValue(u"TL"_s, u"TL Std Kusurat"_s, u"2"_s), 2);
    v.invoiceDecimals = numberOr(
        ReadConfigValue(u"Fatura"_s, u"Tutar alanlari kusurat basamak sayisi"_s, u"2"_s), 2);
    // The count is held between 0 and 20 for the two patterns only. With 2 they become ###,##0.00,
    // which always shows two decimals, and #####0.##, which drops trailing zeros.
    const int places = qBound(0, v.invoiceDecimals, 20);
    v.invoiceAmountFormat = u"###,##0."_s + QString(places, u'0');
    v.invoiceAmountFormatShort = u"#####0."_s + QString(places, u'#');

    v.debitMark = ReadConfigValue(u"TL"_s, u"Borc Gosterim Simgesi"_s, u"B"_s);
    v.creditMark = ReadConfigValue(u"TL"_s, u"Alacak Gosterim Simgesi"_s, u"A"_s);

    const QString windowed = ReadConfigValue(Sistem, u"MDI Sistem Std Olarak Aktif"_s, u"1"_s);
    // An empty stored value counts as on here, unlike the other switches, where isOne takes it as
    // off.
    v.windowedForms = windowed.isEmpty() || isOne(windowed);

    // ERISIM and OTEL, and with step 20 TDMENU and TDCONNSTR, come with the schema upkeep.

    if (!languageTablesPresent())
        return;

    m_longLogOn = isOne(ReadConfigValue(Sistem, u"UZUNSQL Log tutma aktif"_s, u"0"_s));
    bool ok = false;
    m_longLogLimit
        = ReadConfigValue(Sistem, u"UZUNSQL logu icin alt limit (3 sn.)"_s, u"3"_s).toDouble(&ok);
    if (!ok)
        m_longLogLimit = 3;
    ReadConfigValue(u"Otel"_s, u"Hotel Database Name"_s, QString());

    v.boldGridContent
        = isOne(ReadConfigValue(Sistem, u"Ekranda Listeler Koyu Formatta Gorunsun"_s, u"0"_s));
    v.foreignKeyCorrectionScreen = isOne(ReadConfigValue(u"Onburo Indexleri"_s,
        u"Iliskisel veritabani (Foreign Key) hatalarinin tumunde Duzeltme Ekrani Gelsin"_s,
        u"0"_s));
    // The grid texts are Qt's own translations, chosen with the language; only the switch stays.
    v.turkishGridTexts = isOne(ReadConfigValue(u"Genel"_s, u"Formlarda Turkce Aktif"_s, u"1"_s));

    ApplySkin();

    // The e-invoice working method is read by the e-invoice engine when it is built.
    v.persianCalendar = isOne(ReadConfigValue(Sistem, u"Semsi Takvim Aktif"_s, u"0"_s));
    login.persianCalendar = v.persianCalendar;
    // Reached only when the language table check has passed, so it tells a full start from one
    // that ended early.
    v.creationCompleted = true;
}

// Adds the TL currency only when no row has its code, so repeated starts do not add it twice.
void TFSDM::ensureTlCurrencyRow()
{
    const QString code = SqlQuote(startup.tlCode);
    if (DB.scalar(u"SELECT COUNT(*) FROM DOVIZ WHERE KODU="_s + code).toInt() == 0)
        DB.execute(u"INSERT INTO DOVIZ (KODU, ADI) VALUES ("_s + code + u", 'TURK LIRASI')"_s);
}

// A false result ends DataModuleCreate. If the set-up database cannot be opened, the user sees two
// messages: the connection error, then the advice to run the maintenance.
bool TFSDM::languageTablesPresent()
{
    // The set-up database and its language tables exist in server mode only; the local file
    // has neither, so its start-up goes on.
    if (!Settings.SqlServerMode)
        return true;
    bool present = false;
    try {
        DBSetup.ensureOpen();
        present = DBSetup.tableExists(u"LANGCODE"_s);
    } catch (const SqlError &e) {
        m_ui.showMessage(vp::MessageKind::Error, e.message());
    }
    if (!present)
        m_ui.showMessage(
            vp::MessageKind::Error, u"Tablo bulunamadı önce genel bakımı çalıştırınız."_s);
    return present;
}

void TFSDM::DataModuleDestroy() { DB.close(); }

// ---- skins, status bar, notices ----

QString TFSDM::skinForDay(const QDate &date)
{
    static const char16_t *const skins[]
        = { u"Caramel", u"Lilian", u"Office2010Blue", u"MoneyTwins", u"Xmas2008Blue" };
    // The day number counts from 30 Dec 1899, as the stored skin names were picked.
    const qint64 day = QDate(1899, 12, 30).daysTo(date);
    // The second remainder keeps the index from 0 to 4 for earlier dates too. 2 Jan 1900 is day 3
    // and gives MoneyTwins; 29 Dec 1899 is day -1, which becomes 4 and gives Xmas2008Blue.
    return QString::fromUtf16(skins[((day % 5) + 5) % 5]);
}

// The user's own theme wins, then the general default, then the skin already in m_skinName; if all
// are empty, the day decides. A right-to-left screen skips the settings, takes the native style
// and leaves m_skinName as it was.
void TFSDM::ApplySkin()
{
    if (m_ui.rightToLeft()) {
        m_nativeStyle = true;
        m_ui.applySkin(QString(), true);
        return;
    }
    // Cleared first because an earlier call may have chosen the native style.
    m_nativeStyle = false;
    const QString section = u"Gorunum"_s;
    const QString fallback = ReadConfigValue(section, u"Varsayilan Tema"_s, QString());
    const QString name = ReadConfigValue(section, vp::loginState().userCode + u" Tema"_s,
        fallback.isEmpty() ? m_skinName : fallback);
    if (name == u"Native"_s) {
        m_nativeStyle = true;
    } else if (name.isEmpty()) {
        m_skinName = skinForDay(QDate::currentDate());
    } else {
        m_skinName = name;
    }
    m_ui.applySkin(m_skinName, m_nativeStyle);
}

// Panel 0 is blanked when the language is not Turkish; the other panels show the text as given.
void TFSDM::SetStatusBarText(const QString &text, int panel)
{
    m_ui.setStatusPanelText(panel, panel == 0 && vp::loginState().notTurkish ? QString() : text);
}

// A coordinate of -1 asks for a place near the lower right corner: a 1000 by 700 window gives 780,
// 600. Each axis is handled by itself, so one may be fixed and the other left to the window.
void TFSDM::ShowHintNotice(
    int x, int y, const QString &caption, int maxWidth, int seconds, const QString &text)
{
    const QSize window = m_ui.mainWindowSize();
    if (x == -1)
        x = qMax(0, window.width()) - 220;
    if (y == -1)
        y = qMax(0, window.height()) - 100;
    m_ui.showHint(QPoint(x, y), caption, maxWidth, text);
    // The timer counts in milliseconds, and negative seconds count as 0. Starting it again while
    // it runs begins the wait anew, so a later notice gets its full time.
    HintTimer.setInterval(qMax(0, seconds) * 1000);
    HintTimer.start();
}
