/*
 * Downloads the bank's XML rate file, keeps a copy in the export folder, parses it through the
 * transformation file and lists the result in a table. FormShow first refreshes the
 * transformation, then queues a read of today's file; BtnOkuClick sends the chosen day through the
 * same readFile. m_rates is the shared state: readFile empties and refills it, showRates copies it
 * to the table, and BtnAktarClick stores it. Storing is a separate step for the user here.
 */
#include "park/gui/tfwebkurokukktc.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "reports/fastreport/reportrunners.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFWebKurOkuKKTC::TFWebKurOkuKKTC(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(&module, dictionary, parent)
    , downloads(module)
    , m_sdm(module)
    , m_store(module)
{
    setObjectName(u"FWebKurOkuKKTC"_s);
    setWindowTitle(u"KKTC Merkez Bankası Kur Oku"_s);
    DTPTarih = new QDateEdit(QDate::currentDate(), this);
    DTPTarih->setObjectName(u"DTPTarih"_s);
    DTPTarih->setCalendarPopup(true);
    DTPTarih->setDisplayFormat(u"dd.MM.yyyy"_s);
    BtnOku = new QPushButton(u"Tarihli Kurları &Oku"_s, this);
    BtnOku->setObjectName(u"BtnOku"_s);
    BtnOku->setAutoDefault(false);
    BtnAktar = new QPushButton(u"Kurları Programa Aktar"_s, this);
    BtnAktar->setObjectName(u"BtnAktar"_s);
    BtnAktar->setAutoDefault(false);
    GridKur = new QTableWidget(0, 6, this);
    GridKur->setObjectName(u"GridKur"_s);
    GridKur->setHorizontalHeaderLabels({ u"Kodu"_s, u"Adı"_s, u"Döviz Alış"_s, u"Döviz Satış"_s,
        u"Efektif Alış"_s, u"Efektif Satış"_s });
    // The store takes m_rates and not the cells, so an edit in the table would be shown but never
    // saved.
    GridKur->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridKur->horizontalHeader()->setStretchLastSection(true);
    // The file is shown as text: nothing it names is fetched or run.
    WebBrowser = new QTextBrowser(this);
    WebBrowser->setObjectName(u"WebBrowser"_s);
    WebBrowser->setOpenLinks(false);
    LblDurum = new QLabel(this);
    LblDurum->setObjectName(u"LblDurum"_s);

    auto *top = new QHBoxLayout;
    top->addWidget(DTPTarih);
    top->addWidget(BtnOku);
    top->addWidget(BtnAktar);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GridKur, 2);
    layout->addWidget(WebBrowser, 1);
    layout->addWidget(LblDurum);
    resize(720, 560);

    // User input waits while a download runs, so no click can start another read or store in the
    // middle of readFile.
    downloads.progress
        = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    connect(BtnOku, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { BtnOkuClick(); }); });
    connect(BtnAktar, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { BtnAktarClick(); }); });
}

void TFWebKurOkuKKTC::FormShow()
{
    TFormML::FormShow();
    m_settings = vp::park::RateReaderSettings::read(m_sdm);
    // The transformation is the installation's and comes from the FTP site with the reports.
    if (vp::fastreport::ReportRunners *runners = vp::fastreport::ReportRunners::current())
        vp::runAbortable([runners] {
            runners->RefreshReportFromFtp(u"KKTCMBKurAl.xtr"_s, u"EXPORT"_s, u"1.0"_s);
        });
    try {
        m_store.prepareEuroCode();
    } catch (const vp::sql::SqlError &e) {
        m_sdm.ShowMessageForm(e.message());
    }
    // Queued so that the window is up before the download starts. It takes today's address
    // directly, without the file-date rule that BtnOkuClick applies.
    QTimer::singleShot(0, this, [this] {
        vp::runAbortable([this] { readFile(m_settings.kktcTodayUrl, QDate::currentDate()); });
    });
}

bool TFWebKurOkuKKTC::BtnOkuClick()
{
    const vp::park::RateFile file = vp::park::rateFileFor(DTPTarih->date(), now());
    // The second argument only names the saved copy: the clock's date for today's file, otherwise
    // the date the rule chose.
    return readFile(m_settings.kktcAddress(file), file.bugun ? now().date() : file.tarih);
}

bool TFWebKurOkuKKTC::readFile(const QString &url, const QDate &fileDate)
{
    // Cleared before anything can fail, so after each early return the table is empty and
    // BtnAktarClick has nothing old to store.
    m_rates.clear();
    showRates();
    const QByteArray page = downloads.SayfaGetir(url);
    if (page.isEmpty())
        return false;
    WebBrowser->setPlainText(QString::fromUtf8(page));
    const QString folder = TFSDM::ExportFolder();
    // Day and month take two digits and the year four, so a later read for the same date replaces
    // the earlier copy.
    m_savedFile = QDir(folder).filePath(u"kur"_s + fileDate.toString(u"ddMMyyyy"_s) + u".xml"_s);
    QSaveFile copy(m_savedFile);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the previous copy whole. A short write counts as a failure, and no failure here lets
    // the parsing go on.
    if (!copy.open(QIODevice::WriteOnly) || copy.write(page) != page.size() || !copy.commit()) {
        m_sdm.ShowMessageForm(u"<"_s + m_savedFile + u"> Yazılamadı."_s);
        return false;
    }
    const QString xtr = QDir(folder).filePath(u"KKTCMBKurAl.xtr"_s);
    QFile transformation(xtr);
    // Stays empty both when the transformation cannot be opened and when it cannot be parsed; one
    // message serves both.
    std::optional<vp::park::KktcTransform> mapping;
    if (transformation.open(QIODevice::ReadOnly))
        mapping = vp::park::parseKktcTransform(QString::fromUtf8(transformation.readAll()));
    if (!mapping) {
        m_sdm.ShowMessageForm(u"<"_s + xtr + u"> Dönüşüm Dosyası Okunamadı."_s);
        return false;
    }
    // Parses the downloaded bytes, not the saved copy. No value means an unreadable file; an empty
    // list counts as read, but BtnAktarClick will then refuse it.
    const std::optional<QList<vp::park::KktcRate>> rows = vp::park::parseKktcXml(page, *mapping);
    if (!rows) {
        m_sdm.ShowMessageForm(u"<"_s + url + u"> Kur Dosyası Okunamadı."_s);
        return false;
    }
    m_rates = *rows;
    showRates();
    return true;
}

void TFWebKurOkuKKTC::showRates()
{
    // With no rates this sets 0 rows, which is how readFile blanks the table.
    GridKur->setRowCount(int(m_rates.size()));
    for (int r = 0; r < m_rates.size(); ++r) {
        const vp::park::KktcRate &k = m_rates.at(r);
        // The order must match the six column headers: code, name, then the four rates.
        const QStringList cells { k.kodu, k.adi, k.kurlar[0], k.kurlar[1], k.kurlar[2],
            k.kurlar[3] };
        // The table takes ownership of each new item and deletes the one it replaces.
        for (int c = 0; c < 6; ++c)
            GridKur->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
}

bool TFWebKurOkuKKTC::BtnAktarClick()
{
    const QDate day = DTPTarih->date();
    // Without rates the store is not called and no message is given.
    if (m_rates.isEmpty() || !m_store.storeKktc(day, m_rates))
        return false;
    LblDurum->setText(
        day.toString(u"dd.MM.yyyy"_s) + m_sdm.TranslateText(u" Tarihli Kurlar Aktarıldı."_s, true));
    return true;
}
