// The grid form on the screen, on a real table: its layout file, the filter row, value tabs,
// sort, date filter, extra filter, search box and the rights on its buttons.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfstdado.h"
#include "platform/ini/inifile.h"
#include "tests/core/coresupport.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The column order here is relied on by index elsewhere: the header checks take 0 as URUNID, 1 as
// KODU, 2 as ADI, 3 as MIKTAR and 4 as TARIH, and TFUrunDort drops TARIH by removing the last
// entry. A new column in the middle shifts all of these, and one at the end changes what
// TFUrunDort loses.
vp::TableDef urunTable()
{
    using C = vp::ColumnKind;
    return { u"URUN"_s,
        { { u"URUNID"_s, C::Integer, 0 }, { u"KODU"_s, C::Text, 10 }, { u"ADI"_s, C::Text, 30 },
            { u"MIKTAR"_s, C::Integer, 0 }, { u"TARIH"_s, C::DateTime, 0 } } };
}

/// A small screen built on the grid form, as a descendant declares itself.
class TFUrun : public TFStdAdo
{
    Q_OBJECT
public:
    explicit TFUrun(TFSDM &module)
        : TFStdAdo(module, nullptr)
    {
        // The object name decides the layout file: FUrun is stored as Tnm/FUrun.Tnm, the path
        // layoutPath() returns. The two must change together.
        setObjectName(u"FUrun"_s);
        setWindowTitle(u"Ürünler"_s);
        tDBG.eTableName = u"URUN"_s;
        // The fixed order makes the expected lists below predictable, for example U1 before U3. It
        // is also the order that comes back when a column sort is switched off.
        tDBG.eOrder = u"URUNID"_s;
        tDBG.addFields(urunTable());
        tDBG.setDisplayLabel(u"ADI"_s, u"Ürün Adı"_s);
    }
    QString extraAnswer;
    QStringList columnsAnswer;
    // Counts the calls that got as far as the chooser, so a test can prove that a refusal stopped
    // before it.
    int chooserShown = 0;

protected:
    // Stands in for the dialog and answers at once with columnsAnswer, as if the user had
    // accepted.
    bool chooseColumns(QStringList &chosen) override
    {
        ++chooserShown;
        chosen = columnsAnswer;
        return true;
    }
    // Accepts with extraAnswer. An empty answer is still an acceptance, not a cancel, and so
    // removes the filter that was set before.
    bool askExtraFilter(const QString &, const QString &, QString &text) override
    {
        text = extraAnswer;
        return true;
    }
};

/// The same screen with a record page built from its fields: MIKTAR left out, ADI on a new row.
class TFUrunKart : public TFUrun
{
    Q_OBJECT
public:
    explicit TFUrunKart(TFSDM &module)
        : TFUrun(module)
    {
        // The tags have to be set before RFOlustur(), which lays the page out from them. The base
        // constructor has already added the fields by then, so the names can be found.
        setFieldTag(tDBG, u"MIKTAR"_s, 99);
        setFieldTag(tDBG, u"ADI"_s, 98);
        RFOlustur();
    }
};

/// A screen on four fields of the table.
class TFUrunDort : public TFStdAdo
{
    Q_OBJECT
public:
    explicit TFUrunDort(TFSDM &module)
        : TFStdAdo(module, nullptr)
    {
        setObjectName(u"FUrunDor"_s);
        tDBG.eTableName = u"URUN"_s;
        vp::TableDef t = urunTable();
        // Without TARIH four fields remain, one fewer than a record page needs, so RFOlustur() has
        // to leave the form without one.
        t.columns.pop_back();
        tDBG.addFields(t);
        RFOlustur();
    }
};

