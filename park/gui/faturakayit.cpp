/*
 * Shows one invoice for editing and keeps it in a single value, m_f, that the widgets only mirror.
 * load() copies an invoice in and draws it; a typed header field goes through headerEdited and a
 * grid cell through lineEdited, which write to m_f, let the invoice rules recompute what depends
 * on it, and end in refresh(), which redraws all boxes from m_f. The m_loading flag marks that
 * redraw so the signals it causes are not taken for typing. Editors are found by column name in
 * m_editors, so the field tables, the constructor and the edit handlers must use the same names. A
 * caller about to read the invoice calls commitEditors() first.
 */
#include "park/gui/faturakayit.h"

#include "core/tfsdm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vp::park::Fatura;
using vp::park::FaturaSatiri;

namespace {

/// The columns of the line grid.
enum LineColumn {
    // The order is shared with LineCaptions and with the texts list in refreshLines, both indexed
    // by position; a column inserted here has to be inserted there at the same place.
    ColAciklama,
    ColDept,
    ColKdv,
    ColTutar,
    ColTevkifat,
    ColKdvsizlikKodu,
    ColKdvAciklama,
    ColTevKanunKodu,
    ColTevKanunAciklama,
    // Calculated in refreshLines and locked there, so lineEdited has no case for it.
    ColTutarKdvli,
    // Stands last so that its value is the number of columns, here 10.
    LineColumns
};

// One caption per LineColumn value, in that order.
const QStringList LineCaptions { u"Açıklama"_s, u"Departman"_s, u"KDV %"_s, u"Tutar"_s,
    u"Tevkifat %"_s, u"KDV'sizlik Kodu"_s, u"KDV'sizlik Nedeni"_s, u"Tevkifat Kanun Kodu"_s,
    u"Tevkifat Açıklama"_s, u"KDV'li Tutar"_s };

/// The header's text columns and their members.
struct TextField
{
    // Key of the editor in m_editors; the widget's object name is the same text with "DB" in
    // front.
    const char16_t *name;
    // Pointer to member, so one loop can read or write the field of whichever invoice it is
    // applied to.
    QString Fatura::*member;
    // The most characters the box accepts.
    int length;
    const char16_t *label;
};

// The constructor, headerEdited and refresh all walk this table, so a new row gets its box, its
// storing and its display together. The order of the rows is also the order of the boxes on the
// form. Fields that the constructor's loop passes over get their editors on the e-invoice pages,
// with lengths written there a second time.
const TextField TextFields[] = {
    { u"FATNO", &Fatura::FATNO, 50, u"Fatura No" },
    { u"FATSERINO", &Fatura::FATSERINO, 1, u"Seri No" },
    { u"EFATURAACIKLAMA", &Fatura::EFATURAACIKLAMA, 250, u"E-Fatura Açıklama 1" },
    { u"EFATURAACIKLAMA2", &Fatura::EFATURAACIKLAMA2, 250, u"E-Fatura Açıklama 2" },
    { u"UNVANI", &Fatura::UNVANI, 100, u"Ünvanı" },
    { u"ADRES1", &Fatura::ADRES1, 100, u"Adres 1" },
    { u"ADRES2", &Fatura::ADRES2, 100, u"İlçe / Şehir" },
    { u"ADRES3", &Fatura::ADRES3, 100, u"Adres 3" },
    { u"ULKEKODU", &Fatura::ULKEKODU, 50, u"Ülke Kodu" },
    { u"VD", &Fatura::VD, 30, u"Vergi Dairesi" },
    { u"VDNO", &Fatura::VDNO, 20, u"Vergi No / TC Kimlik No" },
    { u"ACIKLAMA", &Fatura::ACIKLAMA, 250, u"Açıklama" },
    { u"DOVIZ", &Fatura::DOVIZ, 5, u"Döviz" },
    { u"SIPARISNO", &Fatura::SIPARISNO, 1000, u"Sipariş No" },
    { u"EMAIL", &Fatura::EMAIL, 50, u"E-Mail" },
    { u"TEL", &Fatura::TEL, 20, u"Telefon" },
    { u"FAX", &Fatura::FAX, 20, u"Fax" },
    { u"YETKILI", &Fatura::YETKILI, 20, u"Yetkili" },
    { u"WEB", &Fatura::WEB, 100, u"Web" },
    { u"KDVSIZLIKKODU", &Fatura::KDVSIZLIKKODU, 20, u"KDV'sizlik Kodu" },
    { u"KDVACIKLAMA", &Fatura::KDVACIKLAMA, 100, u"KDV'sizlik Nedeni" },
    { u"EFATNO", &Fatura::EFATNO, 50, u"E-Fatura No" },
};

// Header fields held as double but edited in plain text boxes; readNumber turns the text into the
// value and plainNumber turns it back.
struct NumberField
{
    const char16_t *name;
    double Fatura::*member;
    const char16_t *label;
};

// INDTUTAR appears twice on the page: as an editor from this table and as a label among the
// totals, kept apart because editors and labels live in two separate hashes.
const NumberField NumberFields[] = {
    { u"INDORAN", &Fatura::INDORAN, u"İndirim %" },
    { u"INDTUTAR", &Fatura::INDTUTAR, u"İndirim Tutarı" },
    { u"KUR", &Fatura::KUR, u"Kur" },
    { u"DV", &Fatura::DV, u"Damga Vergisi" },
};

// For display only: two decimals, so digits beyond them are lost and the text must not be read
// back into the invoice.
QString amountText(double x) { return QLocale::system().toString(x, 'f', 2); }

// For values that are edited: up to 15 significant digits and no padding zeros, so 20 shows as
// "20" and 0.125 keeps its three decimals. A fixed two-decimal text would round the stored value
// when the user commits the cell again.
QString plainNumber(double x) { return QLocale::system().toString(x, 'g', 15); }

} // namespace

