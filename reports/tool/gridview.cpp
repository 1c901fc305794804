/*
 * Keeps the columns of a report grid and moves their layout to and from stored text. A view
 * reaches its fields through a GridData, borrowed or owned; RefreshGridColumns matches the columns
 * to those fields, and SaveGridDesign and LoadGridDesign carry them through an INI-style text.
 * Summaries exist twice, on the columns and as SumItems of the definition: loading fills both,
 * saving reads SumItems, and ApplyGridSummaries copies from these to the columns. SumItems find
 * their column by name, so names must be unique and settled before items are made. Other functions
 * wrap SQL with sort and filter texts and open lookup queries.
 */
#include "reports/tool/gridview.h"

#include "core/tddset.h"
#include "core/tfsdm.h"
#include "platform/ini/inifile.h"
#include "platform/sql/sqlconnection.h"
#include "reports/fastreport/tddsetdatasource.h"
#include "reports/tool/reportfilter.h"
#include "reports/tool/tcrvreportdesigner.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vp::reporttool {

namespace {

    const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

    // Drops the three-byte mark that SaveGridDesign puts in front; bytes without it are read just
    // the same.
    QString textOfUtf8(const QByteArray &bytes)
    {
        return QString::fromUtf8(bytes.startsWith(Utf8Bom) ? bytes.mid(3) : bytes);
    }

    // A name as a component name: letters, digits and "_".
    QString plainName(const QString &text)
    {
        QString out;
        // The bound of 128 is needed because isLetterOrNumber also accepts letters such as "ş":
        // "Satış No" becomes "Sat___No". Different texts can come out alike, which
        // uniqueColumnName settles with a number.
        for (QChar c : text)
            out += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' ? c : u'_';
        return out;
    }

    // A missing, empty or unreadable number leaves `present` in force, so a design changes only
    // the numbers it really holds.
    int readInt(const IniFile &ini, const QString &section, const char *key, int present)
    {
        bool ok = false;
        const int v = ini.value(section, QString::fromLatin1(key)).trimmed().toInt(&ok);
        return ok ? v : present;
    }

} // namespace

// The match is exact, including case. LoadGridDesign stops at a class that is not listed, so a new
// editor class has to be added here before designs that use it can be read to their end.
bool isKnownEditorClass(const QString &className)
{
    static const QStringList known { u"TcxTextEditProperties"_s, u"TcxDateEditProperties"_s,
        u"TcxCheckBoxProperties"_s, u"TcxCurrencyEditProperties"_s,
        u"TcxLookupComboBoxProperties"_s, u"TcxSpinEditProperties"_s, u"TcxCalcEditProperties"_s,
        u"TcxMemoProperties"_s, u"TcxMaskEditProperties"_s, u"TcxTimeEditProperties"_s,
        u"TcxImageComboBoxProperties"_s, u"TcxComboBoxProperties"_s };
    return known.contains(className);
}

