/*
 * Prepares the data behind the e-invoice dialogs and applies what comes back from them. Query
 * parameters travel from an object's Qt properties into rows, and from edited rows back into the
 * properties by their declared names. Invoice history is read through the log connection, and
 * without one the results are empty. Branch choice walks a data set, turns branches with a tax
 * number into cards and asks the registered user interface only when there are several.
 */
#include "einvoice/model/efdialogs.h"

#include "core/tddset.h"
#include "einvoice/model/tefaturaentegratorbase.h"
#include "platform/sql/sqlconnection.h"

#include <QLocale>
#include <QMetaClassInfo>
#include <QMetaProperty>
#include <QObject>
#include <QSqlQuery>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vp {

// Each character is compared with its own Turkish upper case, so runs of digits or capitals are
// split too: "Son10Gun" becomes "Son 1 0 Gun".
QString efPropertyCaption(const QString &name)
{
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QString ch = name.mid(i, 1);
        if (i > 0 && turkish.toUpper(ch) == ch)
            out += u' ';
        out += ch;
    }
    return out;
}

namespace {

    // Types without a case of their own, enumerations among them, end as a combo box, which
    // efQueryParamRows and efWriteQueryParams both leave without a value. The type name is
    // consulted only for one spelled "string".
    EfParamEditor editorOf(const QMetaProperty &p)
    {
        const QByteArray type = p.typeName();
        switch (p.metaType().id()) {
        case QMetaType::Bool:
            return EfParamEditor::CheckBox;
        case QMetaType::QDateTime:
            return EfParamEditor::DateTime;
        case QMetaType::QStringList:
            return EfParamEditor::Memo;
        case QMetaType::Int:
            return EfParamEditor::SpinBox;
        case QMetaType::QString:
            return EfParamEditor::LineEdit;
        default:
            return type.toLower() == "string" ? EfParamEditor::LineEdit : EfParamEditor::ComboBox;
        }
    }

} // namespace

QList<EfQueryParamRow> efQueryParamRows(const QObject &params)
{
    const QMetaObject *mo = params.metaObject();
    // The object's own properties; objectName and what else QObject declares are not parameters.
    const int first = QObject::staticMetaObject.propertyCount();
    QList<int> order;
    QHash<int, QString> names;
    for (int i = 0; i < mo->classInfoCount(); ++i) {
        const QMetaClassInfo info = mo->classInfo(i);
        const int index = mo->indexOfProperty(info.name());
        // An entry that names no property gives index -1, which falls below first like QObject's
        // own properties. When a property is named twice, its first entry decides both place and
        // name. With properties a, b, c and one entry for c, the order is c, a, b.
        if (index < first || order.contains(index))
            continue;
        order << index;
        names.insert(index, QString::fromUtf8(info.value()));
    }
    for (int i = first; i < mo->propertyCount(); ++i) {
        if (!order.contains(i))
            order << i;
    }
    QList<EfQueryParamRow> rows;
    for (int index : std::as_const(order)) {
        const QMetaProperty p = mo->property(index);
        EfQueryParamRow row;
        row.property = p.name();
        row.name = names.value(index, QString::fromLatin1(p.name()));
        row.caption = efPropertyCaption(row.name);
        row.editor = editorOf(p);
        // A memo starts empty; a combo box shows nothing of the value.
        if (row.editor != EfParamEditor::Memo && row.editor != EfParamEditor::ComboBox)
            row.value = p.read(&params);
        rows << row;
    }
    return rows;
}

void efWriteQueryParams(QObject &params, const QList<EfQueryParamRow> &rows)
{
    for (const EfQueryParamRow &row : rows) {
        if (row.editor == EfParamEditor::ComboBox || !row.value.isValid())
            continue;
        if (row.editor == EfParamEditor::Memo && row.value.toStringList().isEmpty())
            continue;
        // The declared name is needed here: setProperty with a class-info name would create a
        // dynamic property and leave the real one unchanged.
        params.setProperty(row.property.constData(), row.value);
    }
}

QList<EfLogRow> efInvoiceLogRows(const QString &uuid)
{
    QList<EfLogRow> rows;
    sql::SqlConnection *c = efLogConnection();
    if (!c)
        return rows;
    // The value indexes below follow the order of this column list, so the two must change
    // together.
    QSqlQuery &q = c->query(u"SELECT ID, EFATNO, UUID, DURUM, TARIH, ISLEM, HATAMESAJI, ACIKLAMA "
                            u"FROM EFATURA_LOG WHERE UUID = ? ORDER BY TARIH"_s,
        { uuid });
    while (q.next()) {
        EfLogRow r;
        r.id = q.value(0).toLongLong();
        r.efatNo = q.value(1).toString();
        r.uuid = q.value(2).toString();
        r.durum = q.value(3).toString();
        r.tarih = q.value(4).toDateTime();
        r.islem = q.value(5).toString();
        r.hataMesaji = q.value(6).toString();
        r.aciklama = q.value(7).toString();
        rows << r;
    }
    return rows;
}

// The rows come in date order, so the number is that of the oldest entry. Without rows the caption
// keeps its leading blank.
QString efInvoiceLogCaption(const QList<EfLogRow> &rows)
{
    return (rows.isEmpty() ? QString() : rows.first().efatNo) + u" Fatura Geçmişi"_s;
}

QString efInvoiceLogXml(qint64 id)
{
    sql::SqlConnection *c = efLogConnection();
    if (!c)
        return {};
    return c->scalar(u"SELECT XML FROM EFATURA_LOG WHERE ID = ?"_s, { id }).toString();
}

// Opens a closed set and leaves it open. Reading moves the current row, so the old position is put
// back afterwards if it was a valid one. Missing text columns read as empty, which means that a
// set without SUBEVDNO yields no cards.
QList<EfBranchCard> efBranchCards(TDDSet &branches)
{
    QList<EfBranchCard> cards;
    if (!branches.isActive())
        branches.open();
    const int kept = branches.currentRow();
    // The address column comes with the e-invoice upkeep; a branch table without it shows none.
    const auto text = [&branches](const QString &name) {
        const TDDField *f = branches.findField(name);
        return f ? f->AsString() : QString();
    };
    for (int row = 0; row < branches.recordCount(); ++row) {
        branches.setCurrentRow(row);
        const QString taxNumber = text(u"SUBEVDNO"_s);
        if (taxNumber.trimmed().isEmpty())
            continue;
        EfBranchCard card;
        card.id = branches.fieldByName(u"SUBEID"_s).AsInteger();
        card.name = text(u"SUBEADI"_s);
        card.taxOffice = text(u"SUBEVD"_s);
        card.taxNumber = taxNumber;
        card.address = text(u"SUBEADRES"_s);
        cards << card;
    }
    if (kept >= 0 && kept < branches.recordCount())
        branches.setCurrentRow(kept);
    return cards;
}

int ChooseEInvoiceBranch(TDDSet &branches)
{
    const QList<EfBranchCard> cards = efBranchCards(branches);
    if (cards.size() == 1)
        return cards.first().id;
    if (cards.isEmpty())
        return 0;
    // Reached only with two or more cards; without a user interface nobody can choose, and the
    // result is 0.
    EfEngineUi *ui = efEngineUi();
    return ui ? ui->chooseBranch(cards) : 0;
}

} // namespace vp