// Builds the widgets and connects them; no invoice is shown until load(). Both references are
// kept, so the data module and the rules object must outlive the page. `run` has to call the
// function it gets before it returns, because the handlers passed to it capture locals by
// reference.
InvoiceRecordPage::InvoiceRecordPage(TFSDM &sdm, vp::park::ParkFaturalari &invoices,
    std::function<void(const std::function<void()> &)> run, QWidget *parent)
    : QWidget(parent)
    , m_sdm(sdm)
    , m_invoices(invoices)
    , m_run(std::move(run))
{
    setObjectName(u"InvoiceRecordPage"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    // Comes before the first lineEditor call, which makes its box a child of m_header.
    m_header = new QWidget(this);
    auto *grid = new QGridLayout(m_header);
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);

    // The account: its id with the buttons beside it, then the two boxes it shows.
    auto *account = new QHBoxLayout;
    QLineEdit *cari = lineEditor(u"CARIID"_s, 10);
    account->addWidget(cari);
    m_accountCode = new QLineEdit(m_header);
    m_accountCode->setObjectName(u"CariKodu"_s);
    // The user types the id only; code and title are filled by refresh() from the rules.
    m_accountCode->setReadOnly(true);
    m_accountTitle = new QLineEdit(m_header);
    m_accountTitle->setObjectName(u"CariUnvani"_s);
    m_accountTitle->setReadOnly(true);
    account->addWidget(m_accountCode);
    account->addWidget(m_accountTitle, 1);
    left->addRow(u"Cari"_s, account);

    auto *kind = new QComboBox(m_header);
    kind->setObjectName(u"DBTURADI"_s);
    kind->setEditable(true);
    kind->addItems({ u"AGENCY"_s, u"GUEST"_s });
    m_editors.insert(u"TURADI"_s, kind);
    // The box is editable, so two signals are needed: activated for a choice from the list,
    // editingFinished for text typed by hand.
    connect(kind, &QComboBox::activated, this, [this] { headerEdited(u"TURADI"_s); });
    connect(
        kind->lineEdit(), &QLineEdit::editingFinished, this, [this] { headerEdited(u"TURADI"_s); });
    left->addRow(u"Fatura Türü"_s, kind);

    // Makes an edit box with a small button beside it. The handler is a pointer to a member
    // function and runs through m_run, as the other commands do, so an abort inside it ends
    // quietly at the page's edge.
    auto withButton = [this](QFormLayout *form, const QString &field, int length,
                          const QString &label, const QString &buttonName, const QString &caption,
                          void (InvoiceRecordPage::*handler)()) {
        auto *row = new QHBoxLayout;
        row->addWidget(lineEditor(field, length), 1);
        auto *b = new QPushButton(caption, m_header);
        b->setObjectName(buttonName);
        connect(b, &QPushButton::clicked, this,
            [this, handler] { m_run([&] { (this->*handler)(); }); });
        row->addWidget(b);
        form->addRow(label, row);
    };
    // Placing goes by name: three fields get a button, the series keeps its label, the e-invoice
    // fields are skipped, and the rest fall to the left or right column. A skipped field must not
    // be built here as well, since the second editor would replace the first in m_editors and
    // leave a box that nothing refreshes.
    for (const TextField &t : TextFields) {
        const QString name = QString::fromUtf16(t.name);
        const QString label = QString::fromUtf16(t.label);
        if (name == u"FATNO"_s)
            withButton(left, name, t.length, label, u"BtnFatNo"_s, u"..."_s,
                &InvoiceRecordPage::invoiceNumberButton);
        else if (name == u"VDNO"_s)
            withButton(left, name, t.length, label, u"BtnEFaturaKontrol"_s, u"!"_s,
                &InvoiceRecordPage::eKindButton);
        else if (name == u"SIPARISNO"_s) {
            withButton(right, name, t.length, label, u"BtnSiparisNo"_s, u"-"_s,
                &InvoiceRecordPage::orderNumberButton);
            static_cast<QLineEdit *>(editor(name))
                ->setPlaceholderText(u"Otomatik Dolmaması İçin - Giriniz"_s);
        } else if (name == u"FATSERINO"_s) {
            // The label is kept in a member because setSeriesVisible hides it along with the box.
            m_seriesLabel = new QLabel(label, m_header);
            left->addRow(m_seriesLabel, lineEditor(name, t.length));
        } else if (name == u"EFATNO"_s || name == u"KDVSIZLIKKODU"_s || name == u"KDVACIKLAMA"_s
            || name.startsWith(u"EFATURAACIKLAMA"_s))
            continue;
        else
            (name.startsWith(u"ADRES"_s) || name == u"UNVANI"_s || name == u"ULKEKODU"_s ? left
                                                                                         : right)
                ->addRow(label, lineEditor(name, t.length));
    }
    for (const QString &field : { u"TARIH"_s, u"VADE"_s }) {
        auto *d = new QDateEdit(m_header);
        d->setObjectName(u"DB"_s + field);
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"dd.MM.yyyy"_s);
        // The minimum date stands for "no date": the special text makes it look blank, refresh()
        // sets it for an invalid date, and headerEdited turns it back into an empty VADE.
        d->setMinimumDate(QDate(1900, 1, 1));
        d->setSpecialValueText(u" "_s);
        m_editors.insert(field, d);
        connect(d, &QDateEdit::editingFinished, this, [this, field] { headerEdited(field); });
        right->addRow(field == u"TARIH"_s ? u"Tarih"_s : u"Vade"_s, d);
    }
    for (const NumberField &n : NumberFields) {
        const QString name = QString::fromUtf16(n.name);
        if (name == u"DV"_s)
            withButton(right, name, 20, QString::fromUtf16(n.label), u"BtnDamgaVergisi"_s,
                u"Damga Vergisi Hesapla"_s, &InvoiceRecordPage::damgaVergisiHesapla);
        else
            right->addRow(QString::fromUtf16(n.label), lineEditor(name, 20));
    }
    auto *payment = new QComboBox(m_header);
    payment->setObjectName(u"DBODEMEYONTEMI"_s);
    // The first entry is the empty choice; refresh() falls back to it when the stored method is
    // not in the list.
    payment->addItems({ QString(), u"NAKIT"_s, u"KREDIKARTI/BANKAKARTI"_s, u"EFT/HAVALE"_s,
        u"KAPIDAODEME"_s, u"ODEMEARACISI"_s, u"DIGER"_s });
    m_editors.insert(u"ODEMEYONTEMI"_s, payment);
    connect(payment, &QComboBox::activated, this, [this] { headerEdited(u"ODEMEYONTEMI"_s); });
    right->addRow(u"Ödeme Yöntemi"_s, payment);
    m_branchRow = lineEditor(u"SUBEID"_s, 10);
    m_branchLabel = new QLabel(u"Şube"_s, m_header);
    right->addRow(m_branchLabel, m_branchRow);
    root->addWidget(m_header);

    // The pages under the header: the lines, the VAT split, the e-invoice data.
    tabs = new QTabWidget(this);
    tabs->setObjectName(u"PCFatura"_s);
    auto *linePage = new QWidget;
    auto *lineLayout = new QVBoxLayout(linePage);
    lines = new QTableWidget(0, LineColumns, linePage);
    lines->setObjectName(u"TDBD"_s);
    lines->setHorizontalHeaderLabels(LineCaptions);
    lines->horizontalHeader()->setSectionResizeMode(ColAciklama, QHeaderView::Stretch);
    // Fires for program changes as well as typing, hence the test of m_loading; without it a
    // redraw would come back as an edit and start another redraw.
    connect(lines, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_loading)
            m_run([&] { lineEdited(row, column); });
    });
    lineLayout->addWidget(lines, 1);
    auto *lineButtons = new QHBoxLayout;
    m_addLine = new QPushButton(u"Satır Ekle"_s, linePage);
    m_addLine->setObjectName(u"BtnSatirEkle"_s);
    m_deleteLine = new QPushButton(u"Satır Sil"_s, linePage);
    m_deleteLine->setObjectName(u"BtnSatirSil"_s);
    auto *split = new QPushButton(u"KDV Ayır"_s, linePage);
    split->setObjectName(u"BtnKdvAyir"_s);
    split->setShortcut(QKeySequence(Qt::Key_F7));
    connect(m_addLine, &QPushButton::clicked, this, [this] { m_run([this] { addLine(); }); });
    connect(m_deleteLine, &QPushButton::clicked, this, [this] { m_run([this] { deleteLine(); }); });
    connect(split, &QPushButton::clicked, this, [this] { m_run([this] { kdvAyir(); }); });
    lineButtons->addWidget(m_addLine);
    lineButtons->addWidget(m_deleteLine);
    lineButtons->addWidget(split);
    lineButtons->addStretch();
    m_guestPlace = new QComboBox(linePage);
    m_guestPlace->setObjectName(u"RGMisafirSira"_s);
    for (int i = 1; i <= 6; ++i)
        m_guestPlace->addItem(QString::number(i) + u". Kişi"_s);
    lineButtons->addWidget(m_guestPlace);
    lineLayout->addLayout(lineButtons);
    tabs->addTab(linePage, u"Fatura Satırları"_s);

    // Created without a parent; addTab makes it part of the tab widget, which then owns it.
    vatSplit = new QTableWidget(0, 5);
    vatSplit->setObjectName(u"KDVDurumu"_s);
    vatSplit->setHorizontalHeaderLabels(
        { u"KDV"_s, u"TEVKIFATORANI"_s, u"MATRAH"_s, u"KDVTUTAR"_s, u"TEVKIFATTUTAR"_s });
    vatSplit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabs->addTab(vatSplit, u"KDV Durumu"_s);

    auto *ePage = new QWidget;
    ePage->setObjectName(u"TSEFatura"_s);
    auto *eForm = new QFormLayout(ePage);
    // Makes a combo box that reports through activated, which Qt emits for a user's choice and not
    // for setCurrentIndex, so refresh() can set it without causing an edit. It returns the box for
    // further settings, such as making the mailbox editable.
    auto combo = [&](const QString &field, const QStringList &items, const QString &label) {
        auto *c = new QComboBox(ePage);
        c->setObjectName(u"DB"_s + field);
        c->addItems(items);
        m_editors.insert(field, c);
        connect(c, &QComboBox::activated, this, [this, field] { headerEdited(field); });
        eForm->addRow(label, c);
        return c;
    };
    // The position in the list is the stored number: 0 Normal, 1 E-Fatura, 2 E-Arşiv. Reordering
    // the items would change the meaning of stored invoices; the same holds for EFATTURU below.
    combo(u"EDEVLETDURUM"_s, { u"Normal"_s, u"E-Fatura"_s, u"E-Arşiv"_s }, u"E-Belge Türü"_s);
    combo(u"EDEVLET_ILETIMYONTEMI"_s, { u"KAĞIT"_s, u"MAIL"_s }, u"Gönderim Yöntemi"_s);
    combo(u"EFATTURU"_s, { u"Temel Fatura"_s, u"Ticari Fatura"_s }, u"E-Fatura Türü"_s);
    combo(u"EFATURA_PKUTUSU"_s, {}, u"Posta Kutusu"_s)->setEditable(true);
    eForm->addRow(u"KDV'sizlik Kodu"_s, lineEditor(u"KDVSIZLIKKODU"_s, 20));
    eForm->addRow(u"KDV'sizlik Nedeni"_s, lineEditor(u"KDVACIKLAMA"_s, 100));
    QLineEdit *efatno = lineEditor(u"EFATNO"_s, 50);
    efatno->setReadOnly(true);
    eForm->addRow(u"E-Fatura No"_s, efatno);
    auto *picture = new QLabel(u"E-FATURA"_s, ePage);
    picture->setObjectName(u"ImgEFatura"_s);
    // Not an amount, but kept in the same hash so that refresh() can find it and show it or hide
    // it.
    m_totals.insert(u"EFATURA_RESMI"_s, picture);
    eForm->addRow(picture);
    tabs->addTab(ePage, u"E-Fatura"_s);
    auto *notesPage = new QWidget;
    notesPage->setObjectName(u"TSEFaturaAciklama"_s);
    auto *notes = new QFormLayout(notesPage);
    for (const QString &field : { u"EFATURAACIKLAMA"_s, u"EFATURAACIKLAMA2"_s })
        notes->addRow(field == u"EFATURAACIKLAMA"_s ? u"Açıklama 1"_s : u"Açıklama 2"_s,
            lineEditor(field, 250));
    tabs->addTab(notesPage, u"E-Fatura Açıklama"_s);
    // refreshVatSplit does nothing while its tab is hidden, so the table has to be filled when the
    // user turns to it.
    connect(tabs, &QTabWidget::currentChanged, this, [this] { refreshVatSplit(); });
    root->addWidget(tabs, 1);

    // The totals and the page's own save and cancel.
    auto *bottom = new QHBoxLayout;
    // These names are the keys refresh() and total() use; only INDTUTAR gets a caption of its own.
    for (const QString &field :
        { u"TOPLAM"_s, u"INDTUTAR"_s, u"NTOPLAM"_s, u"KDV"_s, u"GTOPLAM"_s, u"DGTOPLAM"_s }) {
        bottom->addWidget(new QLabel(field == u"INDTUTAR"_s ? u"İNDİRİM"_s : field, this));
        auto *value = new QLabel(this);
        value->setObjectName(u"lbl"_s + field);
        value->setMinimumWidth(80);
        m_totals.insert(field, value);
        bottom->addWidget(value);
    }
    bottom->addStretch();
    saveButton = new QPushButton(u"Kaydet"_s, this);
    saveButton->setObjectName(u"BtnKaydet"_s);
    cancelButton = new QPushButton(u"Vazgeç"_s, this);
    cancelButton->setObjectName(u"BtnVazgec"_s);
    bottom->addWidget(saveButton);
    bottom->addWidget(cancelButton);
    root->addLayout(bottom);
}

