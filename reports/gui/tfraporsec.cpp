/*
 * Lets the user pick one of a list screen's report designs and have it shown, printed or mailed,
 * and manages the design files behind it. receiveListReport must come first: it binds the list
 * screen's datasets to a new report object and builds the chooser on it, and until then the
 * handlers find no m_chooser and do nothing. Button clicks go through run, which calls a handler
 * that passes the work to the chooser, and handlers that change the folder then call refreshFiles.
 * The chosen file name in the chooser and the current row of RFLB are kept in step by RFLBChange
 * and refreshFiles. ListGridRows gives the chooser access to the selected rows of a grid.
 */
#include "reports/gui/tfraporsec.h"

#include "core/loginstate.h"
#include "core/tddset.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/listgrid.h"
#include "reports/fastreport/tffastreport3.h"
#include "reports/gui/screenreports.h"
#include "reports/gui/tprncombobox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ---- the rows of a list grid -------------------------------------------------------------

QList<int> ListGridRows::selectedRows() const { return m_grid->selectedRows(); }

// Prefers the view's current index and falls back to the dataset's current row when the view has
// none. The result is -1 when there is no dataset, or when it is closed or empty, so callers must
// test for it before using the row.
int ListGridRows::focusedRow() const
{
    const QModelIndex current = m_grid->view()->currentIndex();
    if (current.isValid())
        return current.row();
    const TDDSet *set = dataSet();
    return set && set->isActive() && !set->isEmpty() ? set->currentRow() : -1;
}

