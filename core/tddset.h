// The dataset of every screen and data module: composes its SELECT, holds the rows, posts and
// audits.
#pragma once

#include "core/tabledefs.h"
#include "core/tddtransaction.h"

#include <QByteArray>
#include <QDateTime>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QSqlRecord;
class TDDSet;
class TFSDM;
namespace vp {
class UserInteraction;
}
namespace vp::sql {
class SqlConnection;
}

enum TFilterOption { foNotUseFilter = 0x1, foNotUseUserFilter = 0x2, foNotUseSubeFilter = 0x4 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

enum TUpdateKind { ukModify = 0x1, ukInsert = 0x2, ukDelete = 0x4 };
Q_DECLARE_FLAGS(TUpdateKinds, TUpdateKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TUpdateKinds)

namespace vp {

/// What a field holds; decides literals, normalisation and the column type of the upkeep.
enum class FieldKind {
    Text,
    Memo,
    Blob,
    SmallInt,
    Integer,
    Word,
    Int64,
    Boolean,
    Float,
    Currency,
    Bcd,
    Date,
    Time,
    DateTime,
    AutoInc,
    Guid
};

/// Where a field's value comes from.
enum class FieldRole { Data, Calculated, Lookup };

/// How posts reach the server: at once, or held until the group applies them.
enum class LockType { Optimistic, BatchOptimistic };

enum class DataSetState { Inactive, Browse, Edit, Insert };

} // namespace vp

/// One column of a TDDSet; its value is that of the dataset's current row.
class TDDField
{
public:
    QString FieldName;
    vp::FieldKind kind = vp::FieldKind::Text;
    vp::FieldRole role = vp::FieldRole::Data;
    /// Characters of a text field (0: not known).
    int Size = 0;
    /// The server's default expression, e.g. "(getdate())"; used by new rows of a transaction.
    QString DefaultExpression;
    /// How a grid shows a number of the field (a FormatFloat picture); empty: as typed.
    QString DisplayFormat;

    // Lookup fields: the value of LookupResultField in the row of LookupDataSet whose
    // LookupKeyFields equals this dataset's KeyFields.
    TDDSet *LookupDataSet = nullptr;
    QString KeyFields;
    QString LookupKeyFields;
    QString LookupResultField;

    QVariant Value() const;
    /// The value the row had when it was read (or last posted); NULL for a new row.
    QVariant OldValue() const;
    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    /// Sets the value of the current row; a browsing dataset with AutoEdit goes into edit first.
    void setValue(const QVariant &value);
    /// The value as a user typed it into a field: a number read with a comma or a point as
    /// the decimal sign (ParseTypedNumber), a date as dd.MM.yyyy (with or without its time),
    /// an empty text (or an empty date mask) as NULL. Text that is no number or date of the
    /// field's kind throws vp::sql::SqlError naming the field's label.
    void setTypedText(const QString &text);
    /// The value as a field shows it for typing: numbers with the program's decimal sign.
    QString typedText() const;
    void Clear() { setValue(QVariant()); }

    bool isDataField() const { return role == vp::FieldRole::Data; }
    /// False for result columns the table lacks (expressions of eColumns): they cannot be written.
    bool isInTable() const { return m_inTable; }
    bool isNumeric() const;
    /// A whole number or a number with decimals (no Boolean).
    bool isNumber() const;
    /// A number with decimals (float, currency, BCD).
    bool hasDecimals() const;
    bool isText() const;
    /// The value's text as the audit and comparisons see it.
    QString textOf(const QVariant &value) const;

private:
    friend class TDDSet;
    TDDSet *m_set = nullptr;
    int m_index = -1;
    /// Column of the result set (data fields) or slot of the row's extra values.
    int m_slot = -1;
    /// False for result columns that the table lacks (expressions of eColumns).
    bool m_inTable = true;
};

/// A dataset over one table or query: composes its SELECT from its properties, keeps the rows in
/// memory, and writes inserts, edits and deletes back as T-SQL with their audit rows in LOG.
class TDDSet : public QObject
{
    Q_OBJECT
public:
    /// `module` gives the default connection (its DB) and the messages; FSDM when null.
    explicit TDDSet(QObject *owner = nullptr, TFSDM *module = nullptr);
    ~TDDSet() override;