// Makes a text box for a header field and registers it under the field's name. The caller has to
// put it into a layout, which also moves it to that page's widget. A length of 0 or less leaves
// Qt's default limit.
QLineEdit *InvoiceRecordPage::lineEditor(const QString &field, int length)
{
    auto *e = new QLineEdit(m_header);
    e->setObjectName(u"DB"_s + field);
    if (length > 0)
        e->setMaxLength(length);
    m_editors.insert(field, e);
    // editingFinished also comes when the focus merely passes through. The modified flag is set by
    // typing and not by setText, so an untouched box does not run the rules or mark the invoice as
    // changed.
    connect(e, &QLineEdit::editingFinished, this, [this, field, e] {
        if (e->isModified())
            headerEdited(field);
    });
    return e;
}

// Governs typing in the grid and adding lines. Deleting has its own switch, and load() decides
// whether the grid is enabled at all, so both must allow an edit.
void InvoiceRecordPage::setLinesWritable(bool on)
{
    m_linesWritable = on;
    lines->setEditTriggers(
        on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    m_addLine->setEnabled(on);
}

void InvoiceRecordPage::setBranchVisible(bool on)
{
    m_branchRow->setVisible(on);
    m_branchLabel->setVisible(on);
}

void InvoiceRecordPage::setEInvoiceTabVisible(bool on)
{
    // Tabs are addressed by position, in the order the constructor adds them: 0 lines, 1 VAT
    // split, 2 e-invoice, 3 its notes. A tab inserted before these shifts the numbers.
    tabs->setTabVisible(2, on);
    tabs->setTabVisible(3, on);
}

void InvoiceRecordPage::setSeriesVisible(bool on)
{
    editor(u"FATSERINO"_s)->setVisible(on);
    m_seriesLabel->setVisible(on);
}

// Replaces the invoice held so far, with whatever was typed into it. The modified flag is cleared
// here, so modified() tells of changes since this call.
void InvoiceRecordPage::load(const Fatura &f, bool inserting, bool editable)
{
    m_f = f;
    m_inserting = inserting;
    m_editable = editable;
    m_modified = false;
    m_header->setEnabled(editable);
    lines->setEnabled(editable);
    saveButton->setEnabled(editable);
    m_deleteLine->setEnabled(editable);
    refresh();
    // isEnabled() also takes the header's state into account, so an invoice that is only shown
    // does not get the focus.
    if (QWidget *title = editor(u"UNVANI"_s); title && title->isEnabled())
        title->setFocus();
}

// Reads a number as the user's system writes it, then in C notation. With comma decimals and dot
// groups, "12,5" is 12.5 at the first try, "12.5" is refused as a wrong group and becomes 12.5 at
// the second, but "1.234" is already 1234. Blank text counts as 0. On false `value` is left as it
// was.
bool InvoiceRecordPage::readNumber(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    const double x = QLocale::system().toDouble(t, &ok);
    if (ok) {
        value = x;
        return true;
    }
    const double c = QLocale::c().toDouble(t, &ok);
    if (ok) {
        value = c;
        return true;
    }
    return false;
}

// Takes one header field from its editor into m_f and runs the rule tied to it. The two field
// tables are tried first; the names that follow are those whose value needs its own handling.
void InvoiceRecordPage::headerEdited(const QString &field)
{
    if (m_loading)
        return;
    m_run([&] {
        // Runs on each way out, the early returns and an exception included, so the boxes show
        // what m_f holds: values changed by a rule appear, and a refused text gives way to the
        // stored value.
        const auto shown = qScopeGuard([this] { refresh(); });
        Fatura &f = m_f;
        m_modified = true;
        QWidget *w = editor(field);
        // A date editor yields an empty text here; its branches below read the date from the
        // widget itself.
        const QString text = qobject_cast<QLineEdit *>(w) ? static_cast<QLineEdit *>(w)->text()
            : qobject_cast<QComboBox *>(w) ? static_cast<QComboBox *>(w)->currentText()
                                           : QString();
        for (const TextField &t : TextFields)
            if (field == QString::fromUtf16(t.name)) {
                f.*t.member = text;
                // The number is already stored when the rule runs, as the rule gets only the
                // invoice.
                if (field == u"VDNO"_s)
                    m_invoices.vdnoDegisti(f, m_inserting);
                else if (field == u"KDVSIZLIKKODU"_s && !text.trimmed().isEmpty())
                    f.KDVACIKLAMA = m_invoices.kodAciklamasi(text);
                return;
            }
        for (const NumberField &n : NumberFields)
            if (field == QString::fromUtf16(n.name)) {
                double x = 0;
                // Relies on the call not returning; otherwise x would go into the field as 0.
                if (!readNumber(text, x))
                    m_sdm.ShowMessageAndAbort(u"Geçerli Bir Sayı Giriniz : "_s + text);
                f.*n.member = x;
                // A typed discount amount goes to a rule of its own; the discount percentage and
                // the rate recompute the totals; the stamp duty is stored without a recalculation.
                if (field == u"INDTUTAR"_s)
                    vp::park::ParkFaturalari::indirimTutariGirildi(f);
                else if (field != u"DV"_s)
                    vp::park::ParkFaturalari::FaturaToplamlariniHesapla(f);
                return;
            }
        if (field == u"CARIID"_s || field == u"SUBEID"_s) {
            bool ok = true;
            // Blank text is accepted as 0, " 42 " gives 42, and "4a" clears `ok` and is refused.
            const int id = text.trimmed().isEmpty() ? 0 : text.trimmed().toInt(&ok);
            if (!ok)
                m_sdm.ShowMessageAndAbort(u"Geçerli Bir Sayı Giriniz : "_s + text);
            if (field == u"SUBEID"_s) {
                f.SUBEID = id;
                return;
            }
            f.CARIID = id;
            // Clearing the box sets the id to 0 without running the account rule; a typed "0" does
            // run it.
            if (!text.trimmed().isEmpty())
                m_invoices.cariSecildi(f);
        } else if (field == u"TURADI"_s) {
            f.TURADI = text;
            m_invoices.turDegisti(f);
        } else if (field == u"ODEMEYONTEMI"_s) {
            f.ODEMEYONTEMI = text;
        } else if (field == u"TARIH"_s) {
            m_invoices.tarihDegisti(f, static_cast<QDateEdit *>(w)->date());
        } else if (field == u"VADE"_s) {
            const QDate d = static_cast<QDateEdit *>(w)->date();
            // 01.01.1900 is the blank position of the date box, so it is stored as a null date and
            // not as a real due date.
            f.VADE = d == static_cast<QDateEdit *>(w)->minimumDate() ? QDate() : d;
        } else if (field == u"EDEVLETDURUM"_s) {
            // A change from 1 to 2 clears the number, while 0 to 1 keeps what is there. The old
            // kind is needed for that comparison, so the new one is stored last.
            const int kind = static_cast<QComboBox *>(w)->currentIndex();
            // Another kind of e-document takes a number of its own.
            if (kind != f.EDEVLETDURUM && f.EDEVLETDURUM != 0)
                f.EFATNO.clear();
            f.EDEVLETDURUM = kind;
        } else if (field == u"EDEVLET_ILETIMYONTEMI"_s) {
            f.EDEVLET_ILETIMYONTEMI = text;
        } else if (field == u"EFATTURU"_s) {
            f.EFATTURU = static_cast<QComboBox *>(w)->currentIndex();
        } else if (field == u"EFATURA_PKUTUSU"_s) {
            f.EFATURA_PKUTUSU = text;
        }
    });
}

void InvoiceRecordPage::commitEditors()
{
    // An editor left without Enter or a change of focus still holds its text.
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it)
        if (auto *e = qobject_cast<QLineEdit *>(it.value()); e && e->isModified()) {
            // Cleared before the edit runs: a message shown by it can take the focus from the box,
            // and the editingFinished that follows would otherwise apply the same text a second
            // time.
            e->setModified(false);
            headerEdited(it.key());
        }
}

