// The e-invoice bar's tools on a park database, both engines, through the controller's
// dispatcher as the bar runs them: the selected invoices saved as their UBL-TR files, the
// counter correction behind the system password, and the invoice found by its UUID.
#include "core/programfolders.h"
#include "core/secretseal.h"
#include "core/tabledefs.h"
#include "core/tddset.h"
#include "core/tddsetmodel.h"
#include "core/tfsdm.h"
#include "einvoice/controller/efactions.h"
#include "einvoice/controller/efpublished.h"
#include "einvoice/controller/efsending.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/gib/tefaturaentegrasyon.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "tests/einvoice/engine/efparkhost.h"
#include "tests/support/gibentegrasyonserver.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vp::test::GibEntegrasyonServer;

namespace {

const QString kTargetNs = u"http://efatura.dalgapark.example/"_s;
const QString kAccessCode = u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"_s;

/// The park's invoice list as the bar sees it: the rows of OTEL_FATURA with a selection.
struct SalesList
{
    QObject list;
    TDDSet set;
    std::unique_ptr<TDDSetModel> model;
    std::unique_ptr<QItemSelectionModel> selection;

    explicit SalesList(vp::sql::SqlConnection &c)
    {
        set.setConnection(&c);
        set.setCommandText(u"SELECT FATID, EFATNO FROM OTEL_FATURA ORDER BY FATID"_s);
        set.open();
        model = std::make_unique<TDDSetModel>(&set);
        selection = std::make_unique<QItemSelectionModel>(model.get(), &list);
    }
    void select(const QList<int> &rows)
    {
        selection->clearSelection();
        for (int r : rows)
            selection->select(
                model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

/// The park host against the GİB integration service's stand-in; answers the file-save dialog
/// and the text questions from lists (an empty name or no text left cancels).
struct Tools
{
    GibEntegrasyonServer server { kTargetNs, TEFaturaEntegrasyon::gibNamespaceDefault(),
        kAccessCode };
    QTemporaryDir folder;
    vp::test::ParkHost fx;

    QString start(const QString &engine)
    {
        if (!server.start())
            return u"the service's stand-in did not start"_s;
        vp::setEfProgramFolder(folder.path() + u'/');
        vp::setEfSecretKeyFile(folder.filePath(u"efatura.key"_s));
        const QMap<QString, QString> settings { { u"Entegrator Firmasi"_s, u"entegrasyon"_s },
            { u"Entegrator Wsdl Adresi"_s, server.wsdlUrl() },
            { u"Baglanti timeout"_s, u"30000"_s },
            { TEFaturaEntegrasyon::erisimKoduKey(), kAccessCode },
            { TEFaturaEntegrasyon::hedefNamespaceKey(), kTargetNs } };
        QString whyNot;
        try {
            if (fx.start(engine, settings, &whyNot)) {
                fx.ctl->Entegrator()->ShowProgressDialog = false;
                return {};
            }
        } catch (const vp::EfError &e) {
            whyNot = e.message();
        }
        return whyNot.isEmpty() ? u"the controller did not start"_s : whyNot;
    }
    ~Tools() { vp::setEfProgramFolder(QString()); }
};

#define VP_START_TOOLS(t, engine)                                                                  \
    Tools t;                                                                                       \
    if (const QString whyNot = t.start(engine); !whyNot.isEmpty()) {                               \
        if (!t.fx.db && qEnvironmentVariable("CI") != QLatin1String("true"))                       \
            QSKIP(qPrintable(whyNot));                                                             \
        QFAIL(qPrintable(whyNot + t.fx.ui.messages.join(u'\n')));                                  \
    }

/// Answers the file-save dialog with the names given in turn (none left: cancelled) and keeps
/// the names it proposed.
class SaveAnswers : public vp::test::ParkInteraction
{
public:
    QStringList answers;
    QStringList proposed;
    QStringList titles;
    QStringList texts;
    bool askSaveFileName(const QString &title, const QString &filter, QString &fileName) override
    {
        titles << title + u" "_s + filter;
        proposed << fileName;
        if (answers.isEmpty())
            return false;
        fileName = answers.takeFirst();
        return true;
    }
    bool askText(const QString &, const QString &, QString &text) override
    {
        if (texts.isEmpty())
            return false;
        text = texts.takeFirst();
        return true;
    }
};

/// The document a send logged without the notes the adapter adds as it sends (the post-box
/// labels and the way of delivery): the invoice's own document.
QString withoutSendNotes(QString sent)
{
    static const QRegularExpression notes(u"<cbc:Note>(#[^<]*|Gönderim Şekli: [^<]*)</cbc:Note>"_s);
    return sent.remove(notes);
}

QByteArray fileText(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestEfTools : public QObject
{
    Q_OBJECT

private slots:
    void saveAsXml_data() { vp::test::engineRows("save as XML"); }
    void saveAsXml();
    void counterCorrection_data() { vp::test::engineRows("counter correction"); }
    void counterCorrection();
    void findByUuid_data() { vp::test::engineRows("find by UUID"); }
    void findByUuid();
    void quickSetupSealsSecrets_data() { vp::test::engineRows("quick set-up"); }
    void quickSetupSealsSecrets();
};

// Two selected invoices saved, the sent one under its e-invoice number with the document its
// send logged (less the adapter's send-time notes); a cancelled second dialog ends the command
// and keeps the file saved first.
void TestEfTools::saveAsXml()
{
    QFETCH(QString, engine);
    VP_START_TOOLS(t, engine);
    SaveAnswers ui;
    vp::setEfInteraction(&ui);
    vp::test::saveParkInvoice(*t.fx.c, 1);
    vp::test::saveParkInvoice(*t.fx.c, 2);
    vp::efSendSelected(*t.fx.ctl, { 1 });
    const QString number = t.fx.value(u"EFATNO"_s, 1).toString();
    QCOMPARE(number, u"DLG2024000000001"_s);
    const QString sent = t.fx.c
                             ->scalar(u"SELECT XML FROM EFATURA_LOG WHERE UUID = ? AND ISLEM = ?"_s,
                                 { t.fx.value(u"UUID"_s, 1), u"FaturaGonder"_s })
                             .toString();
    QVERIFY(sent.contains(number));

    SalesList sales(*t.fx.c);
    t.fx.ctl->SatisGrid = &sales.list;
    EfPublishedController bar(std::move(t.fx.ctl));
    sales.select({ 0, 1 });
    QTemporaryDir out;
    const QString first = out.filePath(u"bir.xml"_s);
    const QString second = out.filePath(u"iki.xml"_s);
    ui.answers = { first, second };
    bar.DispatchAction(u"AESaveXml"_s);
    QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.messages.join(u'\n')));
    QCOMPARE(ui.titles, QStringList(2, u"E-Fatura Kaydet Fatura UBL_TR|*.xml"_s));
    // The unsent invoice has no number: the name chosen last is proposed again.
    QCOMPARE(ui.proposed, (QStringList { number + u".xml"_s, first }));
    QCOMPARE(QString::fromUtf8(fileText(first)), withoutSendNotes(sent));
    const QString unsent = QString::fromUtf8(fileText(second));
    QVERIFY(unsent.startsWith(u"<Invoice"_s));
    QVERIFY(unsent.contains(u"<cbc:UUID>3F2504E0-4F89-11D3-9A0C-0305E82C0002</cbc:UUID>"_s));

    QFile::remove(first);
    QFile::remove(second);
    ui.answers = { first };
    ui.proposed.clear();
    bar.DispatchAction(u"aesavexml"_s);
    QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.messages.join(u'\n')));
    QCOMPARE(ui.proposed.size(), 2);
    QCOMPARE(QString::fromUtf8(fileText(first)), withoutSendNotes(sent));
    QVERIFY(!QFile::exists(second));

