/*
 * Reads a day's exchange rates from the bank's page into a grid of edit boxes and stores what the
 * boxes hold. BtnOkuClick picks the address, downloads the page, has fillBoxes parse it and goes
 * straight on to BtnAktarClick, which stores boxRates() and closes the window. The boxes are the
 * only place the rates are kept between reading and storing, so values typed by hand are stored
 * the same way. FormShow must load the settings before the first read.
 */
#include "park/gui/tfwebkuroku.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

/// The letter that names the boxes of a currency.
QChar boxLetter(const QString &code)
{
    // The letters must differ, as they form the boxes' object names: USD gives u1 to u4. SEK has
    // the s and SAR the r, so RUB takes b. An unlisted code gives a null character.
    static const QHash<QString, QChar> letters { { u"USD"_s, u'u' }, { u"GBP"_s, u'g' },
        { u"EUR"_s, u'e' }, { u"CHF"_s, u'c' }, { u"DKK"_s, u'd' }, { u"SEK"_s, u's' },
        { u"NOK"_s, u'n' }, { u"SAR"_s, u'r' }, { u"RUB"_s, u'b' } };
    return letters.value(code);
}

/// A document of the bank's page that loads nothing the page names (no pictures, no style
/// sheets, no local files).
class InertDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

} // namespace

TFWebKurOku::TFWebKurOku(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(&module, dictionary, parent)
    , downloads(module)
    , m_sdm(module)
    , m_store(module)
{
    setObjectName(u"FWebKurOku"_s);
    setWindowTitle(u"TC Merkez Bankası Kur Oku"_s);
    DTPTarih = new QDateEdit(QDate::currentDate(), this);
    DTPTarih->setObjectName(u"DTPTarih"_s);
    DTPTarih->setCalendarPopup(true);
    DTPTarih->setDisplayFormat(u"dd.MM.yyyy"_s);
    BtnOku = new QPushButton(u"Tarihli Kurları &Oku"_s, this);
    BtnOku->setObjectName(u"BtnOku"_s);
    // Enter in a rate box must not start a download or, for the button below, a store.
    BtnOku->setAutoDefault(false);
    BtnAktar = new QPushButton(u"Kurları Programa Aktar"_s, this);
    BtnAktar->setObjectName(u"BtnAktar"_s);
    BtnAktar->setAutoDefault(false);
    LblDurum = new QLabel(this);
    LblDurum->setObjectName(u"LblDurum"_s);
    // The page is shown as text: nothing it names is fetched or run.
    WebBrowser = new QTextBrowser(this);
    WebBrowser->setObjectName(u"WebBrowser"_s);
    WebBrowser->setOpenLinks(false);
    WebBrowser->setOpenExternalLinks(false);

    auto *top = new QHBoxLayout;
    top->addWidget(DTPTarih);
    top->addWidget(BtnOku);
    top->addWidget(BtnAktar);
    top->addStretch();

    auto *grid = new QGridLayout;
    const QStringList headers { u"Döviz Alış"_s, u"Döviz Satış"_s, u"Efektif Alış"_s,
        u"Efektif Satış"_s };
    for (int i = 0; i < 4; ++i)
        grid->addWidget(new QLabel(headers.at(i), this), 0, i + 1);
    // Row 0 holds the headers, so the currencies start at row 1.
    int row = 1;
    for (const vp::park::TcmbCurrency &d : vp::park::tcmbCurrencies()) {
        grid->addWidget(new QLabel(d.kodu, this), row, 0);
        for (int i = 1; i <= 4; ++i) {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(QString(boxLetter(d.kodu)) + QString::number(i));
            grid->addWidget(edit, row, i);
            // The key is the code followed by the number, such as USD1; box() builds the same key
            // to find the edit.
            m_boxes.insert(d.kodu + QString::number(i), edit);
        }
        ++row;
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addWidget(WebBrowser, 1);
    layout->addWidget(LblDurum);
    resize(720, 560);

    // Lets the window repaint during a download but holds back clicks and keys, so a second read
    // cannot start inside the first.
    downloads.progress
        = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    connect(BtnOku, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { BtnOkuClick(); }); });
    connect(BtnAktar, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { BtnAktarClick(); }); });
}

void TFWebKurOku::FormShow()
{
    TFormML::FormShow();
    m_settings = vp::park::RateReaderSettings::read(m_sdm);
    // A database error here is shown, and the form still goes on to read the rates.
    try {
        m_store.prepareEuroCode();
    } catch (const vp::sql::SqlError &e) {
        m_sdm.ShowMessageForm(e.message());
    }
    m_address = m_settings.tcmbTodayAddress();
    // The read runs once the window is up, so that its questions have a window over them.
    QTimer::singleShot(0, this, [this] { vp::runAbortable([this] { BtnOkuClick(); }); });
}