void ListGridRows::selectRow(int row)
{
    QTableView *view = m_grid->view();
    if (!view->model() || !view->selectionModel())
        return;
    // Select without Clear adds the row to those already selected, and the Rows flag extends the
    // single index of column 0 to the whole row.
    view->selectionModel()->select(
        view->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Moves the dataset's current row and leaves the view's selection alone; a missing or closed
// dataset is ignored.
void ListGridRows::makeCurrent(int row)
{
    if (TDDSet *set = dataSet(); set && set->isActive())
        set->setCurrentRow(row);
}

TDDSet *ListGridRows::dataSet() const { return m_grid->dataSet(); }

// ---- the chooser ---------------------------------------------------------------------------

TFRaporSec::TFRaporSec(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(module, dictionary, parent)
{
    setObjectName(u"FRaporSec"_s);
    setWindowTitle(u"Rapor Seç"_s);
    setSizeGripEnabled(true);
    BtnPost->hide();

    const auto button = [this](QWidget *parent, const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(name);
        return b;
    };
    TasPanel = new QWidget(Panel3);
    TasPanel->setObjectName(u"TasPanel"_s);
    btnyeni = button(TasPanel, u"btnyeni"_s, u"Yeni Rapor"_s);
    btntasarla = button(TasPanel, u"btntasarla"_s, u"Tasarla"_s);
    btnkopyala = button(TasPanel, u"btnkopyala"_s, u"Kopyala"_s);
    btnraporsil = button(TasPanel, u"btnraporsil"_s, u"Rapor Sil"_s);
    btnaddegistir = button(TasPanel, u"btnaddegistir"_s, u"Ad Değiştir"_s);
    btnguncelle = button(TasPanel, u"btnguncelle"_s, u"Güncelle"_s);
    btnUpload = button(TasPanel, u"btnUpload"_s, u"&Upload"_s);
    auto *tasLayout = new QHBoxLayout(TasPanel);
    tasLayout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b :
        { btnyeni, btntasarla, btnkopyala, btnraporsil, btnaddegistir, btnguncelle, btnUpload })
        tasLayout->addWidget(b);

    RFLB = new QListWidget(Panel3);
    RFLB->setObjectName(u"RFLB"_s);
    CBPrinter = new TPrnComboBox(Panel3);
    CBPrinter->setObjectName(u"CBPrinter"_s);
    // Turns typing back on, since TPrnComboBox switches it off in its constructor. The box is not
    // bound to a setting here, so picking a printer stores nothing; that takes SpeedButton1.
    CBPrinter->setEditable(true);
    SpeedButton1 = new QToolButton(Panel3);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"Seçilen Yazıcıyı Sabitle"_s);
    btnekran = button(Panel3, u"btnekran"_s, u"&Ekran"_s);
    btnekran->setDefault(true);
    SBYazdir = button(Panel3, u"SBYazdir"_s, u"&Yazıcı"_s);
    SBMail = button(Panel3, u"SBMail"_s, u"E-&Mail"_s);

    auto *printer = new QHBoxLayout;
    printer->addWidget(CBPrinter, 1);
    printer->addWidget(SpeedButton1);
    auto *outputs = new QHBoxLayout;
    outputs->addWidget(btnekran);
    outputs->addWidget(SBYazdir);
    outputs->addWidget(SBMail);
    auto *layout = new QVBoxLayout(Panel3);
    layout->addWidget(TasPanel);
    layout->addWidget(RFLB, 1);
    layout->addLayout(printer);
    layout->addLayout(outputs);

    // Sends each click through run, so a handler is called only while there is a module.
    const auto wire = [this](QAbstractButton *b, void (TFRaporSec::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { run(handler); });
    };
    wire(btnekran, &TFRaporSec::btnekranClick);
    wire(SBYazdir, &TFRaporSec::SBYazdirClick);
    wire(SBMail, &TFRaporSec::SBMailClick);
    wire(btnyeni, &TFRaporSec::YeniRaporExecute);
    wire(btntasarla, &TFRaporSec::TasarimExecute);
    wire(btnkopyala, &TFRaporSec::KopyalaExecute);
    wire(btnraporsil, &TFRaporSec::RaporSilExecute);
    wire(btnaddegistir, &TFRaporSec::YenidenAdlandirExecute);
    wire(btnguncelle, &TFRaporSec::btnguncelleClick);
    wire(btnUpload, &TFRaporSec::btnUploadClick);
    wire(SpeedButton1, &TFRaporSec::PrnYaziciSabitleExecute);
    connect(RFLB, &QListWidget::currentRowChanged, this, [this] { run(&TFRaporSec::RFLBChange); });
    connect(
        RFLB, &QListWidget::itemDoubleClicked, this, [this] { run(&TFRaporSec::btnekranClick); });

    // Created only with a module. A chooser also needs one, so wherever m_chooser is set, m_host
    // can be dereferenced.
    if (module)
        m_host = std::make_unique<vp::gui::ScreenReportRunnerHost>(*module, dictionary, this);
}

// Defined here because the header only forward-declares the host and report classes, and
// unique_ptr needs the complete types to delete them.
TFRaporSec::~TFRaporSec() = default;

void TFRaporSec::run(void (TFRaporSec::*handler)())
{
    if (TFSDM *m = module())
        vp::runUserAction(m->ui(), [this, handler] { (this->*handler)(); });
}

void TFRaporSec::receiveListReport(const vp::gui::ListReportRequest &request)
{
    TFSDM *m = module();
    if (!m)
        return;
    // The old chooser was built on the old report object, so it has to go before the next line
    // replaces that object.
    m_chooser.reset();
    m_report = std::make_unique<TFFastReport3>(*m, m_host->frontEnd());
    m_report->bindDataSet(u"frDB"_s, request.list);
    m_report->bindDataSet(u"frDB2"_s, request.record);
    m_report->bindDataSet(u"frDB3"_s, request.detail);
    m_report->bindDataSet(u"frDB4"_s, request.balance);
    if (m->tSube.isActive())
        m_report->bindDataSet(u"Subeler"_s, &m->tSube);
    m_report->designerFolder = request.folder;
    m_chooser = std::make_unique<vp::fastreport::ReportChooser>(*m, *m_report, request.folder);
    m_master = request.listView ? std::make_unique<ListGridRows>(request.listView) : nullptr;
    m_detail = request.recordView ? std::make_unique<ListGridRows>(request.recordView) : nullptr;
    // The chooser gets plain pointers while this form keeps ownership; either is null when the
    // request brought no such view.
    m_chooser->master = m_master.get();
    m_chooser->detail = m_detail.get();
    refreshFiles();
    if (RFLB->count() > 0)
        RFLB->setCurrentRow(0);
}

// Rebuilds the list from the folder and selects the earlier file by exact name. If that name is
// gone, for example after a delete, the first file becomes the chosen one; with an empty folder
// the chosen name stays empty.
void TFRaporSec::refreshFiles()
{
    if (!m_chooser)
        return;
    const QString chosen = m_chooser->chosenFile;
    // Without the blocker, clearing and filling the list would fire RFLBChange and overwrite
    // chosenFile. That is also why chosenFile is set by hand below when the first row is taken.
    const QSignalBlocker block(RFLB);
    RFLB->clear();
    RFLB->addItems(m_chooser->files());
    const QList<QListWidgetItem *> found = RFLB->findItems(chosen, Qt::MatchExactly);
    if (!chosen.isEmpty() && !found.isEmpty()) {
        RFLB->setCurrentItem(found.first());
    } else {
        m_chooser->chosenFile.clear();
        if (RFLB->count() > 0) {
            RFLB->setCurrentRow(0);
            m_chooser->chosenFile = RFLB->item(0)->text();
        }
    }
}

bool TFRaporSec::LoadSelectedReport() { return m_chooser && m_chooser->LoadSelectedReport(); }

void TFRaporSec::FormShow()
{
    TFSimple::FormShow();
    RFLB->setFocus();
    if (m_chooser)
        btnguncelle->setToolTip(
            m_chooser->relativeFolder() + u" Dizinindeki dosyalar gunceller."_s);
    if (module())
        vp::runUserAction(module()->ui(), [this] { selectStoredPrinter(); });
    // Below level 5 the design buttons are hidden and the window gives up their height, though
    // never going under its minimum: 500 high with a 30 high panel becomes 470. The isVisible test
    // keeps a later FormShow from shrinking the window again.
    if (vp::loginState().rightLevel < 5 && TasPanel->isVisible()) {
        const int height = TasPanel->sizeHint().height();
        TasPanel->hide();
        resize(width(), std::max(minimumSizeHint().height(), this->height() - height));
    }
}

// A stored printer that is listed gets selected. One that is not listed, or none at all while
// printers are kept per report, leaves nothing selected, so no other printer is offered in its
// place. In the remaining case the present selection stays.
void TFRaporSec::selectStoredPrinter()
{
    if (!m_chooser)
        return;
    const QString stored = m_chooser->storedPrinter();
    const int at = CBPrinter->findText(stored);
    if (!stored.isEmpty() && at >= 0)
        CBPrinter->setCurrentIndex(at);
    else if (!stored.isEmpty() || m_chooser->perReportPrinters())
        CBPrinter->setCurrentIndex(-1);
}

void TFRaporSec::RFLBChange()
{
    if (!m_chooser)
        return;
    QListWidgetItem *item = RFLB->currentItem();
    // Set before storedPrinter is asked below, so that the answer can follow the new file. An
    // empty list has no current item and gives an empty name.
    m_chooser->chosenFile = item ? item->text() : QString();
    if (m_chooser->perReportPrinters()) {
        const QString stored = m_chooser->storedPrinter();
        const int at = CBPrinter->findText(stored);
        // Unlike selectStoredPrinter, this leaves the box as it is when no listed printer is
        // stored.
        if (!stored.isEmpty() && at >= 0)
            CBPrinter->setCurrentIndex(at);
    }
}

void TFRaporSec::btnekranClick()
{
    if (m_chooser)
        m_chooser->showReports();
}

void TFRaporSec::SBYazdirClick()
{
    // Passes the text of the box and not an item, so a typed name that is not in the list gets
    // through as well.
    if (m_chooser)
        m_chooser->printReports(CBPrinter->currentText());
}

void TFRaporSec::SBMailClick()
{
    if (m_chooser)
        m_chooser->mailReports(CBPrinter->currentText());
}

void TFRaporSec::BtnVazgecClick()
{
    TFSimple::BtnVazgecClick();
    close();
}

void TFRaporSec::TasarimExecute()
{
    if (m_chooser)
        m_chooser->design();
}

void TFRaporSec::YeniRaporExecute()
{
    if (!m_chooser)
        return;
    m_chooser->newDesign();
    refreshFiles();
}

void TFRaporSec::KopyalaExecute()
{
    if (!m_chooser)
        return;
    m_chooser->copyChosen();
    refreshFiles();
}

void TFRaporSec::RaporSilExecute()
{
    if (!m_chooser)
        return;
    m_chooser->deleteChosen();
    refreshFiles();
}

void TFRaporSec::YenidenAdlandirExecute()
{
    if (!m_chooser)
        return;
    // The refresh selects whatever name chosenFile holds after the rename if the folder lists it,
    // and the first file otherwise.
    m_chooser->renameChosen();
    refreshFiles();
}

void TFRaporSec::btnguncelleClick()
{
    if (!m_chooser)
        return;
    m_chooser->downloadFolder(*m_host);
    refreshFiles();
}

void TFRaporSec::btnUploadClick()
{
    if (m_chooser)
        m_chooser->uploadChosen(*m_host);
}

void TFRaporSec::PrnYaziciSabitleExecute()
{
    if (m_chooser)
        m_chooser->fixPrinter(CBPrinter->currentText());
}
