/*
 * Lets the user pick an account from a list read from the database, or type the code of a new one,
 * and hands the answer back as a prefixed string. ChooseAccount builds the form, has reopen() load
 * m_accounts and fill the grid, moves to a starting row and runs the dialog modally. Grid row i
 * stands for m_accounts[i] throughout: searching hides rows without removing or reordering them,
 * so sorting the grid would break the lookups. Both the grid's current row and the code box feed
 * the answer, and BtnPostClick and result() weigh them by the same rule.
 */
#include "einvoice/gui/tfhesapsec.h"

#include "einvoice/gui/efdialogsupport.h"
#include "platform/sql/sqlconnection.h"

#include <QBoxLayout>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The order must match both the header labels and the texts array in fill(), since each is indexed
// by these values.
enum Column { ColKodu, ColAciklama, ColDoviz, ColHesapId, ColUcHesap, ColHesapTipId, ColCount };

} // namespace

TFHesapSec::TFHesapSec(
    TEFaturaEntegrator *controller, vp::sql::SqlConnection &connection, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
    , m_connection(connection)
{
    setWindowTitle(u"Üst Hesabı Tuşlayıp Enter İle Oluşacak Kodu Seçiniz"_s);
    auto *layout = new QVBoxLayout(this);
    Panel3 = new QLabel(this);
    Panel3->setObjectName(u"Panel3"_s);
    layout->addWidget(Panel3);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(u"edtSearch"_s);
    layout->addWidget(edtSearch);

    cxStdGrid = new QTableWidget(0, ColCount, this);
    cxStdGrid->setObjectName(u"cxStdGrid"_s);
    cxStdGrid->setHorizontalHeaderLabels(
        { u"Kodu"_s, u"Hesap Adı"_s, u"Döviz"_s, u"HESAPID"_s, u"UCHESAP"_s, u"HESAPTIPID"_s });
    cxStdGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxStdGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    cxStdGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxStdGrid->verticalHeader()->hide();
    cxStdGrid->setColumnWidth(ColKodu, 109);
    cxStdGrid->setColumnWidth(ColAciklama, 299);
    // These columns are filled like the others but kept from view; the code reads the values from
    // m_accounts and not from the cells.
    for (int c : { ColHesapId, ColUcHesap, ColHesapTipId })
        cxStdGrid->setColumnHidden(c, true);
    layout->addWidget(cxStdGrid, 1);

    auto *group = new QGroupBox(this);
    group->setObjectName(u"gbhesap"_s);
    auto *groupLayout = new QGridLayout(group);
    auto *editRow = new QHBoxLayout;
    bEKodu = new QLineEdit(group);
    bEKodu->setObjectName(u"bEKodu"_s);
    editRow->addWidget(bEKodu, 1);
    // The position in these arrays is the index passed to bEKoduPropertiesButtonClick: 0 proposes
    // a code, 1 takes the current account, 2 reads the chart again.
    const QString buttonTexts[3] = { u"+"_s, u"✓"_s, u"↻"_s };
    const QString buttonTips[3]
        = { u"Önerilen Kod"_s, u"Seçilen Kod"_s, u"Hesapları yeniden oku"_s };
    for (int i = 0; i < 3; ++i) {
        bEKoduButtons[i] = new QToolButton(group);
        bEKoduButtons[i]->setText(buttonTexts[i]);
        bEKoduButtons[i]->setToolTip(buttonTips[i]);
        editRow->addWidget(bEKoduButtons[i]);
        // The index is captured by value because the loop variable no longer exists when the
        // button is clicked.
        connect(bEKoduButtons[i], &QToolButton::clicked, this,
            [this, i] { vp::runEfDialogAction([&] { bEKoduPropertiesButtonClick(i); }); });
    }
    groupLayout->addLayout(editRow, 0, 0, 1, 2);
    groupLayout->addWidget(new QLabel(u"Seçilen Kod"_s, group), 1, 0);
    lblSecilenKod = new QLabel(group);
    groupLayout->addWidget(lblSecilenKod, 1, 1);
    groupLayout->addWidget(new QLabel(u"Önerilen Kod"_s, group), 2, 0);
    lblOnerilenKod = new QLabel(group);
    groupLayout->addWidget(lblOnerilenKod, 2, 1);
    layout->addWidget(group);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnPost = new QPushButton(u"&Seç"_s, this);
    // With default and auto-default off on both buttons, Enter pressed in an edit field does not
    // click one of them and close the dialog.
    BtnPost->setDefault(false);
    BtnPost->setAutoDefault(false);
    BtnVazgec = new QPushButton(u"Vazgeç"_s, this);
    BtnVazgec->setAutoDefault(false);
    buttons->addWidget(BtnPost);
    buttons->addWidget(BtnVazgec);
    layout->addLayout(buttons);

    // textEdited fires for the user's typing but not for setText(), so codes put in the box by the
    // buttons or a double click do not start a row search.
    connect(bEKodu, &QLineEdit::textEdited, this, [this] { bEKoduKeyDown(); });
    connect(cxStdGrid, &QTableWidget::cellDoubleClicked, this, [this] { cxStdGridDblClick(); });
    connect(cxStdGrid, &QTableWidget::currentCellChanged, this, [this] { showCurrent(); });
    connect(edtSearch, &QLineEdit::textChanged, this, [this] { edtSearchChange(); });
    connect(BtnPost, &QPushButton::clicked, this,
        [this] { vp::runEfDialogAction([&] { BtnPostClick(); }); });
    connect(BtnVazgec, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 520);
}

// A start code takes precedence: when no visible account begins with it, the accounts are read
// once more and the search is repeated. The fallback code is tried only when the start code is
// empty. If nothing matches, the first row chosen by reopen() stays current. The form lives on the
// stack, so the answer is taken from its widgets before it is destroyed.
QString TFHesapSec::ChooseAccount(TEFaturaEntegrator *controller,
    vp::sql::SqlConnection &connection, const QString &caption, const QString &fallbackCode,
    const QString &startCode)
{
    TFHesapSec form(controller, connection);
    form.Panel3->setText(caption);
    form.bEKodu->clear();
    form.reopen();
    if (!startCode.isEmpty()) {
        if (!form.locatePrefix(startCode)) {
            form.reopen();
            form.locatePrefix(startCode);
        }
    } else if (!fallbackCode.isEmpty()) {
        form.locatePrefix(fallbackCode);
    }
    if (form.exec() != QDialog::Accepted)
        return {};
    return form.result();
}

// An empty box, or one repeating the current account's code, means the existing account; other
// text means a new code. With account 120 of HESAPID 45 current, an empty box or "120" gives
// "ID:45", while "120.07" gives "KD:120.07". With no current account and an empty box the result
// is empty.
QString TFHesapSec::result() const
{
    const vp::EfAccount *a = current();
    const QString typed = bEKodu->text().trimmed();
    if (a && (typed.isEmpty() || typed == a->KODU))
        return u"ID:"_s + QString::number(a->HESAPID);
    return typed.isEmpty() ? QString() : u"KD:"_s + typed;
}

void TFHesapSec::reopen()
{
    // The list is replaced before the grid is rebuilt, so pointers obtained earlier from current()
    // are no longer valid after this line.
    m_accounts = vp::efReadAccounts(m_connection);
    fill();
    // The search must be applied before the loop below, which looks for the first row that is
    // still visible.
    edtSearchChange();
    for (int row = 0; row < cxStdGrid->rowCount(); ++row) {
        if (!cxStdGrid->isRowHidden(row)) {
            moveTo(row);
            break;
        }
    }
    showCurrent();
}

bool TFHesapSec::locatePrefix(const QString &prefix)
{
    for (qsizetype i = 0; i < m_accounts.size(); ++i) {
        if (m_accounts[i].KODU.startsWith(prefix) && !cxStdGrid->isRowHidden(int(i))) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

const vp::EfAccount *TFHesapSec::current() const
{
    const int row = cxStdGrid->currentRow();
    // A hidden row can remain the grid's current row, so it is rejected here. The bound against
    // m_accounts matters because selection signals can arrive while the grid is being resized to a
    // new list.
    if (row < 0 || row >= m_accounts.size() || cxStdGrid->isRowHidden(row))
        return nullptr;
    return &m_accounts[row];
}

// Follows the typing: the row moves only when the text equals a visible code exactly, otherwise it
// stays put. Typing "120.07" thus leaves 120 current if that account exists and no longer code
// matched.
void TFHesapSec::bEKoduKeyDown()
{
    const QString typed = bEKodu->text();
    for (qsizetype i = 0; i < m_accounts.size(); ++i) {
        if (m_accounts[i].KODU == typed && !cxStdGrid->isRowHidden(int(i))) {
            moveTo(i);
            return;
        }
    }
}

void TFHesapSec::bEKoduPropertiesButtonClick(int index)
{
    switch (index) {
    case 0: {
        const vp::EfAccount *a = current();
        if (!a)
            return;
        const int digits = m_controller ? vp::efSubAccountDigits(*m_controller) : 3;
        const vp::EfSubAccountCode next = vp::efNextSubAccountCode(m_connection, *a, digits);
        // Shows the existing account the proposal follows, when it is visible. That row then
        // becomes current, so another press starts from it and not from the account chosen before.
        if (!next.last.isEmpty()) {
            for (qsizetype i = 0; i < m_accounts.size(); ++i) {
                if (m_accounts[i].KODU == next.last && !cxStdGrid->isRowHidden(int(i)))
                    moveTo(i);
            }
        }
        bEKodu->setText(next.code);
        lblOnerilenKod->setText(next.code);
        break;
    }
    case 1:
        // Acts only while the box is empty, so a code already typed is not overwritten. Once
        // filled, the box equals the current code and result() answers with the account's ID.
        if (const vp::EfAccount *a = current(); a && bEKodu->text().isEmpty()) {
            bEKodu->setText(a->KODU);
            accept();
        }
        break;
    case 2:
        reopen();
        break;
    default:
        break;
    }
}

void TFHesapSec::cxStdGridDblClick()
{
    if (const vp::EfAccount *a = current())
        bEKodu->setText(a->KODU);
}

void TFHesapSec::edtSearchChange()
{
    const QString search = edtSearch->text();
    // Each row's flag is set either way, so rows hidden by an earlier search reappear.
    for (qsizetype i = 0; i < m_accounts.size(); ++i)
        cxStdGrid->setRowHidden(int(i), !vp::efAccountMatches(m_accounts[i], search));
    showCurrent();
}

void TFHesapSec::BtnPostClick()
{
    const vp::EfAccount *a = current();
    const QString typed = bEKodu->text().trimmed();
    // This condition must stay the same as the one in result(); otherwise the form could accept an
    // existing account and report it as a new code, or the reverse.
    if (a && (typed.isEmpty() || typed == a->KODU)) {
        accept();
        return;
    }
    const QString problem = vp::efNewAccountCodeProblem(m_accounts, typed);
    if (!problem.isEmpty()) {
        // Without an interaction object no message appears, but the form still stays open.
        if (vp::UserInteraction *ui = vp::efDialogInteraction())
            ui->showMessage(vp::MessageKind::Warning, problem);
        return;
    }
    accept();
}

void TFHesapSec::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus starts in the list, so the arrow keys move between accounts at once.
    cxStdGrid->setFocus();
}

void TFHesapSec::fill()
{
    cxStdGrid->setRowCount(int(m_accounts.size()));
    QFont bold = cxStdGrid->font();
    bold.setBold(true);
    for (qsizetype i = 0; i < m_accounts.size(); ++i) {
        const vp::EfAccount &a = m_accounts[i];
        const QString texts[ColCount] = { a.KODU, a.ACIKLAMA, a.DOVIZ, QString::number(a.HESAPID),
            QString::number(a.UCHESAP), QString::number(a.HESAPTIPID) };
        for (int c = 0; c < ColCount; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            // Accounts with UCHESAP 0 are bold, and codes shorter than three characters are red:
            // "12" is red, "120" is not.
            if (a.UCHESAP == 0)
                item->setFont(bold);
            if (a.KODU.size() < 3)
                item->setForeground(Qt::red);
            // The table takes ownership of the item and deletes the one it replaces, so refilling
            // does not leak.
            cxStdGrid->setItem(int(i), c, item);
        }
    }
}

void TFHesapSec::moveTo(qsizetype index)
{
    cxStdGrid->setCurrentCell(int(index), ColKodu);
    cxStdGrid->selectRow(int(index));
    // Called explicitly because setCurrentCell() emits no change signal when the cell is already
    // current, as can happen after a reload with new data in the same row.
    showCurrent();
}

void TFHesapSec::showCurrent()
{
    const vp::EfAccount *a = current();
    lblSecilenKod->setText(a ? a->KODU + u"  "_s + a->ACIKLAMA : QString());
}
