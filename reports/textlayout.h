// The text-layout engine: a layout file and its datasets become lines of fixed-width text.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

class TDDSet;
class TFSDM;

namespace vp {

/// What a layout run reads of the program: dates, titles, settings, and how to ask the user.
/// `fromModule` fills it from the data module; benchmarks and tools may fill it by hand.
struct TextLayoutEnvironment
{
    QDate programDate;
    /// The moment GTARIH and BUSAAT print.
    QDateTime now;
    QString userCode;
    QString titleLine1;
    QString titleLine2;
    /// The report title of the keyword CORVANA.
    QString reportTitle;
    int moduleCode = 0;
    bool trialBalanceDifferences = false;
    bool boldByFontField = false;
    int boldOnCode = 71;
    int boldOffCode = 72;
    bool writeListedCount = true;
    QLocale locale { QLocale::Turkish, QLocale::Turkey };
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString longTimeFormat = QStringLiteral("HH:mm:ss");

    /// Shows a message (bad printer codes).
    std::function<void(const QString &)> showMessage;
    /// Asks a yes/no question (a band field that cannot be read); no answer means no.
    std::function<bool(const QString &)> askYesNo;
    std::function<QString(const QString &)> translate;
    /// Runs the SQL a layout hands over and returns the dataset that then feeds the band;
    /// throws when the statement fails. Without it a hand-over ends the report.
    std::function<TDDSet *(const QString &sql)> handOverSql;
    /// The program date as an SQL literal of the main connection (BUGUN in handed-over SQL).
    QString programDateLiteral;

    static TextLayoutEnvironment fromModule(TFSDM &sdm);
};

/// The family of a layout, from its upper-cased name.
enum class LayoutFamily { Form, List, Report };
LayoutFamily layoutFamily(const QString &layoutName);

/// One run of the engine over lines already loaded; the lines are changed in place.
class TextLayoutRun
{
public:
    TextLayoutRun(const TextLayoutEnvironment &env, const QString &layoutName, TDDSet *header,
        TDDSet *detail);

    /// Processes every line: SQL hand-over, printer codes, fields, detail bands.
    void process(QStringList &lines);

    /// Printer codes of one line: "<027015>" becomes ESC SI in front of blanks of the span.
    QString ConvertPrinterCodes(const QString &line) const;
    /// The fields of a plain line, filled from the header dataset and the keywords.
    QString ExpandLayoutFields(const QString &line);

    /// The dataset that fed the band (a hand-over replaces the caller's).
    TDDSet *detail() const { return m_detail; }
    QString pageHeaderLine1() const { return m_pageHeader1; }
    QString pageHeaderLine2() const { return m_pageHeader2; }
    /// The criteria text as the band shortened it.
    QString criteriaText() const { return m_criteriaText; }

    /// Set before process(): the query form's criteria (display text and SQL condition).
    void setCriteria(const QString &text, const QString &condition)
    {
        m_criteriaText = text;
        m_criteriaCondition = condition;
    }

    /// The hand-over SQL with the program date and the criteria condition joined in.
    static QString prepareHandOverSql(
        const QString &sql, const QString &dateLiteral, const QString &condition);

private:
    friend class DetailBand;
    void ProcessLayoutLine(QStringList &lines, int &index);

    const TextLayoutEnvironment &m_env;
    QString m_layoutName;
    QString m_upperName;
    LayoutFamily m_family;
    TDDSet *m_header;
    TDDSet *m_detail;
    QString m_pageHeader1;
    QString m_pageHeader2;
    QString m_criteriaText;
    QString m_criteriaCondition;
};

/// A number with thousand separators and the decimals, as the layouts print it.
QString formatLayoutNumber(const QLocale &locale, double value, int decimals);

} // namespace vp
