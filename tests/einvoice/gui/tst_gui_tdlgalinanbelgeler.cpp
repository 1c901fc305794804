// The received-documents dialog: the rows of fetched invoices and responses, the marks and what
// they choose, the hidden ones, the mark as taken and the preview by double click.
#include "core/textutils.h"
#include "einvoice/gui/efscreens.h"
#include "einvoice/gui/tdlgalinanbelgeler.h"
#include "einvoice/gui/tfefaturadlgpreview.h"
#include "einvoice/model/tefaturaentegratorbase.h"
#include "einvoice/util/effolders.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/park/modalsupport.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <functional>

using namespace Qt::StringLiterals;
using namespace vp;

namespace {

// Answers every question as told and records it.
class Answering : public vp::test::RecordingInteraction
{
public:
    bool answer = false;
    QStringList questions;
    bool confirm(const QString &text) override
    {
        questions.append(text);
        return answer;
    }
};

std::unique_ptr<TEFFatura> received(const QString &number, const QString &sender, double total)
{
    auto F = std::make_unique<TEFFatura>();
    F->EFaturaNo = number;
    F->setUUID(QUuid::createUuid().toString(QUuid::WithoutBraces));
    F->Tarih = QDateTime(QDate(2026, 12, 24), QTime(10, 30));
    F->GonderenFirma.Unvani = sender;
    F->GonderenFirma.setVergiNosu(u"123 456 7890"_s);
    F->FaturaTuru = TEFFaturaTur::TICARIFATURA;
    F->FaturaTipi = TEFFaturaTip::ALIS;
    F->Doviz = TEFDovizCins::TRL;
    F->GenelToplam = total;
    F->XSLT = u"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
              "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">"
              "<xsl:template match=\"/\"><html><body><p>Gelen: <xsl:value-of "
              "select=\"/*/cbc:ID\"/></p></body></html></xsl:template></xsl:stylesheet>"_s;
    return F;
}

QStringList column(const QTableWidget *grid, int c)
{
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts.append(grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return texts;
}

QStringList numbers(const TEFFaturaListesi &list)
{
    QStringList texts;
    for (const TEFFatura *F : list)
        texts.append(F->EFaturaNo);
    return texts;
}

using Step = std::function<void(TdlgAlinanBelgeler *)>;

} // namespace

Q_DECLARE_METATYPE(Step)

class TestReceivedDocuments : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    Answering m_ui;
    std::vector<std::unique_ptr<TEFFatura>> m_invoices;
    TEFFaturaListesi m_all;
    TEFFaturaListesi m_shown;

    // Runs the step on the dialog once it shows; the step leaves it open or closes it.
    static void onDialog(Step step, bool import)
    {
        vp::test::whenModal<TdlgAlinanBelgeler>([step, import](TdlgAlinanBelgeler *d) {
            step(d);
            if (d->isVisible())
                (import ? d->btnIceAktar : d->btnKapat)->click();
        });
    }