// The first match wins, without regard to case. A result of -1 means that the field is absent and
// must be tested before it serves as an index.
int GridData::fieldIndex(const QString &field) const
{
    const QStringList names = fieldNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

vp::report::FieldType fieldTypeOf(const TDDSet &set, int index)
{
    // The adapter is built from a non-const pointer, hence the cast, and it lasts only for this
    // one call.
    return vp::fastreport::TDDSetDataSource(const_cast<TDDSet *>(&set)).fieldType(index);
}

QStringList DataSetGridData::fieldNames() const
{
    return vp::fastreport::TDDSetDataSource(m_set).fieldNames();
}

vp::report::FieldType DataSetGridData::fieldType(int index) const
{
    return m_set ? fieldTypeOf(*m_set, index) : vp::report::FieldType::Other;
}

bool DataSetGridData::isOpen() const { return m_set && m_set->isActive(); }

QString DataSetGridData::displayLabel(const QString &field) const
{
    // Without a dataset the field's own name serves as its label.
    return m_set ? m_set->displayLabel(field) : field;
}

void DataSetGridData::setDisplayLabel(const QString &field, const QString &label)
{
    if (m_set)
        m_set->setDisplayLabel(field, label);
}

GridTableView::GridTableView(Mode mode, const QString &name)
    : m_mode(mode)
    , m_name(name)
{
}

GridTableView::~GridTableView() = default;

// The data is borrowed: the caller must keep it alive while the view uses it. Data the view owned
// before is freed first, so `data` must not be that same object.
void GridTableView::setData(GridData *data)
{
    m_ownedData.reset();
    m_data = data;
}

// The assignment frees the previous owned data, so the raw pointer has to be set anew at once;
// dataSet() reads the raw one.
void GridTableView::setOwnedData(std::unique_ptr<GridData> data)
{
    m_ownedData = std::move(data);
    m_data = m_ownedData.get();
}

TDDSet *GridTableView::dataSet() const
{
    // The cast gives null both for a view without data and for data that does not come from a
    // dataset.
    const auto *d = dynamic_cast<const DataSetGridData *>(m_data);
    return d ? d->dataSet() : nullptr;
}

// Joins the view's name and the field and counts up until no column has the result: view "V" and
// field "AD" try VAD, VAD1, VAD2. The search includes every column of the view, so a column about
// to be renamed must give up its old name first.
QString GridTableView::uniqueColumnName(const QString &fieldName) const
{
    const QString base = plainName(m_name + fieldName);
    QString name = base;
    for (int n = 1; columnByName(name); ++n)
        name = base + QString::number(n);
    return name;
}

// The columns are held by pointer, so the returned reference stays good while others are added or
// moved, until this column is removed. The id comes from a running counter, and a removed column
// does not give its number back.
GridColumn &GridTableView::createColumn(const QString &fieldName)
{
    auto c = std::make_unique<GridColumn>();
    c->fieldName = fieldName;
    c->caption = fieldName;
    c->name = uniqueColumnName(fieldName);
    c->id = m_nextId++;
    m_columns.push_back(std::move(c));
    return *m_columns.back();
}

// An index out of range is ignored. Otherwise the column is destroyed, and pointers to it that
// were handed out earlier become invalid.
void GridTableView::removeColumn(int index)
{
    if (index >= 0 && index < columnCount())
        m_columns.erase(m_columns.begin() + index);
}

// Looks for the very object by its address, so a copy of a column is not found.
int GridTableView::indexOf(const GridColumn &column) const
{
    for (int i = 0; i < columnCount(); ++i) {
        if (m_columns[size_t(i)].get() == &column)
            return i;
    }
    return -1;
}

void GridTableView::moveColumn(const GridColumn &column, int index)
{
    const int from = indexOf(column);
    if (from < 0)
        return;
    // The upper bound is the last place, which is the end of the list once the column has been
    // taken out, so the insert below stays within range.
    const int to = qBound(0, index, columnCount() - 1);
    if (from == to)
        return;
    // As the column is taken out before it is put back, `to` is its final place: moving A to 2 in
    // A, B, C, D gives B, C, A, D.
    auto moved = std::move(m_columns[size_t(from)]);
    m_columns.erase(m_columns.begin() + from);
    m_columns.insert(m_columns.begin() + to, std::move(moved));
}

GridColumn *GridTableView::columnByField(const QString &fieldName) const
{
    for (const auto &c : m_columns) {
        if (c->fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    }
    return nullptr;
}

GridColumn *GridTableView::columnByName(const QString &name) const
{
    for (const auto &c : m_columns) {
        if (c->name.compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    }
    return nullptr;
}

// A negative group index means that the column is not grouped. The stable sort leaves columns with
// equal indexes in their column order.
QList<GridColumn *> GridTableView::groupedColumns() const
{
    QList<GridColumn *> list;
    for (const auto &c : m_columns) {
        if (c->groupIndex >= 0)
            list << c.get();
    }
    std::stable_sort(list.begin(), list.end(),
        [](const GridColumn *a, const GridColumn *b) { return a->groupIndex < b->groupIndex; });
    return list;
}

QList<GridColumn *> GridTableView::sortedColumns() const
{
    QList<GridColumn *> list;
    for (const auto &c : m_columns) {
        if (c->sortOrder != GridSortOrder::None)
            list << c.get();
    }
    // By the sort index as a number: ten sorted columns or more keep their order.
    std::stable_sort(list.begin(), list.end(),
        [](const GridColumn *a, const GridColumn *b) { return a->sortIndex < b->sortIndex; });
    return list;
}

QList<GridColumn *> GridTableView::visibleColumns() const
{
    QList<GridColumn *> list;
    for (const auto &c : m_columns) {
        if (c->visible)
            list << c.get();
    }
    return list;
}

// Gives null for an unknown name. The pointer leads into the container itself, so it should not be
// kept across a change of the styles.
const vp::report::Style *GridTableView::style(const QString &name) const
{
    const auto it = styles.constFind(name);
    return it == styles.constEnd() ? nullptr : &it.value();
}

// Written without the leading mark that SaveGridDesign adds; load() accepts both forms. A key
// added here needs its counterpart there.
QByteArray GridPageSettings::save() const
{
    IniFile ini;
    const QString s = u"Page"_s;
    ini.setValue(s, u"PaperWidth"_s, QString::number(paperWidth));
    ini.setValue(s, u"PaperHeight"_s, QString::number(paperHeight));
    ini.setValue(s, u"Orientation"_s, landscape ? u"1"_s : u"0"_s);
    ini.setValue(s, u"LeftMargin"_s, QString::number(leftMargin));
    ini.setValue(s, u"RightMargin"_s, QString::number(rightMargin));
    ini.setValue(s, u"TopMargin"_s, QString::number(topMargin));
    ini.setValue(s, u"BottomMargin"_s, QString::number(bottomMargin));
    ini.setValue(s, u"HeaderDistance"_s, QString::number(headerDistance));
    ini.setValue(s, u"FooterDistance"_s, QString::number(footerDistance));
    ini.setValue(s, u"HeaderLeft"_s, headerLeft);
    ini.setValue(s, u"HeaderCenter"_s, headerCenter);
    ini.setValue(s, u"HeaderRight"_s, headerRight);
    ini.setValue(s, u"FooterLeft"_s, footerLeft);
    ini.setValue(s, u"FooterCenter"_s, footerCenter);
    ini.setValue(s, u"FooterRight"_s, footerRight);
    return ini.toText().toUtf8();
}

bool GridPageSettings::load(const QByteArray &bytes)
{
    IniFile ini;
    ini.parse(textOfUtf8(bytes));
    const QString s = u"Page"_s;
    // Without the section nothing is touched. From here on, a key that is missing keeps the
    // present value, so a text with few keys changes only those.
    if (!ini.sections().contains(s))
        return false;
    const auto number = [&](const char *key, double present) {
        bool ok = false;
        const double v = ini.value(s, QString::fromLatin1(key)).toDouble(&ok);
        return ok ? v : present;
    };
    paperWidth = number("PaperWidth", paperWidth);
    paperHeight = number("PaperHeight", paperHeight);
    // Only the text "1" means landscape. The present setting is turned into the same text, so a
    // missing key leaves it as it is.
    landscape = ini.value(s, u"Orientation"_s, landscape ? u"1"_s : u"0"_s) == u"1"_s;
    leftMargin = readInt(ini, s, "LeftMargin", leftMargin);
    rightMargin = readInt(ini, s, "RightMargin", rightMargin);
    topMargin = readInt(ini, s, "TopMargin", topMargin);
    bottomMargin = readInt(ini, s, "BottomMargin", bottomMargin);
    headerDistance = readInt(ini, s, "HeaderDistance", headerDistance);
    footerDistance = readInt(ini, s, "FooterDistance", footerDistance);
    headerLeft = ini.value(s, u"HeaderLeft"_s, headerLeft);
    headerCenter = ini.value(s, u"HeaderCenter"_s, headerCenter);
    headerRight = ini.value(s, u"HeaderRight"_s, headerRight);
    footerLeft = ini.value(s, u"FooterLeft"_s, footerLeft);
    footerCenter = ini.value(s, u"FooterCenter"_s, footerCenter);
    footerRight = ini.value(s, u"FooterRight"_s, footerRight);
    return true;
}

std::unique_ptr<GridTableView> CreateServerModeView()
{
    return std::make_unique<GridTableView>(GridTableView::Mode::ServerMode);
}

// The view only borrows the source, which has to stay alive as long as the view uses it.
std::unique_ptr<GridTableView> CreateServerModeViewFor(GridData *source)
{
    auto view = CreateServerModeView();
    view->setData(source);
    return view;
}

std::unique_ptr<GridTableView> CreateDBTableView(TDDSet *query)
{
    auto view = std::make_unique<GridTableView>(GridTableView::Mode::Plain);
    // The adapter around the query belongs to the view and is freed with it or when other data is
    // set.
    view->setOwnedData(std::make_unique<DataSetGridData>(query));
    return view;
}

QString GridSortToOrderBy(const GridTableView &view)
{
    QString order;
    for (const GridColumn *c : view.sortedColumns())
        order += c->fieldName
            + (c->sortOrder == GridSortOrder::Descending ? u" DESC "_s : QString()) + u',';
    // Every column adds a comma and the last one is cut off here: A ascending and B descending
    // give "A,B DESC ". With no sorted column the text is empty and chop does nothing.
    order.chop(1);
    return order;
}

QString AddOrderBy(const QString &sql, const QString &order)
{
    if (order.isEmpty())
        return sql;
    // SQL Server refuses an ORDER BY inside a derived table unless TOP is present, so TOP keeps
    // this text usable when it is wrapped once more, for example by ApplyFilterToSql.
    return u"SELECT TOP 100 PERCENT * FROM ("_s + sql + u") T ORDER BY "_s + order;
}

QString ApplyFilterToSql(const QString &sql, const QString &whereText)
{
    if (whereText.isEmpty())
        return sql;
    // Both texts go into one arg() call, which fills the places in a single pass. With two calls
    // in a row, a "%2" inside the SQL, as in LIKE '%2', would be taken for a placeholder.
    return u"SELECT TOP 100 PERCENT * FROM (%1) T WHERE %2 "_s.arg(sql, whereText);
}

QString ApplyFilterToSql(const QString &sql, const ReportFilter &filter)
{
    return ApplyFilterToSql(sql, filter.BuildFilterWhere());
}

void RefreshGridColumns(GridTableView &view)
{
    GridData *data = view.data();
    if (!data)
        return;
    const QStringList fields = data->fieldNames();
    for (const QString &f : fields) {
        // Columns that exist already are left alone, so captions, widths and sorting from a design
        // survive the refresh.
        if (!view.columnByField(f))
            view.createColumn(f);
    }
    // Columns are removed only while the data is open; closed data may list no fields, and the
    // loop below would then empty the grid.
    if (!data->isOpen())
        return;
    // Runs backwards because a removal shifts the columns behind it, and those have been checked
    // by then.
    for (int i = view.columnCount() - 1; i >= 0; --i) {
        if (!data->hasField(view.column(i).fieldName))
            view.removeColumn(i);
    }
}

// Writes one section per column, named after its field and in column order. A null view or one
// without columns leaves the stored design as it was instead of emptying it. The column's name is
// not stored, as LoadGridDesign builds it again.
void SaveGridDesign(const GridTableView *view, TCrvReportDesigner &definition)
{
    if (!view || view->columnCount() == 0)
        return;
    QString text;
    const auto put = [&text](const QString &key, const QString &value) {
        text += key + u'=' + value + u"\r\n"_s;
    };
    for (int i = 0; i < view->columnCount(); ++i) {
        const GridColumn &c = view->column(i);
        text += u'[' + c.fieldName + u"]\r\n"_s;
        put(u"Index"_s, QString::number(i));
        put(u"ID"_s, QString::number(c.id));
        put(u"Caption"_s, c.caption);
        put(u"FieldName"_s, c.fieldName);
        put(u"Visible"_s, c.visible ? u"1"_s : u"0"_s);
        put(u"Width"_s, QString::number(c.width));
        put(u"GroupIndex"_s, QString::number(c.groupIndex));
        put(u"SortOrder"_s, QString::number(int(c.sortOrder)));
        put(u"SortIndex"_s, QString::number(c.sortIndex));
        put(u"AlternateCaption"_s, c.headerHint);
        put(u"Tag"_s, QString::number(c.tag));
        // Default values are kept in the definition under the field name, not in the column. A
        // missing one is written as an empty text, which the load takes as no entry.
        put(u"DefaultValue1"_s, definition.DefaultValues1.value(c.fieldName));
        put(u"DefaultValue2"_s, definition.DefaultValues2.value(c.fieldName));
        const GridEditorProperties &p = c.properties;
        put(u"Properties"_s, p.className);
        // Settings that do not fit the column's editor are written as empty or -1, and the load
        // passes over both.
        put(u"Properties.KeyFieldNames"_s, p.isLookup() ? p.keyFieldNames : QString());
        put(u"Properties.ListFieldNames"_s, p.isLookup() ? p.listFieldNames : QString());
        put(u"Properties.DisplayFormat"_s,
            p.isSet() && !p.isCheckBox() ? p.displayFormat : QString());
        put(u"Properties.Kind"_s, QString::number(p.isDate() ? p.kind : -1));
        put(u"Properties.Alignment"_s, QString::number(p.isSet() ? p.alignment : -1));
        static const char *const kinds[]
            = { "Summary.FooterKind", "Summary.GroupFooterKind", "Summary.GroupKind" };
        static const char *const formats[]
            = { "Summary.FooterFormat", "Summary.GroupFooterFormat", "Summary.GroupFormat" };
        // The summaries come from SumItems, not from the column's own summary fields, so a change
        // made only on the column is not stored. Position 0, 1 or 2 picks the key from the two
        // tables above, and other positions are left out.
        for (const TCrvGridSumItem &item : std::as_const(definition.SumItems)) {
            if (item.ColumnName != c.name || item.Position < 0 || item.Position > 2)
                continue;
            put(QString::fromLatin1(kinds[item.Position]), QString::number(item.Kind));
            put(QString::fromLatin1(formats[item.Position]), item.Format);
        }
        text += u"\r\n"_s;
    }
    definition.GridDesign = Utf8Bom + text.toUtf8();
}

void LoadGridDesign(GridTableView *view, TCrvReportDesigner &definition)
{
    if (!view || definition.GridDesign.isEmpty())
        return;
    // The loop below adds each summary again, so the old items must go first or a second load
    // would double them.
    definition.SumItems.clear();
    IniFile ini;
    ini.parse(textOfUtf8(definition.GridDesign));
    const QStringList sections = ini.sections();
    for (const QString &section : sections) {
        if (section.isEmpty())
            continue;
        // A section without a column creates one, even if the data has no such field; columns
        // without a section keep their settings.
        GridColumn *c = view->columnByField(section);
        if (!c)
            c = &view->createColumn(section);
        c->fieldName = section;
        // The name is cleared first, or the column would find its own name taken and end up with a
        // numbered one. It has to be settled before the summaries below, which are filed under it.
        c->name = QString();
        c->name = view->uniqueColumnName(section);

        c->caption = ini.value(section, u"Caption"_s, c->caption);
        // Without an index the column stays in its place, and moveColumn brings one that is out of
        // range to the nearest end.
        view->moveColumn(*c, readInt(ini, section, "Index", view->indexOf(*c)));
        c->visible = readInt(ini, section, "Visible", c->visible ? 1 : 0) != 0;
        c->groupIndex = readInt(ini, section, "GroupIndex", c->groupIndex);
        // The number is held within 0 to 2 before the cast, so a stray 7 becomes 2 instead of an
        // undefined order.
        c->sortOrder
            = GridSortOrder(qBound(0, readInt(ini, section, "SortOrder", int(c->sortOrder)), 2));
        c->sortIndex = readInt(ini, section, "SortIndex", c->sortIndex);
        c->width = readInt(ini, section, "Width", c->width);
        c->headerHint = ini.value(section, u"AlternateCaption"_s, c->headerHint);
        c->tag = readInt(ini, section, "Tag", c->tag);

        const QString default1 = ini.value(section, u"DefaultValue1"_s);
        const QString default2 = ini.value(section, u"DefaultValue2"_s);
        // The old entries are removed first, so that a default left empty in the design clears the
        // earlier one.
        definition.DefaultValues1.remove(section);
        definition.DefaultValues2.remove(section);
        if (!default1.isEmpty())
            definition.DefaultValues1.insert(section, default1);
        if (!default2.isEmpty())
            definition.DefaultValues2.insert(section, default2);

        const QString className = ini.value(section, u"Properties"_s);
        if (!className.isEmpty()) {
            // An unknown class ends the whole load after the message. Sections before it are
            // complete, this column already has its caption, place, sorting and defaults, and the
            // sections after it are not read.
            if (!isKnownEditorClass(className)) {
                definition.module().ShowMessageForm(
                    u"Grid tasarım okunurken hata oluştu.\r   Alan : "_s + section);
                return;
            }
            c->properties.className = className;
        }
        const QString keys = ini.value(section, u"Properties.KeyFieldNames"_s);
        const QString list = ini.value(section, u"Properties.ListFieldNames"_s);
        if (!keys.isEmpty())
            c->properties.keyFieldNames = keys;
        if (!list.isEmpty())
            c->properties.listFieldNames = list;
        const QString format = ini.value(section, u"Properties.DisplayFormat"_s);
        if (!format.isEmpty()) {
            c->properties.displayFormat = format;
            // For number fields the format also goes to the data; for other types, such as dates,
            // it stays with the column alone.
            if (GridData *data = view->data()) {
                const int f = data->fieldIndex(section);
                if (f >= 0
                    && (data->fieldType(f) == vp::report::FieldType::Integer
                        || data->fieldType(f) == vp::report::FieldType::Float
                        || data->fieldType(f) == vp::report::FieldType::Currency))
                    data->setDisplayFormat(section, format);
            }
        }
        const int kind = readInt(ini, section, "Properties.Kind", -1);
        // The -1 that is saved for editors other than dates fails this test and leaves the kind
        // alone.
        if (kind >= 0 && c->properties.isDate())
            c->properties.kind = kind;
        const int alignment = readInt(ini, section, "Properties.Alignment", -1);
        if (alignment >= 0)
            c->properties.alignment = alignment;

        // Member pointers let one loop serve all three places. The order of the rows is the
        // position number that SaveGridDesign and ApplyGridSummaries use: 0 footer, 1 group
        // footer, 2 group.
        const struct
        {
            const char *kind;
            const char *format;
            int GridColumnSummary::*kindField;
            QString GridColumnSummary::*formatField;
        } places[] = {
            { "Summary.FooterKind", "Summary.FooterFormat", &GridColumnSummary::footerKind,
                &GridColumnSummary::footerFormat },
            { "Summary.GroupFooterKind", "Summary.GroupFooterFormat",
                &GridColumnSummary::groupFooterKind, &GridColumnSummary::groupFooterFormat },
            { "Summary.GroupKind", "Summary.GroupFormat", &GridColumnSummary::groupKind,
                &GridColumnSummary::groupFormat },
        };
        for (int position = 0; position < 3; ++position) {
            const auto &place = places[position];
            // Unlike the settings above, a missing summary does not keep the column's value: it
            // reads as 0, which resets the column and adds no item.
            const int k = qBound(0, readInt(ini, section, place.kind, 0), 5);
            const QString f = ini.value(section, QString::fromLatin1(place.format));
            c->summary.*place.kindField = k;
            c->summary.*place.formatField = f;
            if (k != 0)
                definition.SumItems << NewGridSumItem(c->name, f, k, position);
        }
    }
}

// Only sets summaries and does not clear any: items of kind 0, with an unknown column name or with
// another position are passed over.
void ApplyGridSummaries(GridTableView &view, const TCrvReportDesigner &definition)
{
    for (const TCrvGridSumItem &item : definition.SumItems) {
        GridColumn *c = view.columnByName(item.ColumnName);
        if (!c || item.Kind == 0)
            continue;
        int *kind = nullptr;
        QString *format = nullptr;
        switch (item.Position) {
        case 0:
            kind = &c->summary.footerKind;
            format = &c->summary.footerFormat;
            break;
        case 1:
            kind = &c->summary.groupFooterKind;
            format = &c->summary.groupFooterFormat;
            break;
        case 2:
            kind = &c->summary.groupKind;
            format = &c->summary.groupFormat;
            break;
        // Leaving the round here means that both pointers are set whenever the code after the
        // switch is reached.
        default:
            continue;
        }
        // The format goes along only with a change of kind; a column that already has this kind
        // keeps its own format.
        if (*kind != item.Kind) {
            *kind = item.Kind;
            *format = item.Format;
        }
    }
}

void LoadPageDesign(GridPageSettings &settings, const TCrvReportDesigner &definition)
{
    // Ten bytes or fewer count as no stored design.
    if (definition.PreviewDesign.size() <= 10)
        return;
    // Reading into a copy means that the caller's settings change only when load() reports
    // success.
    GridPageSettings read = settings;
    if (read.load(definition.PreviewDesign))
        settings = read;
}

void OpenLookupColumns(GridTableView &view, TCrvReportDesigner &definition)
{
    for (int i = view.columnCount() - 1; i >= 0; --i) {
        GridColumn &c = view.column(i);
        // The header hint doubles as the source of the lookup, a table name or a SELECT, so a
        // column without one has nothing to open.
        if (!c.headerHint.isEmpty() && c.properties.isLookup())
            OpenLookupColumn(c, definition);
    }
}

void OpenLookupColumn(GridColumn &column, TCrvReportDesigner &definition)
{
    // The id in the query's name keeps two columns on the same field apart.
    TDDSet *query = definition.GetLookupQuery(column.fieldName + u'_' + QString::number(column.id));
    const QString keys = column.properties.keyFieldNames.trimmed();
    const QString list = column.properties.listFieldNames.trimmed();
    // With keys "ID", list field "AD" and source "CARI" the statement becomes SELECT ID,AD FROM
    // CARI. If either name is blank, all fields are taken.
    const QString fields = !keys.isEmpty() && !list.isEmpty() ? keys + u',' + list : u"*"_s;
    const QString source = column.headerHint;
    // A source that contains SELECT in any letter case is used whole, and the key and list fields
    // do not enter it.
    const QString sql = source.toUpper().contains(u"SELECT"_s)
        ? source
        : u"SELECT "_s + fields + u" FROM "_s + source;
    // The statement is tried before the query gets it, so a wrong one ends in a message that shows
    // the SQL instead of an exception from open().
    if (definition.Cnn && TestSql(sql, *definition.Cnn)) {
        query->setCommandText(sql);
        query->open();
    } else {
        definition.module().ShowMessageForm(
            column.caption + u" için oluşturulan SQL hatalı.\r\n\r\n"_s + sql);
    }
    // Set after a failure as well; the query then has not been given the new statement.
    column.lookupSource = query;
}

// Only the column names are wanted, so one row at most is fetched, and an empty result still has
// its names. The SQL goes into brackets and must therefore be valid as a derived table.
QStringList GetQueryFieldList(const QString &sql, vp::sql::SqlConnection &connection)
{
    QStringList names;
    QSqlQuery q = connection.query(
        u"--- Field listesini getir toplam 1 kayıt\rSELECT TOP 1 * FROM (%1) T"_s.arg(sql));
    const QSqlRecord record = q.record();
    // PostgreSQL folds unquoted names to lower case; the program's names are upper case.
    const bool pg = connection.settings().engine == vp::sql::Engine::PostgreSQL;
    for (int i = 0; i < record.count(); ++i)
        names << (pg ? record.fieldName(i).toUpper() : record.fieldName(i));
    return names;
}

// Really runs the statement and judges by whether query() throws, so it costs a full execution,
// and a statement that changes data would take effect.
bool TestSql(const QString &sql, vp::sql::SqlConnection &connection)
{
    try {
        QSqlQuery q = connection.query(sql);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void FreeGridView(std::unique_ptr<GridTableView> &view)
{
    // The flag guards against a second entry: should letting go of the data lead back here, that
    // call returns at once. Afterwards the caller's pointer is null, so freeing twice does no
    // harm.
    if (!view || view->destroying)
        return;
    view->destroying = true;
    view->setData(nullptr);
    view.reset();
}

void NewGuid(QUuid &guid)
{
    const QUuid made = QUuid::createUuid();
    // If no id could be made, the caller's value stays as it was.
    if (!made.isNull())
        guid = made;
}

// Only A to Z and a to z change, by their fixed distance of 32, so no language rule touches "I"
// and letters such as "Ş" stay as they are. "CARI_KOD" becomes "Cari Kod".
QString PrettyFieldLabel(const QString &text)
{
    QString s = text;
    for (QChar &c : s) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    const auto raise = [](QChar &c) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    };
    if (!s.isEmpty())
        raise(s[0]);
    for (qsizetype i = 1; i < s.size(); ++i) {
        // A separator is replaced when the character behind it is reached, so one at the very end
        // stays: "AD_" gives "Ad_".
        if (s[i - 1] == u' ' || s[i - 1] == u'_') {
            s[i - 1] = u' ';
            raise(s[i]);
        }
    }
    return s;
}

// Labels are made from the field names, so any label set earlier is overwritten.
void PrettifyFieldLabels(GridData &data)
{
    for (const QString &f : data.fieldNames())
        data.setDisplayLabel(f, PrettyFieldLabel(f));
}

void PrettifyColumnCaptions(GridTableView &view)
{
    for (int i = 0; i < view.columnCount(); ++i) {
        GridColumn &c = view.column(i);
        // A caption that still equals the field name counts as not chosen by hand, and only such
        // captions change. The field name itself stays, since columnByField depends on it.
        if (!c.caption.isEmpty() && c.caption == c.fieldName)
            c.caption = PrettyFieldLabel(c.caption);
    }
}

} // namespace vp::reporttool
