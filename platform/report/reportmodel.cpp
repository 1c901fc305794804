/*
 * Searches, edits and copies the tree of a design, in which pages own bands and both own objects
 * through unique_ptr. Lookups walk the pages in order, ignore letter case and hand out the first
 * match as a plain pointer, which the tree still owns and which dies with its element. New objects
 * get their names from the same lookups, so a name is free in the whole design. Copies are made by
 * writing the design as XML and reading it back.
 */
#include "platform/report/reportmodel.h"

#include "platform/report/designfile.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp::report {

// Rounds down, not to the nearest: 1 cm is 37.79 pixels and gives 37.
int pixelsFromCm(double cm) { return int(std::floor(PixelsPerInch / 2.54 * cm)); }

namespace {

    struct BandKindName
    {
        BandKind kind;
        const char16_t *name;
    };
    // Serves both directions of the conversion, so a new band kind needs a row here; without one
    // its name comes out empty and cannot be read back.
    constexpr BandKindName BandKindNames[] = {
        { BandKind::ReportTitle, u"reportTitle" },
        { BandKind::PageHeader, u"pageHeader" },
        { BandKind::Header, u"header" },
        { BandKind::GroupHeader, u"groupHeader" },
        { BandKind::MasterData, u"masterData" },
        { BandKind::DetailData, u"detailData" },
        { BandKind::Footer, u"footer" },
        { BandKind::GroupFooter, u"groupFooter" },
        { BandKind::ReportSummary, u"reportSummary" },
        { BandKind::PageFooter, u"pageFooter" },
    };

    bool sameName(const QString &a, const QString &b)
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }

} // namespace

QString bandKindName(BandKind kind)
{
    for (const BandKindName &k : BandKindNames)
        if (k.kind == kind)
            return QString::fromUtf16(k.name);
    return {};
}

// On false, kind keeps the value the caller gave it.
bool bandKindFromName(const QString &name, BandKind &kind)
{
    for (const BandKindName &k : BandKindNames)
        if (sameName(name, QString::fromUtf16(k.name))) {
            kind = k.kind;
            return true;
        }
    return false;
}

Band *Page::findBand(const QString &name) const
{
    for (const auto &b : bands)
        if (sameName(b->name, name))
            return b.get();
    return nullptr;
}

Report::Report() = default;
Report::~Report() = default;

// Resets every field to its default. Pointers obtained earlier to pages, bands, objects or styles
// are invalid afterwards.
void Report::clear()
{
    compressed = false;
    scriptLanguage = u"PascalScript"_s;
    script.clear();
    datasets.clear();
    queries.clear();
    variables.clear();
    styles.clear();
    pages.clear();
    unknowns = {};
    dataPageUnknowns = {};
    foreignSource.clear();
}

std::unique_ptr<Report> Report::clone() const
{
    auto copy = std::make_unique<Report>();
    copy->copyFrom(*this);
    return copy;
}

void Report::copyFrom(const Report &other)
{
    if (&other == this)
        return;
    QString error;
    readDesign(*this, writeDesignXml(other), &error);
    // Set after the read, so these two match the source whatever the reader left in them.
    compressed = other.compressed;
    foreignSource = other.foreignSource;
}

// On each page the page's own objects come before those of its bands; this decides which one is
// found when a name occurs twice.
ReportObject *Report::findObject(const QString &name) const
{
    for (const auto &p : pages) {
        for (const auto &o : p->objects)
            if (sameName(o->name, name))
                return o.get();
        for (const auto &b : p->bands)
            for (const auto &o : b->objects)
                if (sameName(o->name, name))
                    return o.get();
    }
    return nullptr;
}

Band *Report::findBand(const QString &name) const
{
    for (const auto &p : pages)
        if (Band *b = p->findBand(name))
            return b;
    return nullptr;
}

Page *Report::findPage(const QString &name) const
{
    for (const auto &p : pages)
        if (sameName(p->name, name))
            return p.get();
    return nullptr;
}