    // Properties stored with each form.
    QString eTableName;
    TFilterOptions eFilterOptions;
    QString eMasterDetayFilter;
    QString eFilter;
    QString eFilterUser;
    QString eFilterSube;
    QString eOrder;
    /// A row count; anything but a whole number is refused when the SELECT is composed.
    QString eTop;
    QString eColumns;
    bool eNotClrCT = false;
    bool eDistinct = false;
    bool eSubeZorunlu = false;
    bool eNotSetNumFZero = false;
    bool eNotUseWithNoLock = false;
    QString eForceIndexName;
    TUpdateKinds eAllowedUpdateKinds = ukModify | ukInsert | ukDelete;
    bool eInitDefaultValues = false;
    bool eEmptyStringsToNull = true;
    /// A field set while browsing puts the dataset into edit.
    bool AutoEdit = true;

    TDDTransaction *eTransaction() const { return m_transaction; }
    /// Moves the dataset from its old group (if any) to `transaction` (null: none).
    void seteTransaction(TDDTransaction *transaction);

    // The connection: the one set here, else the module's DB, else FSDM's.
    vp::sql::SqlConnection *connection() const;
    void setConnection(vp::sql::SqlConnection *connection) { m_connection = connection; }
    TFSDM *module() const { return m_module; }

    /// The master whose current row fills the parameters (":NAME") of the SELECT.
    TDDSet *master() const { return m_master; }
    void setMaster(TDDSet *master);

    vp::LockType lockType() const { return m_lockType; }
    void setLockType(vp::LockType type) { m_lockType = type; }

    // Command text: composed before open when empty.
    QString CommandText() const { return m_commandText; }
    void setCommandText(const QString &text)
    {
        m_commandText = text;
        m_commandValues.clear();
    }
    /// A command whose `?` marks take `values` in order: the connection keeps it prepared, so
    /// a dataset opened again and again on it is planned once. The values go with the text.
    void setCommandText(const QString &text, const QVariantList &values)
    {
        m_commandText = text;
        m_commandValues = values;
    }
    QVariantList CommandValues() const { return m_commandValues; }
    /// The SELECT the properties give, as the open would compose it (T-SQL).
    QString composeSelect() const;

    QString TableNameFind() const;

    /// The caption a grid shows over a field (kept across reopens); the field name when none.
    void setDisplayLabel(const QString &fieldName, const QString &label);
    QString displayLabel(const QString &fieldName) const;
    /// The texts a grid shows for a Boolean field, "true text;false text" (kept across
    /// reopens); empty when none are set.
    void setDisplayValues(const QString &fieldName, const QString &values);
    QString displayValues(const QString &fieldName) const;
    static QString TableNameFromSql(const QString &sql);
    /// Close, clear the command text unless kept, open: how a changed filter is applied.
    static void ReopenDataSet(TDDSet &dataSet);

    // Field declarations (before open). Without declared data fields, the result's columns are
    // the fields; with them, only the declared ones are (and they may be widened or added).
    TDDField &addField(const vp::ColumnDef &column);
    TDDField &addField(const QString &name, vp::FieldKind kind, int size = 0);
    TDDField &addCalculatedField(const QString &name, vp::FieldKind kind, int size = 0);
    TDDField &addLookupField(const QString &name, const QString &keyField, TDDSet *lookupSet,
        const QString &lookupKeyField, const QString &resultField);
    /// Field declarations from a table declaration (e.g. vp::tables::log()).
    void addFields(const vp::TableDef &table);

    int fieldCount() const { return int(m_fields.size()); }
    TDDField &field(int index) { return *m_fields[index]; }
    const TDDField &field(int index) const { return *m_fields[index]; }
    /// The field of that name, compared without regard to case; throws when there is none.
    TDDField &fieldByName(const QString &name);
    TDDField *findField(const QString &name) const;

