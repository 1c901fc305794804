/*
 * Shows received invoices or application responses in a grid, lets the user mark rows and gives
 * the marked documents back to the caller. The two static Show functions build the dialog, load it
 * through setInvoices or setResponses, run it modally and turn marked rows into list entries after
 * it was accepted. A row's mark exists solely as the text of its first cell, and the row's fonts
 * are derived from that text. The handlers count rows from 1 below the header while Qt and the
 * lists count from 0, so one is added or subtracted at each crossing. Grid and list must keep the
 * same order, because a row is matched to its document by position.
 */
#include "einvoice/gui/tdlgalinanbelgeler.h"

#include "core/textutils.h"
#include "einvoice/gui/efdialogsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Marks are compared as cell text. They are not kept outside the grid, so refilling it puts each
// row back to "X".
const QString kChosen = u"X"_s;
const QString kHidden = u"*"_s;

// An invalid date gives an empty text, which leaves the cell blank.
QString dateText(const QDateTime &value) { return value.date().toString(u"dd.MM.yyyy"_s); }

} // namespace

TdlgAlinanBelgeler::TdlgAlinanBelgeler(QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(u"dlgAlinanBelgeler"_s);
    setWindowTitle(u"Alınan Belgeler"_s);
    resize(760, 420);

    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(u"StringGrid1"_s);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setWordWrap(false);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setMinimumSectionSize(10);
    StringGrid1->horizontalHeader()->setSectionsClickable(true);
    // With this policy the grid builds its context menu from the actions added to it below.
    StringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);

    mnuNoShow = new QAction(u"Tekrar Gösterme"_s, StringGrid1);
    mnuNoShow->setObjectName(u"mnuNoShow"_s);
    AktarldOlarakaretle1 = new QAction(u"Aktarıldı Olarak İşaretle"_s, StringGrid1);
    AktarldOlarakaretle1->setObjectName(u"AktarldOlarakaretle1"_s);
    StringGrid1->addAction(mnuNoShow);
    StringGrid1->addAction(AktarldOlarakaretle1);

    Panel1 = new QWidget(this);
    btnIceAktar = new QPushButton(u"İçe Aktar"_s, Panel1);
    btnIceAktar->setObjectName(u"btnIceAktar"_s);
    btnKapat = new QPushButton(u"Kapat"_s, Panel1);
    btnKapat->setObjectName(u"btnKapat"_s);
    chkHidden = new QCheckBox(u"Gizlenmiş veya Aktarılmışlarıda Göster"_s, Panel1);
    chkHidden->setObjectName(u"chkHidden"_s);
    auto *panelLayout = new QHBoxLayout(Panel1);
    panelLayout->addWidget(chkHidden);
    panelLayout->addStretch(1);
    panelLayout->addWidget(btnIceAktar);
    panelLayout->addWidget(btnKapat);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1, 1);
    layout->addWidget(Panel1);

    connect(btnIceAktar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::reject);
    // A header click is passed on as row 0, and below a click in Qt's row 0 is passed on as row 1,
    // which is the counting the handlers expect.
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int column) { StringGrid1FixedCellClick(column, 0); });
    connect(StringGrid1, &QTableWidget::cellClicked, this,
        [this](int row, int column) { StringGrid1CellClick(column, row + 1); });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this,
        [this](int, int) { StringGrid1DblClick(); });
    // clicked comes from the user and not from setChecked, so resetting the box in setInvoices
    // does not fill the grid a second time.
    connect(chkHidden, &QCheckBox::clicked, this, [this] { chkHiddenClick(); });
    connect(mnuNoShow, &QAction::triggered, this, [this] { mnuNoShowClick(); });
    connect(
        AktarldOlarakaretle1, &QAction::triggered, this, [this] { AktarldOlarakaretle1Click(); });
}

// The order must match the headers in fillInvoices. The amount has to stay sixth, since
// StringGrid1DrawCell right-aligns column 6.
QStringList TdlgAlinanBelgeler::invoiceRow(const TEFFatura &F)
{
    return { F.EFaturaNo, dateText(F.Tarih), F.GonderenFirma.Unvani, F.GonderenFirma.VergiNosu(),
        F.FaturaTuruText(), FormatFloat(F.GenelToplam, u"#,##0.00"_s) + u' ' + F.DovizKodu() };
}

QStringList TdlgAlinanBelgeler::responseRow(const TEFUygulamaYanıtı &R)
{
    QString answer;
    switch (R.FaturaYaniti) {
    case TEFaturaYanit::Red:
        answer = u"Red"_s;
        break;
    case TEFaturaYanit::Kabul:
        answer = u"Kabul"_s;
        break;
    case TEFaturaYanit::Iade:
        answer = u"İade"_s;
        break;
    default:
        // An answer outside the three named ones is shown as the number in SistemYaniti.
        answer = QString::number(R.SistemYaniti);
        break;
    }
    // Without a linked invoice the first text is the UUID the response refers to, so the row can
    // still be identified.
    return { R.Fatura ? R.Fatura->EFaturaNo : R.FaturaUUID, dateText(R.FaturaTarihi), R.FirmaUnvani,
        dateText(R.YanitTarihi), answer, R.Aciklama };
}

