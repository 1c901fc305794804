// The account picker: choose an account of the chart MUH_HESAP, or type the code of a new one.
#pragma once

#include "einvoice/controller/efsetupforms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class TEFaturaEntegrator;

namespace vp::sql {
class SqlConnection;
}

/// "Üst Hesabı Tuşlayıp Enter İle Oluşacak Kodu Seçiniz".
class TFHesapSec : public QDialog
{
    Q_OBJECT

public:
    /// The controller gives the settings (it may be null: the defaults apply).
    TFHesapSec(TEFaturaEntegrator *controller, vp::sql::SqlConnection &connection,
        QWidget *parent = nullptr);

    /// "ID:" + HESAPID of the account taken, "KD:" + the code typed for a new account, empty
    /// when the user cancelled.
    static QString ChooseAccount(TEFaturaEntegrator *controller, vp::sql::SqlConnection &connection,
        const QString &caption, const QString &fallbackCode, const QString &startCode);

    /// The form's answer once it was closed with OK.
    QString result() const;

    /// Reads the accounts again (the search stays applied); the first row becomes current.
    void reopen();
    /// Moves to the first account whose code begins with `prefix`; false when there is none.
    bool locatePrefix(const QString &prefix);
    /// The current account, or null when the chart is empty or every row is filtered out.
    const vp::EfAccount *current() const;

    void bEKoduKeyDown();
    void bEKoduPropertiesButtonClick(int index);
    void cxStdGridDblClick();
    void edtSearchChange();
    /// "&Seç": a typed new code is checked first; a bad one keeps the form open with its message.
    void BtnPostClick();

    QLabel *Panel3 = nullptr;
    QLineEdit *edtSearch = nullptr;
    QTableWidget *cxStdGrid = nullptr;
    QLineEdit *bEKodu = nullptr;
    QToolButton *bEKoduButtons[3] = {};
    QLabel *lblSecilenKod = nullptr;
    QLabel *lblOnerilenKod = nullptr;
    QPushButton *BtnPost = nullptr;
    QPushButton *BtnVazgec = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    void moveTo(qsizetype index);
    void showCurrent();

    TEFaturaEntegrator *m_controller;
    vp::sql::SqlConnection &m_connection;
    QList<vp::EfAccount> m_accounts;
};