    // A file that cannot be written stops the command with its name.
    const QString nowhere = out.filePath(u"yok/bir.xml"_s);
    ui.answers = { nowhere, second };
    bar.DispatchAction(u"AESaveXml"_s);
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY2(ui.messages.first().contains(nowhere + u" dosyası yazılamadı"_s),
        qPrintable(ui.messages.first()));
    QVERIFY(!QFile::exists(second));
}

// The bar's counter correction asks the host's system password: a wrong one (or a host that gave
// no data module) changes nothing; the right one stores the last number entered plus one.
void TestEfTools::counterCorrection()
{
    QFETCH(QString, engine);
    VP_START_TOOLS(t, engine);
    SaveAnswers ui;
    vp::setEfInteraction(&ui);
    QTemporaryDir data;
    vp::setDataFolder(data.path());
    t.fx.db->writeConnectionFile(data.path());
    TFSDM sdm(ui);
    sdm.setDatabaseNames(t.fx.db->settings().names);
    sdm.DB.ensureOpen();
    sdm.WriteConfigValue(u"Sistem"_s, u"Sistem Şifresi"_s, u"S1st"_s);
    const auto resetHost = qScopeGuard([] { vp::efSetModuleHost({}); });
    const QString counter = u"EFATURA_1234567890_DLG2024"_s;
    const auto stored = [&] {
        return t.fx.c->scalar(u"SELECT SIRANO FROM SAYACLAR WHERE [TABLENAME] = ?"_s, { counter });
    };
    EfPublishedController bar(std::move(t.fx.ctl));

    ui.texts = { u"2024"_s, u"41"_s };
    ui.password = u"S1st"_s;
    bar.DispatchAction(u"AEFSayacBakim"_s);
    QCOMPARE(ui.messages,
        QStringList { u"Sayaç bakımı için sistem şifresi sorulamıyor; işlem yapılmadı."_s });
    QVERIFY(stored().isNull());

    vp::efSetModuleHost({ vp::test::serverOf(t.fx.db->settings()), &ui, &sdm });
    ui.messages.clear();
    ui.password = u"yanlış"_s;
    bar.DispatchAction(u"AEFSayacBakim"_s);
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY(stored().isNull());
    QCOMPARE(ui.texts.size(), 2);

    ui.messages.clear();
    ui.password = u"S1st"_s;
    bar.DispatchAction(u"AEFSayacBakim"_s);
    QCOMPARE(ui.messages, QStringList { u"Yeni eFatura no 42 olarak düzeltildi."_s });
    QCOMPARE(stored().toInt(), 42);
}

// The park invoice of a UUID written with or without braces, found through the properties' names;
// a UUID that no invoice has leaves the active invoice empty, also after one was found.
void TestEfTools::findByUuid()
{
    QFETCH(QString, engine);
    VP_START_TOOLS(t, engine);
    vp::test::saveParkInvoice(*t.fx.c, 1);
    vp::test::saveParkInvoice(*t.fx.c, 2);
    EfPublishedController c(std::move(t.fx.ctl));
    t.fx.ui.messages.clear();
    const auto active = [&] { return c.property("AktifFatura").value<TEFFatura *>(); };
    QVERIFY(!active());
    for (const QString &uuid : { u"{3F2504E0-4F89-11D3-9A0C-0305E82C0002}"_s,
             u"3F2504E0-4F89-11D3-9A0C-0305E82C0002"_s }) {
        QVERIFY(c.setProperty("FindOtelFatura", uuid));
        QVERIFY2(t.fx.ui.messages.isEmpty(), qPrintable(t.fx.ui.messages.join(u'\n')));
        QVERIFY(active());
        QCOMPARE(active()->FatId, 2);
        QCOMPARE(active()->UUID(), u"3F2504E0-4F89-11D3-9A0C-0305E82C0002"_s);
        QCOMPARE(active()->GenelToplam, 120.0);
    }
    QVERIFY(c.setProperty("FindOtelFatura", u"{00000000-0000-0000-0000-000000000000}"_s));
    QVERIFY(!active());
    QVERIFY(t.fx.ui.messages.isEmpty());
}

// The quick set-up's settings rows: a secret one typed in is stored sealed and read back as
// typed, any other as it is; without an accounting connection only the host's sets are open.
void TestEfTools::quickSetupSealsSecrets()
{
    QFETCH(QString, engine);
    VP_START_TOOLS(t, engine);
    vp::EfQuickSetup setup;
    QVERIFY(!setup.branch && !setup.accountingConfig && setup.accountingText.isEmpty());
    QVERIFY(setup.company && setup.company->isActive() && setup.company->recordCount() == 1);
    TDDSet &config = *setup.hostConfig;
    QVERIFY(config.isActive());
    const QString s = TEFaturaEntegrator::section();
    const auto stored = [&](const QString &key) {
        return t.fx.c
            ->scalar(
                u"SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR = ? AND KEYNAME = ?"_s, { s, key })
            .toString();
    };
    for (const auto &[key, typed] : { std::pair { u"Parola"_s, u"Yeni.Sifre"_s },
             std::pair { u"Baglanti timeout"_s, u"45000"_s } }) {
        QVERIFY2(config.locate(u"KEYNAME"_s, key), qPrintable(key));
        config.edit();
        config.fieldByName(u"VALUESTR"_s).setValue(typed);
        config.post();
        QCOMPARE(t.fx.ctl->GetConfigValue(s, key), typed);
    }
    QVERIFY2(vp::isSealed(stored(u"Parola"_s)), qPrintable(stored(u"Parola"_s)));
    QCOMPARE(stored(u"Baglanti timeout"_s), u"45000"_s);
}

QTEST_GUILESS_MAIN(TestEfTools)
#include "tst_eftools.moc"
