// The settings editor "Konfigürasyon Tablosu": the CONFIG rows of a program on the standard list
// form, edited in the grid or on the record page; passwords are never shown in clear.
#pragma once

#include "forms/gui/tfstddev.h"

#include <functional>

class QLabel;
class QLineEdit;

class TFConfig : public TFStdDev
{
    Q_OBJECT
public:
    TFConfig(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void FormShow() override;
    void RecordShow() override;
    void tDBGAfterScroll(TDDSet &set) override;
    void tDBGBeforePost(TDDSet &set) override;
    void tDBGAfterPost(TDDSet &set) override;
    void tDBGNewRecord(TDDSet &set) override;

    QLineEdit *DBSECTIONSTR = nullptr;
    QLineEdit *DBKEYNAME = nullptr;
    QLineEdit *DBVALUESTR = nullptr;
    /// The status line's right end: the default database of the screen's connection.
    QLabel *lblDatabase = nullptr;

    /// Whether the row's value is shown masked.
    bool rowMasked(int row) const;

private:
    void hideKeyColumns();
    void updateValueEcho();
    QString m_oldSection;
    QString m_oldKey;
};
