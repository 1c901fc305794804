// The table wizard of the reporting tool's design frame: a SELECT over one table or view with
// the chosen fields in their order and up to six sort fields.
#pragma once

#include "forms/gui/tformml.h"

#include <array>

class QAction;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vp::sql {
class SqlConnection;
}

class TFReportingTableWizard : public vp::gui::TFormML
{
    Q_OBJECT
public:
    TFReportingTableWizard(
        TFSDM &module, vp::sql::SqlConnection &connection, QWidget *parent = nullptr);

    QComboBox *txtTables;
    QPushButton *cxButton1;
    QListWidget *lstFields;
    QListWidget *lstVisibleFlds;
    std::array<QComboBox *, 6> txtSort;
    QAction *AUp;
    QAction *ADown;
    QAction *ARemove;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void cxButton1Click();
    void txtTablesPropertiesEditValueChanged();
    void lstFieldsClickCheck(int index);
    void AUpExecute();
    void ADownExecute();
    void ARemoveExecute();
    void updateActions();
    /// The SELECT of what the wizard shows.
    QString sql() const;

private:
    vp::sql::SqlConnection &m_connection;
    QStringList m_fields;
    bool m_filling = false;
};

/// Shows the wizard modally; the SQL built on "Tamam", empty when cancelled.
QString ShowTableWizard(
    TFSDM &module, vp::sql::SqlConnection &connection, QWidget *parent = nullptr);
