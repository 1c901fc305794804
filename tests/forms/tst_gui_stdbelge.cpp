// The documents of a record: the folder the list screen's documents action chooses, the names
// that must stay inside it, adding by copying in, deleting after a question for every file, and
// the LOG rows of both.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "forms/gui/tfrehber.h"
#include "forms/gui/tfstdbelge.h"
#include "forms/recorddocuments.h"
#include "tests/core/coresupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// QVERIFY returns only from the function it stands in, so a failed open marks the test as failed
// while the caller runs on. QFile closes in its destructor, so the data is on disk when the helper
// returns.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened reads as an empty array, the same as an empty file. Comparing with
// non-empty content therefore proves both that the file exists and what it holds.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One row of LOG. The fields are filled by position, so their order must match the column list of
// the SELECT in logRows.
struct LogRow
{
    QString table, key, operation, change;
};

// Returns the LOG rows of one operation in LOGID order. The tests index into the result, so at(1)
// is the second entry written for that operation. No matching row gives an empty list.
QList<LogRow> logRows(TFSDM &sdm, const QString &operation)
{
    QList<LogRow> rows;
    QSqlQuery q = sdm.DB.query(u"SELECT [TABLE], KAYITNO, ISLEM, DEGISIKLIK FROM LOG WHERE ISLEM="_s
        + SqlQuote(operation) + u" ORDER BY LOGID"_s);
    while (q.next())
        rows << LogRow { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString() };
    return rows;
}

/// A list screen on REHBER with three rows and the data module's prompts answered from lists.
struct DocumentsFixture
{
    // Members are destroyed in reverse order, so the list goes before the temporary folder, and
    // both before the core whose data module the list uses.
    vp::test::CoreFixture core;
    QTemporaryDir sources;
    std::unique_ptr<TFRehber> list;

    // Not a constructor, because VP_DOCUMENTS_FIXTURE first has to move the test database into
    // core.
    void start()
    {
        core.start();
        TFSDM &sdm = *core.sdm;
        for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::formdetay(),
                 vp::tables::userd(), vp::tables::sayaclar(), vp::tables::rehber() })
            vp::ensureTable(sdm.DB, t);
        // The two names differ, so openDocuments can find either row by ADISOYADI alone.
        for (const QString &name : { u"Veli Kaya"_s, u"Ali Demir"_s })
            sdm.DB.execute(
                u"INSERT INTO REHBER (ADISOYADI,CEPTEL) VALUES (N'"_s + name + u"','5')"_s);
        // With this off, a closed form is hidden instead of freed. That is needed here because the
        // unique_ptr owns the list.
        sdm.startup.windowedForms = false;
        sdm.setFormOpenHook([](const QString &, int, bool, const QString &) { return 0; });
        // The login state is shared by all forms, so it is set before the list is built and reset
        // again in the destructor. Otherwise the next test would inherit this user.
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
        list = std::make_unique<TFRehber>(sdm, nullptr);
        list->resize(900, 600);
        list->show();
    }
    // The documents window is not owned by the fixture and may still be open, so it is looked up
    // and deleted first, while the list and the data module still exist. The list follows before
    // the login state is reset.
    ~DocumentsFixture()
    {
        if (TFStdBelge *form = TFStdDev::documentsForm())
            delete form;
        list.reset();
        vp::loginState().reset();
    }
    // Writes into a folder of its own, apart from the data folder, so a file found in the record's
    // folder must have been copied there.
    QString source(const QString &name, const QByteArray &data)
    {
        const QString path = sources.filePath(name);
        writeFile(path, data);
        return path;
    }
    /// The documents window of the row with that name.
    TFStdBelge *openDocuments(const QString &rowName)
    {
        // The action works on the current row, so locate has to move there first. An unknown name
        // returns null without triggering anything, which the callers catch with QVERIFY.
        if (!list->tDBG.locate(u"ADISOYADI"_s, rowName))
            return nullptr;
        list->action(u"ABelgeler"_s)->trigger();
        return TFStdDev::documentsForm();
    }
};