// Writes m_f into the widgets and changes nothing in the invoice. It overwrites what the boxes
// hold, so text not yet committed is lost; commands that need it call commitEditors() first.
void InvoiceRecordPage::refresh()
{
    m_loading = true;
    // Lowers the flag even if a rule called below throws; left up, it would make the page ignore
    // all later typing.
    const auto done = qScopeGuard([this] { m_loading = false; });
    const Fatura &f = m_f;
    for (const TextField &t : TextFields)
        if (auto *e = qobject_cast<QLineEdit *>(editor(QString::fromUtf16(t.name)))) {
            e->setText(f.*t.member);
            e->setModified(false);
        }
    for (const NumberField &n : NumberFields)
        if (auto *e = qobject_cast<QLineEdit *>(editor(QString::fromUtf16(n.name)))) {
            e->setText(plainNumber(f.*n.member));
            e->setModified(false);
        }
    auto setLine = [this](const QString &field, const QString &text) {
        auto *e = static_cast<QLineEdit *>(editor(field));
        e->setText(text);
        e->setModified(false);
    };
    setLine(u"CARIID"_s, QString::number(f.CARIID));
    // A branch of 0 is shown as a blank box, which headerEdited reads as 0 again.
    setLine(u"SUBEID"_s, f.SUBEID ? QString::number(f.SUBEID) : QString());
    // setEditText shows a stored kind that is not among the listed items.
    static_cast<QComboBox *>(editor(u"TURADI"_s))->setEditText(f.TURADI);
    auto *payment = static_cast<QComboBox *>(editor(u"ODEMEYONTEMI"_s));
    // findText gives -1 for an unknown text, raised to 0 here. Only the display falls back to the
    // first entry; m_f keeps its text until the user chooses.
    payment->setCurrentIndex(qMax(0, payment->findText(f.ODEMEYONTEMI)));
    for (const QString &field : { u"TARIH"_s, u"VADE"_s }) {
        auto *d = static_cast<QDateEdit *>(editor(field));
        const QDate value = field == u"TARIH"_s ? f.TARIH : f.VADE;
        d->setDate(value.isValid() ? value : d->minimumDate());
    }
    static_cast<QComboBox *>(editor(u"EDEVLETDURUM"_s))->setCurrentIndex(f.EDEVLETDURUM);
    auto *delivery = static_cast<QComboBox *>(editor(u"EDEVLET_ILETIMYONTEMI"_s));
    delivery->setCurrentIndex(qMax(0, delivery->findText(f.EDEVLET_ILETIMYONTEMI)));
    static_cast<QComboBox *>(editor(u"EFATTURU"_s))->setCurrentIndex(f.EFATTURU);
    static_cast<QComboBox *>(editor(u"EFATURA_PKUTUSU"_s))->setEditText(f.EFATURA_PKUTUSU);
    m_totals.value(u"EFATURA_RESMI"_s)->setVisible(f.EFATURADURUM == 1);
    const QStringList boxes = m_invoices.CariBilgisiGoster(f, m_inserting);
    // value() gives an empty string when the list is shorter, so an account without details clears
    // both boxes.
    m_accountCode->setText(boxes.value(0));
    m_accountTitle->setText(boxes.value(1));
    m_totals.value(u"TOPLAM"_s)->setText(amountText(f.TOPLAM));
    m_totals.value(u"INDTUTAR"_s)->setText(amountText(f.INDTUTAR));
    m_totals.value(u"NTOPLAM"_s)->setText(amountText(f.NTOPLAM()));
    m_totals.value(u"KDV"_s)->setText(amountText(f.KDV));
    m_totals.value(u"GTOPLAM"_s)->setText(amountText(f.GTOPLAM));
    m_totals.value(u"DGTOPLAM"_s)->setText(amountText(f.DGTOPLAM));
    refreshLines();
    refreshVatSplit();
}

