// The log viewer "Log Listesi": the audit rows of LOG through the view LOGLISTESI, newest first,
// read-only; a deleted record can be put back and a logged SQL text sent to the report designer.
#pragma once

#include "forms/gui/tfstddev.h"

#include <functional>

class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

class TFLog : public TFStdDev
{
    Q_OBJECT
public:
    TFLog(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// The report designer, handed the SQL text as a line of its SQL editor and shown modally;
    /// set by the program once the designer exists. Without it the menu command is disabled.
    static std::function<void(const QString &sql)> &reportDesigner();

    void FormShow() override;
    void RecordShow() override;
    void tDBGAfterScroll(TDDSet &set) override;

    /// "SQL Rapor Tasarıma Gönder": the row's SQL text to the report designer.
    void SQLRaporTasarimaGonderClick();
    /// "Silinen Kayıdı Geri Al": the deleted record of the row back into its table.
    void btnGeriAlClick();

    /// A text of a list row as the screen shows it (passwords masked).
    QString shownText(int row, const QString &field) const;

    QMenuBar *menu = nullptr;
    QAction *SQLRaporTasarimaGonder = nullptr;
    QLineEdit *DBTARIH = nullptr;
    QLineEdit *DBSAAT = nullptr;
    QLineEdit *DBTABLOADI = nullptr;
    QLineEdit *DBKULLANICI = nullptr;
    QLineEdit *DBDEGISIKLIK = nullptr;
    QPlainTextEdit *DBICERIK1 = nullptr;
    QPushButton *btnGeriAl = nullptr;

protected:
    QMenuBar *formMenu() const override { return menu; }

private:
    QString rowText(int row, const QString &field) const;
    void showRecord();
};
