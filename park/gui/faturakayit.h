// The record page of the park invoice list: the invoice header and its lines as one value, edited
// through the invoice rules and saved by them as a whole.
#pragma once

#include "park/parkfatura.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TFSDM;

class InvoiceRecordPage : public QWidget
{
public:
    /// `run` runs a handler as a user's action of the form (silent aborts, shown errors).
    InvoiceRecordPage(TFSDM &sdm, vp::park::ParkFaturalari &invoices,
        std::function<void(const std::function<void()> &)> run, QWidget *parent = nullptr);

    /// Shows an invoice: a new one (`inserting`) or a stored one, editable or only shown.
    void load(const vp::park::Fatura &f, bool inserting, bool editable);
    /// The invoice as typed so far.
    vp::park::Fatura &fatura() { return m_f; }
    bool inserting() const { return m_inserting; }
    bool editable() const { return m_editable; }
    /// Whether anything was typed since the invoice was shown.
    bool modified() const { return m_modified; }
    /// The line grid's switches of the settings and the user's rights.
    void setLinesWritable(bool on);
    void setLinesDeletable(bool on) { m_linesDeletable = on; }
    /// The branch and series boxes and the e-invoice tabs, as the settings and rights say.
    void setBranchVisible(bool on);
    void setEInvoiceTabVisible(bool on);
    void setSeriesVisible(bool on);

    // Commands of the page.
    void addLine();
    /// Deletes the current line when the settings and rights allow it.
    void deleteLine();
    /// "KDV Ayır": the current line's amount without its VAT, after the question.
    void kdvAyir();
    /// "Damga Vergisi Hesapla": the standard stamp duty after the question.
    void damgaVergisiHesapla();
    /// The "!" button of the tax number: the e-kind detection with its findings told.
    void eKindButton();
    void invoiceNumberButton();
    void orderNumberButton();
    /// Puts every editor's text into the invoice (what an editor still holds is committed).
    void commitEditors();
    /// Shows the invoice's values again (after a rule changed them).
    void refresh();
    /// The line the cursor is on; -1 when none.
    int currentLine() const;
    /// The guest place chosen for the guest helpers (1 to 6).
    int guestPlace() const;
    /// Marks the invoice as changed by a command of the form.
    void setModified() { m_modified = true; }

    QTableWidget *lines = nullptr;
    QTableWidget *vatSplit = nullptr;
    QTabWidget *tabs = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *cancelButton = nullptr;
    /// The editor of a header field by its column name.
    QWidget *editor(const QString &field) const { return m_editors.value(field); }
    /// The total labels (TOPLAM, INDTUTAR, NTOPLAM, KDV, GTOPLAM, DGTOPLAM).
    QLabel *total(const QString &field) const { return m_totals.value(field); }

private:
    QLineEdit *lineEditor(const QString &field, int length);
    void headerEdited(const QString &field);
    void lineEdited(int row, int column);
    void refreshLines();
    void refreshVatSplit();
    bool readNumber(const QString &text, double &value);

    TFSDM &m_sdm;
    vp::park::ParkFaturalari &m_invoices;
    std::function<void(const std::function<void()> &)> m_run;
    vp::park::Fatura m_f;
    bool m_inserting = false;
    bool m_editable = false;
    bool m_modified = false;
    bool m_loading = false;
    bool m_linesWritable = false;
    bool m_linesDeletable = false;
    QHash<QString, QWidget *> m_editors;
    QHash<QString, QLabel *> m_totals;
    QLineEdit *m_accountCode = nullptr;
    QLineEdit *m_accountTitle = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_branchRow = nullptr;
    QComboBox *m_guestPlace = nullptr;
    QLabel *m_branchLabel = nullptr;
    QLabel *m_seriesLabel = nullptr;
    QPushButton *m_addLine = nullptr;
    QPushButton *m_deleteLine = nullptr;
};