// Redraws the grid so that grid row r is satirlar[r]; the line commands use the current row
// directly as an index into the list.
void InvoiceRecordPage::refreshLines()
{
    const QSignalBlocker block(lines);
    const int current = lines->currentRow();
    lines->setRowCount(int(m_f.satirlar.size()));
    for (int r = 0; r < lines->rowCount(); ++r) {
        const FaturaSatiri &s = m_f.satirlar.at(r);
        // The buyer pays the VAT less the withheld share, both given as percentages. For 100 at 20
        // % VAT with 50 % withheld: 100 * (1 + 0.5 * 0.20) = 110; with nothing withheld it is 120.
        const double kdvli = s.TUTAR * (1 + (1 - s.TEVKIFATORANI / 100) * s.KDV / 100);
        const QStringList texts { s.ACIKLAMA, s.DEPT, plainNumber(s.KDV), plainNumber(s.TUTAR),
            plainNumber(s.TEVKIFATORANI), s.KDVSIZLIKKODU, s.KDVACIKLAMA, s.TEVKANUNKODU,
            s.TEVKANUNACIKLAMA, amountText(kdvli) };
        for (int c = 0; c < LineColumns; ++c) {
            QTableWidgetItem *item = lines->item(r, c);
            // Existing cells are reused, and new ones are made only for rows just added.
            if (!item) {
                item = new QTableWidgetItem;
                lines->setItem(r, c, item);
            }
            item->setText(texts.at(c));
            // The amount with VAT follows from other columns, so it stays locked even when the
            // grid is writable.
            if (c == ColTutarKdvli)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
    }
    // Keeps the cursor on its row after a redraw. If that row no longer exists, as after deleting
    // the last line, the grid's own choice stands.
    if (current >= 0 && current < lines->rowCount())
        lines->setCurrentCell(current, qMax(0, lines->currentColumn()));
}

void InvoiceRecordPage::refreshVatSplit()
{
    // The breakdown is worked out only while its tab is shown.
    if (tabs->currentWidget() != vatSplit)
        return;
    const QList<vp::park::KdvDurumu> rows = vp::park::ParkFaturalari::kdvDurumu(m_f);
    vatSplit->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const vp::park::KdvDurumu &k = rows.at(r);
        const QStringList texts { plainNumber(k.KDV), plainNumber(k.TEVKIFATORANI),
            amountText(k.MATRAH), amountText(k.KDVTUTAR), amountText(k.TEVKIFATTUTAR) };
        // setItem deletes the item it replaces, so fresh items on each call do not pile up.
        for (int c = 0; c < texts.size(); ++c)
            vatSplit->setItem(r, c, new QTableWidgetItem(texts.at(c)));
    }
}

