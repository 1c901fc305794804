// The list of registered e-invoice users (EFATURA_FIRMA) and its refill from the integrator.
#pragma once

#include "einvoice/controller/efsetupforms.h"

#include <QDialog>

class QAction;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolBar;
class TEFaturaEntegrator;

namespace vp::sql {
class SqlConnection;
}

/// "Kayıtlı Firma Listesi".
class TFKayitliFirma : public QDialog
{
    Q_OBJECT

public:
    /// Without a connection the list stays empty.
    TFKayitliFirma(TEFaturaEntegrator *controller, vp::sql::SqlConnection *connection,
        QWidget *parent = nullptr);

    /// Shows the list modally on the controller's host connection (the accounting connection
    /// when there is none).
    static void ShowRegisteredUsers(TEFaturaEntegrator *controller);

    void mnuYenileClick();
    /// The refill from the integrator; a failure is shown and leaves the table as it was.
    void mnuFirmalarıGuncelleClick();
    void mnuNemraSunucudanGuncelleClick();
    void edtSearchChange();

    /// The rows shown (every row read, the filter hiding some).
    const QList<vp::EfRegisteredUser> &rows() const { return m_rows; }

    QToolBar *toolBar = nullptr;
    QAction *mnuYenile = nullptr;
    QAction *mnuFirmalarıGuncelle = nullptr;
    QAction *mnuNemraSunucudanGuncelle = nullptr;
    QLineEdit *edtSearch = nullptr;
    QTableWidget *DBGrid1 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void fill();
    void clearList();

    TEFaturaEntegrator *m_controller;
    vp::sql::SqlConnection *m_connection;
    QList<vp::EfRegisteredUser> m_rows;
};