    static void clickCell(TdlgAlinanBelgeler *d, int row, int c)
    {
        const QRect cell = d->StringGrid1->visualRect(d->StringGrid1->model()->index(row, c));
        QTest::mouseClick(d->StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        setEfProgramFolder(m_folder->path());
        registerEInvoiceDialogs();
        m_ui.messages.clear();
        m_ui.questions.clear();
        setEfInteraction(&m_ui);
        m_invoices.clear();
        m_invoices.push_back(received(u"ABC2026000000001"_s, u"Ege Gıda A.Ş."_s, 1234.5));
        m_invoices.push_back(received(u"ABC2026000000002"_s, u"Çağ Kırtasiye"_s, 80));
        m_invoices.push_back(received(u"DEF2026000000003"_s, u"İzmir Su Ltd."_s, 99.99));
        m_all = { m_invoices[0].get(), m_invoices[1].get(), m_invoices[2].get() };
        // The second was taken before, so it is offered only among all.
        m_shown = { m_invoices[0].get(), m_invoices[2].get() };
    }

    void cleanup()
    {
        setEfInteraction(nullptr);
        efInvoiceHooks().showPreview = {};
        setEfProgramFolder(QString());
        m_folder.reset();
    }

    void invoiceRows()
    {
        QStringList headers;
        QStringList row;
        QList<int> widths;
        bool bold = false;
        Qt::Alignment amountAlignment;
        onDialog(
            [&](TdlgAlinanBelgeler *d) {
                for (int c = 0; c < d->StringGrid1->columnCount(); ++c) {
                    headers.append(d->StringGrid1->horizontalHeaderItem(c)->text());
                    widths.append(d->StringGrid1->columnWidth(c));
                    row.append(d->StringGrid1->item(0, c)->text());
                }
                bold = d->StringGrid1->item(0, 3)->font().bold();
                amountAlignment = Qt::Alignment(d->StringGrid1->item(0, 6)->textAlignment());
            },
            false);
        TEFFaturaListesi chosen;
        TdlgAlinanBelgeler::ShowReceivedInvoices(nullptr, m_shown, chosen, m_all);
        QCOMPARE(headers,
            (QStringList { QString(), u"Fatura No"_s, u"Tarih"_s, u"Gönderen Firma"_s, u"VKN No"_s,
                u"Fatura Türü"_s, u"Tutar"_s }));
        QCOMPARE(widths, (QList<int> { 25, 118, 70, 160, 80, 95, 80 }));
        QCOMPARE(row,
            (QStringList { u"X"_s, u"ABC2026000000001"_s, u"24.12.2026"_s, u"Ege Gıda A.Ş."_s,
                u"1234567890"_s, m_invoices[0]->FaturaTuruText(),
                FormatFloat(1234.5, u"#,##0.00"_s) + u" TRL"_s }));
        QVERIFY(bold);
        QCOMPARE(amountAlignment, Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(chosen.isEmpty()); // closed
    }

    // The engine's fetch asks its screens, which show this dialog.
    void throughTheEngineScreens()
    {
        vp::gui::installEInvoiceScreens();
        onDialog([](TdlgAlinanBelgeler *d) { clickCell(d, 0, 0); }, true);
        const TEFFaturaListesi chosen = efEngineUi()->chooseInvoices(nullptr, m_shown, m_all);
        QCOMPARE(numbers(chosen), QStringList { u"DEF2026000000003"_s });
        onDialog([](TdlgAlinanBelgeler *) {}, false);
        QVERIFY(efEngineUi()->chooseResponses(nullptr, {}).isEmpty());
    }

    void choice_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<bool>("import");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all-offered")
            << Step([](TdlgAlinanBelgeler *) {}) << true
            << QStringList { u"ABC2026000000001"_s, u"DEF2026000000003"_s };
        QTest::newRow("closed") << Step([](TdlgAlinanBelgeler *) {}) << false << QStringList {};
        QTest::newRow("header-clears-marks") << Step([](TdlgAlinanBelgeler *d) {
            const QHeaderView *header = d->StringGrid1->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        }) << true << QStringList {};
        QTest::newRow("mark-cell-toggled") << Step([](TdlgAlinanBelgeler *d) {
            clickCell(d, 0, 0);
            QCOMPARE(d->mark(1), QString());
            clickCell(d, 1, 0);
            clickCell(d, 1, 0);
        }) << true << QStringList { u"DEF2026000000003"_s };
        QTest::newRow("other-cell-keeps-mark")
            << Step([](TdlgAlinanBelgeler *d) { clickCell(d, 0, 3); }) << true
            << QStringList { u"ABC2026000000001"_s, u"DEF2026000000003"_s };
        QTest::newRow("header-then-one-marked") << Step([](TdlgAlinanBelgeler *d) {
            d->StringGrid1FixedCellClick(0, 0);
            clickCell(d, 1, 0);
        }) << true << QStringList { u"DEF2026000000003"_s };
        QTest::newRow("do-not-show-again") << Step([](TdlgAlinanBelgeler *d) {
            d->StringGrid1->setCurrentCell(0, 1);
            d->mnuNoShow->trigger();
            QCOMPARE(d->mark(1), u"*"_s);
            const QFont font = d->StringGrid1->item(0, 2)->font();
            QVERIFY(font.strikeOut() && font.italic() && !font.bold());
            QVERIFY(!d->StringGrid1->item(0, 0)->font().strikeOut());
        }) << true << QStringList { u"DEF2026000000003"_s };
        QTest::newRow("do-not-show-again-undone") << Step([](TdlgAlinanBelgeler *d) {
            d->StringGrid1->setCurrentCell(1, 1);
            d->mnuNoShow->trigger();
            d->mnuNoShow->trigger();
            QCOMPARE(d->mark(2), u"X"_s);
            QVERIFY(d->StringGrid1->item(1, 2)->font().bold());
        }) << true << QStringList { u"ABC2026000000001"_s, u"DEF2026000000003"_s };
        QTest::newRow("hidden-ones-shown") << Step([](TdlgAlinanBelgeler *d) {
            QVERIFY(d->chkHidden->isVisible());
            d->chkHidden->click();
            QCOMPARE(d->StringGrid1->rowCount(), 3);
            clickCell(d, 0, 0);
        }) << true << QStringList { u"ABC2026000000002"_s, u"DEF2026000000003"_s };
        QTest::newRow("hidden-ones-hidden-again") << Step([](TdlgAlinanBelgeler *d) {
            d->chkHidden->click();
            d->chkHidden->click();
            QCOMPARE(d->StringGrid1->rowCount(), 2);
        }) << true << QStringList { u"ABC2026000000001"_s, u"DEF2026000000003"_s };
    }

    void choice()
    {
        QFETCH(Step, step);
        QFETCH(bool, import);
        QFETCH(QStringList, expected);
        vp::test::Watchdog watchdog;
        onDialog(step, import);
        TEFFaturaListesi chosen { m_invoices[1].get() }; // what the caller had is replaced
        TdlgAlinanBelgeler::ShowReceivedInvoices(nullptr, m_shown, chosen, m_all);
        QVERIFY(!watchdog.fired);
        QCOMPARE(numbers(chosen), expected);
        QVERIFY2(m_ui.messages.isEmpty(), qPrintable(m_ui.messages.join(u'|')));
    }

    void checkBoxOnlyWithHiddenOnes()
    {
        bool visible = true;
        onDialog([&](TdlgAlinanBelgeler *d) { visible = d->chkHidden->isVisible(); }, true);
        TEFFaturaListesi chosen;
        TdlgAlinanBelgeler::ShowReceivedInvoices(nullptr, m_all, chosen, m_all);
        QVERIFY(!visible);
        QCOMPARE(chosen.size(), 3);
    }

    void markAsTaken_data()
    {
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("marked");
        QTest::newRow("confirmed") << false << 1 << true << u"DEF2026000000003"_s;
        QTest::newRow("cancelled") << false << 1 << false << QString();
        QTest::newRow("among-all") << true << 1 << true << u"ABC2026000000002"_s;
    }

    // The mark goes to the integrator through the adapter, for the invoice of the row.
    void markAsTaken()
    {
        QFETCH(bool, showAll);
        QFETCH(int, row);
        QFETCH(bool, answer);
        QFETCH(QString, marked);
        TEFaturaEntegratorBase adapter;
        QList<TEFLogInfo> logged;
        adapter.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
        m_ui.answer = answer;
        vp::test::Watchdog watchdog;
        onDialog(
            [&](TdlgAlinanBelgeler *d) {
                if (showAll)
                    d->chkHidden->click();
                d->StringGrid1->setCurrentCell(row, 1);
                d->AktarldOlarakaretle1->trigger();
            },
            false);
        TEFFaturaListesi chosen;
        TdlgAlinanBelgeler::ShowReceivedInvoices(&adapter, m_shown, chosen, m_all);
        QVERIFY(!watchdog.fired);
        const QString number = showAll ? u"ABC2026000000002"_s : u"DEF2026000000003"_s;
        QCOMPARE(m_ui.questions,
            QStringList { number + u" numaralı faturaya aktarıldı işareti verilecek."_s });
        if (marked.isEmpty()) {
            QVERIFY(logged.isEmpty());
            return;
        }
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.first().Islem, u"FaturaAlindi"_s);
        QCOMPARE(logged.first().EFaturaNo, marked);
    }