// Takes one grid cell into its invoice line. Columns that involve other fields are handed to the
// invoice rules with the row number; the others are stored directly.
void InvoiceRecordPage::lineEdited(int row, int column)
{
    // As in headerEdited, the redraw comes on each way out, so a refused number disappears from
    // the cell.
    const auto shown = qScopeGuard([this] { refresh(); });
    if (row < 0 || row >= m_f.satirlar.size())
        return;
    m_modified = true;
    FaturaSatiri &s = m_f.satirlar[row];
    const QString text = lines->item(row, column) ? lines->item(row, column)->text() : QString();
    switch (column) {
    case ColAciklama:
        s.ACIKLAMA = text;
        break;
    case ColDept:
        s.DEPT = text;
        break;
    case ColKdv:
    case ColTutar:
    case ColTevkifat: {
        double x = 0;
        if (!readNumber(text, x))
            m_sdm.ShowMessageAndAbort(u"Geçerli Bir Sayı Giriniz : "_s + text);
        if (column == ColKdv) {
            // Only a change from a rate to zero goes to the rule, such as 20 to 0; 0 typed over 0
            // is a plain store.
            if (x == 0 && s.KDV != 0)
                m_invoices.satirKdvSifir(m_f, row);
            else
                s.KDV = x;
        } else if (column == ColTutar) {
            s.TUTAR = x;
        } else {
            s.TEVKIFATORANI = x;
        }
        break;
    }
    case ColKdvsizlikKodu:
        m_invoices.satirKdvsizlikKodu(m_f, row, text);
        break;
    case ColKdvAciklama:
        s.KDVACIKLAMA = text;
        break;
    case ColTevKanunKodu:
        m_invoices.satirTevkifatKodu(m_f, row, text);
        break;
    case ColTevKanunAciklama:
        m_invoices.satirTevkifatAciklama(m_f, row, text);
        break;
    default:
        break;
    }
    // Reached after text columns too, so the cases above leave with break and not return; the
    // totals then match the lines before the redraw.
    vp::park::ParkFaturalari::FaturaToplamlariniHesapla(m_f);
}