// Creates the tables the form works with and three rows chosen for the filters. MIKTAR is 5, 3,
// 10, which sorts as 3, 5, 10 by number but as 10, 3, 5 by text. Two names end in "li". The times
// lie on both sides of midnight: yesterday 23:59 must not count as today, today 00:00 must.
void fill(TCorvanaDB &db)
{
    for (const vp::TableDef &t :
        { vp::tables::formlar(), vp::tables::userd(), vp::tables::sayaclar(), urunTable() })
        vp::ensureTable(db, t);
    const QDate day = QDate::currentDate();
    // Engines write date and time literals differently, so the connection's dialect builds them.
    // The result goes into the INSERT as it is, quotes included.
    auto at = [&db](const QDate &d, const QTime &t) {
        return db.dialect().dateTimeLiteral(QDateTime(d, t));
    };
    for (const QString &r : { u"1,'U1','Ali',5,"_s + at(day, QTime(10, 30)),
             u"2,'U2','Veli',3,"_s + at(day.addDays(-1), QTime(23, 59)),
             u"3,'U3','Ayse',10,"_s + at(day, QTime(0, 0)) })
        db.execute(u"INSERT INTO URUN (URUNID,KODU,ADI,MIKTAR,TARIH) VALUES ("_s + r + u')');
}

// Logs in the user KASA for the life of the object. The rights cache is cleared at both ends,
// since rights worked out for one login or right level would otherwise answer for the next.
// Declare it before the form, so that the form is destroyed while the login still holds.
struct LoginScope
{
    explicit LoginScope(int level = 7)
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA"_s;
        vp::loginState().rightsCode = u"KASA"_s;
        vp::loginState().rightLevel = level;
        ClearRightsCache();
    }
    ~LoginScope()
    {
        vp::loginState().reset();
        ClearRightsCache();
    }
};

QString layoutPath() { return vp::dataPath(u"Tnm/FUrun.Tnm"_s); }

/// A layout file as a user leaves it: KODU, ADI and MIKTAR listed, plus the given values.
void writeLayout(const QList<std::tuple<QString, QString, QString>> &values = {})
{
    // The folder may not exist yet, because a test calls this before any form has been shown.
    QDir().mkpath(vp::dataPath(u"Tnm"_s));
    vp::IniFile ini(layoutPath());
    ini.setValue(u"Alanlar"_s, u"KODU"_s, u"Kod,60"_s);
    ini.setValue(u"Alanlar"_s, u"ADI"_s, u"Adı,150"_s);
    // The width "x" is not a number on purpose; filterRowAndRowLimit expects such a column to come
    // out 30 pixels wide.
    ini.setValue(u"Alanlar"_s, u"MIKTAR"_s, u"Miktar,x"_s);
    for (const auto &[section, key, value] : values)
        ini.setValue(section, key, value);
    // QVERIFY in a helper returns from the helper alone: the failure is recorded, but the calling
    // test runs on.
    QVERIFY(ini.save());
}

// Showing the form is what reads or writes the layout file and opens the list, so the layout and
// any prepared answers must be in place before this call. The caller owns the form and must let it
// go before the fixture.
std::unique_ptr<TFUrun> showForm(TFSDM &sdm)
{
    auto form = std::make_unique<TFUrun>(sdm);
    form->resize(800, 500);
    form->show();
    return form;
}

// Reads one field of every row in list order, or gives an empty list when there are no rows. It
// walks the dataset's current row, which is left on the last row afterwards.
QStringList column(TFStdAdo &form, const QString &field)
{
    QStringList values;
    TDDSet &set = *form.listSet();
    for (int r = 0; r < set.recordCount(); ++r) {
        set.setCurrentRow(r);
        values << set.fieldByName(field).AsString();
    }
    return values;
}

// Types into one field's filter editor and applies the whole filter row. Text left in other
// editors still counts, so a test clears those first when it wants one condition alone. An empty
// text removes the field's condition.
void typeFilter(TFStdAdo &form, const QString &field, const QString &text)
{
    QLineEdit *e = form.filterEditor(field);
    QVERIFY(e);
    e->setText(text);
    form.btnFilitreleClick();
}

} // namespace

// Needs a variable holding the engine name, so QFETCH comes first. It declares fx and sdm in the
// calling test, which makes it a set of statements for the top of a function body and usable once
// per scope.
#define VP_STDADO_FIXTURE(engine)                                                                  \
    VP_CORE_FIXTURE(fx, engine);                                                                   \
    VP_VERIFY_SQL(fill(fx.sdm->DB));                                                               \
    TFSDM &sdm = *fx.sdm;

