// The received-documents dialog: the invoices or application responses an integrator sent, for
// the user to choose which to take into the program.
#pragma once

#include "einvoice/model/tefaturaentegratorbase.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QCheckBox;
class QPushButton;
class QTableWidget;
class QWidget;

/// "Alınan Belgeler": one row per document, its mark in the first column ("X" chosen, "*" not to
/// be shown again, empty not chosen).
class TdlgAlinanBelgeler : public QDialog
{
    Q_OBJECT

public:
    explicit TdlgAlinanBelgeler(QWidget *parent = nullptr);

    /// Shows the invoices S (or, with the check box, all fetched ones T) and gives the chosen
    /// ones in C; C stays empty when the user closes the dialog. The lists stay the caller's.
    static void ShowReceivedInvoices(TEFaturaEntegratorBase *A, const TEFFaturaListesi &S,
        TEFFaturaListesi &C, const TEFFaturaListesi &T);
    /// The same for fetched application responses, without the check box.
    static void ShowReceivedResponses(
        TEFaturaEntegratorBase *A, const TEFUygulamaYanitiListesi &R, TEFUygulamaYanitiListesi &C);

    /// The texts of the columns 1 to 6 of an invoice's and a response's row.
    static QStringList invoiceRow(const TEFFatura &F);
    static QStringList responseRow(const TEFUygulamaYanıtı &R);

    QTableWidget *StringGrid1 = nullptr;
    QAction *mnuNoShow = nullptr;
    QAction *AktarldOlarakaretle1 = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *btnIceAktar = nullptr;
    QPushButton *btnKapat = nullptr;
    QCheckBox *chkHidden = nullptr;

    void StringGrid1DblClick();
    /// Gives a data cell its look from the row's mark.
    void StringGrid1DrawCell(int ACol, int ARow);
    void StringGrid1FixedCellClick(int ACol, int ARow);
    /// A data cell clicked (rows counted from 1, the header being row 0).
    void StringGrid1CellClick(int ACol, int ARow);
    void chkHiddenClick();
    void mnuNoShowClick();
    void AktarldOlarakaretle1Click();

    /// The mark of a data row (1-based, as the grid counts below its header).
    QString mark(int row) const;

private:
    void setInvoices(
        TEFaturaEntegratorBase *A, const TEFFaturaListesi &S, const TEFFaturaListesi &T);
    void setResponses(TEFaturaEntegratorBase *A, const TEFUygulamaYanitiListesi &R);
    void fillInvoices();
    void fillResponses();
    void setColumns(const QStringList &headers, const QList<int> &widths);
    void addRow(const QStringList &texts);
    void setMark(int row, const QString &value);
    void drawRow(int row);
    /// The list behind the grid: all fetched invoices with the check box on, else those shown.
    const TEFFaturaListesi &shownInvoices() const;
    QList<int> markedRows() const;

    TEFaturaEntegratorBase *m_adapter = nullptr;
    TEFFaturaListesi m_shown;
    TEFFaturaListesi m_all;
    TEFUygulamaYanitiListesi m_responses;
    bool m_forResponses = false;
};