// Needs both the line switch and an editable invoice, checked here as well as on the button
// because the method is public.
void InvoiceRecordPage::addLine()
{
    if (!m_linesWritable || !m_editable)
        return;
    m_f.satirlar << m_invoices.yeniSatir();
    m_modified = true;
    vp::park::ParkFaturalari::FaturaToplamlariniHesapla(m_f);
    refresh();
    // Has to follow refresh(), which creates the grid row for the new line.
    lines->setCurrentCell(lines->rowCount() - 1, ColAciklama);
}

void InvoiceRecordPage::deleteLine()
{
    const int row = lines->currentRow();
    if (!m_editable || row < 0 || row >= m_f.satirlar.size())
        return;
    // The button stays enabled when deleting is switched off, so the user is told why it is
    // refused. The removal below relies on this call not returning.
    if (!m_linesDeletable)
        m_sdm.ShowMessageAndAbort(u"Parametrelerden Satır Silme Yetkisi Kapatılmış"_s);
    m_f.satirlar.removeAt(row);
    m_modified = true;
    vp::park::ParkFaturalari::FaturaToplamlariniHesapla(m_f);
    refresh();
}

// Asks before touching the invoice; a "no" leaves both the line and the modified flag as they
// were.
void InvoiceRecordPage::kdvAyir()
{
    const int row = lines->currentRow();
    if (!m_editable || row < 0 || row >= m_f.satirlar.size())
        return;
    if (!m_sdm.ConfirmMessage(u"FATURA SATIRININ KDV MIKTARI DÜŞÜLECEKTİR. EMİN MİSİNİZ?"_s))
        return;
    vp::park::ParkFaturalari::kdvAyir(m_f, row);
    m_modified = true;
    refresh();
}

