// A form translated when it is shown, and the collection of a form's design texts.
#include "forms/gui/formtranslator.h"
#include "forms/translationengine.h"
#include "tests/forms/translationsupport.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::test::countOf;
using vp::test::LanguageScope;

namespace {

/// A small sale form as designed in Turkish.
QDialog *saleForm()
{
    // Created without a parent, so the form belongs to whoever calls the function; the translation
    // tests hold it in a unique_ptr.
    auto *form = new QDialog;
    form->setObjectName(u"TFSatis"_s);
    auto *layout = new QVBoxLayout(form);
    auto *label = new QLabel(u"Müşteri"_s, form);
    label->setObjectName(u"lblMusteri"_s);
    // Gives the tests a hint to follow: it is gone after translation into English and stays in
    // Turkish.
    label->setToolTip(u"Müşteri seçiniz"_s);
    layout->addWidget(label);
    auto *box = new QGroupBox(u"Ödeme"_s, form);
    box->setObjectName(u"grpOdeme"_s);
    auto *inner = new QVBoxLayout(box);
    auto *payment = new QComboBox(box);
    payment->setObjectName(u"cbOdeme"_s);
    // The items of a combo box share one dictionary key. The second contains a blank and is
    // therefore quoted in it: NAKIT,"KREDI KARTI".
    payment->addItems({ u"Nakit"_s, u"Kredi Kartı"_s });
    inner->addWidget(payment);
    auto *answer = new QComboBox(box);
    answer->setObjectName(u"cbCevap"_s);
    answer->addItems({ u"Evet"_s, u"Hayır"_s });
    inner->addWidget(answer);
    layout->addWidget(box);
    auto *grid = new QTableWidget(0, 2, form);
    grid->setObjectName(u"grdSatis"_s);
    grid->setHorizontalHeaderLabels({ u"Adı"_s, u"Tutar"_s });
    layout->addWidget(grid);
    auto *tree = new QTreeWidget(form);
    // The same text as the grid's second column, so one dictionary entry has to serve both
    // headers. The tree has no object name and is found by its type.
    tree->setHeaderLabels({ u"Tutar"_s });
    layout->addWidget(tree);
    auto *tabs = new QTabWidget(form);
    tabs->addTab(new QWidget, u"Genel"_s);
    tabs->addTab(new QWidget, u"Detay"_s);
    // Not the first tab, so that a translation that moved the selection would be noticed.
    tabs->setCurrentIndex(1);
    layout->addWidget(tabs);
    // The & marks the access key and is not part of the dictionary key, which is TAMAM.
    auto *ok = new QPushButton(u"&Tamam"_s, form);
    ok->setObjectName(u"btnTamam"_s);
    layout->addWidget(ok);
    auto *newSale = new QPushButton(u"Yeni Satış"_s, form);
    newSale->setObjectName(u"btnYeni"_s);
    layout->addWidget(newSale);
    return form;
}

// Adds one dictionary row. The Turkish text must be given in the form used for lookup, in capitals
// and plain Latin letters: "Müşteri" is stored as MUSTERI. Both texts go through SqlQuote, as the
// statement is put together as text.
void addText(TFSDM &sdm, const QString &tr, const QString &en)
{
    sdm.DBSetup.execute(u"INSERT INTO LANGDICT (APPNAME,[TYPE],TR,EN) VALUES ('POS',0,"_s
        + SqlQuote(tr) + u',' + SqlQuote(en) + u')');
}

} // namespace

