/*
 * Runs the query dialog of a file-based report: it loads the report file, collects criteria from
 * seven rows, builds the condition and hands the query to the chosen output. FormShow calls
 * LoadRprFile, which fills the widgets from the LegacyReport object; RaporlaClick carries them
 * back through queryInput, then calls BuildRprWhere and RunRprQuery on that same object. A second
 * tab shows the raw file text, and while m_designPage is set the same button saves that text and
 * reloads instead of running. The handlers that throw ReportError are started through
 * runUserAction, whose false result FormShow takes as a failed load.
 */
#include "reports/legacy/gui/tffilitre.h"

#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "platform/print/codepage.h"
#include "platform/sql/sqldialect.h"
#include "reports/fastreport/reportrunners.h"
#include "reports/fastreport/tffastreport3.h"
#include "reports/gui/screenreportoutputs.h"
#include "reports/legacy/gui/legacyscreens.h"
#include "reports/reportstate.h"
#include "reports/tool/gui/tfreportingtoolmain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
    {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(name);
        // Qt makes dialog buttons auto-default, so Enter would press whichever has the focus.
        // Switching that off leaves Enter to Raporla, the default button set in the constructor.
        b->setAutoDefault(false);
        return b;
    }

    // Section and key of the lines-per-page setting kept per computer. FormShow reads it,
    // RaporlaClick writes and rereads it; changing either string would cut the program off from
    // the values already stored.
    const QString LinesSection = u"Printer"_s;
    const QString LinesKey = u"Windows Çıktısında Satır Sayısı"_s;

    QString weekdayName(const QDate &date)
    {
        // QDate numbers the days from 1 for Monday to 7 for Sunday, so the index is one less. An
        // invalid date gives day 0 and index -1, for which value() returns an empty string.
        static const QStringList names { u"Pazartesi"_s, u"Salı"_s, u"Çarşamba"_s, u"Perşembe"_s,
            u"Cuma"_s, u"Cumartesi"_s, u"Pazar"_s };
        return names.value(date.dayOfWeek() - 1);
    }

} // namespace

