// The e-invoice engine's dialogs: the progress tree every integrator operation writes into, the
// query dialog over a parameter object's properties, an invoice's history from EFATURA_LOG and
// the chooser of the working branch. installEInvoiceScreens puts them behind the engine.
#pragma once

#include "einvoice/model/efdialogs.h"
#include "einvoice/model/tefaturaentegratorbase.h"

#include <QDialog>
#include <QPointer>

class QListWidget;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QVBoxLayout;

/// The progress of an operation: one tree node per line, "Kapat" enabled once it is finished.
class TdlgProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgProgress(QWidget *parent = nullptr);
    /// A node with the text: a child of the last node when `child` is set and there is one,
    /// else a top node; selected and shown without blocking.
    void AddLine(const QString &text, bool child);
    /// Shows the lines again as they are now (top lines with their children).
    void setLines(const EfProgress &progress);
    /// Shows the dialog modally with "Kapat" enabled until the user closes it.
    void ShowFinished();
    void ClearAndClose();

    QTreeWidget *Tree = nullptr;
    QPushButton *btnClose = nullptr;
};

/// "Sorgulama": one row per property of a parameter object.
class TFaturaDlgQuery : public QDialog
{
    Q_OBJECT
public:
    explicit TFaturaDlgQuery(const QList<vp::EfQueryParamRow> &rows, QWidget *parent = nullptr);
    /// The rows with the values their editors hold now.
    QList<vp::EfQueryParamRow> values() const;
    /// The editor of a property's row (named as the property).
    QWidget *editor(const QByteArray &property) const;

private:
    QList<vp::EfQueryParamRow> m_rows;
    QList<QWidget *> m_editors;
};

/// The history of one invoice: its EFATURA_LOG rows.
class TdlgEFaturaLog : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgEFaturaLog(const QList<vp::EfLogRow> &rows, QWidget *parent = nullptr);
    QTableWidget *StringGrid1 = nullptr;

private:
    QList<vp::EfLogRow> m_rows;
};

/// "Lütfen işlem şubenizi seçin": one card per branch with a tax number.
class TFEFaturaSubeSec : public QDialog
{
    Q_OBJECT
public:
    explicit TFEFaturaSubeSec(const QList<vp::EfBranchCard> &cards, QWidget *parent = nullptr);
    /// The branch id of the selected card (0 with none).
    int selectedBranch() const;
    QListWidget *cards = nullptr;

private:
    QList<vp::EfBranchCard> m_cards;
};

namespace vp::gui {

/// The query dialog for the object; true on OK, when the edited values were written to it.
bool EditQueryParams(QObject &params);
/// The history dialog of an invoice's UUID.
void ShowEInvoiceLog(const QString &uuid);

/// The dialogs as the engine's screens.
class EfScreens : public vp::EfEngineUi
{
public:
    void showProgress(const EfProgress &progress) override;
    void showProgressModal(const EfProgress &progress) override;
    void closeProgress() override;
    bool editQueryParams(QObject &params) override;
    int chooseBranch(const QList<vp::EfBranchCard> &cards) override;
    /// The received-documents dialog "Alınan Belgeler".
    TEFFaturaListesi chooseInvoices(TEFaturaEntegratorBase *adapter,
        const TEFFaturaListesi &offered, const TEFFaturaListesi &all) override;
    TEFUygulamaYanitiListesi chooseResponses(
        TEFaturaEntegratorBase *adapter, const TEFUygulamaYanitiListesi &all) override;
    /// The progress dialog while it is open.
    TdlgProgress *progressDialog() const { return m_progress; }

private:
    QPointer<TdlgProgress> m_progress;
};

/// Puts the dialogs behind the engine (its screens and the invoice's history); once per process.
void installEInvoiceScreens();
/// The screens installed by installEInvoiceScreens (null before).
EfScreens *eInvoiceScreens();

} // namespace vp::gui
