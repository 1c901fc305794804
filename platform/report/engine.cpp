/*
 * Turns a report design and its data sources into laid-out pages of positioned items. Each run
 * clones the design, lets the report script change that clone, opens its queries, parses the memo
 * expressions and then prints band by band, breaking pages as the vertical position passes the
 * bottom limit. The same class answers the expression evaluator's questions about names, functions
 * and aggregates, so evaluated text depends on the current row, page number and totals at that
 * moment. Rows are therefore added to the aggregates before their band prints, and a band's own
 * aggregates restart after it. Memos that need the page count are laid out with gaps and filled in
 * at the end.
 */
#include "platform/report/engine.h"

#include "platform/report/displayformat.h"
#include "platform/report/expression.h"
#include "platform/report/queryguard.h"
#include "platform/report/script.h"

#include <QHash>

#include <cmath>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace vp::report {

namespace {

    // The key form of band, source and aggregate names. Stored keys and the names looked up must
    // both go through it, or names that differ only in case stop matching.
    QString upper(const QString &s) { return s.toUpper(); }

    bool isName(const QString &value, const char16_t *a, const char16_t *b = nullptr)
    {
        return value.compare(QStringView(a), Qt::CaseInsensitive) == 0
            || (b && value.compare(QStringView(b), Qt::CaseInsensitive) == 0);
    }

    // The parsed form of one object, built once per run so that printing a row only evaluates. It
    // owns the expression trees that aggregates point into, so it has to outlive them.
    struct Compiled
    {
        MemoTemplate text;
        // Runs parallel to the template's segments, with one entry even for literals, so the same
        // index serves both.
        std::vector<bool> usesTotal;
        ExprPtr highlight;
        bool anyTotal = false;
    };

    // The running state of one aggregate call in the report. The call's expression node carries
    // the index of this entry as its slot, so two identical calls in different memos accumulate
    // and reset independently.
    struct Aggregate
    {
        QString kind; // SUM MIN MAX AVG COUNT
        // Null for COUNT, and for a call without arguments; such an entry only counts rows. The
        // node belongs to a Compiled entry.
        const ExprNode *argument = nullptr;
        QString dataBand; // upper case
        QString ownerBand; // upper case; empty for page objects
        // COUNT reads only the count, SUM only the sum, and AVG divides the two, so every kind can
        // be fed by the same code.
        double sum = 0;
        qint64 count = 0;
        QVariant min;
        QVariant max;

        void reset()
        {
            sum = 0;
            count = 0;
            min = QVariant();
            max = QVariant();
        }
    };

    // One master band with the bands that print around it. Group headers and footers are in page
    // order and pair by index: the first of each list is the outermost group.
    struct Section
    {
        Band *header = nullptr;
        std::vector<Band *> groupHeaders;
        Band *master = nullptr;
        std::vector<Band *> details;
        std::vector<Band *> groupFooters;
        Band *footer = nullptr;
    };

    // A memo whose text waits for the page count.
    struct Deferred
    {
        int page = 0;
        // First an index into the band's own items; place() shifts it to an index into the page's
        // items.
        int item = 0;
        int pageNumber = 0;
        const Compiled *compiled = nullptr;
        const ReportObject *object = nullptr;
        // The text of each segment as evaluated at layout time, empty where the page count is
        // needed.
        QStringList parts;
    };

} // namespace

// The engine's state and the evaluator's host in one object. The design and the measurer are held
// by reference, so both must outlive the engine.
class ReportEngine::Impl : public ScriptHost
{
public:
    Impl(const Report &design, const TextMeasurer &measurer)
        : source(design)
        , measurer(measurer)
        , rep(design.clone())
    {
    }

    const Report &source;
    const TextMeasurer &measurer;
    // The working copy that scripts may change. Replacing it invalidates the object and band
    // pointers held in the maps and lists below, which is why each run compiles again.
    std::unique_ptr<Report> rep;
    // Sources by upper-case name. The engine stores plain pointers here and in the query map and
    // never deletes them, so they must stay alive while a run or a lookup uses them.
    QHash<QString, DataSource *> bound;
    QHash<QString, DataSource *> queries;
    QueryRunner queryRunner;
    ValueProvider valueProvider;
    FunctionRegistry registry;
    QDateTime fixedNow;
    // Taken once per run, so that date and time read the same on the first and the last page.
    QDateTime now;
    QStringList noticeList;
    QStringList refusalList;
    ReportScript script;

