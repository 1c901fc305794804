// The e-invoice quick set-up: the connections, the branch and company rows and the settings of
// both databases on one form.
#pragma once

#include "einvoice/controller/efactions.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TDDSet;
class TDDSetModel;

/// "E-Fatura Kolay Kurulum": the pages "Veritabanı", "Şube Tanımları", "Otel Tanımları" and
/// "Parametreler", a record navigator over the current page's rows and "Kapat".
class TFKolayKurulum : public QDialog
{
    Q_OBJECT

public:
    explicit TFKolayKurulum(vp::EfQuickSetup &setup, QWidget *parent = nullptr);
    ~TFKolayKurulum() override;

    /// Shows the form modally over the module's connections.
    static void ShowQuickSetup(vp::EfQuickSetup &setup);

    /// The edit of a field on the branch (`company` false) or company page; null when the page
    /// has no such edit.
    QLineEdit *edit(bool company, const QString &field) const;

    QTabWidget *PageControl1 = nullptr;
    QLineEdit *edtKvsDB = nullptr;
    QLineEdit *edtOtelDB = nullptr;
    QTableView *grdKvsParams = nullptr;
    QTableView *grdOtelParams = nullptr;
    QPushButton *btnFirst = nullptr;
    QPushButton *btnPrior = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnLast = nullptr;
    QPushButton *btnPost = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnKapat = nullptr;

private:
    /// A page of data-aware edits over one row of the set (disabled without the set).
    QWidget *rowPage(TDDSet *set, const QList<vp::EfSetupEdit> &edits, bool company);
    QTableView *grid(TDDSet *set, const QString &name);
    /// The current row of the set in the page's edits.
    void showRow(bool company);
    /// The set of the current page of edits; the model of the settings grid in use.
    TDDSet *currentRowSet() const;
    TDDSetModel *currentGridModel() const;
    void navigate(int where);
    void post();
    void cancel();

    vp::EfQuickSetup &m_setup;
    QList<std::pair<QString, QLineEdit *>> m_branchEdits;
    QList<std::pair<QString, QLineEdit *>> m_companyEdits;
};