void TdlgAlinanBelgeler::ShowReceivedInvoices(TEFaturaEntegratorBase *A, const TEFFaturaListesi &S,
    TEFFaturaListesi &C, const TEFFaturaListesi &T)
{
    TdlgAlinanBelgeler dialog;
    dialog.setInvoices(A, S, T);
    // Emptied before the dialog runs, so that closing it leaves no earlier choice in C.
    C.clear();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The check box decides which list the grid was last filled from, so the same list must be
    // read here. With rows 1 and 3 marked, C gets the entries 0 and 2 of it.
    const TEFFaturaListesi &source = dialog.shownInvoices();
    for (int row : dialog.markedRows())
        C.append(source.at(row - 1));
}

void TdlgAlinanBelgeler::ShowReceivedResponses(
    TEFaturaEntegratorBase *A, const TEFUygulamaYanitiListesi &R, TEFUygulamaYanitiListesi &C)
{
    TdlgAlinanBelgeler dialog;
    dialog.setResponses(A, R);
    C.clear();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // R can be indexed directly, because the grid was filled from a copy of it in the same order.
    for (int row : dialog.markedRows())
        C.append(R.at(row - 1));
}

void TdlgAlinanBelgeler::setInvoices(
    TEFaturaEntegratorBase *A, const TEFFaturaListesi &S, const TEFFaturaListesi &T)
{
    m_adapter = A;
    m_shown = S;
    m_all = T;
    m_forResponses = false;
    // The box is offered when the two lists differ in length: with 3 of 5 fetched invoices in S it
    // is visible, with 5 of 5 it is not.
    chkHidden->setVisible(S.size() != T.size());
    // Must come before fillInvoices, which reads the box through shownInvoices even while it is
    // invisible.
    chkHidden->setChecked(false);
    AktarldOlarakaretle1->setEnabled(A != nullptr);
    fillInvoices();
}

void TdlgAlinanBelgeler::setResponses(TEFaturaEntegratorBase *A, const TEFUygulamaYanitiListesi &R)
{
    m_adapter = A;
    m_responses = R;
    // Tells the handlers which list the rows stand for; m_shown and m_all are not used in this
    // mode.
    m_forResponses = true;
    chkHidden->setVisible(false);
    // Only invoices are marked as taken.
    AktarldOlarakaretle1->setEnabled(false);
    fillResponses();
}

void TdlgAlinanBelgeler::setColumns(const QStringList &headers, const QList<int> &widths)
{
    StringGrid1->clear();
    // clear() empties cells and headers but keeps the row count, so the rows are dropped
    // separately; otherwise addRow would append below blank ones.
    StringGrid1->setRowCount(0);
    StringGrid1->setColumnCount(int(headers.size()));
    StringGrid1->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < widths.size(); ++i)
        StringGrid1->setColumnWidth(i, widths.at(i));
}

void TdlgAlinanBelgeler::addRow(const QStringList &texts)
{
    const int row = StringGrid1->rowCount();
    StringGrid1->insertRow(row);
    // A new row starts as chosen, so the user takes documents out rather than picking them. The
    // texts follow one column to the right: text 0 goes to column 1.
    StringGrid1->setItem(row, 0, new QTableWidgetItem(kChosen));
    for (int column = 0; column < texts.size(); ++column)
        StringGrid1->setItem(row, column + 1, new QTableWidgetItem(texts.at(column)));
    // Drawn last, because the look is set on cells that must already exist.
    drawRow(row + 1);
}

void TdlgAlinanBelgeler::fillInvoices()
{
    setColumns({ QString(), u"Fatura No"_s, u"Tarih"_s, u"Gönderen Firma"_s, u"VKN No"_s,
                   u"Fatura Türü"_s, u"Tutar"_s },
        { 25, 118, 70, 160, 80, 95, 80 });
    for (const TEFFatura *F : shownInvoices())
        addRow(invoiceRow(*F));
}

void TdlgAlinanBelgeler::fillResponses()
{
    setColumns({ QString(), u"Fatura No"_s, u"Fatura Tarih"_s, u"Gönderen Firma"_s, u"Tarih"_s,
                   u"Cevap"_s, u"Acıklama"_s },
        { 25, 115, 70, 160, 80, 45, 280 });
    for (const TEFUygulamaYanıtı *R : std::as_const(m_responses))
        addRow(responseRow(*R));
}

// Returns a reference to a member, valid while the dialog lives. The grid must be refilled
// whenever the box changes, or rows and list would no longer correspond.
const TEFFaturaListesi &TdlgAlinanBelgeler::shownInvoices() const
{
    return chkHidden->isChecked() ? m_all : m_shown;
}

QString TdlgAlinanBelgeler::mark(int row) const
{
    // A row out of range or without a mark cell reads as an empty mark, the same as not chosen.
    const QTableWidgetItem *item = StringGrid1->item(row - 1, 0);
    return item ? item->text() : QString();
}

