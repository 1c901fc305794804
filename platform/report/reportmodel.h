// The report template: pages, bands and the objects on them, as designs are stored and built.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace vp::report {

/// Pixels of the report's own units: a fixed 96 per inch, whatever the screen.
inline constexpr double PixelsPerInch = 96.0;
inline double pixelsFromMm(double mm) { return mm * PixelsPerInch / 25.4; }
inline double mmFromPixels(double px) { return px * 25.4 / PixelsPerInch; }
/// A length in cm as whole report pixels (19 cm give 718).
int pixelsFromCm(double cm);
/// Font points as report pixels (9.75 pt are 13 px).
inline double pixelsFromPoints(double pt) { return pt * PixelsPerInch / 72.0; }
inline double pointsFromPixels(double px) { return px * 72.0 / PixelsPerInch; }

/// Attributes and child elements of a design file that this model does not know; written back
/// unchanged so that a design made elsewhere loses nothing on its way through.
struct Unknowns
{
    QList<QPair<QString, QString>> attributes;
    /// Each unknown child element as XML text.
    QStringList elements;
    bool isEmpty() const { return attributes.isEmpty() && elements.isEmpty(); }
};

struct Font
{
    QString name = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    /// "#RRGGBB"; empty: black.
    QString color;
    bool operator==(const Font &) const = default;
};

struct Frame
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 1;
    QString color;
    bool any() const { return left || top || right || bottom; }
    bool operator==(const Frame &) const = default;
};

enum class HAlign { Left, Right, Center, Justify };
enum class VAlign { Top, Center, Bottom };
/// Placement of a memo in its band: as designed, over the band's width, or centred in it.
enum class BandAlign { None, Width, Center };

struct DisplayFormat
{
    enum class Kind { None, Numeric, DateTime };
    Kind kind = Kind::None;
    /// "%2.2n", "#,##0.00", "dd.MM.yyyy", "HH:MM", ...
    QString spec;
    /// Separators of the formatted text; empty: the Turkish ones ("," and ".").
    QString decimalSeparator;
    QString thousandSeparator;
    bool isSet() const { return kind != Kind::None; }
    bool operator==(const DisplayFormat &) const = default;
};

struct Highlight
{
    /// An expression; the highlight applies while it is true.
    QString condition;
    bool hasFont = false;
    Font font;
    QString fill;
    bool isSet() const { return !condition.isEmpty(); }
};

struct Style
{
    QString name;
    Font font;
    QString fill;
    Frame frame;
};

enum class ObjectKind { Memo, Line, Picture, Other };

/// One object of a band or a page.
struct ReportObject
{
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool visible = true;

    // Memos.
    /// Literal text with [expressions]; lines separated by "\n".
    QString text;
    QString style;
    Font font;
    QString fill;
    Frame frame;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool autoWidth = false;
    /// Grows in height to its text.
    bool stretch = false;
    BandAlign align = BandAlign::None;
    bool hideZeros = false;
    DisplayFormat format;
    Highlight highlight;

    // Pictures: the image file's bytes.
    QByteArray picture;
    bool autoSize = false;

    /// Other kinds (bar code, check box, ...): the kind's name; drawn as a placeholder.
    QString typeName;

    Unknowns unknowns;

    QStringList lines() const { return text.split(QLatin1Char('\n')); }
    void setLines(const QStringList &lines) { text = lines.join(QLatin1Char('\n')); }
};

enum class BandKind {
    ReportTitle,
    PageHeader,
    Header,
    GroupHeader,
    MasterData,
    DetailData,
    Footer,
    GroupFooter,
    ReportSummary,
    PageFooter
};
QString bandKindName(BandKind kind);
bool bandKindFromName(const QString &name, BandKind &kind);

struct Band
{
    BandKind kind = BandKind::MasterData;
    QString name;
    double top = 0;
    double height = 20;
    bool visible = true;
    bool stretch = false;
    /// Group headers: the expression whose change starts a new group.
    QString condition;
    /// Data bands: the dataset they print once per row.
    QString dataset;
    /// Column headers: printed again at the top of each new page.
    bool reprintOnNewPage = false;
    std::vector<std::unique_ptr<ReportObject>> objects;
    Unknowns unknowns;
};

enum class PageKind { Report, DotMatrix };
enum class Orientation { Portrait, Landscape };

struct Page
{
    QString name;
    PageKind kind = PageKind::Report;
    /// The paper number of the print system (9 = A4).
    int paper = 9;
    /// Paper size in mm, portrait.
    double paperWidth = 210;
    double paperHeight = 297;
    Orientation orientation = Orientation::Portrait;
    double leftMargin = 10;
    double rightMargin = 10;
    double topMargin = 10;
    double bottomMargin = 10;
    std::vector<std::unique_ptr<Band>> bands;
    /// Objects placed on the page itself, printed on every page.
    std::vector<std::unique_ptr<ReportObject>> objects;
    Unknowns unknowns;

    double widthMm() const
    {
        return orientation == Orientation::Portrait ? paperWidth : paperHeight;
    }
    double heightMm() const
    {
        return orientation == Orientation::Portrait ? paperHeight : paperWidth;
    }
    /// The printable width in report pixels.
    double bandWidth() const { return pixelsFromMm(widthMm() - leftMargin - rightMargin); }
    Band *findBand(const QString &name) const;
};

/// A dataset of the design's data page: one SELECT on the main connection.
struct QueryDataset
{
    QString name;
    QString sql;
    Unknowns unknowns;
};

struct Variable
{
    QString name;
    QString value;
};

/// One report design.
class Report
{
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    /// Saved gzipped.
    bool compressed = false;
    QString scriptLanguage = QStringLiteral("PascalScript");
    QString script;
    /// Names of the datasets the design prints (bound by name per run).
    QStringList datasets;
    QList<QueryDataset> queries;
    QList<Variable> variables;
    QList<Style> styles;
    std::vector<std::unique_ptr<Page>> pages;
    Unknowns unknowns;
    /// Unknown elements of the data page (kept as they came).
    Unknowns dataPageUnknowns;

    /// Set by a load of a foreign design: its path, so that the first save keeps it as ".orj".
    QString foreignSource;

    /// Drops everything: an empty design without pages.
    void clear();
    /// A deep copy (through the design file form).
    std::unique_ptr<Report> clone() const;
    void copyFrom(const Report &other);

    // Lookups by name, without regard to letter case.
    ReportObject *findObject(const QString &name) const;
    Band *findBand(const QString &name) const;
    Page *findPage(const QString &name) const;
    /// The band that holds the object; null for page objects.
    Band *bandOf(const ReportObject *object) const;
    Page *pageOf(const Band *band) const;
    const Style *findStyle(const QString &name) const;
    QString variable(const QString &name, bool *found = nullptr) const;
    bool hasVariable(const QString &name) const;
    void setVariable(const QString &name, const QString &value);

    /// Removes the band with its objects; false when there is none of that name.
    bool removeBand(const QString &name);
    /// Removes an object of any band or page; false when there is none.
    bool removeObject(const QString &name);
    /// A name no band, page or object has: prefix followed by the first free number.
    QString uniqueName(const QString &prefix) const;
    /// A new memo on the band with a unique "Memo<n>" name.
    ReportObject &addMemo(
        Band &band, double left, double top, double width, double height, const QString &text = {});
    ReportObject &addObject(Band &band, ObjectKind kind, const QString &prefix);
    /// Every memo of every page and band.
    void visitObjects(const std::function<void(ReportObject &)> &visit) const;
    QStringList objectNames() const;
};

} // namespace vp::report
