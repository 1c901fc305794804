/*
 * Shows the registered companies in a searchable table and can refill them through the integrator.
 * A reload clears the list, reads m_rows from the connection, fills the table and applies the
 * search again. Table row i stands for m_rows[i], so filtering only hides rows and both are
 * emptied together. The refill from the integrator ends in the same reload, whether it succeeds or
 * throws.
 */
#include "einvoice/gui/tfkayitlifirma.h"

#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/gui/efdialogsupport.h"
#include "einvoice/util/eferror.h"
#include "platform/sql/sqlconnection.h"

#include <QAction>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// The header labels and the texts array in fill() follow this order.
enum Column { ColId, ColVdNo, ColKodu, ColUnvani, ColTipi, ColKayitTarihi, ColCount };

} // namespace

TFKayitliFirma::TFKayitliFirma(
    TEFaturaEntegrator *controller, vp::sql::SqlConnection *connection, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
    , m_connection(connection)
{
    setWindowTitle(u"Kayıtlı Firma Listesi"_s);
    auto *layout = new QVBoxLayout(this);
    toolBar = new QToolBar(this);
    mnuYenile = toolBar->addAction(u"&Yenile"_s);
    mnuFirmalarıGuncelle = toolBar->addAction(u"&Firmaları Güncelle"_s);
    mnuNemraSunucudanGuncelle = toolBar->addAction(u"&Nemra Sunucudan Güncelle"_s);
    layout->addWidget(toolBar);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(u"edtSearch"_s);
    layout->addWidget(edtSearch);

    DBGrid1 = new QTableWidget(0, ColCount, this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setHorizontalHeaderLabels(
        { u"ID"_s, u"VKN"_s, u"Posta Kutusu"_s, u"Firma Ünvanı"_s, u"Tipi"_s, u"Kayıt Tarihi"_s });
    DBGrid1->setColumnHidden(ColId, true);
    DBGrid1->setColumnWidth(ColVdNo, 82);
    DBGrid1->setColumnWidth(ColKodu, 143);
    DBGrid1->setColumnWidth(ColUnvani, 265);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    layout->addWidget(DBGrid1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(u"Kaydet"_s, this);
    btnCancel = new QPushButton(u"Vazgeç"_s, this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(mnuYenile, &QAction::triggered, this,
        [this] { vp::runEfDialogAction([&] { mnuYenileClick(); }); });
    connect(mnuFirmalarıGuncelle, &QAction::triggered, this,
        [this] { vp::runEfDialogAction([&] { mnuFirmalarıGuncelleClick(); }); });
    connect(mnuNemraSunucudanGuncelle, &QAction::triggered, this,
        [this] { mnuNemraSunucudanGuncelleClick(); });
    connect(edtSearch, &QLineEdit::textChanged, this, [this] { edtSearchChange(); });
    // The list is written by its refill alone: both buttons only close it.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(820, 520);
}

void TFKayitliFirma::ShowRegisteredUsers(TEFaturaEntegrator *controller)
{
    vp::sql::SqlConnection *c = TEFaturaEntegrator::hostConnection();
    if (!c)
        c = TEFaturaEntegrator::accountingConnection();
    TFKayitliFirma form(controller, c);
    // The first read is done before exec(), so the dialog opens with its rows already in place.
    vp::runEfDialogAction([&] { form.mnuYenileClick(); });
    form.exec();
}

void TFKayitliFirma::mnuYenileClick()
{
    if (!m_connection)
        return;
    // Clearing first means that a read that throws leaves an empty list and not outdated rows.
    clearList();
    m_rows = vp::efReadRegisteredUsers(*m_connection);
    fill();
}

// Clears the list, checks the prerequisites and runs the refill with progress messages. Two local
// guard objects do the cleanup on every way out, exceptions included.
void TFKayitliFirma::mnuFirmalarıGuncelleClick()
{
    clearList();
    TEFaturaEntegratorBase *adapter = m_controller ? m_controller->Entegrator() : nullptr;
    // Created before the checks, so their exceptions also bring the list back and close the
    // progress display. A destructor is noexcept by default, and an exception escaping it would
    // end the program, hence the reload goes through runEfDialogAction.
    struct Afterwards
    {
        TFKayitliFirma *form;
        TEFaturaEntegratorBase *adapter;
        ~Afterwards()
        {
            vp::runEfDialogAction([this] { form->mnuYenileClick(); });
            if (adapter)
                adapter->CloseProgress();
        }
    } afterwards { this, adapter };
    // A missing connection is an error here, whereas mnuYenileClick just returns.
    if (!m_connection)
        throw vp::EfError(u"E-Fatura veritabanı bağlantısı tanımlı değil."_s);
    if (!m_controller)
        throw vp::EfError(u"Lütfen entegratör ayarlarınızı kontrol edin."_s);
    DBGrid1->setUpdatesEnabled(false);
    // Declared after the other guard and therefore destroyed before it: painting is on again by
    // the time the list is reloaded.
    struct Display
    {
        QTableWidget *grid;
        ~Display() { grid->setUpdatesEnabled(true); }
    } display { DBGrid1 };
    vp::efRefreshRegisteredUsers(*m_controller, *m_connection,
        [adapter](const QString &text) { adapter->ShowProgress(text); });
}

void TFKayitliFirma::mnuNemraSunucudanGuncelleClick() { clearList(); }

void TFKayitliFirma::edtSearchChange()
{
    const QString search = edtSearch->text();
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        DBGrid1->setRowHidden(int(i), !vp::efRegisteredUserMatches(m_rows[i], search));
}

void TFKayitliFirma::fill()
{
    DBGrid1->setRowCount(int(m_rows.size()));
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const vp::EfRegisteredUser &u = m_rows[i];
        // An invalid registration time becomes an empty cell.
        const QString texts[ColCount] = { QString::number(u.ID), u.VDNO, u.KODU, u.UNVANI, u.TIPI,
            u.KAYITTARIHI.isValid() ? u.KAYITTARIHI.toString(u"dd.MM.yyyy HH:mm:ss"_s)
                                    : QString() };
        for (int c = 0; c < ColCount; ++c)
            DBGrid1->setItem(int(i), c, new QTableWidgetItem(texts[c]));
    }
    // Rows added by setRowCount() start visible, so the current search has to be applied again.
    edtSearchChange();
}

void TFKayitliFirma::clearList()
{
    // Both must be emptied together, because edtSearchChange uses indexes of m_rows as table rows.
    m_rows.clear();
    DBGrid1->setRowCount(0);
}