bool TFWebKurOku::BtnOkuClick()
{
    const vp::park::RateFile file = vp::park::rateFileFor(DTPTarih->date(), now());
    QString url = m_settings.tcmbAddress(file);
    const QString today = m_settings.tcmbTodayAddress();
    // A day's file that cannot be reached is replaced by today's. The next check then tests
    // today's address, whether it was the first choice or the fallback; a reachable file of
    // another day skips it.
    if (url != today && !downloads.UrlReachable(url))
        url = today;
    if (url == today && !downloads.UrlReachable(url)) {
        // Yes closes this window as rejected; No leaves it open for another try.
        if (m_sdm.ConfirmMessage(
                u"Merkez Bankası Sayfasına Ulaşılamadı, Kurları Manual Girmek İster Misiniz?"_s))
            reject();
        return false;
    }
    m_address = url;
    const QByteArray page = downloads.SayfaGetir(url);
    // The boxes have not been touched yet, so an empty download leaves their earlier values.
    if (page.isEmpty())
        return false;
    if (!fillBoxes(page)) {
        m_sdm.ShowMessageForm(u"<"_s + url + u"> Kur Dosyası Okunamadı."_s);
        return false;
    }
    // The result is the store's, so false can also follow a successful read. When the store
    // succeeds the window closes, even for the read started by FormShow.
    return BtnAktarClick();
}

bool TFWebKurOku::fillBoxes(const QByteArray &page)
{
    // Emptied before parsing, so a page that cannot be read leaves no rates of an earlier one to
    // be stored by mistake.
    for (QLineEdit *edit : std::as_const(m_boxes))
        edit->clear();
    std::optional<vp::park::RateTable> rates;
    // The Azerbaijani bank is tested first and wins over the xml setting. Both XML parsers get the
    // raw bytes; the decoded text is only for display.
    if (m_settings.azerbaijan()) {
        rates = vp::park::parseAzXml(page);
        WebBrowser->setPlainText(QString::fromUtf8(page));
    } else if (m_settings.xml) {
        rates = vp::park::parseTcmbXml(page);
        WebBrowser->setPlainText(QString::fromLatin1(page));
    } else {
        InertDocument document;
        // The HTML parser works on the plain text, not the tags, using the start and width
        // settings, so a change in how the text is produced can break it.
        document.setHtml(QString::fromLatin1(page));
        const QString text = document.toPlainText();
        WebBrowser->setPlainText(text);
        rates = vp::park::parseTcmbHtml(text, m_settings.baslangic, m_settings.genislik);
    }
    if (!rates)
        return false;
    for (const vp::park::TcmbCurrency &d : vp::park::tcmbCurrencies()) {
        // Boxes count from 1 and the array from 0: box 1 shows values[0], box 4 values[3]. A
        // currency absent from the table gets a default RateBoxes.
        const vp::park::RateBoxes values = rates->value(d.kodu);
        for (int i = 1; i <= 4; ++i)
            box(d.kodu, i)->setText(values[i - 1]);
    }
    return true;
}

bool TFWebKurOku::BtnAktarClick()
{
    const QDate day = DTPTarih->date();
    // The rates are stored under the day in the date field. If the store returns false, the window
    // stays open with the boxes as they were.
    if (!m_store.storeTcmb(day, boxRates()))
        return false;
    LblDurum->setText(
        day.toString(u"dd.MM.yyyy"_s) + m_sdm.TranslateText(u" Tarihli Kurlar Aktarıldı."_s, true));
    accept();
    return true;
}

QLineEdit *TFWebKurOku::box(const QString &code, int number) const
{
    // Gives nullptr for an unknown code or a number outside 1 to 4; the loops here stay within
    // both.
    return m_boxes.value(code + QString::number(number));
}

vp::park::RateTable TFWebKurOku::boxRates() const
{
    vp::park::RateTable rates;
    for (const vp::park::TcmbCurrency &d : vp::park::tcmbCurrencies()) {
        vp::park::RateBoxes values;
        for (int i = 1; i <= 4; ++i)
            values[i - 1] = box(d.kodu, i)->text();
        // Each currency gets an entry, even with empty boxes, and the texts go to the store
        // exactly as typed.
        rates.insert(d.kodu, values);
    }
    return rates;
}