    // Opening and moving.
    void open();
    void close();
    bool isActive() const { return m_state != vp::DataSetState::Inactive; }
    vp::DataSetState state() const { return m_state; }
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    /// Current row index, -1 when there is none.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    void first();
    void last();
    void next();
    void prior();
    bool atEnd() const { return m_eof; }
    bool atStart() const { return m_bof; }
    /// Moves to the first row whose field equals the value (text compared without regard to case).
    bool locate(const QString &fieldName, const QVariant &value);

    // Bookmarks: four bytes of a row number that no other row of this dataset gets.
    QByteArray bookmark() const;
    bool gotoBookmark(const QByteArray &bookmark);
    bool bookmarkValid(const QByteArray &bookmark) const;
    /// A number made from the current bookmark's bytes (bytes 5, 0, 0, 0 give 15000).
    int BookmarkKey() const;
    static int BookmarkKey(const QByteArray &bookmark);

    // Changes.
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    /// Deletes the current row.
    void deleteRecord();
    /// Lets go of the rows held in memory, which stay in the database as they are: a dataset
    /// that only appends (a posting) keeps none of its earlier rows. Refused while a row is
    /// being edited or held changes wait for their group.
    void ForgetRows();

    /// The next key of the dataset's table from the counter procedure.
    int NextTableId();
    bool OpenAndUpgrade();
    void WidenColumns();
    void AddMissingColumns();

    // The client-side filter switch; refused while the dataset belongs to a transaction.
    bool Filtered() const { return m_filtered; }
    void setFiltered(bool filtered);
    QString Filter() const { return m_filterText; }
    void setFilter(const QString &filter);

    // Change tracking of a transaction member.
    QList<QByteArray> insertedRows() const { return m_inserted; }
    QList<QByteArray> modifiedRows() const { return m_modified; }
    QList<int> deletedKeys() const { return m_deletedKeys; }
    /// The names of the fields changed in a row, comma-joined (empty when none were noted).
    QString changedFields(const QByteArray &bookmark) const
    {
        return m_changedFields.value(bookmark);
    }
    /// Whether the dataset holds posts that its group has not applied yet.
    bool hasPendingUpdates() const;

    // Hooks of the form (a hook cancels by throwing vp::SilentAbort).
    std::function<void(TDDSet &)> BeforeOpen;
    std::function<void(TDDSet &)> AfterOpen;
    std::function<void(TDDSet &)> AfterClose;
    std::function<void(TDDSet &)> BeforeEdit;
    std::function<void(TDDSet &)> AfterEdit;
    std::function<void(TDDSet &)> BeforeInsert;
    std::function<void(TDDSet &)> AfterInsert;
    std::function<void(TDDSet &)> OnNewRecord;
    std::function<void(TDDSet &)> BeforePost;
    std::function<void(TDDSet &)> AfterPost;
    std::function<void(TDDSet &)> BeforeCancel;
    std::function<void(TDDSet &)> AfterCancel;
    std::function<void(TDDSet &)> BeforeDelete;
    std::function<void(TDDSet &)> AfterDelete;
    std::function<void(TDDSet &)> BeforeScroll;
    std::function<void(TDDSet &)> AfterScroll;
    /// Fills the calculated fields of the current row.
    std::function<void(TDDSet &)> OnCalcFields;

    /// The value of a field in any row (for models and lookups).
    QVariant valueAt(int row, int fieldIndex) const;

signals:
    // For views: each change of the row list is announced before and after it happens.
    void rowsAboutToBeReset();
    void rowsReset();
    void rowChanged(int row);
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void stateChanged();

private:
    friend class TDDField;
    friend class TDDTransaction;

    struct Row
    {
        int id = 0;
        QVariantList values;
        QVariantList old;
        /// Calculated and lookup values, by field slot.
        QVariantList extra;
        bool pendingInsert = false;
    };
    /// A row removed under cached updates, kept until its group applies the delete.
    struct PendingDelete
    {
        QVariant key;
        QString auditSql;
    };