// Follows the texts of one small form through translation and collection. Rows are put into
// LANGDICT, a language is chosen, an engine is built and loads the dictionary, and then
// TranslateForm changes a live form or CollectFormTexts records the texts of one it has made. The
// list format behind the keys of combo boxes and tabs is tested first, on its own.
class TstGuiFormTranslator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    // Items are joined with commas. One that contains a blank, a comma or a quote is put in
    // quotes, and a quote inside it is doubled: 5" ekran becomes "5"" ekran".
    void delimitedText_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("joined");
        QTest::newRow("plain") << QStringList { u"Nakit"_s, u"Kart"_s } << u"Nakit,Kart"_s;
        QTest::newRow("blank quoted")
            << QStringList { u"Nakit"_s, u"Kredi Kartı"_s } << u"Nakit,\"Kredi Kartı\""_s;
        QTest::newRow("quote doubled") << QStringList { u"5\" ekran"_s } << u"\"5\"\" ekran\""_s;
        QTest::newRow("comma inside") << QStringList { u"a,b"_s, u"c"_s } << u"\"a,b\",c"_s;
    }
    void delimitedText()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, joined);
        QCOMPARE(vp::joinDelimited(items), joined);
        // Splitting must give back the very same items, since translated lists are matched to
        // their items by position.
        QCOMPARE(vp::splitDelimited(joined), items);
    }

    void formComesOutTranslated_data() { vp::test::engineRows("dictionary"); }
    // Every kind of text on the form is checked after one pass, including a list translated in
    // part and a button with no entry.
    void formComesOutTranslated()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(addText(sdm, u"MUSTERI"_s, u"Customer"_s));
        VP_VERIFY_SQL(addText(sdm, u"ODEME"_s, u"Payment"_s));
        VP_VERIFY_SQL(addText(sdm, u"NAKIT,\"KREDI KARTI\""_s, u"Cash,\"Credit card\""_s));
        // One part only: the first item changes, the second stays as designed.
        VP_VERIFY_SQL(addText(sdm, u"EVET,HAYIR"_s, u"Yes"_s));
        VP_VERIFY_SQL(addText(sdm, u"ADI"_s, u"Name"_s));
        VP_VERIFY_SQL(addText(sdm, u"TUTAR"_s, u"Amount"_s));
        VP_VERIFY_SQL(addText(sdm, u"GENEL,DETAY"_s, u"General,Details"_s));
        VP_VERIFY_SQL(addText(sdm, u"TAMAM"_s, u"&OK"_s));
        // The language is set before the engine is built and the dictionary loaded, and stays in
        // force for the rest of the test.
        LanguageScope en(u"en"_s);
        vp::TranslationEngine dict(sdm);
        VP_VERIFY_SQL(dict.LoadLanguageDictionary());

        std::unique_ptr<QDialog> form(saleForm());
        VP_VERIFY_SQL(vp::TranslateForm(dict, form.get()));

        auto *label = form->findChild<QLabel *>(u"lblMusteri"_s);
        QCOMPARE(label->text(), u"Customer"_s);
        // The hint is cleared, not translated, though the label itself has an entry.
        QVERIFY(label->toolTip().isEmpty());
        QCOMPARE(form->findChild<QGroupBox *>(u"grpOdeme"_s)->title(), u"Payment"_s);
        auto *payment = form->findChild<QComboBox *>(u"cbOdeme"_s);
        QCOMPARE(payment->itemText(0), u"Cash"_s);
        QCOMPARE(payment->itemText(1), u"Credit card"_s);
        auto *answer = form->findChild<QComboBox *>(u"cbCevap"_s);
        // A translation with fewer parts than the list must not remove items.
        QCOMPARE(answer->count(), 2);
        QCOMPARE(answer->itemText(0), u"Yes"_s);
        QCOMPARE(answer->itemText(1), u"Hayır"_s);
        auto *grid = form->findChild<QTableWidget *>();
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), u"Name"_s);
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), u"Amount"_s);
        QCOMPARE(form->findChild<QTreeWidget *>()->headerItem()->text(0), u"Amount"_s);
        auto *tabs = form->findChild<QTabWidget *>();
        QCOMPARE(tabs->tabText(0), u"General"_s);
        QCOMPARE(tabs->tabText(1), u"Details"_s);
        QCOMPARE(tabs->currentIndex(), 1);
        // The access key comes from the translation, where the & is kept, although the lookup
        // ignored the one in the design text.
        QCOMPARE(form->findChild<QPushButton *>(u"btnTamam"_s)->text(), u"&OK"_s);
        // Not in the dictionary: shown as designed and recorded for the translators.
        QCOMPARE(form->findChild<QPushButton *>(u"btnYeni"_s)->text(), u"Yeni Satış"_s);
        QCOMPARE(countOf(sdm.DBSetup,
                     u"SELECT COUNT(*) FROM LANGDICT WHERE TR='YENI SATIS' AND APPNAME='POS'"_s),
            1);
        // Column numbers of the combo boxes' own lists are no texts of the form.
        QCOMPARE(countOf(sdm.DBSetup, u"SELECT COUNT(*) FROM LANGDICT WHERE TR='1'"_s), 0);
    }

    // Works on a module without any tables or loaded dictionary: for Turkish the form is left as
    // designed, hint included.
    void turkishFormUntouched()
    {
        LanguageScope tr(u"tr"_s);
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        vp::TranslationEngine dict(sdm);
        std::unique_ptr<QDialog> form(saleForm());
        vp::TranslateForm(dict, form.get());
        QCOMPARE(form->findChild<QLabel *>(u"lblMusteri"_s)->text(), u"Müşteri"_s);
        QCOMPARE(form->findChild<QLabel *>(u"lblMusteri"_s)->toolTip(), u"Müşteri seçiniz"_s);
    }

    void collectDesignTexts_data() { vp::test::engineRows("dictionary"); }
    // Collection is refused while the language is Turkish; in English it adds each text the
    // dictionary lacks.
    void collectDesignTexts()
    {
        QFETCH(QString, engine);
        VP_DICTIONARY_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        {
            // The inner block ends the Turkish scope and its engine before the English ones are
            // set up.
            LanguageScope tr(u"tr"_s);
            vp::TranslationEngine dict(sdm);
            // The function itself is passed, so the form is built by the collector when it needs
            // one. The message is shown before the exception ends the command.
            QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, vp::CollectFormTexts(dict, saleForm));
            QVERIFY(fx.ui.messages.contains(u"Lütfen Önce Bir Dil Seçiniz."_s));
        }
        VP_VERIFY_SQL(addText(sdm, u"MUSTERI"_s, u"Customer"_s));
        LanguageScope en(u"en"_s);
        vp::TranslationEngine dict(sdm);
        VP_VERIFY_SQL(dict.LoadLanguageDictionary());
        VP_VERIFY_SQL(vp::CollectFormTexts(dict, saleForm));
        // The beginning of the query; each check appends its quoted key.
        const QString count
            = u"SELECT COUNT(*) FROM LANGDICT WHERE [TYPE]=0 AND APPNAME='POS' AND TR="_s;
        // The items of a combo box and the tabs count as one key each, while column headers are
        // stored one by one. TUTAR appears in two headers and must still give a single row.
        for (const QString &key : { u"ODEME"_s, u"NAKIT,\"KREDI KARTI\""_s, u"EVET,HAYIR"_s,
                 u"ADI"_s, u"TUTAR"_s, u"GENEL,DETAY"_s, u"TAMAM"_s, u"YENI SATIS"_s })
            QVERIFY2(countOf(sdm.DBSetup, count + SqlQuote(key)) == 1, qPrintable(key));
        // Already in the dictionary: not added again.
        QCOMPARE(countOf(sdm.DBSetup, count + u"'MUSTERI'"_s), 1);
    }
};

QTEST_MAIN(TstGuiFormTranslator)
#include "tst_gui_formtranslator.moc"
