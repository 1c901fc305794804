/*
 * Runs three Park list screens for invoices: one over existing invoices with an editable record
 * page, and two whose rows are turned into new invoices. A menu command passes through runAction
 * to a click method, which reads ids from the grid, hands them to the form's ParkFaturalari object
 * and, where rows may have changed, queries the list again. The record page edits its own copy of
 * an invoice, so the list's dataset is put back to browsing before the page is loaded. The sign of
 * CARIID separates agencies (positive) from guests (negative), and several commands branch on it.
 */
#include "park/gui/faturascreens.h"

#include "core/formrights.h"
#include "core/tfsdm.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/model/efschema.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "park/faturayazdir.h"
#include "park/gui/efaturamodulu.h"
#include "park/gui/faturakayit.h"
#include "park/tfdm.h"
#include "reports/fastreport/reportrunners.h"

#include <QAction>
#include <QActionGroup>
#include <QColor>
#include <QDateEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;
using vp::DataSetState;

namespace vp::gui {

void registerParkInvoiceScreens(FormRegistry &registry)
{
    addModuleForm<TFPFatura>(registry, u"TFPFatura"_s);
    addModuleForm<TFFaturalanmamisHarcamalar>(registry, u"TFFaturalanmamisHarcamalar"_s);
    addModuleForm<TFFTAcenta>(registry, u"TFFTAcenta"_s);
}

} // namespace vp::gui

// FDM is dereferenced here, so it must be set before a form of this family is created. The menu is
// made in this constructor because the derived constructors fill it through command().
TFParkFaturaListesi::TFParkFaturaListesi(
    TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
    , m_faturalar(std::make_unique<vp::park::ParkFaturalari>(*FDM))
{
    menu = new QMenuBar(this);
    menu->setObjectName(u"MainMenu"_s);
    m_faturalar->hazirla();
}

// Builds a named action whose trigger runs body inside runAction, and returns it so that the
// caller can disable or hide it. The body is copied into the connection, so it may outlive the
// calling constructor, but whatever it captures must live as long as the form.
QAction *TFParkFaturaListesi::command(const QString &name, const QString &caption,
    const QKeySequence &key, const std::function<void()> &body)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    connect(a, &QAction::triggered, this, [this, body] { runAction(body); });
    menu->addAction(a);
    // The form carries the action as well as the menu, because a Qt shortcut works through the
    // widgets its action was added to. F5 and F6 therefore do not depend on the menu bar alone.
    QWidget::addAction(a);
    return a;
}

void TFParkFaturaListesi::reopenList()
{
    // The rows changed in the database: the list is read again, not only shown again.
    tDBG.close();
    OpenList();
}

// Looks the column up by name without regard to case, then reads it row by row without moving the
// dataset's cursor. An unknown field or a closed list gives an empty result. With rows 2 and 5
// selected it returns two values in the order the grid reports them; with none selected and row 3
// focused it returns the one value of row 3. A value that is not a number becomes 0, and equal
// values are kept.
QList<int> TFParkFaturaListesi::selectedIds(const QString &field)
{
    int index = -1;
    for (int i = 0; i < tDBG.fieldCount(); ++i)
        if (tDBG.field(i).FieldName.compare(field, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0 || !tDBG.isActive())
        return {};
    QList<int> rows = DBG->selectedRows();
    if (rows.isEmpty() && tDBG.currentRow() >= 0)
        rows << tDBG.currentRow();
    QList<int> ids;
    for (int r : std::as_const(rows))
        ids << tDBG.valueAt(r, index).toInt();
    return ids;
}

// --- The invoice list -------------------------------------------------------------------------

namespace {

/// Paints the invoice list's rows in the colour of their state.
class InvoiceRowDelegate : public QStyledItemDelegate
{
public:
    InvoiceRowDelegate(TFPFatura &form)
        : QStyledItemDelegate(&form)
        , m_form(form)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call comes first because it fills the option from the model, the background
        // brush included, and would overwrite a colour set before it.
        QStyledItemDelegate::initStyleOption(option, index);
        // The view's row number is used as the dataset's row number, so both must keep the same
        // order. The colour arrives without its prefix: "FFCC00" would become "#FFCC00", while an
        // empty text leaves the normal background.
        const QString colour = m_form.rowColour(index.row());
        if (!colour.isEmpty())
            option->backgroundBrush = QColor(u'#' + colour);
    }

private:
    TFPFatura &m_form;
};

} // namespace