TFFilitre::TFFilitre(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(&module, dictionary, parent)
    , m_sdm(module)
    , m_report(std::make_unique<vp::legacy::LegacyReport>(module))
{
    setObjectName(u"FFilitre"_s);
    setWindowTitle(u"Sorgu"_s);
    setSizeGripEnabled(true);

    Panel1 = new QLabel(u"Alinacak Rapor Adi"_s, this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setAlignment(Qt::AlignCenter);
    SpeedButton1 = button(this, u"SpeedButton1"_s, u"Yetkiler"_s);
    btnDownload = button(this, u"btnDownload"_s, u"Güncelle"_s);
    btnUpload = button(this, u"btnUpload"_s, u"&Upload"_s);
    cb1 = new QCheckBox(u"Word Wrap"_s, this);
    cb1->setObjectName(u"cb1"_s);
    cb1->hide();
    Raporla = button(this, u"Raporla"_s, u"&Raporla"_s);
    Raporla->setDefault(true);
    Vazgec = button(this, u"Vazgec"_s, u"&Kapat"_s);
    BitBtn1 = button(this, u"BitBtn1"_s, u"&Menüye Ekle"_s);
    BDizayn = button(this, u"BDizayn"_s, u"&Dizayn"_s);
    btnNewReportStyle = button(this, u"btnNewReportStyle"_s, u"Yeni Rapor Formatı"_s);
    btnNewReportStyle->hide();

    PC = new QTabWidget(this);
    PC->setObjectName(u"PC"_s);
    Rapor = new QWidget(PC);
    Rapor->setObjectName(u"Rapor"_s);
    Tasarim = new QWidget(PC);
    Tasarim->setObjectName(u"Tasarim"_s);
    PC->addTab(Rapor, u"Rapor"_s);
    PC->addTab(Tasarim, u"&Tasarım"_s);

    // The report page: seven criteria rows, then grouping, ordering, the extra condition and
    // the output kind.
    auto *rows = new QGridLayout;
    rows->addWidget(new QLabel(u"Alan"_s, Rapor), 0, 0);
    rows->addWidget(new QLabel(u"İlk Değer"_s, Rapor), 0, 1);
    rows->addWidget(new QLabel(u"Son Değer"_s, Rapor), 0, 3);
    for (int i = 0; i < RowCount; ++i) {
        const QString n = QString::number(i);
        auto *field = new QComboBox(Rapor);
        field->setObjectName(u"TableCB"_s + n);
        field->setEditable(true);
        auto *first = new QLineEdit(Rapor);
        first->setObjectName(u"EDeger"_s + n);
        auto *last = new QLineEdit(Rapor);
        // Object names are compared with case, and the first two rows are spelled differently from
        // the rest: Edeger0s and Edeger1s, then EDeger2s to EDeger6s. The label names are built
        // from these.
        last->setObjectName((i < 2 ? u"Edeger"_s : u"EDeger"_s) + n + u's');
        auto *firstName = new QLabel(Rapor);
        firstName->setObjectName(first->objectName() + u"adi"_s);
        auto *lastName = new QLabel(Rapor);
        lastName->setObjectName(last->objectName() + u"adi"_s);
        auto *copy = button(Rapor, u"BtnCopy"_s + n, u">"_s);
        auto *connector = new QComboBox(Rapor);
        connector->setObjectName(u"RGBaglac"_s + n);
        connector->addItems({ u"Ve"_s, u"Veya"_s });
        connector->hide();
        TableCB << field;
        EDeger << first;
        EDegerS << last;
        EDegerAdi << firstName;
        EDegerSAdi << lastName;
        BtnCopy << copy;
        RGBaglac << connector;
        rows->addWidget(field, 1 + i * 2, 0);
        rows->addWidget(first, 1 + i * 2, 1);
        rows->addWidget(copy, 1 + i * 2, 2);
        rows->addWidget(last, 1 + i * 2, 3);
        rows->addWidget(firstName, 2 + i * 2, 1);
        rows->addWidget(lastName, 2 + i * 2, 3);
        for (QLineEdit *e : { first, last })
            e->installEventFilter(this);
        connect(copy, &QPushButton::clicked, this, [this, i] { BtnCopyClick(i); });
    }
    connect(TableCB.first(), &QComboBox::currentTextChanged, this,
        [this] { runUserAction(m_sdm.ui(), [this] { TableCB0Change(); }); });

    GruplaE = new QComboBox(Rapor);
    GruplaE->setObjectName(u"GruplaE"_s);
    GruplaE->setEditable(true);
    OrderByEdit = new QComboBox(Rapor);
    OrderByEdit->setObjectName(u"OrderByEdit"_s);
    OrderByEdit->setEditable(true);
    ESS = new QLineEdit(Rapor);
    ESS->setObjectName(u"ESS"_s);
    GroupBox7 = new QGroupBox(u"Ek Koşullar"_s, Rapor);
    GroupBox7->setObjectName(u"GroupBox7"_s);
    EkWhere = new QLineEdit(GroupBox7);
    EkWhere->setObjectName(u"EkWhere"_s);
    auto *extra = new QVBoxLayout(GroupBox7);
    extra->addWidget(EkWhere);
    auto *example = new QPushButton(u"Örnek : AND KODU LIKE 'AHMET*' AND YASI>21"_s, GroupBox7);
    example->setObjectName(u"GroupBox7Example"_s);
    example->setFlat(true);
    extra->addWidget(example);
    connect(example, &QPushButton::clicked, this,
        [this] { runUserAction(m_sdm.ui(), [this] { GroupBox7Click(); }); });

    RGCiktiTuru = new QGroupBox(u"Çıktı Şekli"_s, Rapor);
    RGCiktiTuru->setObjectName(u"RGCiktiTuru"_s);
    outputButtons = new QButtonGroup(this);
    auto *kinds = new QGridLayout(RGCiktiTuru);
    const QStringList kindCaptions { u"&1 Ekran I"_s, u"&2 Ekran II"_s, u"&3 Excele Gönder"_s,
        u"&4 Dosyaya Ekle"_s, u"&5 Grafik Çiz"_s, u"&6 XML Oluştur"_s, u"&7 Fast Report"_s,
        u"&8 Fast Report3"_s };
    // The button id is the caption's position and serves directly as the output kind, 0 to 7.
    // Reordering the captions would change which output each one starts.
    for (int i = 0; i < kindCaptions.size(); ++i) {
        auto *r = new QRadioButton(kindCaptions.at(i), RGCiktiTuru);
        r->setObjectName(u"RGCiktiTuru"_s + QString::number(i));
        outputButtons->addButton(r, i);
        kinds->addWidget(r, i / 2, i % 2);
    }
    outputButtons->button(0)->setChecked(true);
    connect(outputButtons, &QButtonGroup::idClicked, this,
        [this] { runUserAction(m_sdm.ui(), [this] { RGCiktiTuruClick(); }); });

    auto *options = new QGridLayout;
    options->addWidget(new QLabel(u"Göre Grupla"_s, Rapor), 0, 0);
    options->addWidget(GruplaE, 0, 1);
    options->addWidget(new QLabel(u"Göre &Sırala"_s, Rapor), 1, 0);
    options->addWidget(OrderByEdit, 1, 1);
    options->addWidget(new QLabel(u"Sayfadaki Satır Sayısı"_s, Rapor), 2, 0);
    options->addWidget(ESS, 2, 1);
    auto *reportPage = new QVBoxLayout(Rapor);
    reportPage->addLayout(rows);
    reportPage->addLayout(options);
    reportPage->addWidget(GroupBox7);
    reportPage->addWidget(RGCiktiTuru);
    cxStdGrid = new vp::ListGrid(Rapor);
    cxStdGrid->setObjectName(u"cxStdGrid"_s);
    cxStdGrid->setGridMode(true);
    cxStdGrid->setFilterRowVisible(true);
    cxStdGrid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxStdGrid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxStdGrid->hide();
    reportPage->addWidget(cxStdGrid);

    NRaporAdi = new QLabel(u"Dosya Adi :"_s, Tasarim);
    NRaporAdi->setObjectName(u"NRaporAdi"_s);
    MMTasarim = new QPlainTextEdit(Tasarim);
    MMTasarim->setObjectName(u"MMTasarim"_s);
    MMTasarim->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *designPage = new QVBoxLayout(Tasarim);
    designPage->addWidget(NRaporAdi);
    designPage->addWidget(MMTasarim);

    auto *top = new QHBoxLayout;
    top->addWidget(Panel1, 1);
    top->addWidget(SpeedButton1);
    top->addWidget(btnDownload);
    top->addWidget(btnUpload);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cb1);
    bottom->addWidget(btnNewReportStyle);
    bottom->addStretch();
    bottom->addWidget(BDizayn);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(Raporla);
    bottom->addWidget(Vazgec);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PC, 1);
    layout->addLayout(bottom);

    // Wraps a handler in a callable without parameters. Qt then drops the signal's own argument,
    // such as the checked flag of clicked or the index of currentChanged.
    const auto guarded = [this](void (TFFilitre::*handler)()) {
        return
            [this, handler] { runUserAction(m_sdm.ui(), [this, handler] { (this->*handler)(); }); };
    };
    connect(Raporla, &QPushButton::clicked, this, guarded(&TFFilitre::RaporlaClick));
    connect(Vazgec, &QPushButton::clicked, this, [this] { done(2); });
    connect(SpeedButton1, &QPushButton::clicked, this, guarded(&TFFilitre::SpeedButton1Click));
    connect(btnDownload, &QPushButton::clicked, this, guarded(&TFFilitre::btnDownloadClick));
    connect(btnUpload, &QPushButton::clicked, this, guarded(&TFFilitre::btnUploadClick));
    connect(BitBtn1, &QPushButton::clicked, this, guarded(&TFFilitre::BitBtn1Click));
    connect(BDizayn, &QPushButton::clicked, this, guarded(&TFFilitre::BDizaynClick));
    connect(btnNewReportStyle, &QPushButton::clicked, this,
        guarded(&TFFilitre::btnNewReportStyleClick));
    connect(PC, &QTabWidget::currentChanged, this, guarded(&TFFilitre::PCChange));
    connect(cb1, &QCheckBox::toggled, this, [this](bool on) {
        MMTasarim->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    btnNewReportStyle->setEnabled(formRegistry().contains(u"TFReportingToolMain"_s));
}

// Defined here because the header only forward-declares ReportOutputs, and unique_ptr needs the
// complete type to delete it.
TFFilitre::~TFFilitre() = default;

void TFFilitre::FormShow()
{
    setWindowState(Qt::WindowNoState);
    ESS->setText(m_sdm.ReadComputerConfigValue(LinesSection, LinesKey, u"75"_s));
    // The load comes first because it may lock row 0 for the branch, which moves the focus to row
    // 1, and because it sets the output kind. Setting the kind from code does not emit idClicked,
    // so RGCiktiTuruClick is called by hand.
    if (runUserAction(m_sdm.ui(), [this] { LoadRprFile(); })) {
        QWidget *focus = TableCB.at(0)->isEnabled() ? TableCB.at(0) : TableCB.at(1);
        focus->setFocus();
        RGCiktiTuruClick();
    } else {
        // A report that cannot be loaded leaves nothing to run: the form closes after the
        // message.
        Raporla->setEnabled(false);
        // The queued call runs from the event loop, after this method and the base FormShow have
        // finished, so the form is not closed in the middle of being shown.
        QMetaObject::invokeMethod(
            this, [this] { done(2); }, Qt::QueuedConnection);
    }
    TFormML::FormShow();
}

void TFFilitre::FormClose(CloseAction &action)
{
    vp::reportState().ReportCriteriaText.clear();
    vp::reportState().ReportHeadingText.clear();
    TFormML::FormClose(action);
}

void TFFilitre::LoadRprFile()
{
    m_report->load(ReportFileName);
    vp::legacy::LegacyReport &r = *m_report;
    BDizayn->setVisible(vp::reportState().ReportOutputKind == vp::legacy::KindFastReport3);

    // The branch row: the first enabled row takes SUBEID, unless a locked row holds it.
    if (r.branchRow) {
        // This method runs again after a saved design and after a download. A reload finds the row
        // locked earlier, so held is already true and no second row is taken; that is why all rows
        // are examined before one is chosen.
        bool held = false;
        for (int i = 0; i < RowCount; ++i)
            held = held
                || (TableCB.at(i)->currentText().compare(u"SUBEID"_s, Qt::CaseInsensitive) == 0
                    && !TableCB.at(i)->isEnabled());
        for (int i = 0; i < RowCount && !held; ++i) {
            if (!TableCB.at(i)->isEnabled())
                continue;
            TableCB.at(i)->setEditText(u"SUBEID"_s);
            EDeger.at(i)->setText(r.branchRow->first);
            EDegerS.at(i)->setText(r.branchRow->last);
            // Disabling is more than display: queryInput passes a disabled field box on as locked,
            // and the refill below skips it, so SUBEID stays in place.
            for (QWidget *w : { static_cast<QWidget *>(TableCB.at(i)),
                     static_cast<QWidget *>(EDeger.at(i)), static_cast<QWidget *>(EDegerS.at(i)) })
                w->setEnabled(false);
            held = true;
        }
    }

    for (QComboBox *c : TableCB) {
        if (!c->isEnabled())
            continue;
        // clear() also empties the edit text of an editable combo, so the text is put aside and
        // restored. The blank first item lets the user choose no field.
        const QString text = c->currentText();
        c->clear();
        c->addItem(QString());
        c->addItems(r.fieldNames);
        c->setEditText(text);
    }
    for (QComboBox *c : { OrderByEdit, GruplaE }) {
        const QString text = c->currentText();
        c->clear();
        c->addItem(QString());
        c->addItems(r.fieldNames);
        c->setEditText(text);
    }

    QFile f(r.RprFullPath);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        // The byte order mark decides how saveDesignText writes the file back: UTF-8 when it was
        // there, CP1254 otherwise.
        m_fileHadBom = bytes.startsWith("\xEF\xBB\xBF");
        MMTasarim->setPlainText(
            vp::print::splitTextLines(vp::print::decodeTextFile(bytes)).join(u'\n'));
    }
    NRaporAdi->setText(u"Dosya Adi : "_s + QDir::toNativeSeparators(r.RprFullPath));
    Panel1->setText(r.RprTitle.trimmed());
    PC->setCurrentWidget(Rapor);
    Raporla->setText(m_sdm.TranslateText(u"&Raporla"_s));
    setOutputKind(vp::reportState().ReportOutputKind);

    // Stock counts start at the day of the last count.
    if (r.RprSql.contains(u"QMUH_SAYIM2"_s) && r.fieldNames.contains(u"TARIH"_s)) {
        try {
            // The branch id is joined into the SQL text, so a value with anything but digits is
            // dropped. The leading 0 keeps the condition complete without an id: 12 gives
            // SUBEID=012, which equals 12, and an empty id gives SUBEID=0.
            QString branch = vp::loginState().branchId.trimmed();
            static const QRegularExpression digits(u"^[0-9]*$"_s);
            if (!digits.match(branch).hasMatch())
                branch.clear();
            const QDateTime last = m_sdm.SqlScalarDate(
                u"SELECT MAX(TARIH) AS MAXTAR FROM SAYIM2 WHERE SUBEID=0"_s + branch);
            // The proposal goes into the second row, replacing what it held, unless that row is
            // locked. Both bounds get the same day, so a last count on 31.12.2023 proposes
            // 31.12.2023 to 31.12.2023.
            if (last.isValid() && TableCB.at(1)->isEnabled()) {
                TableCB.at(1)->setEditText(u"TARIH"_s);
                EDeger.at(1)->setText(last.date().toString(u"dd.MM.yyyy"_s));
                EDegerS.at(1)->setText(last.date().toString(u"dd.MM.yyyy"_s));
            }
        } catch (const std::exception &) {
            // The day of the last count is only a proposal.
        }
    }
}

// checkedId() is -1 when no button is checked; max turns that into kind 0.
int TFFilitre::outputKind() const { return std::max(0, outputButtons->checkedId()); }

void TFFilitre::setOutputKind(int kind)
{
    // A kind without a button, outside 0 to 7, leaves the present choice as it is.
    if (QAbstractButton *b = outputButtons->button(kind))
        b->setChecked(true);
}

void TFFilitre::RGCiktiTuruClick()
{
    // At a right level of 5 or less nothing changes here, and the design button keeps the
    // visibility LoadRprFile gave it from the preset output kind.
    if (vp::loginState().rightLevel > 5)
        BDizayn->setVisible(outputKind() == vp::legacy::KindFastReport3);
}

void TFFilitre::PCChange()
{
    if (PC->currentWidget() == Rapor) {
        m_designPage = false;
        Raporla->setText(m_sdm.TranslateText(u"&Raporla"_s));
        setWindowState(Qt::WindowNoState);
        cb1->hide();
        btnNewReportStyle->hide();
        return;
    }
    const bool locked
        = m_sdm.ReadConfigValue(u"Yetkilendirme"_s, u"Raporlama Sistemi Sifreli"_s, u"0"_s)
        == u"1"_s;
    if (locked && !m_sdm.AskServiceCode()) {
        // Switching back emits currentChanged, so PCChange runs nested and takes the report branch
        // above before the message appears. m_designPage is false afterwards, and Raporla keeps
        // running the report instead of saving.
        PC->setCurrentWidget(Rapor);
        m_sdm.AbortWithMessage(
            m_sdm.TranslateText(u"Yetkili Değilsiniz. Bu Modulu Kullanamazsınız..."_s, true));
    }
    m_designPage = true;
    setWindowTitle(m_report->fileName());
    Raporla->setText(m_sdm.TranslateText(u"Kayde&t"_s));
    setWindowState(Qt::WindowMaximized);
    cb1->show();
    btnNewReportStyle->show();
}

vp::legacy::RprQueryInput TFFilitre::queryInput() const
{
    // Rows without a field are passed on too, so input.rows has RowCount entries in form order.
    // Field names are trimmed, while first and last values go on exactly as typed.
    vp::legacy::RprQueryInput input;
    for (int i = 0; i < RowCount; ++i) {
        vp::legacy::RprCriterion row;
        row.field = TableCB.at(i)->currentText().trimmed();
        row.first = EDeger.at(i)->text();
        row.last = EDegerS.at(i)->text();
        row.orConnector = RGBaglac.at(i)->currentIndex() == 1;
        row.locked = !TableCB.at(i)->isEnabled();
        input.rows << row;
    }
    input.extraCondition = EkWhere->text();
    input.groupField = GruplaE->currentText().trimmed();
    input.orderField = OrderByEdit->currentText().trimmed();
    return input;
}

void TFFilitre::RaporlaClick()
{
    // On the design tab the button saves; the reload afterwards makes m_report and the criteria
    // follow the text just written.
    if (m_designPage) {
        if (!m_sdm.ConfirmMessage(u"Rapor Tasarımında Değişiklikleri kaydetmek İstiyor musunuz"_s))
            return;
        cb1->setChecked(false);
        saveDesignText();
        m_sdm.ShowMessageForm(u"Yaptığınız Değişiklikler Kaydedildi."_s);
        LoadRprFile();
        return;
    }
    // The condition is built before the query runs. Building may leave another order field than
    // the one typed, and the box is then corrected to show it.
    m_report->BuildRprWhere(queryInput());
    if (m_report->orderField != OrderByEdit->currentText().trimmed())
        OrderByEdit->setEditText(m_report->orderField);
    const int kind = outputKind();
    // Outputs set by a caller through setOutputs win. Without them the program's own screens are
    // made on the first run and kept for later ones; m_ownOutputs owns them and m_outputs just
    // points to them.
    if (!m_outputs) {
        m_ownOutputs = std::make_unique<ScreenReportOutputs>(m_sdm, dictionary(), this);
        m_outputs = m_ownOutputs.get();
    }
    m_report->showChart = [this](TDDSet &set) { openChartForm(m_sdm, dictionary(), set); };
    m_report->showResult = [this](TDDSet *set) { cxStdGrid->setDataSet(set); };
    // The line count is handled for the kinds other than the chart and the two Fast Report ones.
    // It is stored before the run and read back after it, so the box ends up showing the stored
    // value.
    const bool text = kind != vp::legacy::KindChart && kind != vp::legacy::KindFastReport
        && kind != vp::legacy::KindFastReport3;
    if (text)
        m_sdm.WriteComputerConfigValue(LinesSection, LinesKey, ESS->text().trimmed());
    m_sdm.BeginWaitCursor();
    // The destructor ends the wait cursor on every way out of the method, including an exception
    // from RunRprQuery.
    struct Restore
    {
        TFSDM &sdm;
        ~Restore() { sdm.EndWaitCursor(); }
    } restore { m_sdm };
    m_report->RunRprQuery(kind, *m_outputs);
    if (text)
        ESS->setText(m_sdm.ReadComputerConfigValue(LinesSection, LinesKey, u"75"_s));
}

// Overwrites the report file with the editor text. The editor separates lines with a bare line
// feed; the file gets CR LF between lines and one more at the end, so two lines A and B are
// written as A, CR LF, B, CR LF.
void TFFilitre::saveDesignText()
{
    QStringList lines = MMTasarim->toPlainText().split(u'\n');
    const QString text = lines.join(u"\r\n"_s) + u"\r\n"_s;
    QFile f(m_report->RprFullPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw vp::ReportError(u"Dosya yazılamadı: "_s + m_report->RprFullPath);
    if (m_fileHadBom)
        f.write("\xEF\xBB\xBF" + text.toUtf8());
    else
        f.write(vp::print::encode(text, "CP1254"));
}

QString TFFilitre::twinPath() const
{
    return vp::resolvePathNoCase(m_sdm.Fr3Folder(), m_report->twinDesignName());
}

void TFFilitre::BDizaynClick()
{
    const QString twin = m_report->twinDesignName();
    // The list right is demanded only when the setting is 1, and it is checked against the name of
    // the design, not of the report file.
    if (m_sdm.ReadConfigValue(
            u"Raporlar"_s, u"Menudeki Raporlar Liste Yetkisi Ile Sinirli"_s, u"0"_s)
            == u"1"_s
        && !HasListRight(m_sdm, vp::loginRightsCode(), twin))
        m_sdm.AbortWithMessage(
            twin + m_sdm.TranslateText(u" raporunu almaya yetkili degilsiniz."_s, true));
    auto *runners = vp::fastreport::ReportRunners::current();
    // q belongs to the module and is not local to this form, so whatever it had open is closed
    // before it takes the report's SQL. The design reaches it under the name frDB.
    TDDSet &q = m_sdm.q;
    q.close();
    q.setCommandText(m_report->RprSql);
    TFFastReport3 form(m_sdm, runners ? runners->host().frontEnd() : nullptr);
    form.bindDataSet(u"frDB"_s, &q);
    const QString path = twinPath();
    if (QFileInfo::exists(path)) {
        QString error;
        if (!form.LoadFromFile(path, &error))
            m_sdm.AbortWithMessage(error);
    } else {
        // Without a design file the built-in one is saved under the expected name and loaded from
        // there, so both branches leave the form with a design read from path. Detail queries are
        // bound after that.
        QDir().mkpath(m_sdm.Fr3Folder());
        form.LoadBuiltInDesign();
        form.SaveToFile(path);
        form.LoadFromFile(path);
        m_sdm.ShowMessageForm(
            u"Dizayn Dosyası Yaratıldı ; Rapor İçin FSDM.q tablosunu kullanınız..."_s);
    }
    if (runners)
        runners->bindDetailQueries(form);
    m_sdm.EndWaitCursor();
    form.DesignReport();
    vp::reportState().ReportCriteriaText.clear();
    vp::reportState().ReportHeadingText.clear();
}

void TFFilitre::GroupBox7Click() { openDesignerForm(m_sdm, dictionary(), m_report->RprFullPath); }

void TFFilitre::SpeedButton1Click()
{
    if (!m_sdm.AskSystemPassword())
        return;
    // The rights screen opens filtered to this report; the file name is quoted because the filter
    // is SQL text.
    m_sdm.openFormByClassName(
        u"TFYetkiTDev"_s, 0, false, u"FORM="_s + vp::sql::quotedSqlText(m_report->fileName()));
}

void TFFilitre::BitBtn1Click()
{
    if (!m_sdm.ConfirmMessage(u"Seçtiğiniz Rapor Raporlar Menüsüne Eklenecek ; Emin misiniz ?"_s))
        return;
    const QString menu = m_sdm.startup.reportMenuFile;
    QDir().mkpath(QFileInfo(menu).path());
    QFile f(menu);
    // A menu line has the form title=file, for example Stok Listesi=stok.rpr, so a report without
    // a title is listed under its file name. The file is opened for appending: earlier lines stay,
    // and adding a report twice gives two lines.
    const QString title = m_report->RprTitle.trimmed().isEmpty() ? m_report->fileName()
                                                                 : m_report->RprTitle.trimmed();
    if (!f.open(QIODevice::Append))
        throw vp::ReportError(u"Dosya yazılamadı: "_s + menu);
    f.write(vp::print::encode(title + u'=' + m_report->fileName() + u"\r\n"_s, "CP1254"));
    f.close();
    m_sdm.ShowMessageForm(u"Seçtiğiniz Rapor Raporlar Menüsüne Eklendi."_s);
}

void TFFilitre::btnDownloadClick()
{
    if (!m_sdm.ConfirmMessage(u"Dosya Nemra Veritak sitesinden güncellenecek. Emin misiniz?"_s))
        return;
    auto *runners = vp::fastreport::ReportRunners::current();
    if (!runners)
        return;
    // Report and design go in one request, separated by a semicolon, each as folder, backslash and
    // file name. The load that follows brings the form up to the content now on disk.
    runners->host().downloadFtpFiles(runners->RprFolderName() + u'\\' + m_report->fileName() + u';'
        + runners->Fr3FolderName() + u'\\' + m_report->twinDesignName());
    LoadRprFile();
}

void TFFilitre::btnUploadClick()
{
    if (!vp::fastreport::AskReportUploadCode(m_sdm))
        return;
    auto *runners = vp::fastreport::ReportRunners::current();
    if (!runners)
        return;
    QString files = runners->RprFolderName() + u'\\' + m_report->fileName();
    if (QFileInfo::exists(twinPath()))
        files += u';' + runners->Fr3FolderName() + u'\\' + m_report->twinDesignName();
    runners->host().uploadFtpFiles(files);
}

void TFFilitre::btnNewReportStyleClick() { OpenRprInReportingTool(m_sdm, m_report->RprFullPath); }

void TFFilitre::BtnCopyClick(int row)
{
    EDegerS.at(row)->setText(EDeger.at(row)->text());
    EDegerS.at(row)->setFocus();
}

void TFFilitre::TableCB0Change()
{
    // An earlier list is dropped first, so it disappears as soon as the field is no longer DEPADI.
    // This also runs when LoadRprFile sets the text, since currentTextChanged does not tell code
    // from typing.
    if (depList) {
        depList->deleteLater();
        depList = nullptr;
    }
    if (m_report->RprTitle.trimmed() == u"AYLIK DEVAM CIZELGESI RAPORU"_s
        || TableCB.at(0)->currentText() != u"DEPADI"_s)
        return;
    auto set = m_sdm.OpenQueryOnConnection(u"SELECT * FROM [PDEPARTMAN]"_s);
    auto *list = new QListWidget(Rapor);
    list->setObjectName(u"DepList"_s);
    for (set->first(); !set->atEnd(); set->next())
        list->addItem(set->fieldByName(u"DEPADI"_s).AsString());
    // The list is placed by hand, outside the layout, right under the first value edit. The top
    // moves down by the edit's height and the bottom by 200, so the list is 200 high whatever the
    // edit: 24 - 24 + 200.
    list->setGeometry(EDeger.at(0)->geometry().adjusted(0, EDeger.at(0)->height(), 0, 200));
    list->show();
    list->raise();
    depList = list;
    connect(list, &QListWidget::itemDoubleClicked, this, [this, list](QListWidgetItem *item) {
        EDeger.at(0)->setText(item->text());
        // The added full stop makes a last value that sorts behind the name itself: choosing DEPO
        // fills in DEPO as first value and DEPO with a full stop as last.
        EDegerS.at(0)->setText(item->text() + u'.');
        // The list is still emitting its own signal here, so it may not be deleted at once.
        // Resetting depList keeps TableCB0Change from touching it later.
        list->deleteLater();
        depList = nullptr;
    });
}

// Up and Down are taken even when there is nothing to step to. Left and Right pass through and
// keep the name label; other keys pass through but clear it, since the name may no longer fit the
// value being typed.
bool TFFilitre::EDegerKeyDown(QLineEdit *edit, int key)
{
    const int row
        = EDeger.indexOf(edit) >= 0 ? int(EDeger.indexOf(edit)) : int(EDegerS.indexOf(edit));
    if (row < 0)
        return false;
    QLabel *label = EDeger.contains(edit) ? EDegerAdi.at(row) : EDegerSAdi.at(row);
    const QString field = TableCB.at(row)->currentText().trimmed();
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        return false;
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        label->clear();
        return false;
    }
    if (field.isEmpty())
        return true;
    if (m_report->fieldKind(field) == vp::legacy::RprFieldKind::Date) {
        // Empty or unreadable text counts from today, so Up gives yesterday and Down tomorrow.
        // From 01.03.2024, Up writes 29.02.2024 and the label reads 29.02.2024 Perşembe.
        QDate day = QDate::fromString(edit->text().trimmed(), u"dd.MM.yyyy"_s);
        if (edit->text().trimmed().isEmpty() || !day.isValid())
            day = QDate::currentDate();
        day = day.addDays(key == Qt::Key_Up ? -1 : 1);
        edit->setText(day.toString(u"dd.MM.yyyy"_s));
        label->setText(day.toString(u"dd.MM.yyyy"_s) + u' ' + weekdayName(day));
        return true;
    }
    // For other field kinds the report supplies the neighbouring value, the flag telling Up from
    // Down. Without a neighbour the edit and its label stay as they were.
    const auto found = m_report->neighbourValue(field, edit->text(), key == Qt::Key_Up);
    if (found.found) {
        edit->setText(found.value);
        label->setText(found.name);
    }
    return true;
}

bool TFFilitre::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (edit && (EDeger.contains(edit) || EDegerS.contains(edit))) {
            // taken stays false when the handler throws, so the key then goes on to the base class
            // like one that was not handled.
            bool taken = false;
            runUserAction(m_sdm.ui(),
                [&] { taken = EDegerKeyDown(edit, static_cast<QKeyEvent *>(event)->key()); });
            if (taken)
                return true;
        }
    }
    return TFormML::eventFilter(watched, event);
}

} // namespace vp::gui
