// What the report engine's tests share: golden files, designs made in code, prepared pages.
#pragma once

#include "platform/report/datasource.h"
#include "platform/report/designfile.h"
#include "platform/report/engine.h"
#include "platform/report/prepared.h"
#include "platform/report/reportmodel.h"
#include "platform/report/textmeasurer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace vp::test {

// VP_REPORT_DATA must be defined by the build as a string literal, since QStringLiteral accepts
// nothing else.
inline QString reportData(const QString &relative)
{
    return QStringLiteral(VP_REPORT_DATA) + QLatin1Char('/') + relative;
}

inline QByteArray fileBytes(const QString &path)
{
    // A file that cannot be opened reads as empty, so a missing golden file shows up as a
    // difference and not as an error of its own.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

/// Compares with the golden file; VP_UPDATE_GOLDEN=1 writes it instead. A difference names the
/// first line that differs.
inline bool matchesGolden(const QByteArray &actual, const QString &relative, QString *report)
{
    const QString path = reportData(relative);
    // After writing, the function goes on to read the file back and compare, so a golden file that
    // could not be written still fails the test.
    if (qEnvironmentVariable("VP_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(actual);
    }
    const QByteArray expected = fileBytes(path);
    if (expected == actual)
        return true;
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    // Past the end of the shorter list value(i) is empty, so a missing line equals a blank one.
    // "a" against "a\n" finds no differing line, and the report after the loop then says only that
    // the bytes differ.
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i) {
        const QByteArray x = a.value(i);
        const QByteArray y = e.value(i);
        if (x != y) {
            *report = QStringLiteral("%1: line %2 differs\n expected: %3\n   actual: %4")
                          .arg(relative)
                          .arg(i + 1)
                          .arg(QString::fromUtf8(y), QString::fromUtf8(x));
            return false;
        }
    }
    *report = relative + QStringLiteral(": bytes differ");
    return false;
}

// QFAIL returns from the function that uses the macro, so it belongs directly in a test function
// returning void. The do-while makes it one statement, usable in an if without braces.
#define VP_COMPARE_GOLDEN(actual, relative)                                                        \
    do {                                                                                           \
        QString vpGoldenReport;                                                                    \
        if (!vp::test::matchesGolden(actual, relative, &vpGoldenReport))                           \
            QFAIL(qPrintable(vpGoldenReport));                                                     \
    } while (false)

/// An A4 page with one band of each kind that a list needs, in the order the builders write
/// them: title, page header, column header, data on frDB, footer, summary, page footer.
inline vp::report::Page &addListPage(vp::report::Report &r)
{
    using namespace vp::report;
    // The page starts empty and the caller adds its bands with addBand(). The report owns it
    // through a unique_ptr, so the returned reference stays valid when further pages are added.
    auto page = std::make_unique<Page>();
    page->name = QStringLiteral("Page1");
    r.pages.push_back(std::move(page));
    return *r.pages.back();
}

inline vp::report::Band &addBand(vp::report::Page &page, vp::report::BandKind kind,
    const QString &name, double height, const QString &dataset = {})
{
    auto b = std::make_unique<vp::report::Band>();
    b->kind = kind;
    b->name = name;
    b->height = height;
    b->dataset = dataset;
    double top = 0;
    // Places the band 10 units below the lowest one so far. Heights of 20, 30 and 15 give tops of
    // 0, 30 and 70.
    for (const auto &other : page.bands)
        top = qMax(top, other->top + other->height + 10);
    b->top = top;
    page.bands.push_back(std::move(b));
    return *page.bands.back();
}

inline vp::report::ReportObject &addMemo(vp::report::Report &r, vp::report::Band &band, double left,
    double top, double width, double height, const QString &text)
{
    // The report creates the memo. Here it gets the small font and no wrapping that the tests
    // share.
    vp::report::ReportObject &m = r.addMemo(band, left, top, width, height, text);
    m.font.size = 8;
    m.wordWrap = false;
    return m;
}

/// A memo on the page itself (printed on every page).
inline vp::report::ReportObject &addPageMemo(vp::report::Report &r, vp::report::Page &page,
    double left, double top, double width, double height, const QString &text)
{
    auto m = std::make_unique<vp::report::ReportObject>();
    // Asking the report for the name keeps it distinct from memos made through addMemo().
    m->name = r.uniqueName(QStringLiteral("Memo"));
    m->left = left;
    m->top = top;
    m->width = width;
    m->height = height;
    m->text = text;
    m->font.size = 8;
    m->wordWrap = false;
    page.objects.push_back(std::move(m));
    // The local pointer is empty after the move, so the reference is taken from the list that now
    // owns the memo.
    return *page.objects.back();
}

} // namespace vp::test