TFPFatura::TFPFatura(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkFaturaListesi(module, dictionary, parent)
{
    setObjectName(u"FOTELFATURA"_s);
    setWindowTitle(u"Park Fatura Listesi"_s);
    // The e-invoice or e-archive decision of the records reads the working method.
    try {
        // An invalid setting is reported in a message and construction goes on, so the list can
        // still be opened. Other exception types are not caught here.
        vp::park::ReadEInvoiceWorkingMethod(module);
    } catch (const std::invalid_argument &e) {
        module.ShowMessageForm(QString::fromStdString(e.what()));
    }
    tDBG.eTableName = u"OTEL_FATURA"_s;
    tDBG.eOrder = u"FATID DESC"_s;
    setDesignDateField(u"TARIH"_s);
    setFieldLabel(u"FATNO"_s, u"Fatura No"_s);
    setFieldLabel(u"UNVANI"_s, u"Ünvanı"_s);
    setFieldLabel(u"TARIH"_s, u"Tarih"_s);
    setFieldLabel(u"GTOPLAM"_s, u"Genel Toplam"_s);

    QAction *iptal
        = command(u"BtnFaturaIptal"_s, u"Faturayı İPTAL Et"_s, {}, [this] { FaturaIptalClick(); });
    // Without the right the command stays visible in the menu but cannot be triggered.
    iptal->setEnabled(vp::hasLoginFormRight(module, u"Fatura Iptal"_s, 3));
    command(u"BtnErpAktar"_s, u"Fatura ERP Aktarım"_s, {}, [this] { ErpAktarClick(false); });
    command(u"BtnErpAktarTL"_s, u"Fatura ERP Aktarım TL"_s, {}, [this] { ErpAktarClick(true); });
    command(u"BtnErpIptal"_s, u"ERP Aktarımı İptal Et"_s, {}, [this] { ErpIptalClick(); });
    command(u"BtnBavelIptal"_s, u"BAVEL Aktarım İptal"_s, {}, [this] { BavelIptalClick(); });
    command(u"BtnLogoAktar"_s, u"LOGO XML Aktarım"_s, {}, [this] { LogoAktarClick(); });
    command(u"BtnEFaturaAktif"_s, u"E-Fatura Gönderimi Aktif"_s, {}, [this] {
        EFaturaGonderimAktifClick();
    })->setVisible(false);
    command(u"BtnEFaturaIade"_s, u"E-Fatura İadesi Kesildi"_s, {}, [this] {
        EFaturaIadeClick();
    })->setVisible(false);
    command(u"BtnEFaturaBakim"_s, u"E-Fatura Bakım Yap"_s, {}, [this] { EFaturaBakimClick(); });
    command(u"BtnEFaturaFirmalari"_s, u"E-Fatura Firmaları"_s, {},
        [this] { sdm().openFormByClassName(u"TFEFaturaFirma"_s, 0, false); });
    command(
        u"BtnTopluYazdir"_s, u"Seçilmiş Faturaları Yazdır"_s, {}, [this] { TopluYazdirClick(); });
    // The record page holds the invoice as one value and saves it through the invoice rules; the
    // list's dataset never edits an invoice itself.
    m_kayit = new InvoiceRecordPage(
        module, faturalar(), [this](const std::function<void()> &body) { runAction(body); }, LC);
    LCLayout->addWidget(m_kayit);
    LC->show();
    connect(m_kayit->saveButton, &QPushButton::clicked, this,
        [this] { runAction([this] { KaydetClick(); }); });
    connect(m_kayit->cancelButton, &QPushButton::clicked, this,
        [this] { runAction([this] { BtnVazgecClick(); }); });
    // The action comes from the base form and may be absent. Its existing connections to this form
    // are dropped first; otherwise one click would run both the inherited insert and newInvoice.
    if (QAction *ekle = action(u"AEkle"_s)) {
        ekle->disconnect(this);
        connect(ekle, &QAction::triggered, this, [this] { runAction([this] { newInvoice(); }); });
    }
    // The kind tabs over the list; the e-invoice tab lists by the pressed status button.
    TabTuru = new QTabBar(TSG);
    TabTuru->setObjectName(u"TabTuru"_s);
    // The order of these captions matters, because the tab's index is what selects the list
    // condition. Counting from 0, "E-Fatura" is tab 7, the number tested in the handler below.
    for (const QString &t : { u"Hepsi"_s, u"Acenta"_s, u"Münferit"_s, u"Y.Münferit"_s, u"Üye"_s,
             u"Harcama"_s, u"İptal"_s, u"E-Fatura"_s })
        TabTuru->addTab(t);
    static_cast<QVBoxLayout *>(TSG->layout())->insertWidget(0, TabTuru);
    auto *eBar = new QToolBar(u"E-Fatura"_s, TSG);
    eBar->setObjectName(u"BMBarEfatura"_s);
    // The bar belongs to the e-invoice module, which attaches it.
    eBar->hide();
    static_cast<QVBoxLayout *>(TSG->layout())->insertWidget(1, eBar);
    // A QActionGroup is exclusive by default, so pressing one status button releases the one
    // pressed before. Each button's position in eFaturaDurumlari is the status index that
    // tDBGBeforeOpen passes on.
    auto *group = new QActionGroup(this);
    for (const QString &t : { u"Gönderilmemiş"_s, u"Cevap Bekleyen"_s, u"Reddedilmiş"_s,
             u"Kabul Edilmiş"_s, u"Tümü"_s }) {
        QAction *a = eBar->addAction(t);
        a->setCheckable(true);
        a->setEnabled(false);
        group->addAction(a);
        eFaturaDurumlari << a;
        connect(a, &QAction::triggered, this, [this] { runAction([this] { reopenList(); }); });
    }
    // The starting choice is "Tümü", index 4, the same value tDBGBeforeOpen assumes when it finds
    // no pressed button. setChecked does not emit triggered, so no query runs here.
    eFaturaDurumlari.last()->setChecked(true);
    // Connected after the tabs are added, since the first tab added to an empty QTabBar becomes
    // current and emits this signal. The status buttons work on tab 7 alone, and a list that is
    // not open yet is not opened by a tab change.
    connect(TabTuru, &QTabBar::currentChanged, this, [this](int tab) {
        for (QAction *a : std::as_const(eFaturaDurumlari))
            a->setEnabled(tab == 7);
        runAction([this] {
            if (tDBG.isActive())
                reopenList();
        });
    });
    DBG->view()->setItemDelegate(new InvoiceRowDelegate(*this));

    command(u"BtnAcentaFaturasi"_s, u"Acenta Faturası Hazırla"_s, QKeySequence(Qt::Key_F5),
        [this] { AcentaFaturasiClick(); });
    command(u"BtnFolyoSayac"_s, u"Son Folyo Fatura No Sayacını Kaydet"_s, {},
        [this] { SayacKaydetClick(true); });
    command(u"BtnAcentaSayac"_s, u"Son Acenta Fatura No Sayacını Kaydet"_s, {},
        [this] { SayacKaydetClick(false); });
    command(
        u"BtnPosAdisyon"_s, u"POS Adisyon Faturalarını Oku"_s, {}, [this] { PosAdisyonClick(); });
    command(u"BtnTopluFaturalama"_s, u"Toplu Faturalama"_s, {}, [this] { TopluFaturalamaClick(); });
    command(u"Btn2FaturaBilgileri"_s, u"2. Fatura Bilgilerinden Oku"_s, {},
        [this] { IkinciFaturaBilgileriClick(); });
    command(u"BtnAcentaBilgileri"_s, u"Acenta Bilgilerinden Oku"_s, {},
        [this] { AcentaBilgileriClick(); });
    command(u"BtnMisafirBilgileri"_s, u"Misafir Bilgilerinden Oku"_s, {},
        [this] { MisafirBilgileriClick(); });
    command(u"BtnMisafirKarti"_s, u"Misafir Kartını Göster"_s, {}, [this] { MisafirKartiClick(); });
    command(u"BtnCariYenile"_s, u"Fatura Cari Bilgileri Yenile"_s, {},
        [this] { CariBilgileriYenileClick(); });
    command(u"BtnCari"_s, u"Cari"_s, {}, [this] { CariClick(); });
    command(u"BtnCariYok"_s, u"Yok"_s, {}, [this] { CariYokClick(); });
    command(u"BtnMisafirCari"_s, u"&2 Misafir"_s, {}, [this] { MisafirCariClick(); });
    // The list's delete goes through the invoices' own deletion, which frees what they billed.
    if (QAction *sil = action(u"ASil"_s)) {
        sil->disconnect(this);
        connect(
            sil, &QAction::triggered, this, [this] { runAction([this] { FaturaSilClick(); }); });
    }
}

void TFPFatura::FaturaIptalClick()
{
    const QList<int> ids = selectedIds(u"FATID"_s);
    if (ids.isEmpty())
        return;
    // One invoice is cancelled per call: with several rows selected, the first id is taken. The
    // list is read again only when iptalEt reports success.
    if (faturalar().iptalEt(ids.first()))
        reopenList();
}

void TFPFatura::EFaturaIadeClick()
{
    const QList<int> ids = selectedIds(u"FATID"_s);
    if (!ids.isEmpty() && faturalar().eFaturaIadesi(ids.first()))
        reopenList();
}

void TFPFatura::FaturaSilClick()
{
    const QList<int> ids = selectedIds(u"FATID"_s);
    if (ids.isEmpty())
        sdm().ShowMessageAndAbort(u"Kayıt Yok!"_s);
    // The ids are collected before the question and the same list goes to sil, so the number the
    // user confirms matches what is handed over. Three selected rows give a question starting with
    // "3 ".
    const QString question = QString::number(ids.size()) + u' '
        + sdm().TranslateText(u"Adet Seçili Kayıt Silinecektir. Emin misiniz ? "_s);
    if (!sdm().AskYesNoCancel(question))
        return;
    if (faturalar().sil(ids))
        reopenList();
}

void TFPFatura::ErpAktarClick(bool tl)
{
    // The export returns a list, and an empty one means there is nothing new to show, so the grid
    // keeps its place. The two undo commands below have no such result to test and always query
    // again.
    if (!faturalar().erpAktar(selectedIds(u"FATID"_s), tl).isEmpty())
        reopenList();
}

void TFPFatura::ErpIptalClick()
{
    faturalar().erpIptal(selectedIds(u"FATID"_s));
    reopenList();
}

void TFPFatura::BavelIptalClick()
{
    faturalar().bavelIptal(selectedIds(u"FATID"_s));
    reopenList();
}

void TFPFatura::LogoAktarClick() { faturalar().logoAktar(selectedIds(u"FATID"_s)); }

void TFPFatura::EFaturaBakimClick()
{
    // On the program's main connection, lent to the e-invoice module for the upkeep.
    const EfLentHostConnection lent(sdm().DB);
    // The lent connection is a named local so that it lives until this call has ended. An unnamed
    // temporary would be destroyed before the schema work began.
    EnsureEInvoiceSchema();
}

void TFPFatura::EFaturaGonderimAktifClick()
{
    TFSDM &m = sdm();
    if (!vp::hasLoginFormRight(m, u"EFatura Gonderim"_s, 3))
        return;
    // Attaching again replaces the controller.
    delete m_eFatura;
    // Cleared before attaching, because the attach functions receive this member and may fail. A
    // pointer left over from the deleted controller would be deleted a second time by the next
    // attach or by the destructor.
    m_eFatura = nullptr;
    if (m.ReadConfigValue(u"EFatura"_s, u"E-Fatura Dll den Yuklensin"_s, u"0"_s) == u"1"_s)
        vp::gui::AttachEInvoiceToFormDll(m, u"CORVANAV4"_s, m_eFatura, this);
    else
        vp::gui::AttachEInvoiceToForm(m, u"CORVANAV4"_s, m_eFatura, this);
}

// The controller's actions on the e-invoice bar leave the bar with the controller.
TFPFatura::~TFPFatura() { delete m_eFatura; }

void TFPFatura::AYazdirExecute()
{
    // A sent e-invoice is shown as the e-invoice document, which the e-invoice module draws.
    const int method = vp::park::EInvoiceWorkingMethod();
    // The e-invoice preview needs an open list, a focused row, a working method other than 0 and
    // an EFATURADURUM above 0. If one of these is missing, the inherited print runs instead.
    if (tDBG.isActive() && tDBG.currentRow() >= 0 && method != 0
        && tDBG.fieldByName(u"EFATURADURUM"_s).AsInteger() > 0) {
        const int fatId = tDBG.fieldByName(u"FATID"_s).AsInteger();
        // With a controller attached and method 1 or 3, the preview is requested by setting a
        // property to the invoice id, since the controller is known here only as a QObject. In the
        // remaining cases PreviewEInvoice is called directly.
        if (m_eFatura && (method == 1 || method == 3))
            m_eFatura->setProperty("FaturaOnizle", fatId);
        else
            vp::gui::PreviewEInvoice(sdm(), fatId, QString());
        return;
    }
    TFParkFaturaListesi::AYazdirExecute();
}

void TFPFatura::FormShow()
{
    TFParkFaturaListesi::FormShow();
    TFSDM &m = sdm();
    const QString fatura = u"Fatura"_s;
    // The page's options are read at each show, so a changed setting takes effect the next time
    // the form is shown. The defaults differ: the series is visible unless configured otherwise,
    // while branches, writable lines and deletable lines must be switched on.
    m_kayit->setBranchVisible(
        m.ReadConfigValue(fatura, u"Sube Kullanimi Aktif"_s, u"0"_s) == u"1"_s);
    m_kayit->setEInvoiceTabVisible(vp::hasLoginFormRight(m, u"EFatura Gonderim"_s, 3));
    m_kayit->setSeriesVisible(m.ReadConfigValue(fatura, u"SeriNo Goster"_s, u"1"_s) == u"1"_s);
    m_kayit->setLinesWritable(
        m.ReadConfigValue(fatura, u"Fatura Satırları Yazilabilir"_s, u"0"_s) == u"1"_s);
    // Deleting lines needs both the setting and the user's right; either one alone leaves the
    // lines undeletable.
    m_kayit->setLinesDeletable(
        m.ReadConfigValue(fatura, u"Fatura Satırları Silinebilir"_s, u"0"_s) == u"1"_s
        && vp::hasLoginFormRight(m, u"Fatura Satir Sil"_s, 4));
    // Both kind settings exist from the first show on, so that they can be set.
    const QString first = m.DB.scalar(u"SELECT MIN(SUBEID) FROM SUBELER"_s).toString();
    for (const QString &kind : { u"GUEST"_s, u"AGENCY"_s })
        m.ReadConfigValue(fatura, kind + u" Faturasi Icin Sube Id"_s, first);
}

// Starts an unsaved invoice on the record page. The right is checked first, then the user is asked
// about a record already on the page, and only then is a pending dataset edit cancelled, so
// declining the question leaves everything as it was.
void TFPFatura::newInvoice()
{
    if (!rightFlag(2))
        sdm().ShowMessageAndAbort(u"Yetkiniz Yok"_s);
    if (currentPage() == 1 && !KaydedilmediOnayi())
        return;
    if (tDBG.isActive() && tDBG.state() != DataSetState::Browse)
        tDBG.cancel();
    // The two flags say that the invoice is new and that it may be edited. RecordShow passes false
    // for the first because its invoice was read from the database.
    m_kayit->load(faturalar().yeniFatura(), true, true);
    setPage(1);
    PCChange();
    if (sdm().ReadConfigValue(u"Fatura"_s, u"Fat No Alanina Konumlansin"_s, u"0"_s) == u"1"_s)
        m_kayit->editor(u"FATNO"_s)->setFocus();
}

void TFPFatura::RecordShow()
{
    // Whatever brought the page up (the edit action, a double click, "Göster"), the list's row
    // goes back to browsing: the page edits a copy of the invoice.
    const DataSetState state = tDBG.isActive() ? tDBG.state() : DataSetState::Browse;
    // Taken from the state saved above, since cancel() on the next lines returns the dataset to
    // browsing and the difference between edit, insert and view would be lost. AutoEdit makes a
    // plain double click count as editing too.
    const bool editing = state == DataSetState::Edit || tDBG.AutoEdit;
    if (state != DataSetState::Browse)
        tDBG.cancel();
    if (state == DataSetState::Insert) {
        newInvoice();
        return;
    }
    if (!tDBG.isActive() || tDBG.currentRow() < 0)
        sdm().ShowMessageAndAbort(u"Kayıt Yok!"_s);
    const vp::park::Fatura f = faturalar().oku(tDBG.fieldByName(u"FATID"_s).AsInteger());
    // A refusal does not stop the page from opening: the reason is shown and the invoice is loaded
    // for reading only.
    bool editable = editing;
    if (editable) {
        const QString refused = faturalar().duzenlemeEngeli(f);
        if (!refused.isEmpty()) {
            sdm().ShowMessageForm(refused);
            editable = false;
        }
    }
    m_kayit->load(f, false, editable);
    setPage(1);
    PCChange();
    if (sdm().ReadConfigValue(u"Fatura"_s, u"Fat No Alanina Konumlansin"_s, u"0"_s) == u"1"_s)
        m_kayit->editor(u"FATNO"_s)->setFocus();
}

void TFPFatura::KaydetClick()
{
    if (currentPage() != 1 || !m_kayit->editable())
        return;
    // Text still being typed must reach the page's invoice before it is copied, or the save would
    // miss the last field.
    m_kayit->commitEditors();
    vp::park::Fatura f = m_kayit->fatura();
    if (!faturalar().kaydet(f)) {
        // The rules may have filled codes before they refused; the page shows what they hold.
        m_kayit->refresh();
        return;
    }
    setPage(0);
    PCChange();
    reopenList();
    // Puts the cursor back on the saved invoice, as the new query lost the position. The search
    // compares FATID and stops at the match. If the current tab's condition leaves the invoice
    // out, the loop runs through and the cursor ends on the last row.
    for (int r = 0; tDBG.isActive() && r < tDBG.recordCount(); ++r) {
        tDBG.setCurrentRow(r);
        if (tDBG.fieldByName(u"FATID"_s).AsInteger() == f.FATID)
            break;
    }
}

// Looks only at which page is shown, not at whether it can be edited. BtnVazgecClick and
// FormCloseQuery test editable() first, so an invoice opened for reading is left without a
// question.
bool TFPFatura::KaydedilmediOnayi()
{
    if (currentPage() != 1)
        return true;
    return sdm().ConfirmMessage(u"Fatura Kaydedilmedi  ; Emin misiniz ?"_s);
}

void TFPFatura::BtnVazgecClick()
{
    if (currentPage() != 1)
        return;
    // Declining throws instead of returning, so code that called this method does not carry on as
    // if the page had been left.
    if (m_kayit->editable() && !KaydedilmediOnayi())
        throw vp::SilentAbort();
    setPage(0);
    PCChange();
}

bool TFPFatura::FormCloseQuery()
{
    if (currentPage() == 1 && m_kayit->editable() && !KaydedilmediOnayi())
        return false;
    // The page returns to the list before the inherited check is asked. If that check then refuses
    // to close, the form stays open on the list, not on the record.
    setPage(0);
    return TFParkFaturaListesi::FormCloseQuery();
}

void TFPFatura::tDBGBeforeOpen(TDDSet &set)
{
    TFParkFaturaListesi::tDBGBeforeOpen(set);
    // The tab and the pressed button are read at each opening, which is why changing either one
    // calls reopenList. Tab 7 with "Cevap Bekleyen" pressed passes 7 and 1; with no button pressed
    // the index stays 4.
    int pressed = 4;
    for (int i = 0; i < eFaturaDurumlari.size(); ++i)
        if (eFaturaDurumlari.at(i)->isChecked())
            pressed = i;
    set.eFilterSube = vp::park::ParkFaturalari::turSekmesiKosulu(TabTuru->currentIndex(), pressed);
}

// Called by the delegate while cells are painted, so it reads by row number through valueAt and
// leaves the cursor alone. fieldByName would read the focused row and give every row the same
// colour. A row outside the dataset gives no colour.
QString TFPFatura::rowColour(int row) const
{
    if (!tDBG.isActive() || row < 0 || row >= tDBG.recordCount())
        return {};
    // A column missing from the query yields an empty QVariant, which the calls below turn into 0
    // or false.
    auto value = [&](const QString &field) {
        for (int i = 0; i < tDBG.fieldCount(); ++i)
            if (tDBG.field(i).FieldName.compare(field, Qt::CaseInsensitive) == 0)
                return tDBG.valueAt(row, i);
        return QVariant();
    };
    return vp::park::ParkFaturalari::satirRengi(value(u"FISDURUMID"_s).toInt(),
        value(u"EFATURADURUM"_s).toInt(), value(u"ERPDURUM"_s).toBool());
}

// The body works on a copy that is written back only when it returns normally. If it throws after
// changing two fields, neither change reaches the page. The scope guard refreshes the page in both
// cases, and the modified mark is set on success alone.
void TFPFatura::onRecord(const std::function<void(vp::park::Fatura &)> &body)
{
    if (currentPage() != 1 || !m_kayit->editable())
        return;
    // Must come before the copy is taken: the refresh at the end would otherwise replace typed but
    // uncommitted text with the old values.
    m_kayit->commitEditors();
    const auto shown = qScopeGuard([this] { m_kayit->refresh(); });
    // A refusal leaves the invoice as it was.
    vp::park::Fatura f = m_kayit->fatura();
    body(f);
    m_kayit->fatura() = f;
    m_kayit->setModified();
}

void TFPFatura::AcentaFaturasiClick()
{
    if (currentPage() != 1)
        return;
    // Agency invoices have a CARIID above 0, so guest invoices (negative) and those without an
    // account (0) are refused. The test precedes the editable one, so the message appears for a
    // read-only invoice as well.
    if (m_kayit->fatura().CARIID <= 0)
        sdm().ShowMessageAndAbort(u"Sadece Acenta Faturalarında Çalışır."_s);
    if (!m_kayit->editable())
        return;
    // The invoice is saved and stays on the page to be worked on.
    m_kayit->commitEditors();
    vp::park::Fatura f = m_kayit->fatura();
    if (!faturalar().kaydet(f))
        return;
    // The invoice is read again by the id in f, the value kaydet worked on, and loaded as an
    // existing one. A later save then updates it instead of treating it as new.
    m_kayit->load(faturalar().oku(f.FATID), false, true);
}

// Takes the number from the record page when that is shown, otherwise from the focused row. With
// neither, an empty number is passed and the handling is left to sayacDuzelt. The flag is true for
// the folio counter and false for the agency counter.
void TFPFatura::SayacKaydetClick(bool onBuro)
{
    QString fatNo;
    if (currentPage() == 1) {
        m_kayit->commitEditors();
        fatNo = m_kayit->fatura().FATNO;
    } else if (tDBG.isActive() && tDBG.currentRow() >= 0) {
        fatNo = tDBG.fieldByName(u"FATNO"_s).AsString();
    }
    faturalar().sayacDuzelt(fatNo, onBuro);
}

void TFPFatura::PosAdisyonClick()
{
    if (!faturalar().posAdisyonFaturalari(SDTP1->date(), SDTP2->date()).isEmpty())
        reopenList();
}

void TFPFatura::TopluFaturalamaClick()
{
    if (currentPage() != 0)
        sdm().ShowMessageAndAbort(u"İşlem Yapılan Fatura Kapatılmalı!"_s);
}

void TFPFatura::IkinciFaturaBilgileriClick()
{
    onRecord([this](vp::park::Fatura &f) { faturalar().ikinciFaturaBilgileri(f); });
}

void TFPFatura::AcentaBilgileriClick()
{
    // A negative index means no line is current, and KNO is then passed as 0. It is read before
    // onRecord, whose commit and refresh work on the same page.
    const int line = m_kayit->currentLine();
    const int kno = line < 0 ? 0 : m_kayit->fatura().satirlar.at(line).KNO;
    onRecord([this, kno](vp::park::Fatura &f) { faturalar().acentaBilgileri(f, kno); });
}

void TFPFatura::MisafirBilgileriClick()
{
    const int place = m_kayit->guestPlace();
    onRecord([this, place](vp::park::Fatura &f) { faturalar().misafirBilgileri(f, place); });
}

// Goes straight to the page's invoice instead of through onRecord, so the guest card can also be
// shown for an invoice opened for reading, and the page is not marked as modified.
void TFPFatura::MisafirKartiClick()
{
    if (currentPage() == 1)
        faturalar().misafirBul(m_kayit->fatura(), m_kayit->guestPlace());
}

void TFPFatura::CariBilgileriYenileClick()
{
    onRecord([this](vp::park::Fatura &f) {
        if (f.CARIID != 0)
            faturalar().cariSecildi(f);
    });
}

void TFPFatura::CariYokClick()
{
    onRecord([this](vp::park::Fatura &f) { faturalar().genelHesap(f); });
}

// One button with three outcomes by the sign of CARIID. A positive value such as 42 opens the
// agency form filtered by "ACENTAID=42", a negative one does nothing, and 0 lets a chosen agency
// be assigned to the invoice.
void TFPFatura::CariClick()
{
    if (currentPage() != 1)
        return;
    const int cari = m_kayit->fatura().CARIID;
    if (cari > 0) {
        sdm().openFormByClassName(u"TFPAcenta"_s, 1, false, u"ACENTAID="_s + QString::number(cari));
        return;
    }
    if (cari < 0)
        return;
    bool ok = false;
    // A key that is not a whole number ends the command here, before the invoice is touched.
    const int chosen = vp::gui::chosenKey().toInt(&ok);
    if (!ok)
        return;
    onRecord([this, chosen](vp::park::Fatura &f) {
        f.CARIID = chosen;
        faturalar().cariSecildi(f);
    });
}

void TFPFatura::MisafirCariClick()
{
    bool ok = false;
    const int chosen = vp::gui::chosenKey().toInt(&ok);
    if (!ok)
        return;
    onRecord([this, chosen](vp::park::Fatura &f) {
        // The guest's key is stored negated: guest 17 becomes -17. This keeps guests and agencies
        // apart in one field, and cariSecildi must be called after the assignment because it works
        // from the new value.
        f.CARIID = -chosen;
        faturalar().cariSecildi(f);
    });
}

void TFPFatura::TopluYazdirClick()
{
    auto *runners = vp::fastreport::ReportRunners::current();
    if (!runners)
        return;
    // The focused row joins the selection, after the rows chosen before it.
    QList<int> ids = selectedIds(u"FATID"_s);
    // With invoices 5 and 9 selected and 7 focused, the order becomes 5, 9, 7. When nothing is
    // selected, selectedIds has already returned the focused invoice, and the contains test keeps
    // it from being printed twice.
    if (tDBG.isActive() && tDBG.currentRow() >= 0) {
        const int focused = tDBG.fieldByName(u"FATID"_s).AsInteger();
        if (!ids.contains(focused))
            ids << focused;
    }
    vp::park::topluFaturaYazdir(sdm(), faturalar(), *runners, ids);
    DBG->view()->clearSelection();
}

// --- Unbilled spending ------------------------------------------------------------------------

TFFaturalanmamisHarcamalar::TFFaturalanmamisHarcamalar(
    TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkFaturaListesi(module, dictionary, parent)
{
    setObjectName(u"FFaturalanmamisHarcamalar"_s);
    setWindowTitle(u"Faturalanmamış Harcamalar"_s);
    tDBG.eTableName = u"QAQ_FATURALANMAMIS_HARCAMALAR_FAT"_s;
    // With no update kind allowed, the rows cannot be changed through this dataset; they serve
    // only as the choice for the invoice commands.
    tDBG.eAllowedUpdateKinds = {};
    tDBG.eOrder = u"UNVANI"_s;
    command(u"BtnTekFatura"_s, u"Tek Tek Fatura Hazırla"_s, QKeySequence(Qt::Key_F5),
        [this] { TekFaturaClick(); });
    command(u"BtnTopluFatura"_s, u"Seçili Kayda Toplu Fatura Hazırla"_s, QKeySequence(Qt::Key_F6),
        [this] { TopluFaturaClick(); });
}

// The filter is built at each opening from the program's date, not the computer's clock, so a
// changed program date takes effect the next time the list is opened.
void TFFaturalanmamisHarcamalar::tDBGBeforeOpen(TDDSet &set)
{
    set.eFilter = u"TARIH="_s + sdm().SqlDateLiteral(sdm().ProgramDate());
}

// Bills the focused person alone, even when other rows are selected. The row is checked first
// because fieldByName reads the current row.
void TFFaturalanmamisHarcamalar::TekFaturaClick()
{
    if (tDBG.currentRow() < 0)
        return;
    faturalar().harcamaFaturalari({ tDBG.fieldByName(u"REZKISIID"_s).AsInteger() });
    reopenList();
}

// Passes all selected persons in a single call, or the focused one when nothing is selected.
void TFFaturalanmamisHarcamalar::TopluFaturaClick()
{
    faturalar().harcamaFaturalari(selectedIds(u"REZKISIID"_s));
    reopenList();
}

// --- Agency entries ---------------------------------------------------------------------------

TFFTAcenta::TFFTAcenta(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkFaturaListesi(module, dictionary, parent)
{
    setObjectName(u"FFTAcenta"_s);
    setWindowTitle(u"Faturalanmamış Acenta Girişleri"_s);
    tDBG.eTableName = u"QAQ_FATURALANACAK_ACENTE_GIRISLERI_DETAY"_s;
    // ISNULL turns a missing FATID into 0, so entries with NULL and entries with 0 both count as
    // not invoiced. The condition does not depend on the date and is therefore set once, here.
    tDBG.eFilter = u"ISNULL(FATID,0)=0"_s;
    tDBG.eAllowedUpdateKinds = {};
    tDBG.eOrder = u"GIRISID"_s;
    command(u"BtnTekFatura"_s, u"Tek Tek Fatura Hazırla"_s, QKeySequence(Qt::Key_F5),
        [this] { TekFaturaClick(); });
    command(u"BtnTopluFatura"_s, u"Toplu Fatura Hazırla"_s, QKeySequence(Qt::Key_F6),
        [this] { TopluFaturaClick(); });
}

void TFFTAcenta::TekFaturaClick()
{
    if (tDBG.currentRow() < 0)
        return;
    faturalar().acentaFaturasi(tDBG.fieldByName(u"GIRISID"_s).AsInteger());
    reopenList();
}

// The focused entry is passed separately from the selected ones. With entry 12 focused and nothing
// selected, the call receives 12 and a list holding just 12. Reading the list again afterwards
// drops the entries that now have a FATID.
void TFFTAcenta::TopluFaturaClick()
{
    if (tDBG.currentRow() < 0)
        return;
    faturalar().topluAcentaFaturasi(
        tDBG.fieldByName(u"GIRISID"_s).AsInteger(), selectedIds(u"GIRISID"_s));
    reopenList();
}