// Compares addresses, not names, and never reads through the argument, so a null or foreign
// pointer just gives null.
Band *Report::bandOf(const ReportObject *object) const
{
    for (const auto &p : pages)
        for (const auto &b : p->bands)
            for (const auto &o : b->objects)
                if (o.get() == object)
                    return b.get();
    return nullptr;
}

Page *Report::pageOf(const Band *band) const
{
    for (const auto &p : pages)
        for (const auto &b : p->bands)
            if (b.get() == band)
                return p.get();
    return nullptr;
}

// The pointer leads into the list itself; adding or removing styles may invalidate it.
const Style *Report::findStyle(const QString &name) const
{
    for (const Style &s : styles)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

// An unknown variable and an empty one both return an empty string; only found tells them apart.
QString Report::variable(const QString &name, bool *found) const
{
    for (const Variable &v : variables)
        if (sameName(v.name, name)) {
            if (found)
                *found = true;
            return v.value;
        }
    if (found)
        *found = false;
    return {};
}

bool Report::hasVariable(const QString &name) const
{
    bool found = false;
    variable(name, &found);
    return found;
}

// A match keeps the spelling it was first stored with. Appending only when nothing matches keeps
// names unique regardless of case.
void Report::setVariable(const QString &name, const QString &value)
{
    for (Variable &v : variables)
        if (sameName(v.name, name)) {
            v.value = value;
            return;
        }
    variables.append({ name, value });
}

bool Report::removeBand(const QString &name)
{
    for (const auto &p : pages)
        for (auto it = p->bands.begin(); it != p->bands.end(); ++it)
            if (sameName((*it)->name, name)) {
                // Erasing invalidates the iterator, so the loop has to end here. Only the first
                // band of that name goes.
                p->bands.erase(it);
                return true;
            }
    return false;
}

bool Report::removeObject(const QString &name)
{
    const auto removeFrom = [&](std::vector<std::unique_ptr<ReportObject>> &list) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (sameName((*it)->name, name)) {
                list.erase(it);
                return true;
            }
        return false;
    };
    // Same order as findObject(), so with duplicate names the object removed is the one a lookup
    // would have returned.
    for (const auto &p : pages) {
        if (removeFrom(p->objects))
            return true;
        for (const auto &b : p->bands)
            if (removeFrom(b->objects))
                return true;
    }
    return false;
}

// Counts from 1 and fills gaps: with Memo1 and Memo3 taken, "Memo" gives Memo2. A removed object's
// name can therefore come back.
QString Report::uniqueName(const QString &prefix) const
{
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!findObject(name) && !findBand(name) && !findPage(name))
            return name;
    }
}

// The name is checked against this report's pages only, so the band should already belong to one
// of them. The returned reference survives later additions to the band, because the vector moves
// the owning pointers and not the objects.
ReportObject &Report::addObject(Band &band, ObjectKind kind, const QString &prefix)
{
    auto object = std::make_unique<ReportObject>();
    object->kind = kind;
    object->name = uniqueName(prefix);
    band.objects.push_back(std::move(object));
    return *band.objects.back();
}

ReportObject &Report::addMemo(
    Band &band, double left, double top, double width, double height, const QString &text)
{
    ReportObject &memo = addObject(band, ObjectKind::Memo, u"Memo"_s);
    memo.left = left;
    memo.top = top;
    memo.width = width;
    memo.height = height;
    memo.text = text;
    return memo;
}

// Visits objects of every kind, not just memos, and lets the visitor change them. The visitor must
// not add or remove objects, bands or pages, since the loops hold iterators into those vectors.
void Report::visitObjects(const std::function<void(ReportObject &)> &visit) const
{
    for (const auto &p : pages) {
        for (const auto &o : p->objects)
            visit(*o);
        for (const auto &b : p->bands)
            for (const auto &o : b->objects)
                visit(*o);
    }
}

QStringList Report::objectNames() const
{
    QStringList names;
    visitObjects([&](ReportObject &o) { names << o.name; });
    return names;
}

} // namespace vp::report