class TstGuiStdAdo : public QObject
{
    Q_OBJECT

    static void engines(const char *name)
    {
        // Qt Test wants the columns declared before the first row is added.
        vp::test::addEngineColumn();
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, name);
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    void firstShowWritesTheLayout_data() { engines("layout file"); }
    void firstShowWritesTheLayout()
    {
        QFETCH(QString, engine);
        VP_STDADO_FIXTURE(engine);
        LoginScope login;
        {
            // The form is closed at the end of this block, so the second block starts from the
            // file that the first show left behind.
            auto form = showForm(sdm);
            QVERIFY(QFileInfo::exists(layoutPath()));
            vp::IniFile ini(layoutPath());
            QVERIFY(ini.load());
            QCOMPARE(ini.keys(u"Alanlar"_s),
                (QStringList { u"URUNID"_s, u"KODU"_s, u"ADI"_s, u"MIKTAR"_s, u"TARIH"_s }));
            QVERIFY(ini.value(u"Alanlar"_s, u"ADI"_s).startsWith(u"Ürün Adı,"_s));
            // The first show writes the columns and no general settings; those are expected after
            // the second show below.
            QVERIFY(!ini.sections().contains(u"Genel"_s));
            // Without a record page or a detail dataset only the list page is left.
            QVERIFY(!form->TSR);
            QVERIFY(!form->TSD);
            QCOMPARE(form->listSet()->recordCount(), 3);
            QCOMPARE(form->LCount->text(), u"Toplam : 3 Kayıt"_s);
        }
        {
            // With the file now present, a second show fills in the missing settings with their
            // defaults. The list title comes from the window title.
            auto form = showForm(sdm);
            vp::IniFile ini(layoutPath());
            QVERIFY(ini.load());
            QCOMPARE(ini.value(u"Genel"_s, u"Tarih Filitresi Aktif"_s), u"0"_s);
            QCOMPARE(ini.value(u"Genel"_s, u"Listeden Bilgi Girilemesin"_s), u"0"_s);
            QCOMPARE(ini.value(u"Başlık"_s, u"Liste Başlığı"_s), u"Ürünler"_s);
            QVERIFY(ini.contains(u"Ilk Formdaki Tab Ayarlari"_s, u"Tab de kullanilacak Alan"_s));
            QCOMPARE(ini.value(u"Yazdır"_s, u"FRF Dizaynı Kullan"_s), u"1"_s);
            // The layout names no field for the value tabs, so the tab bar stays hidden.
            QVERIFY(form->TabG->isHidden());
            QCOMPARE(form->Panel1->title(), u"Ürünler"_s);
        }
    }