    QVariant currentValue(const TDDField &f) const;
    void setCurrentValue(TDDField &f, const QVariant &value);
    QVariant computeExtra(const TDDField &f, const Row &row) const;
    void calculateRow(int row);
    void checkActive() const;
    void checkBrowseMode();
    void scrollTo(int row);
    void startRow(bool appendAtEnd);
    void beginNewRow(bool atEnd);
    int indexOfRow(int id) const;
    QString substituteParameters(const QString &sql) const;
    void buildFields(const QSqlRecord &record);
    void ensureColumnInfo();
    void refreshDetails();

    vp::UserInteraction *ui() const;
    void showMessage(const QString &text) const;
    QString userCode() const;
    int userId() const;
    QString branchId() const;
    bool readOnlyGroup() const;

    // Write path.
    void newRecordDefaults();
    void beforePostSteps();
    void normaliseFields();
    void stampOwner(bool inserting);
    QString editAuditSql(const Row &row) const;
    QString deleteAuditSql(const Row &row) const;
    QString auditInsertSql(const QString &operation, const QString &key, const QString &change,
        const QString &content) const;
    bool skipsFieldInAudit(const TDDField &f, const Row &row) const;
    void writeAudit(const QString &sql) const;
    QString literal(const TDDField &f, const QVariant &value) const;
    QVariant boundValue(const TDDField &f, const QVariant &value) const;
    QString quotedTable() const;
    void writeInsert(Row &row);
    void writeUpdate(const Row &row, const QStringList &changed);
    void writeDelete(const QVariant &key);
    QStringList changedDataFields(const Row &row) const;
    /// Positions of the rows with held posts, in row order.
    QList<int> pendingRowIndexes() const;
    bool firstFieldTakesKey() const;
    bool firstFieldIsAutoInc() const;
    void applyPendingDeletes();
    void applyPending();
    void forgetPending();

    TFSDM *m_module = nullptr;
    vp::sql::SqlConnection *m_connection = nullptr;
    QPointer<TDDTransaction> m_transaction;
    QPointer<TDDSet> m_master;
    QList<QPointer<TDDSet>> m_details;
    vp::LockType m_lockType = vp::LockType::Optimistic;
    QString m_commandText;
    QVariantList m_commandValues;
    /// The command text and the table it reads, as TableNameFind found it last.
    mutable std::pair<QString, QString> m_tableOfCommand;
    /// What the fields were built from last (for a command with bound values).
    struct Shape
    {
        const vp::sql::SqlConnection *connection = nullptr;
        int opened = -1;
        quint64 catalogChanges = 0;
        QString command;
        int columns = 0;
        bool sameAs(const Shape &o) const
        {
            return connection && connection == o.connection && opened == o.opened
                && catalogChanges == o.catalogChanges && command == o.command;
        }
    };
    Shape m_shape;
    bool m_filtered = false;
    QString m_filterText;

    std::vector<std::unique_ptr<TDDField>> m_fields;
    /// Fields by their names as written (a name in other case is looked for field by field).
    mutable QHash<QString, TDDField *> m_fieldIndex;
    mutable QHash<QString, TDDField *> m_fieldIndexFolded;
    mutable bool m_fieldIndexValid = false;
    bool m_declaredData = false;
    int m_extraCount = 0;
    QList<Row> m_rows;
    mutable QHash<int, int> m_rowIndex;
    mutable bool m_rowIndexValid = false;
    int m_nextId = 1;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    vp::DataSetState m_state = vp::DataSetState::Inactive;
    /// The row as it was before edit (restored by cancel).
    Row m_saved;
    int m_insertedAt = -1;
    bool m_calculating = false;
    QHash<QString, QString> m_displayLabels;
    QHash<QString, QString> m_displayValues;
    bool m_columnInfoRead = false;

    // Change tracking of a transaction member; pending posts and audit rows under cached updates.
    QList<QByteArray> m_inserted;
    QList<QByteArray> m_modified;
    QList<int> m_deletedKeys;
    QHash<QByteArray, QString> m_changedFields;
    QList<PendingDelete> m_pendingDeletes;
    QHash<int, QString> m_pendingAudits;
    /// Ids of the rows posted under cached updates and not yet applied, in post order.
    QList<int> m_pendingRows;
    QByteArray m_beforePostBookmark;
};