    // The run.
    PreparedReport *out = nullptr;
    const PrepareOptions *options = nullptr;
    Page *page = nullptr;
    PreparedPage *current = nullptr;
    // Counts on across all design pages of a run, so its last value is the page total.
    int pageNumber = 0;
    int totalPages = 0;
    bool totalKnown = false;
    // Top of the next band, in pixels below the top margin.
    double y = 0;
    // Where the bands repeated at the top of the page end. A position at this value means that no
    // content band has taken room on the page yet.
    double contentTop = 0;
    double printableHeight = 0;
    // The printable height less the page footer; content bands have to end above it.
    double pageBottom = 0;
    double leftPx = 0;
    double topPx = 0;
    bool titlePrinted = false;
    // Set while title, headers or footer print. It keeps printBand() from starting a page then,
    // which would call startPage() from within itself.
    bool inPageBand = false;
    bool stopped = false;
    // The row number within the innermost group, or within a detail band while its rows print.
    qint64 line = 0;
    // Column headers of the running section that startPage() prints again on each new page.
    std::vector<Band *> reprintHeaders;
    // Keyed by the address of the object in the working copy. References to entries stay valid
    // while the map grows, so Deferred may point to them.
    std::unordered_map<const ReportObject *, Compiled> compiled;
    std::vector<Aggregate> aggregates;
    std::vector<Deferred> deferred;
    std::vector<Deferred> pendingDeferred;
    QString bandName;

    // Keeps one copy of each text, because the same expression may fail again for every row, and
    // again when a band is rebuilt after a page break.
    void notice(const QString &text)
    {
        if (!noticeList.contains(text))
            noticeList << text;
    }

    // A source bound by the caller hides a report query of the same name.
    DataSource *findSource(const QString &name) const
    {
        const QString k = upper(name);
        if (DataSource *s = bound.value(k))
            return s;
        return queries.value(k);
    }

    // ---- names and calls ------------------------------------------------------------------

    bool resolve(const QStringList &path, QVariant &value) override
    {
        if (path.size() == 1) {
            const QString &n = path[0];
            if (isName(n, u"Page#", u"Page")) {
                value = qint64(pageNumber);
                return true;
            }
            if (isName(n, u"TotalPages#", u"TotalPages")) {
                // Reads 0 until every page is laid out; memo segments that use it are put off for
                // this reason.
                value = qint64(totalKnown ? totalPages : 0);
                return true;
            }
            if (isName(n, u"Line#", u"Line")) {
                value = line;
                return true;
            }
            if (isName(n, u"Date")) {
                value = now.date();
                return true;
            }
            if (isName(n, u"Time")) {
                value = now.time();
                return true;
            }
            if (isName(n, u"Now")) {
                value = now;
                return true;
            }
            bool found = false;
            const QString v = rep->variable(n, &found);
            if (found) {
                value = v;
                return true;
            }
            if (valueProvider && valueProvider(n, value))
                return true;
            // A function without arguments is called without parentheses.
            if (const ReportFunction *f = registry.find(n); f && f->call) {
                value = f->call({});
                return true;
            }
            return false;
        }
        if (path.size() == 2) {
            if (DataSource *s = findSource(path[0])) {
                if (s->hasField(path[1])) {
                    value = s->value(path[1]);
                    // A field without a value becomes an empty text, so the name still counts as
                    // known.
                    if (!value.isValid())
                        value = QString();
                    return true;
                }
                if (isName(path[1], u"RecordCount")) {
                    value = qint64(s->recordCount());
                    return true;
                }
                // Once the first part names a source, an unknown field is not offered to the
                // provider.
                return false;
            }
            if (ReportObject *o = rep->findObject(path[0]); o && isName(path[1], u"Text")) {
                value = o->text;
                return true;
            }
        }
        if (path.size() == 3 && isName(path[1], u"Dataset", u"DataSet")
            && isName(path[2], u"RecordCount")) {
            if (Band *b = rep->findBand(path[0])) {
                DataSource *s = findSource(b->dataset);
                value = qint64(s ? s->recordCount() : 0);
                return true;
            }
        }
        if (valueProvider && valueProvider(path.join(u'.'), value))
            return true;
        return false;
    }

    // Compares with upper-case literals, so the caller must pass the name already in upper case.
    // The three date functions come before registered ones of the same name.
    bool call(const QString &upperName, const QVariantList &args, QVariant &result) override
    {
        if (upperName == u"DATE"_s) {
            result = now.date();
            return true;
        }
        if (upperName == u"NOW"_s) {
            result = now;
            return true;
        }
        if (upperName == u"TIME"_s) {
            result = now.time();
            return true;
        }
        const ReportFunction *f = registry.find(upperName);
        if (!f || !f->call)
            return false;
        result = f->call(args);
        return true;
    }