    void filterRowAndRowLimit_data() { engines("filter row"); }
    void filterRowAndRowLimit()
    {
        QFETCH(QString, engine);
        VP_STDADO_FIXTURE(engine);
        LoginScope login;
        // The limit of 2 is below the three rows of the table, so a limited list and a full one
        // can be told apart.
        writeLayout({ { u"Max"_s, u"Açılırken Max Kayıt"_s, u"2"_s } });
        auto form = showForm(sdm);
        TDDSet &set = *form->listSet();
        // The file's columns in its order, captions and widths; the others hidden.
        QHeaderView *header = form->DBG->view()->horizontalHeader();
        QVERIFY(header->isSectionHidden(0));
        QVERIFY(header->isSectionHidden(4));
        // Visual position 0 holds logical column 1, KODU: the columns of the file were moved to
        // the front, ahead of the hidden URUNID.
        QCOMPARE(header->logicalIndex(0), 1);
        QCOMPARE(header->sectionSize(2), 150);
        QCOMPARE(header->sectionSize(3), 30);
        QCOMPARE(set.displayLabel(u"ADI"_s), u"Adı"_s);
        // The label keeps the field name of the search column, while the button shows its caption
        // from the layout.
        QCOMPARE(form->LBul->text(), u"KODU"_s);
        QCOMPARE(form->BBul->text(), u"&Bul  Kod"_s);

        // An unfiltered list stops at its row limit and says so.
        QCOMPARE(set.eTop, u"2"_s);
        QCOMPARE(set.recordCount(), 2);
        QVERIFY(form->LCount->text().startsWith(u"İlk 2"_s));

        typeFilter(*form, u"ADI"_s, u"%li"_s);
        // Any filter lifts the row limit, so a search covers the whole table and the count label
        // gives a true total.
        QCOMPARE(set.eTop, QString());
        QCOMPARE(column(*form, u"ADI"_s), (QStringList { u"Ali"_s, u"Veli"_s }));
        QCOMPARE(form->LCount->text(), u"Toplam : 2 Kayıt"_s);
        typeFilter(*form, u"ADI"_s, u"=Ali"_s);
        QCOMPARE(column(*form, u"ADI"_s), QStringList { u"Ali"_s });

        // The same query is not sent again: a row added meanwhile shows only after a change.
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO URUN (URUNID,KODU,ADI,MIKTAR) VALUES (4,'U4','Ali',1)"_s));
        form->OpenList();
        QCOMPARE(set.recordCount(), 1);
        // Without "=" the same names match, but the query text differs, so it is sent again and
        // finds rows 1 and 4.
        typeFilter(*form, u"ADI"_s, u"Ali"_s);
        QCOMPARE(set.recordCount(), 2);

        // ADI is emptied first, otherwise its condition would be joined with the one on MIKTAR.
        typeFilter(*form, u"ADI"_s, QString());
        typeFilter(*form, u"MIKTAR"_s, u">=5"_s);
        QCOMPARE(column(*form, u"KODU"_s), (QStringList { u"U1"_s, u"U3"_s }));
        // A value that is not a whole number is left out: the list is unfiltered again.
        typeFilter(*form, u"MIKTAR"_s, u"5.5"_s);
        // The row count cannot tell here, being 2 both for ">=5" and for the limited list. The
        // limit being back shows that no condition was applied.
        QCOMPARE(set.eTop, u"2"_s);
        QCOMPARE(set.recordCount(), 2);
        // Quotes and words are no whole number either, so this text adds no condition to the
        // query.
        typeFilter(*form, u"MIKTAR"_s, u"1' OR '1'='1"_s);
        QCOMPARE(set.eTop, u"2"_s);

        // Matches the amounts 3 and 1, that is U2 and the row added above.
        typeFilter(*form, u"MIKTAR"_s, u"<4"_s);
        QCOMPARE(set.recordCount(), 2);
        // A search longer than the engines take is refused with its message; the list stays.
        const QString query = set.CommandText();
        // One character over the limit of 4000. The refusal comes before the query is changed,
        // hence the comparison with the text kept above.
        form->filterEditor(u"ADI"_s)->setText(QString(4001, u'a'));
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, form->btnFilitreleClick());
        QVERIFY2(fx.ui.messages.contains(u"\"ADI\" alanında aranan metin çok uzun; en fazla 4000 "
                                         u"karakter aranabilir."_s),
            qPrintable(fx.ui.messages.join(u'\n')));
        QCOMPARE(set.CommandText(), query);
        QCOMPARE(set.recordCount(), 2);
        form->filterEditor(u"ADI"_s)->clear();
        // Empties the filter editors and opens the list again, so the row limit returns.
        form->SBSilClick();
        QCOMPARE(form->filterEditor(u"MIKTAR"_s)->text(), QString());
        QCOMPARE(set.eTop, u"2"_s);
    }

    void tabsSortAndSearch_data() { engines("tabs"); }
    void tabsSortAndSearch()
    {
        QFETCH(QString, engine);
        VP_STDADO_FIXTURE(engine);
        LoginScope login;
        // The keys 1 and 3 leave a gap on purpose: tabs are numbered by position, so the value
        // under key 3 becomes "&2 Veli". With the unfiltered tab in front there are three.
        writeLayout({ { u"Ilk Formdaki Tab Ayarlari"_s, u"Tab de kullanilacak Alan"_s, u"ADI"_s },
            { u"Ilk Formdaki Tab Ayarlari"_s, u"1"_s, u"Ali"_s },
            { u"Ilk Formdaki Tab Ayarlari"_s, u"3"_s, u"Veli"_s } });
        auto form = showForm(sdm);
        TDDSet &set = *form->listSet();
        QVERIFY(form->TabG->isVisible());
        QCOMPARE(form->TabG->count(), 3);
        QCOMPARE(form->TabG->tabText(2), u"&2 Veli"_s);
        // Changing the index is enough to filter the list; no click handler has to be called.
        form->TabG->setCurrentIndex(2);
        QCOMPARE(form->tabFilterText(), u"ADI='Veli'"_s);
        QCOMPARE(column(*form, u"ADI"_s), QStringList { u"Veli"_s });
        form->TabG->setCurrentIndex(0);
        QCOMPARE(form->tabFilterText(), QString());
        QCOMPARE(set.recordCount(), 3);

        // The first click on a title sorts ascending by that column, the second drops the sort and
        // the order by URUNID returns: 3, 5, 10 and then 5, 3, 10.
        form->DBGTitleClick(u"MIKTAR"_s);
        QCOMPARE(form->sortColumn(), u"MIKTAR"_s);
        QCOMPARE(column(*form, u"MIKTAR"_s), (QStringList { u"3"_s, u"5"_s, u"10"_s }));
        form->DBGTitleClick(u"MIKTAR"_s);
        QCOMPARE(form->sortColumn(), QString());
        QCOMPARE(column(*form, u"MIKTAR"_s), (QStringList { u"5"_s, u"3"_s, u"10"_s }));

        // The search box looks in the first column, without regard to case.
        form->EAra->setText(u"u3"_s);
        // Moves to the matching row and selects it without filtering the list: "u3" finds U3 at
        // index 2. An empty box clears the selection and goes back to row 0.
        form->EAraChange();
        QCOMPARE(set.currentRow(), 2);
        QCOMPARE(form->DBG->selectedRows(), QList<int> { 2 });
        form->EAra->clear();
        form->EAraChange();
        QCOMPARE(set.currentRow(), 0);
        QVERIFY(form->DBG->selectedRows().isEmpty());
    }

    void dateFilterOnTheDay_data() { engines("date filter"); }
    void dateFilterOnTheDay()
    {
        QFETCH(QString, engine);
        VP_STDADO_FIXTURE(engine);
        LoginScope login;
        // The date filter needs to know that the field carries a time, since comparing with the
        // bare date would match the midnight row alone. TARIH is listed as a column too, because
        // writeLayout() leaves it out.
        writeLayout({ { u"Genel"_s, u"Tarih Filitresi Aktif"_s, u"1"_s },
            { u"Genel"_s, u"Tablodaki Tarih Filtresi Alanı Saat Bilgisi İçeriyor"_s, u"1"_s },
            { u"Alanlar"_s, u"TARIH"_s, u"Tarih,80"_s } });
        auto form = showForm(sdm);
        TDDSet &set = *form->listSet();
        QVERIFY(form->cbTarihFiltreVar->isVisible());
        QCOMPARE(form->dateFieldName(), u"TARIH"_s);
        // Today's rows, whatever their time of day.
        QCOMPARE(
            form->filterEditor(u"TARIH"_s)->text(), QDate::currentDate().toString(u"dd.MM.yyyy"_s));
        QCOMPARE(column(*form, u"KODU"_s), (QStringList { u"U1"_s, u"U3"_s }));
        // setChecked() does not emit clicked(), so the click handler is called by hand after it.
        form->cbTarihFiltreVar->setChecked(false);
        form->cbTarihFiltreVarClick();
        QCOMPARE(form->filterEditor(u"TARIH"_s)->text(), QString());
        QCOMPARE(set.recordCount(), 3);
        form->cbTarihFiltreVar->setChecked(true);
        form->cbTarihFiltreVarClick();
        QCOMPARE(set.recordCount(), 2);
        // The typed text replaces today's date. "Before today" must leave out the row at today
        // 00:00 and keep the one at yesterday 23:59.
        typeFilter(*form, u"TARIH"_s, u"<"_s + QDate::currentDate().toString(u"dd.MM.yyyy"_s));
        QCOMPARE(column(*form, u"KODU"_s), QStringList { u"U2"_s });
    }

    void layoutTools_data() { engines("layout tools"); }
    void layoutTools()
    {
        QFETCH(QString, engine);
        VP_STDADO_FIXTURE(engine);
        LoginScope login;
        writeLayout();
        auto form = showForm(sdm);
        // The column chooser is behind the system password; a refusal changes nothing.
        form->columnsAnswer = { u"ADI"_s };
        // No password answer has been queued, so the request is refused before the chooser is
        // reached, and columnsAnswer goes unused.
        form->AlanlarListedenSe1Click();
        QCOMPARE(form->chooserShown, 0);
        QCOMPARE(form->listColumns(), (QStringList { u"KODU"_s, u"ADI"_s, u"MIKTAR"_s }));

        // Saving the layout writes the columns as they are shown now.
        QHeaderView *header = form->DBG->view()->horizontalHeader();
        // resizeSection() takes a logical index but moveSection() takes visual ones, so column 3
        // is translated first. The moves put MIKTAR in front of KODU.
        header->resizeSection(1, 77);
        header->moveSection(header->visualIndex(3), 0);
        form->ListeAlanlarnKaydet1Click();
        vp::IniFile ini(layoutPath());
        QVERIFY(ini.load());
        // The key order in the file is the column order, so saving has to rewrite the section;
        // changing values in place would leave MIKTAR last. Hidden columns stay out.
        QCOMPARE(ini.keys(u"Alanlar"_s), (QStringList { u"MIKTAR"_s, u"KODU"_s, u"ADI"_s }));
        QCOMPARE(ini.value(u"Alanlar"_s, u"KODU"_s), u"Kod,77"_s);
        QCOMPARE(form->listColumns(), (QStringList { u"MIKTAR"_s, u"KODU"_s, u"ADI"_s }));
        QCOMPARE(header->logicalIndex(0), 3);
    }

    void openedByTheOpener_data() { engines("opener"); }
    void openedByTheOpener()
    {
        QFETCH(QString, engine);
        VP_STDADO_FIXTURE(engine);
        LoginScope login;
        writeLayout();
        vp::gui::FormRegistry registry;
        registry.add(u"TFUrun"_s, [](TFSDM *module, vp::TranslationEngine *) -> vp::gui::TFormML * {
            return module ? new TFUrun(*module) : nullptr;
        });
        QWidget mainWindow;
        new QVBoxLayout(&mainWindow);
        vp::gui::FormOpener opener(sdm, nullptr, registry);
        opener.setMainWindow(&mainWindow);
        sdm.startup.windowedForms = true;
        QPointer<vp::gui::TFormML> ref;
        // The last argument is the caller's filter. The form comes back through ref, a guarded
        // pointer that turns null if the form is deleted.
        opener.OpenForm(u"TFUrun"_s, ref, 0, nullptr, false, u"MIKTAR > 4"_s);
        auto *form = qobject_cast<TFUrun *>(ref.data());
        QVERIFY2(form && form->isVisible(), qPrintable(fx.ui.messages.join(u'\n')));
        // The caller's filter stays under every filter typed.
        QCOMPARE(column(*form, u"KODU"_s), (QStringList { u"U1"_s, u"U3"_s }));
        typeFilter(*form, u"ADI"_s, u"A"_s);
        QCOMPARE(column(*form, u"KODU"_s), (QStringList { u"U1"_s, u"U3"_s }));
        // Veli is the one name with a V, but its amount is 3, so the caller's "MIKTAR > 4" keeps
        // it out and the list is empty.
        typeFilter(*form, u"ADI"_s, u"V"_s);
        QCOMPARE(form->listSet()->recordCount(), 0);
        QCOMPARE(form->LCount->text(), u"Toplam : 0 Kayıt"_s);
        QVERIFY(!form->rowPicked());
        // Deleted while the opener, the main window and the module it was opened with still exist.
        delete form;
    }

    void listThatCannotOpenOffersTheColumnUpkeep_data() { engines("missing column"); }
    void listThatCannotOpenOffersTheColumnUpkeep()
    {
        QFETCH(QString, engine);
        VP_STDADO_FIXTURE(engine);
        LoginScope login;
        writeLayout();
        // A newer version of the screen lists a column the table does not have yet.
        auto newer = [&sdm] {
            auto form = std::make_unique<TFUrun>(sdm);
            form->tDBG.addField(u"NOTU"_s, vp::FieldKind::Text, 40);
            // Naming NOTU in the column list puts it into the SELECT, and this is what makes the
            // open fail on the old table.
            form->tDBG.eColumns = u"URUNID,KODU,ADI,MIKTAR,TARIH,NOTU"_s;
            form->resize(800, 500);
            return form;
        };
        {
            fx.ui.threeWayAnswers = { vp::DialogAnswer::No };
            auto form = newer();
            form->show();
            QVERIFY(fx.ui.messages.last().startsWith(
                u"Table Açılamadı, Yapısı Kontrol Edilip Versiyon Düzeltilsin mi?\nHata Mesajı : "_s));
            QVERIFY(!sdm.DB.columnExists(u"URUN"_s, u"NOTU"_s));
        }
        {
            fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
            auto form = newer();
            form->show();
            QVERIFY(sdm.DB.columnExists(u"URUN"_s, u"NOTU"_s));
        }
        // The column added after the "Yes" stays in the table, so a further form opens its list
        // normally with the three rows.
        auto form = newer();
        form->show();
        QCOMPARE(form->listSet()->recordCount(), 3);
    }

    void rightsAndExtraFilter_data() { engines("rights"); }
    void rightsAndExtraFilter()
    {
        QFETCH(QString, engine);
        VP_STDADO_FIXTURE(engine);
        writeLayout();
        {
            // No USERD row: the right level decides; level 3 may do all but delete.
            LoginScope login(3);
            auto form = showForm(sdm);
            QVERIFY(form->NewRec->property("vpRight").toBool());
            QVERIFY(form->EditRec->property("vpRight").toBool());
            QVERIFY(!form->DeleteRec->property("vpRight").toBool());
            QVERIFY(form->Report->property("vpRight").toBool());
        }
        // A USERD row for the user and form takes precedence over the right level. EKLE, SIL and
        // RAPOR are 1, YENILE and SEC are 0, and the buttons follow these even though the login
        // below has level 7. The row is added after the first login has ended, when the cache is
        // empty.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO USERD (KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY) "
            "VALUES ('KASA','URUNLER',1,1,0,1,0,0,0,1,0)"_s));
        LoginScope login(7);
        auto form = showForm(sdm);
        QVERIFY(form->NewRec->property("vpRight").toBool());
        QVERIFY(!form->EditRec->property("vpRight").toBool());
        QVERIFY(form->DeleteRec->property("vpRight").toBool());
        QVERIFY(!form->SelectRec->property("vpRight").toBool());
        QVERIFY(form->Report->property("vpRight").toBool());
        // Without the update right the list cannot be edited.
        QCOMPARE(form->DBG->view()->editTriggers(), QAbstractItemView::NoEditTriggers);

        // The extra filter joins the WHERE; the row limit stays.
        form->extraAnswer = u"MIKTAR > 4"_s;
        form->SBEkFilitreClick();
        QVERIFY(form->EkFilitre->isVisible());
        QCOMPARE(form->EkFilitre->text(), u"MIKTAR > 4"_s);
        QCOMPARE(column(*form, u"KODU"_s), (QStringList { u"U1"_s, u"U3"_s }));
        // The parentheses keep an OR inside the extra filter from reaching over the conditions it
        // is joined with.
        QCOMPARE(form->fullFilterText(), u"(MIKTAR > 4)"_s);
        form->extraAnswer.clear();
        form->SBEkFilitreClick();
        QVERIFY(form->EkFilitre->isHidden());
        QCOMPARE(form->listSet()->recordCount(), 3);
    }

    void builtRecordPage_data() { engines("built record page"); }
    void builtRecordPage()
    {
        QFETCH(QString, engine);
        VP_STDADO_FIXTURE(engine);
        LoginScope login;
        {
            // Fewer than five fields: no record page.
            TFUrunDort small(sdm);
            QVERIFY(!small.TSR);
        }
        TFUrunKart form(sdm);
        form.resize(800, 500);
        form.show();
        QVERIFY(form.TSR);
        QVERIFY(form.SCB->isVisible() || !form.SCB->isHidden());
        // Four fields shown: the first row at (400 - 4 * 12.5) / 2; two to a row; the tag 98
        // row 10 lower because the row before it was full.
        const QList<std::tuple<QString, QRect, QRect>> places {
            { u"URUNID"_s, QRect(15, 178, 110, 17), QRect(125, 175, 250, 21) },
            { u"KODU"_s, QRect(385, 178, 110, 17), QRect(495, 175, 250, 21) },
            { u"ADI"_s, QRect(15, 213, 110, 17), QRect(125, 210, 250, 21) },
            { u"TARIH"_s, QRect(385, 213, 110, 17), QRect(495, 210, 250, 21) },
        };
        // Labels are named L and editors E plus the field name. A label sits 3 pixels below the
        // top of its editor, and the second column is 370 to the right of the first. ADI's editor
        // is at 175 + 25 + 10 = 210, the last 10 coming from tag 98.
        for (const auto &[field, labelAt, editorAt] : places) {
            auto *label = form.SCB->findChild<QLabel *>(u"L"_s + field);
            auto *editor = form.SCB->findChild<QLineEdit *>(u"E"_s + field);
            QVERIFY2(label && editor, qPrintable(field));
            QCOMPARE(label->geometry(), labelAt);
            QCOMPARE(editor->geometry(), editorAt);
        }
        QVERIFY(!form.SCB->findChild<QWidget *>(u"EMIKTAR"_s));
        auto *adiLabel = form.SCB->findChild<QLabel *>(u"LADI"_s);
        // The label is the field's display label with a space added, which keeps the right-aligned
        // text off the editor.
        QCOMPARE(adiLabel->text(), u"Ürün Adı "_s);
        QVERIFY(adiLabel->font().bold());
        QVERIFY(adiLabel->alignment().testFlag(Qt::AlignRight));

        // A click on a label asks its new caption; a cancel keeps it; nothing is stored.
        fx.ui.textAnswers = QStringList { u"Ad"_s };
        QTest::mouseClick(adiLabel, Qt::LeftButton);
        QCOMPARE(adiLabel->text(), u"Ad"_s);
        QCOMPARE(fx.ui.textPrompts.value(0), u"Label Adı/Adını Giriniz"_s);
        // The single queued answer was used by the first click, so this one counts as a cancel.
        QTest::mouseClick(adiLabel, Qt::LeftButton);
        QCOMPARE(adiLabel->text(), u"Ad"_s);
        QCOMPARE(form.listSet()->displayLabel(u"ADI"_s), u"Ürün Adı"_s);

        // The built editors are bound to the list: they show the row and save into it.
        TDDSet &set = *form.listSet();
        // The row is chosen before editing starts, since the editors show and save the current
        // row, here URUNID 1.
        set.setCurrentRow(0);
        form.EditRecClick();
        auto *adi = form.SCB->findChild<QLineEdit *>(u"EADI"_s);
        QCOMPARE(adi->text(), u"Ali"_s);
        adi->setText(u"Ayşe"_s);
        form.BtnKaydetClick();
        // A second dataset reads the table afresh, so the value must really have been saved and
        // not just be held by the form.
        TDDSet check(nullptr, &sdm);
        check.setConnection(&sdm.DB);
        check.setCommandText(u"SELECT ADI FROM URUN WHERE URUNID = 1"_s);
        VP_VERIFY_SQL(check.open());
        QCOMPARE(check.fieldByName(u"ADI"_s).AsString(), u"Ayşe"_s);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include has to follow the
// classes, as they are declared with Q_OBJECT in this source file and not in a header.
QTEST_MAIN(TstGuiStdAdo)
#include "tst_gui_stdado.moc"