void TdlgAlinanBelgeler::setMark(int row, const QString &value)
{
    if (QTableWidgetItem *item = StringGrid1->item(row - 1, 0)) {
        item->setText(value);
        // The mark affects the fonts of the whole row, so all its cells are redrawn and not just
        // the first.
        drawRow(row);
    }
}

QList<int> TdlgAlinanBelgeler::markedRows() const
{
    QList<int> rows;
    for (int row = 1; row <= StringGrid1->rowCount(); ++row)
        if (mark(row) == kChosen)
            rows.append(row);
    return rows;
}

void TdlgAlinanBelgeler::drawRow(int row)
{
    for (int column = 0; column < StringGrid1->columnCount(); ++column)
        StringGrid1DrawCell(column, row);
}

void TdlgAlinanBelgeler::StringGrid1DrawCell(int ACol, int ARow)
{
    QTableWidgetItem *item = StringGrid1->item(ARow - 1, ACol);
    if (!item)
        return;
    const QString rowMark = mark(ARow);
    // Starting from the grid's own font drops the previous look. A row going from "X" to "*" loses
    // its bold and gets italic, struck-out texts in columns 1 to 6, while the asterisk itself
    // stays plain.
    QFont font = StringGrid1->font();
    if (rowMark == kChosen) {
        font.setBold(true);
    } else if (rowMark == kHidden && ACol >= 1) {
        font.setItalic(true);
        font.setStrikeOut(true);
    }
    item->setFont(font);
    const QTableWidgetItem *header = StringGrid1->horizontalHeaderItem(ACol);
    // Column 6 holds the amount for invoices but the explanation for responses, so the header text
    // is checked too.
    const bool amount = ACol == 6 && header && header->text() == u"Tutar";
    item->setTextAlignment(Qt::AlignVCenter | (amount ? Qt::AlignRight : Qt::AlignLeft));
}

// A click on the header of the mark column clears the marks, "*" included; other headers do
// nothing.
void TdlgAlinanBelgeler::StringGrid1FixedCellClick(int ACol, int ARow)
{
    if (ACol != 0 || ARow != 0)
        return;
    for (int row = 1; row <= StringGrid1->rowCount(); ++row)
        setMark(row, QString());
}

void TdlgAlinanBelgeler::StringGrid1CellClick(int ACol, int ARow)
{
    if (ACol != 0 || ARow < 1)
        return;
    // "X" becomes empty, while both empty and "*" become "X".
    setMark(ARow, mark(ARow) == kChosen ? QString() : kChosen);
}

void TdlgAlinanBelgeler::chkHiddenClick()
{
    if (!m_forResponses)
        fillInvoices();
}

void TdlgAlinanBelgeler::mnuNoShowClick()
{
    // Without a current cell Qt reports -1, which becomes 0 here and ends the handler.
    const int row = StringGrid1->currentRow() + 1;
    if (row < 1)
        return;
    // "*" goes back to "X"; an empty mark or "X" becomes "*". Like an empty mark, "*" keeps the
    // row out of markedRows.
    setMark(row, mark(row) == kHidden ? kChosen : kHidden);
}

void TdlgAlinanBelgeler::AktarldOlarakaretle1Click()
{
    vp::runEfDialogAction([this] {
        const int row = StringGrid1->currentRow() + 1;
        const TEFFaturaListesi &list = shownInvoices();
        if (m_forResponses || !m_adapter || row < 1 || row > list.size())
            return;
        TEFFatura *F = list.at(row - 1);
        // The number in the grid must equal the one in the list, so that the question and the
        // integrator call concern the invoice the user sees.
        const QTableWidgetItem *number = StringGrid1->item(row - 1, 1);
        if (!number || number->text() != F->EFaturaNo)
            return;
        // Without an interaction object nobody can confirm, so nothing is sent.
        vp::UserInteraction *ui = vp::efDialogInteraction();
        if (!ui
            || !ui->confirm(F->EFaturaNo + u" numaralı faturaya aktarıldı işareti verilecek."_s))
            return;
        const std::unique_ptr<TEFBelgeResult> result = m_adapter->FaturaAlindi(*F);
        // A mark the integrator refused is said so, not taken for done.
        if (result && !result->HataMesaji.isEmpty())
            ui->showMessage(vp::MessageKind::Error, result->HataMesaji);
    });
}

// An invoice row previews itself. A response row previews the invoice it is linked to, or else
// names the UUID that was not found.
void TdlgAlinanBelgeler::StringGrid1DblClick()
{
    vp::runEfDialogAction([this] {
        const int row = StringGrid1->currentRow() + 1;
        if (row < 1)
            return;
        if (!m_forResponses) {
            const TEFFaturaListesi &list = shownInvoices();
            if (row <= list.size())
                list.at(row - 1)->ShowPreview();
            return;
        }
        if (row > m_responses.size())
            return;
        const TEFUygulamaYanıtı *R = m_responses.at(row - 1);
        if (R->Fatura) {
            R->Fatura->ShowPreview();
            return;
        }
        if (vp::UserInteraction *ui = vp::efDialogInteraction())
            ui->showMessage(vp::MessageKind::Information,
                R->FaturaUUID + u" numaralı fatura sizin sisteminizde bulunmadı!"_s);
    });
}