    // Reads the state as it is now and changes nothing. A node without a registered slot gives 0,
    // as do AVG, MIN and MAX before the first row.
    QVariant aggregate(const ExprNode &node) override
    {
        if (node.slot < 0 || node.slot >= int(aggregates.size()))
            return 0;
        const Aggregate &a = aggregates[node.slot];
        if (a.kind == u"COUNT"_s)
            return a.count;
        if (a.kind == u"SUM"_s)
            return a.sum;
        if (a.kind == u"AVG"_s)
            return a.count ? a.sum / double(a.count) : 0.0;
        if (a.kind == u"MIN"_s)
            return a.min.isValid() ? a.min : QVariant(0);
        return a.max.isValid() ? a.max : QVariant(0);
    }

    void unknownName(const QString &name) override
    {
        notice(u"Raporda bilinmeyen ad: %1"_s.arg(name));
    }

    // Changes only the working copy. Assigning to an undeclared variable fails instead of creating
    // it, and a variable keeps text: 1.5 is stored as "1,5". When an object and a band share a
    // name, the object takes the assignment.
    bool assign(const QStringList &target, const QVariant &value) override
    {
        if (target.size() == 1) {
            if (rep->hasVariable(target[0])) {
                rep->setVariable(target[0], valueText(value));
                return true;
            }
            return false;
        }
        // Everything after the first part is one property name, so Memo1.Font.Color is matched as
        // "Font.Color".
        const QString property = target.mid(1).join(u'.');
        if (ReportObject *o = rep->findObject(target[0])) {
            if (isName(property, u"Text", u"Memo.Text")) {
                o->text = valueText(value);
                return true;
            }
            if (isName(property, u"Visible")) {
                o->visible = isTrue(value);
                return true;
            }
            if (isName(property, u"Color")) {
                o->fill = colorText(value);
                return true;
            }
            if (isName(property, u"Font.Color")) {
                o->font.color = colorText(value);
                return true;
            }
            return false;
        }
        if (Band *b = rep->findBand(target[0]); b && isName(property, u"Visible")) {
            b->visible = isTrue(value);
            return true;
        }
        return false;
    }