void InvoiceRecordPage::damgaVergisiHesapla()
{
    if (!m_sdm.ConfirmMessage(u"Standart Damga Vergisi Eklenecek?"_s))
        return;
    // Replaces the duty already in the field rather than adding to it; like a typed duty, it
    // triggers no recalculation here.
    m_f.DV = m_invoices.standartDamgaVergisi();
    m_modified = true;
    refresh();
}

void InvoiceRecordPage::eKindButton()
{
    // The detection reads m_f, so a tax number still being typed has to be stored first. This can
    // enter m_run again from inside the button's own run, which it must allow.
    commitEditors();
    m_invoices.eTuruBelirle(m_f, true, m_inserting);
    m_modified = true;
    refresh();
}

void InvoiceRecordPage::invoiceNumberButton()
{
    // Takes a number from the rules on each press and overwrites the one in the box.
    m_f.FATNO = m_invoices.FaturaNoVer();
    m_modified = true;
    refresh();
}

void InvoiceRecordPage::orderNumberButton()
{
    // The dash is the entry the box's placeholder asks for when the order number should not be
    // filled automatically.
    m_f.SIPARISNO = u"-"_s;
    m_modified = true;
    refresh();
}

// The result is either a valid index into the invoice's lines or -1, so callers need to test only
// for -1.
int InvoiceRecordPage::currentLine() const
{
    const int row = lines->currentRow();
    return row >= 0 && row < m_f.satirlar.size() ? row : -1;
}

// The list starts with person 1 at index 0, so the third entry, index 2, gives 3.
int InvoiceRecordPage::guestPlace() const { return m_guestPlace->currentIndex() + 1; }