    // Double click previews the row's invoice through the sheet it came with.
    void previewByDoubleClick()
    {
        vp::test::Watchdog watchdog;
        QString shown = u"none"_s;
        vp::test::whenModal<TFEFaturaDlgPreview>([&](TFEFaturaDlgPreview *p) {
            shown = p->WebBrowser1->toPlainText();
            p->dxBarButton1->trigger();
        });
        onDialog(
            [&](TdlgAlinanBelgeler *d) {
                const QRect cell = d->StringGrid1->visualRect(d->StringGrid1->model()->index(1, 3));
                QTest::mouseClick(d->StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(d->StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
            },
            false);
        TEFFaturaListesi chosen;
        TdlgAlinanBelgeler::ShowReceivedInvoices(nullptr, m_shown, chosen, m_all);
        QVERIFY(!watchdog.fired);
        QVERIFY2(m_ui.messages.isEmpty(), qPrintable(m_ui.messages.join(u'|')));
        QCOMPARE(shown.trimmed(), u"Gelen: DEF2026000000003"_s);
    }

    void responses()
    {
        std::vector<std::unique_ptr<TEFUygulamaYanıtı>> owned;
        const auto response = [&owned](const QString &uuid, TEFaturaYanit answer, int system,
                                  std::unique_ptr<TEFFatura> invoice) {
            auto R = std::make_unique<TEFUygulamaYanıtı>();
            R->FaturaUUID = uuid;
            R->FaturaYaniti = answer;
            R->SistemYaniti = system;
            R->FirmaUnvani = u"Ege Gıda A.Ş."_s;
            R->FaturaTarihi = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
            R->YanitTarihi = QDateTime(QDate(2026, 12, 3), QTime(17, 45));
            R->Aciklama = u"Yanıt açıklaması"_s;
            R->Fatura = std::move(invoice);
            owned.push_back(std::move(R));
            return owned.back().get();
        };
        const TEFUygulamaYanitiListesi list {
            response(u"uuid-red"_s, TEFaturaYanit::Red, 0,
                received(u"VPK2026000000010"_s, u"Park"_s, 10)),
            response(u"uuid-kabul"_s, TEFaturaYanit::Kabul, 0, nullptr),
            response(u"uuid-iade"_s, TEFaturaYanit::Iade, 0, nullptr),
            response(u"uuid-sistem"_s, TEFaturaYanit::Bekleniyor, 1200, nullptr),
        };
        QStringList headers;
        QStringList first;
        QStringList answers;
        QStringList invoiceNumbers;
        bool checkBoxVisible = true;
        onDialog(
            [&](TdlgAlinanBelgeler *d) {
                checkBoxVisible = d->chkHidden->isVisible();
                for (int c = 0; c < d->StringGrid1->columnCount(); ++c) {
                    headers.append(d->StringGrid1->horizontalHeaderItem(c)->text());
                    first.append(d->StringGrid1->item(0, c)->text());
                }
                answers = column(d->StringGrid1, 5);
                invoiceNumbers = column(d->StringGrid1, 1);
                QVERIFY(d->StringGrid1->item(0, 6)->textAlignment() & Qt::AlignLeft);
                // A response whose invoice is not in the program says so.
                d->StringGrid1->setCurrentCell(1, 1);
                d->StringGrid1DblClick();
                d->StringGrid1->setCurrentCell(2, 1);
                d->mnuNoShow->trigger();
            },
            true);
        TEFUygulamaYanitiListesi chosen;
        TdlgAlinanBelgeler::ShowReceivedResponses(nullptr, list, chosen);
        QVERIFY(!checkBoxVisible);
        QCOMPARE(headers,
            (QStringList { QString(), u"Fatura No"_s, u"Fatura Tarih"_s, u"Gönderen Firma"_s,
                u"Tarih"_s, u"Cevap"_s, u"Acıklama"_s }));
        QCOMPARE(first,
            (QStringList { u"X"_s, u"VPK2026000000010"_s, u"01.12.2026"_s, u"Ege Gıda A.Ş."_s,
                u"03.12.2026"_s, u"Red"_s, u"Yanıt açıklaması"_s }));
        QCOMPARE(answers, (QStringList { u"Red"_s, u"Kabul"_s, u"İade"_s, u"1200"_s }));
        QCOMPARE(invoiceNumbers,
            (QStringList {
                u"VPK2026000000010"_s, u"uuid-kabul"_s, u"uuid-iade"_s, u"uuid-sistem"_s }));
        QCOMPARE(m_ui.messages,
            QStringList { u"uuid-kabul numaralı fatura sizin sisteminizde bulunmadı!"_s });
        QCOMPARE(chosen, (TEFUygulamaYanitiListesi { list[0], list[1], list[3] }));
    }
};

QTEST_MAIN(TestReceivedDocuments)
#include "tst_gui_tdlgalinanbelgeler.moc"