// Expands to several statements with declarations, so it belongs directly in a test function's
// body, after the engine is fetched. With fx as the name, the database variable becomes fxDb and
// is moved into the fixture before start() runs.
#define VP_DOCUMENTS_FIXTURE(fx, engine)                                                           \
    VP_TEST_DATABASE(fx##Db, engine);                                                              \
    DocumentsFixture fx;                                                                           \
    fx.core.db = std::move(fx##Db);                                                                \
    VP_VERIFY_SQL(fx.start());

// Replaces the current selection: it is cleared once, then each matching row is added to it. Names
// that are not in the list are passed over silently.
void selectNames(TFStdBelge &form, const QStringList &names)
{
    QItemSelectionModel *s = form.ListIcons->selectionModel();
    s->clearSelection();
    for (int r = 0; r < form.Files->rowCount(); ++r)
        if (names.contains(form.Files->index(r, 0).data().toString()))
            s->select(
                form.Files->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Gives the names in the order of the model, so a comparison with a fixed list checks the sorting
// as well.
QStringList listed(const TFStdBelge &form)
{
    QStringList names;
    for (int r = 0; r < form.Files->rowCount(); ++r)
        names << form.Files->index(r, 0).data().toString();
    return names;
}

} // namespace

class TstGuiStdBelge : public QObject
{
    Q_OBJECT

private:
    // Adds one data row per test engine, so each test using it runs once on every configured
    // database.
    static void engines(const char *name)
    {
        vp::test::addEngineColumn();
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, name);
    }

private slots:
    void namesStayInTheFolder_data()
    {
        // "component" is the text turned into a single path part, and "plainName" says whether the
        // unchanged text is accepted as a file name. The two rules differ: "C:*.?" becomes "C__._"
        // as a component, yet passes as a name because it cannot leave the folder by a separator.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("component");
        QTest::addColumn<bool>("plainName");
        QTest::newRow("number") << u"42"_s << u"42"_s << true;
        QTest::newRow("parent") << u".."_s << u"_"_s << false;
        QTest::newRow("dot") << u"."_s << u"_"_s << false;
        QTest::newRow("climbing") << u"../../etc/x"_s << u".._.._etc_x"_s << false;
        QTest::newRow("backslash") << u"..\\Windows"_s << u".._Windows"_s << false;
        QTest::newRow("drive and wildcard") << u"C:*.?"_s << u"C__._"_s << true;
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("dotted name") << u"rapor.2024.pdf"_s << u"rapor.2024.pdf"_s << true;
    }
    void namesStayInTheFolder()
    {
        QFETCH(QString, text);
        QFETCH(QString, component);
        QFETCH(bool, plainName);
        QCOMPARE(vp::documentNameComponent(text), component);
        // A refused name comes back as an empty path. An accepted one is the folder, with its
        // trailing slash, followed by the text unchanged.
        const QString path = vp::documentPathInFolder(u"/d/BELGELER/"_s, text);
        QCOMPARE(!path.isEmpty(), plainName);
        if (plainName)
            QCOMPARE(path, u"/d/BELGELER/"_s + text);
    }

    void typeFilters()
    {
        // The setting is a flat list of label and mask pairs, so four parts make two filters. A
        // label whose mask is empty, as in "Yarım|", gives none.
        QCOMPARE(vp::documentTypeFilters(u"Word Belge|*.doc*|PDF|*.pdf"_s),
            QStringList({ u"Word Belge (*.doc*)"_s, u"PDF (*.pdf)"_s }));
        QCOMPARE(vp::documentTypeFilters(QString()), QStringList());
        QCOMPARE(vp::documentTypeFilters(u"Yarım|"_s), QStringList());
    }

    void addAndDeleteWithLogRows_data() { engines("add and delete"); }
    void addAndDeleteWithLogRows()
    {
        QFETCH(QString, engine);
        VP_DOCUMENTS_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.core.sdm;
        TFStdBelge *form = fx.openDocuments(u"Ali Demir"_s);
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowTitle(), u"İlgili Dökümanlar"_s);
        QVERIFY(form->BtnPost->isHidden());
        QCOMPARE(form->BtnVazgec->text(), u"&Kapat"_s);
        QVERIFY(form->BBTara->isEnabled());
        // Field 0 is read from the list's current row, which openDocuments has just moved to Ali
        // Demir.
        const QString key = fx.list->tDBG.field(0).AsString();
        const QString folder
            = QDir(fx.core.dataDir.path()).filePath(u"BELGELER/FREHBER/"_s + key) + u'/';
        QCOMPARE(form->documents.folder, folder);
        // Nothing in the test creates this folder, so opening the window must have done it.
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(form->documents.mask.isEmpty());
        // The default passed here is "x", so reading "0" shows that the setting has been stored
        // and not merely assumed.
        QCOMPARE(sdm.ReadConfigValue(
                     u"Belgeler"_s, u"Belgeler Sabit Bir Klasorde Kullaniliyor"_s, u"x"_s),
            u"0"_s);

        QStringList picks { fx.source(u"a.txt"_s, "alfa"), fx.source(u"b.pdf"_s, "beta"),
            fx.source(u"c.jpg"_s, "gama") };
        QString title;
        // Stands in for the file dialog. Each call hands out the next path, and once the three are
        // used up it returns an empty string, which counts as cancelling.
        form->setFilePicker([&](QWidget *, const QString &t, const QStringList &, const QString &) {
            title = t;
            return picks.isEmpty() ? QString() : picks.takeFirst();
        });
        for (int i = 0; i < 3; ++i)
            form->BBEkle->click();
        QCOMPARE(title, u"Dosyayı Seçiniz"_s);
        QCOMPARE(form->lastSelectedFilter, u"Word Belge (*.doc*)"_s);
        QCOMPARE(form->lastFilters.size(), 6);
        QCOMPARE(form->lastDefaultExtension, u"*"_s);
        QCOMPARE(readFile(folder + u"b.pdf"_s), QByteArray("beta"));
        QCOMPARE(listed(*form), QStringList({ u"a.txt"_s, u"b.pdf"_s, u"c.jpg"_s }));
        QList<LogRow> added = logRows(sdm, u"EKLE"_s);
        QCOMPARE(added.size(), 3);
        QCOMPARE(added.at(0).table, u"REHBER"_s);
        QCOMPARE(added.at(0).key, key);
        // The logged text is cut to 100 characters, and a temporary folder's path can be long, so
        // the expected text is cut in the same way.
        QCOMPARE(added.at(1).change, (u"BELGE -> "_s + folder + u"b.pdf"_s).left(100));

        // Cancelling the dialog adds nothing.
        form->BBEkle->click();
        QCOMPARE(logRows(sdm, u"EKLE"_s).size(), 3);

        // Three selected files ask three times; the No keeps its file.
        fx.core.ui.messages.clear();
        // The answers are used in list order: a.txt yes, b.pdf no, c.jpg yes. That leaves b.pdf
        // and writes two SIL rows, the second for c.jpg.
        fx.core.ui.answers = { true, false, true };
        selectNames(*form, listed(*form));
        form->BBSil->click();
        QCOMPARE(fx.core.ui.messages.size(), 3);
        QCOMPARE(fx.core.ui.messages.at(2), u"Seçilen dosya(lar) silinecektir emin misiniz?"_s);
        QCOMPARE(listed(*form), QStringList({ u"b.pdf"_s }));
        const QList<LogRow> deleted = logRows(sdm, u"SIL"_s);
        QCOMPARE(deleted.size(), 2);
        QCOMPARE(deleted.at(1).change, (u"BELGE -> "_s + folder + u"c.jpg"_s).left(100));
        QCOMPARE(deleted.at(1).key, key);

        // Another row has its own folder.
        form = fx.openDocuments(u"Veli Kaya"_s);
        QVERIFY(form);
        QVERIFY(form->documents.folder != folder);
        QCOMPARE(listed(*form), QStringList());

        // "&Kapat" closes the window; the action opens it again.
        form->BtnVazgec->click();
        // A deleteLater is not carried out until deferred deletes are processed, so they are
        // forced here. The window may then be gone or only hidden. The old pointer must not be
        // used again before openDocuments returns a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TFStdDev::documentsForm() || !TFStdDev::documentsForm()->isVisible());
        form = fx.openDocuments(u"Ali Demir"_s);
        QVERIFY(form && form->isVisible());
        QCOMPARE(listed(*form), QStringList({ u"b.pdf"_s }));
    }

    void oneFolderShowsTheKeysDocuments_data() { engines("one folder"); }
    void oneFolderShowsTheKeysDocuments()
    {
        QFETCH(QString, engine);
        VP_DOCUMENTS_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.core.sdm;
        QTemporaryDir shared;
        // The settings must be stored before the window opens, because the folder and mask are
        // checked right after opening.
        sdm.WriteConfigValue(u"Belgeler"_s, u"Belgeler Sabit Bir Klasorde Kullaniliyor"_s, u"1"_s);
        sdm.WriteConfigValue(u"Belgeler"_s, u"Belgeler Klasoru"_s, shared.path());
        sdm.WriteConfigValue(u"Belge"_s, u"Izin Verilen Belge Turleri"_s, QString());
        writeFile(shared.filePath(u"K1-fatura.pdf"_s), "1");
        writeFile(shared.filePath(u"K2-fatura.pdf"_s), "2");
        writeFile(shared.filePath(u"K1 climbing.pdf"_s), "3");

        fx.list->documentKey = u"K1"_s;
        TFStdBelge *form = fx.openDocuments(u"Ali Demir"_s);
        QVERIFY(form);
        QCOMPARE(form->documents.folder, shared.path() + u'/');
        // In a shared folder the key becomes a mask: K1 gives "K1*", which takes both K1 files and
        // leaves out K2-fatura.pdf.
        QCOMPARE(form->documents.mask, u"K1*"_s);
        QCOMPARE(listed(*form), QStringList({ u"K1 climbing.pdf"_s, u"K1-fatura.pdf"_s }));

        // An empty type list leaves the dialog its own filter.
        form->setFilePicker([&](QWidget *, const QString &, const QStringList &, const QString &) {
            return QString();
        });
        form->BBEkle->click();
        QVERIFY(form->lastFilters.isEmpty());
        QVERIFY(form->lastSelectedFilter.isEmpty());

        // A key cannot widen the mask or climb out of the folder.
        fx.list->documentKey = u"../*"_s;
        form = fx.openDocuments(u"Ali Demir"_s);
        QCOMPARE(form->documents.folder, shared.path() + u'/');
        QCOMPARE(form->documents.mask, u"..__*"_s);
        QCOMPARE(listed(*form), QStringList());
    }

    void failedCopyIsShown_data() { engines("failed copy"); }
    void failedCopyIsShown()
    {
        QFETCH(QString, engine);
        VP_DOCUMENTS_FIXTURE(fx, engine);
        TFStdBelge *form = fx.openDocuments(u"Ali Demir"_s);
        QVERIFY(form);
        fx.core.ui.messages.clear();
        const QString missing = fx.sources.filePath(u"yok.txt"_s);
        // Called directly instead of through the button, because the return value is part of the
        // check. The path was never written, so the copy must fail without leaving a target file
        // or an EKLE row.
        QVERIFY(!form->documents.addDocument(missing));
        QCOMPARE(fx.core.ui.messages.size(), 1);
        QVERIFY(fx.core.ui.messages.at(0).contains(missing));
        QVERIFY(!QFile::exists(form->documents.folder + u"yok.txt"_s));
        QCOMPARE(logRows(*fx.core.sdm, u"EKLE"_s).size(), 0);

        // A file that cannot be deleted is shown and still logged.
        fx.core.ui.answers = { true };
        QCOMPARE(form->documents.deleteDocuments({ u"yok.txt"_s }), 0);
        // The messages were not cleared after the failed copy: one from there, then the question,
        // then the failure, which is why the last is at index 2.
        QCOMPARE(fx.core.ui.messages.size(), 3);
        QVERIFY(fx.core.ui.messages.at(2).startsWith(u"Dosya silinemedi: "_s));
        QCOMPARE(logRows(*fx.core.sdm, u"SIL"_s).size(), 1);
    }
};

QTEST_MAIN(TstGuiStdBelge)
#include "tst_gui_stdbelge.moc"