    static QString colorText(const QVariant &value)
    {
        if (isNumeric(value)) {
            // Script colours are BGR numbers.
            const quint32 bgr = quint32(value.toLongLong());
            // The lowest byte is red and comes first. For example 33023 is 0x0080FF, with red FF,
            // green 80 and blue 00, which gives "#FF8000".
            return u"#%1%2%3"_s.arg(bgr & 0xFF, 2, 16, QLatin1Char('0'))
                .arg((bgr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                .arg((bgr >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                .toUpper();
        }
        return valueText(value);
    }

    // ---- compiling ------------------------------------------------------------------------

    void compileObject(const ReportObject &o, const QString &owner, const Page &p)
    {
        Compiled c;
        if (o.kind == ObjectKind::Memo) {
            c.text = parseTemplate(o.text);
            for (const TemplateSegment &s : c.text.segments) {
                bool uses = false;
                if (s.expression)
                    uses = usesName(*s.expression, u"TotalPages#"_s)
                        || usesName(*s.expression, u"TotalPages"_s);
                c.usesTotal.push_back(uses);
                c.anyTotal = c.anyTotal || uses;
                if (!s.error.isEmpty())
                    notice(u"%1 nesnesinde okunamayan ifade [%2]: %3"_s.arg(
                        o.name, s.source, s.error));
                if (s.expression)
                    registerAggregates(*s.expression, owner, p);
            }
            if (o.highlight.isSet()) {
                try {
                    c.highlight = parseExpression(o.highlight.condition);
                    registerAggregates(*c.highlight, owner, p);
                } catch (const ExpressionError &e) {
                    notice(u"%1 nesnesinin vurgu koşulu okunamadı: %2"_s.arg(o.name, e.message()));
                }
            }
        }
        // Moving hands over the trees but leaves their nodes where they are, so the argument
        // pointers registered above stay valid.
        compiled.emplace(&o, std::move(c));
    }

    // Gives each aggregate call its own state and writes the index into the node, where
    // aggregate() finds it again.
    void registerAggregates(const ExprNode &root, const QString &owner, const Page &p)
    {
        visitNodes(root, [&](const ExprNode &n) {
            if (n.kind != ExprNode::Kind::Call || !isAggregateName(n.name()))
                return;
            Aggregate a;
            a.kind = upper(n.name());
            a.ownerBand = owner;
            // COUNT takes the band as its first argument, the others as their second: COUNT(Band1)
            // but SUM(expression, Band1).
            const int bandArg = a.kind == u"COUNT"_s ? 0 : 1;
            if (a.kind != u"COUNT"_s)
                a.argument = n.args.empty() ? nullptr : n.args[0].get();
            if (int(n.args.size()) > bandArg && n.args[bandArg]->kind == ExprNode::Kind::Name)
                a.dataBand = upper(n.args[bandArg]->path.value(0));
            // Without a band name the call follows the first master band of the same page.
            if (a.dataBand.isEmpty()) {
                for (const auto &b : p.bands)
                    if (b->kind == BandKind::MasterData) {
                        a.dataBand = upper(b->name);
                        break;
                    }
            }
            n.slot = int(aggregates.size());
            aggregates.push_back(a);
        });
    }

    // Must run after the script, which may have replaced memo texts, and before any page is built,
    // because buildItems() expects an entry for every object.
    void compile()
    {
        compiled.clear();
        aggregates.clear();
        for (const auto &p : rep->pages) {
            for (const auto &o : p->objects)
                compileObject(*o, QString(), *p);
            for (const auto &b : p->bands)
                for (const auto &o : b->objects)
                    compileObject(*o, upper(b->name), *p);
        }
    }

    // Adds the current row of a data band to each aggregate that follows it. Must be called once
    // per row, while the source still stands on that row and before the band prints, so that the
    // band's own text includes the row.
    void accumulate(const Band &dataBand)
    {
        const QString name = upper(dataBand.name);
        for (Aggregate &a : aggregates) {
            if (a.dataBand != name)
                continue;
            // Counted before the argument is evaluated, so a row whose argument fails still
            // counts.
            ++a.count;
            if (!a.argument)
                continue;
            QVariant v;
            try {
                v = evaluate(*a.argument, *this);
            } catch (const ExpressionError &e) {
                notice(u"Toplam hesaplanamadı: %1"_s.arg(e.message()));
                continue;
            }
            // An empty value takes part as zero: 10, empty and 20 give a sum of 30, an average of
            // 10 and a minimum of 0.
            if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                v = 0.0;
            a.sum += toNumber(v);
            if (!a.min.isValid() || toNumber(v) < toNumber(a.min))
                a.min = v;
            if (!a.max.isValid() || toNumber(v) > toNumber(a.max))
                a.max = v;
        }
    }

    // Restarts the aggregates written in the given band, whichever data band feeds them. A sum in
    // a group footer therefore covers one group, and the same sum in the report summary covers all
    // rows.
    void resetAggregates(const QString &owner)
    {
        const QString k = upper(owner);
        for (Aggregate &a : aggregates)
            if (a.ownerBand == k)
                a.reset();
    }

    // ---- objects to items -----------------------------------------------------------------

    QString segmentText(const ReportObject &o, const TemplateSegment &s)
    {
        if (!s.expression)
            return {};
        QVariant v;
        try {
            v = evaluate(*s.expression, *this);
        } catch (const ExpressionError &e) {
            notice(u"%1 nesnesinde [%2]: %3"_s.arg(o.name, s.source, e.message()));
            return {};
        }
        // Tested on the value itself, since a formatted zero such as "0,00" is only text.
        if (o.hideZeros && isZeroValue(v))
            return {};
        return formatValue(v, o.format);
    }

    // Joins the segments of a memo. With `wait` set, it also records each part and leaves those
    // that need the page count empty. On page 3 the segments "Page ", Page#, " / ", TotalPages#
    // give the parts "Page ", "3", " / " and "", from which resolveDeferred() later makes "Page 3
    // / 7".
    QString memoText(const ReportObject &o, const Compiled &c, Deferred *wait)
    {
        QString text;
        for (size_t i = 0; i < c.text.segments.size(); ++i) {
            const TemplateSegment &s = c.text.segments[i];
            QString part;
            if (!s.isExpression())
                part = s.literal;
            else if (wait && c.usesTotal[i])
                part = QString();
            else
                part = segmentText(o, s);
            if (wait)
                wait->parts << part;
            text += part;
        }
        return text;
    }

    // Items of the objects at band-relative positions; returns the height they need.
    double buildItems(const std::vector<std::unique_ptr<ReportObject>> &objects,
        const QString &band, double bandWidth, QList<PreparedItem> &items,
        std::vector<Deferred> &waits)
    {
        // Grows to the lowest edge of the visible objects, and stays 0 when there are none.
        double bottom = 0;
        for (const auto &op : objects) {
            const ReportObject &o = *op;
            if (!o.visible)
                continue;
            PreparedItem it;
            it.band = band;
            it.object = o.name;
            double left = o.left;
            double width = o.width;
            double height = o.height;
            switch (o.kind) {
            case ObjectKind::Memo: {
                const Compiled &c = compiled.at(&o);
                Font font = o.font;
                QString fill = o.fill;
                Frame frame = o.frame;
                // A style replaces the font as a whole, but its fill and frame only where it sets
                // them. The highlight is applied after it and so wins.
                if (const Style *s = o.style.isEmpty() ? nullptr : rep->findStyle(o.style)) {
                    font = s->font;
                    if (!s->fill.isEmpty())
                        fill = s->fill;
                    if (s->frame.any())
                        frame = s->frame;
                }
                Deferred wait;
                const bool defer = c.anyTotal && !totalKnown;
                it.text = memoText(o, c, defer ? &wait : nullptr);
                if (c.highlight) {
                    bool on = false;
                    try {
                        on = isTrue(evaluate(*c.highlight, *this));
                    } catch (const ExpressionError &e) {
                        notice(u"%1 nesnesinin vurgu koşulu: %2"_s.arg(o.name, e.message()));
                    }
                    if (on) {
                        if (o.highlight.hasFont)
                            font = o.highlight.font;
                        if (!o.highlight.fill.isEmpty())
                            fill = o.highlight.fill;
                    }
                }
                // Size and position build on each other: the font must be final before the text is
                // measured, the width before centring, and the final width before the wrapped
                // height. A memo 200 wide centred in a band of 700 starts at 250.
                if (o.autoWidth) {
                    double w = 0;
                    for (const QString &l : it.text.split(u'\n'))
                        w = qMax(w, measurer.textWidth(font, l));
                    width = w + 2 * MemoPadding;
                }
                // Full-width alignment overrides both the designed width and a measured one.
                if (o.align == BandAlign::Width) {
                    left = 0;
                    width = bandWidth;
                } else if (o.align == BandAlign::Center) {
                    left = (bandWidth - width) / 2;
                }
                if (o.stretch)
                    height = qMax(height, measurer.textHeight(font, it.text, width, o.wordWrap));
                it.font = font;
                it.fill = fill;
                it.frame = frame;
                it.hAlign = o.hAlign;
                it.vAlign = o.vAlign;
                it.wordWrap = o.wordWrap;
                if (defer) {
                    // The item is appended only after the switch, so the present size of the list
                    // is its index.
                    wait.item = int(items.size());
                    wait.compiled = &c;
                    wait.object = &o;
                    waits.push_back(wait);
                }
                break;
            }
            case ObjectKind::Line:
                it.kind = PreparedItem::Kind::Line;
                it.frame = o.frame;
                break;
            case ObjectKind::Picture:
                it.kind = PreparedItem::Kind::Image;
                it.image = o.picture;
                if (o.autoSize) {
                    const QSizeF s = measurer.imageSize(o.picture);
                    // A picture without a usable size keeps its designed box.
                    if (!s.isEmpty()) {
                        width = s.width();
                        height = s.height();
                    }
                }
                break;
            // Kinds the engine does not draw appear as a framed box holding their type name.
            case ObjectKind::Other:
                it.kind = PreparedItem::Kind::Rect;
                it.text = o.typeName;
                it.frame = o.frame;
                break;
            }
            it.box = QRectF(left, o.top, width, height);
            bottom = qMax(bottom, o.top + height);
            items.append(it);
        }
        return bottom;
    }

    // Moves band-relative items to page coordinates and appends them to the current page. Needs a
    // started page.
    void place(QList<PreparedItem> &items, std::vector<Deferred> &waits, double bandTop)
    {
        const int base = int(current->items.size());
        for (PreparedItem &it : items) {
            it.box.translate(leftPx, topPx + bandTop);
            current->items.append(it);
        }
        for (Deferred &w : waits) {
            w.page = int(out->pages.size()) - 1;
            // With 12 items already on the page, item 2 of the band becomes item 14. The base must
            // be taken before the first append.
            w.item += base;
            w.pageNumber = pageNumber;
            deferred.push_back(w);
        }
    }

    // ---- pages and bands ------------------------------------------------------------------

    Band *pageBand(BandKind kind) const
    {
        for (const auto &b : page->bands)
            if (b->kind == kind && b->visible)
                return b.get();
        return nullptr;
    }

    // Prints the page footer at the bottom of the printable area, wherever the content ended. It
    // does nothing while no page is open.
    void finishPage()
    {
        if (!current)
            return;
        if (Band *footer = pageBand(BandKind::PageFooter)) {
            QList<PreparedItem> items;
            std::vector<Deferred> waits;
            inPageBand = true;
            buildItems(footer->objects, footer->name, page->bandWidth(), items, waits);
            place(items, waits, printableHeight - footer->height);
            inPageBand = false;
            resetAggregates(footer->name);
        }
    }

    // Closes the open page, appends a new one and prints what stands at its top: page objects
    // first, then the title on the first page only, the page header and the repeated column
    // headers.
    void startPage()
    {
        finishPage();
        PreparedPage p;
        p.widthMm = page->widthMm();
        p.heightMm = page->heightMm();
        p.dotMatrix = page->kind == PageKind::DotMatrix;
        out->pages.append(p);
        // Appending may move the pages in memory, so the pointer is taken anew for every page.
        current = &out->pages.last();
        // Raised before anything is built, so that the texts of this page read its own number.
        ++pageNumber;
        if (options && options->progress)
            options->progress(pageNumber);
        y = 0;
        {
            QList<PreparedItem> items;
            std::vector<Deferred> waits;
            buildItems(page->objects, page->name, page->bandWidth(), items, waits);
            place(items, waits, 0);
        }
        inPageBand = true;
        if (!titlePrinted) {
            titlePrinted = true;
            if (Band *title = pageBand(BandKind::ReportTitle))
                printBand(*title);
        }
        if (Band *header = pageBand(BandKind::PageHeader))
            printBand(*header);
        for (Band *h : reprintHeaders)
            printBand(*h);
        inPageBand = false;
        contentTop = y;
    }

    // Builds a band, starts a new page if it does not fit, and places it at the current position.
    // Stretching bands grow to their content but never shrink below the designed height.
    void printBand(Band &band)
    {
        if (!band.visible)
            return;
        const QString saved = bandName;
        bandName = band.name;
        QList<PreparedItem> items;
        std::vector<Deferred> waits;
        double height = band.height;
        double need = buildItems(band.objects, band.name, page->bandWidth(), items, waits);
        if (band.stretch)
            height = qMax(height, need);
        // With the limit at 1000, a band of 40 at position 980 would end at 1020 and moves on. A
        // band on a page without content stays even if it is too tall, since a new page would give
        // it no more room. The small tolerance absorbs rounding.
        if (!inPageBand && y + height > pageBottom + 1e-6 && y > contentTop + 1e-6) {
            startPage();
            items.clear();
            waits.clear();
            // Built again because the first texts were evaluated with the previous page's number.
            need = buildItems(band.objects, band.name, page->bandWidth(), items, waits);
            height = band.stretch ? qMax(band.height, need) : band.height;
        }
        place(items, waits, y);
        y += height;
        // Only after the items are built, since they read the values that are cleared here.
        resetAggregates(band.name);
        bandName = saved;
    }

    // Groups the bands by their order on the page: headers and group headers wait for the next
    // master band, while details and footers join the last one. Those that come before any master
    // band are left out, as are headers with no master after them.
    std::vector<Section> sections() const
    {
        std::vector<Section> list;
        Section pending;
        Section *active = nullptr;
        for (const auto &bp : page->bands) {
            Band *b = bp.get();
            switch (b->kind) {
            case BandKind::Header:
                pending.header = b;
                break;
            case BandKind::GroupHeader:
                pending.groupHeaders.push_back(b);
                break;
            case BandKind::MasterData:
                pending.master = b;
                list.push_back(pending);
                pending = Section();
                // The vector may move its elements as it grows, so this pointer is renewed after
                // each push.
                active = &list.back();
                break;
            case BandKind::DetailData:
                if (active)
                    active->details.push_back(b);
                break;
            case BandKind::GroupFooter:
                if (active)
                    active->groupFooters.push_back(b);
                break;
            case BandKind::Footer:
                if (active)
                    active->footer = b;
                break;
            default:
                break;
            }
        }
        return list;
    }

    // Once true it stays true without asking the caller again, so every loop on the way out sees
    // the same answer.
    bool cancelled()
    {
        if (!stopped && options && options->cancelled && options->cancelled())
            stopped = true;
        return stopped;
    }

    // A null result, from an empty or unreadable condition, gives every row the same empty key.
    // The rows then form a single group on that level.
    ExprPtr groupCondition(const Band &g)
    {
        if (g.condition.trimmed().isEmpty())
            return {};
        try {
            return parseExpression(g.condition);
        } catch (const ExpressionError &e) {
            notice(u"%1 grup koşulu okunamadı: %2"_s.arg(g.name, e.message()));
            return {};
        }
    }

    // Keys are compared as text, and rows whose condition fails share the empty key.
    QString groupKey(const Band &g, const ExprNode *condition)
    {
        if (!condition)
            return {};
        try {
            return valueText(evaluate(*condition, *this));
        } catch (const ExpressionError &e) {
            notice(u"%1 grup koşulu: %2"_s.arg(g.name, e.message()));
            return {};
        }
    }

    // Runs each detail source from its first row for every master row, with its own line count.
    // The master's line number is put back afterwards, so its next row continues from there.
    void printDetails(const Section &s)
    {
        for (Band *d : s.details) {
            if (!d->visible)
                continue;
            DataSource *ds = findSource(d->dataset);
            if (!ds)
                continue;
            const qint64 savedLine = line;
            line = 0;
            for (ds->first(); !ds->eof(); ds->next()) {
                if (cancelled())
                    return;
                ++line;
                accumulate(*d);
                printBand(*d);
            }
            line = savedLine;
        }
    }

    // Prints one master band with its groups and details in two passes over the source: the first
    // collects group keys, the second prints. The source must therefore be able to return to its
    // first row. A source without rows prints nothing, not even the header and footer.
    void runSection(const Section &s)
    {
        Band &master = *s.master;
        if (!master.visible)
            return;
        DataSource *ds = findSource(master.dataset);
        if (!ds) {
            notice(u"%1 bandının veri kümesi bağlı değil: %2"_s.arg(master.name, master.dataset));
            return;
        }
        const size_t groups = s.groupHeaders.size();
        // The group keys of every row first, so that a group's footer prints before the row
        // of the next group is read.
        std::vector<ExprPtr> conditions;
        for (Band *g : s.groupHeaders)
            conditions.push_back(groupCondition(*g));
        std::vector<QStringList> keys;
        for (ds->first(); !ds->eof(); ds->next()) {
            if (cancelled())
                return;
            QStringList k;
            for (size_t lvl = 0; lvl < groups; ++lvl)
                k << groupKey(*s.groupHeaders[lvl], conditions[lvl].get());
            keys.push_back(k);
        }
        if (keys.empty())
            return;
        // The outermost level at which two rows differ, or the number of groups if none does. With
        // two groups, the keys (A, 1) and (A, 2) give 1, and (A, 2) and (B, 2) give 0.
        const auto changedLevel = [&](size_t a, size_t b) {
            for (size_t lvl = 0; lvl < groups; ++lvl)
                if (keys[a][int(lvl)] != keys[b][int(lvl)])
                    return lvl;
            return groups;
        };
        ds->first();
        for (size_t i = 0; i < keys.size() && !ds->eof(); ++i) {
            if (cancelled())
                return;
            size_t from = 0;
            if (i == 0) {
                if (s.header) {
                    printBand(*s.header);
                    // Registered only after it has printed; otherwise a page break caused by the
                    // header itself would print it twice.
                    if (s.header->reprintOnNewPage)
                        reprintHeaders.push_back(s.header);
                }
            } else {
                from = changedLevel(i - 1, i);
            }
            if (i == 0 || from < groups) {
                // A change on one level also reopens all levels inside it.
                for (size_t lvl = from; lvl < groups; ++lvl)
                    printBand(*s.groupHeaders[lvl]);
                line = 0;
            }
            ++line;
            accumulate(master);
            printBand(master);
            printDetails(s);
            // The last row closes every group. Otherwise the footers run from the innermost level
            // out to the one that changes: from (A, 1) to (A, 2) only the inner footer prints.
            const size_t to = i + 1 == keys.size() ? 0 : changedLevel(i, i + 1);
            for (size_t lvl = groups; lvl-- > to;)
                if (lvl < s.groupFooters.size())
                    printBand(*s.groupFooters[lvl]);
            // Moved on only after the footers, so their fields still read the last row of the
            // closed group.
            ds->next();
        }
        // Cleared before the footer, so a page started for the footer alone does not repeat the
        // column header.
        reprintHeaders.clear();
        if (s.footer)
            printBand(*s.footer);
    }

    // Lays out one design page over as many output pages as its data needs. The measures in pixels
    // must be set before the first page starts, as printBand() and finishPage() rely on them.
    void runPage(Page &p)
    {
        page = &p;
        titlePrinted = false;
        reprintHeaders.clear();
        leftPx = pixelsFromMm(p.leftMargin);
        topPx = pixelsFromMm(p.topMargin);
        printableHeight = pixelsFromMm(p.heightMm() - p.topMargin - p.bottomMargin);
        const Band *footer = pageBand(BandKind::PageFooter);
        pageBottom = printableHeight - (footer ? footer->height : 0);
        // Otherwise startPage() would print this design's footer on the last page of the previous
        // one.
        current = nullptr;
        startPage();
        for (const Section &s : sections()) {
            runSection(s);
            if (stopped)
                return;
        }
        if (Band *summary = pageBand(BandKind::ReportSummary))
            printBand(*summary);
        finishPage();
        current = nullptr;
    }

    // A script that cannot run is reported and skipped, and the report prints without it. After an
    // error in the middle, the assignments already made remain.
    void runScript()
    {
        script = ReportScript::parse(rep->script);
        if (!script.isRunnable()) {
            notice(script.refusal());
            refusalList << script.refusal();
            return;
        }
        try {
            script.runMain(*this);
        } catch (const ExpressionError &e) {
            notice(
                u"Rapor betiği çalışırken hata: %1 (satır %2)."_s.arg(e.message()).arg(e.line()));
        }
    }

    // Runs the report's own queries, except those whose name the caller has bound. A query must
    // pass the single-select check before the runner sees it; one that fails is listed as a notice
    // and a refusal, while a missing runner gives only a notice.
    void openQueries()
    {
        queries.clear();
        for (const QueryDataset &q : rep->queries) {
            if (bound.contains(upper(q.name)))
                continue;
            if (!isSingleSelect(q.sql)) {
                notice(refusedQueryMessage(q.name));
                refusalList << refusedQueryMessage(q.name);
                continue;
            }
            if (!queryRunner) {
                notice(u"Rapor sorgusu %1 çalıştırılamadı: bağlantı yok."_s.arg(q.name));
                continue;
            }
            if (DataSource *s = queryRunner(q.name, q.sql))
                queries.insert(upper(q.name), s);
        }
    }

    // Fills in the memos that waited for the page count. Parts kept from layout are reused, and
    // only the segments with the total are evaluated now. Just the text changes; the item keeps
    // its box.
    void resolveDeferred()
    {
        totalKnown = true;
        totalPages = pageNumber;
        const int saved = pageNumber;
        for (const Deferred &w : deferred) {
            // A waiting segment may also use the page number, so it is set to that of the memo's
            // page.
            pageNumber = w.pageNumber;
            QString text;
            for (size_t i = 0; i < w.compiled->text.segments.size(); ++i) {
                if (w.compiled->usesTotal[i])
                    text += segmentText(*w.object, w.compiled->text.segments[i]);
                else
                    text += w.parts.value(int(i));
            }
            out->pages[w.page].items[w.item].text = text;
        }
        pageNumber = saved;
        deferred.clear();
    }

    // One whole run. The order matters: a fresh clone drops changes of earlier scripts, the script
    // runs before the texts are parsed, and waiting memos are filled only after the last page.
    // Returns false when cancelled, with an empty result; the notices then remain only in the
    // engine.
    bool prepare(PreparedReport &result, const PrepareOptions &opts)
    {
        rep = source.clone();
        noticeList.clear();
        refusalList.clear();
        now = fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
        // Drops the milliseconds: 10:15:30.250 becomes 10:15:30.000.
        now = now.addMSecs(-now.time().msec());
        out = &result;
        options = &opts;
        result.clear();
        pageNumber = 0;
        totalPages = 0;
        totalKnown = false;
        stopped = false;
        line = 0;
        deferred.clear();
        runScript();
        openQueries();
        compile();
        for (const auto &p : rep->pages) {
            runPage(*p);
            if (stopped)
                break;
        }
        out = nullptr;
        // Both pointers refer to the caller's objects, so they must not outlast the run.
        options = nullptr;
        if (stopped) {
            result.clear();
            deferred.clear();
            return false;
        }
        out = &result;
        resolveDeferred();
        out = nullptr;
        result.notices = noticeList;
        return true;
    }
};

ReportEngine::ReportEngine(const Report &design, const TextMeasurer &measurer)
    : d(std::make_unique<Impl>(design, measurer))
{
}

// Defined here because deleting the implementation needs its complete type.
ReportEngine::~ReportEngine() = default;

// A null source removes the binding, after which a report query of that name may run again.
void ReportEngine::bindDataSource(const QString &name, DataSource *source)
{
    if (source)
        d->bound.insert(name.toUpper(), source);
    else
        d->bound.remove(name.toUpper());
}

// Finds bound sources, and also those the last run opened for the report's queries.
DataSource *ReportEngine::dataSource(const QString &name) const { return d->findSource(name); }

void ReportEngine::setQueryRunner(QueryRunner runner) { d->queryRunner = std::move(runner); }

void ReportEngine::setValueProvider(ValueProvider provider)
{
    d->valueProvider = std::move(provider);
}

FunctionRegistry &ReportEngine::functions() { return d->registry; }

// An invalid moment returns the engine to the system clock.
void ReportEngine::setNow(const QDateTime &now) { d->fixedNow = now; }

bool ReportEngine::prepare(PreparedReport &out, const PrepareOptions &options)
{
    return d->prepare(out, options);
}

// Lasts until the next run starts. Errors of script procedures called later are added here, but
// not to the notices already copied into the prepared report.
QStringList ReportEngine::notices() const { return d->noticeList; }

QStringList ReportEngine::refusals() const { return d->refusalList; }

// Calls a procedure of the script that the last prepare() parsed; its assignments go to the
// working copy and are lost with the next run. A script that cannot run, an absent procedure and
// an error while running all give false, but only the error leaves a notice.
bool ReportEngine::callScriptProcedure(const QString &name, const QVariantList &args)
{
    if (!d->script.isRunnable() || !d->script.hasProcedure(name))
        return false;
    try {
        return d->script.callProcedure(name, args, *d);
    } catch (const ExpressionError &e) {
        d->notice(u"Rapor betiği çalışırken hata: %1 (satır %2)."_s.arg(e.message()).arg(e.line()));
        return false;
    }
}

// Returns the working copy, including what scripts have changed, and not the design passed to the
// constructor. The next prepare() replaces it, so the reference must not be kept across runs.
const Report &ReportEngine::design() const { return *d->rep; }

} // namespace vp::report
