// The chart "Grafik" of a file-based report's result: bars over dates, a pie otherwise, of the
// rows or of a sum per X value.
#pragma once

#include "forms/gui/tfsimple.h"

#include <memory>

class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QComboBox;
class QPieSeries;
class QPushButton;
class QTabBar;
class TDDSet;

namespace vp::gui {

class TFGrafik : public TFSimple
{
    Q_OBJECT
    Q_PROPERTY(QObject *ResultSet READ resultSet WRITE setResultSet)

public:
    TFGrafik(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFGrafik() override;

    /// The result the chart reads (the report's query).
    void setResultSet(QObject *set);
    QObject *resultSet() const;

    void FormShow() override;
    /// Draws the chart of the shown data with the chosen axis fields.
    void draw();
    void tcDetayOzetChange();
    void ReportClick();

    /// The data the chart shows: the result, or the summary on "ÖZET".
    TDDSet *shownData() const { return m_shown; }
    /// The SQL of the summary of the result's SQL.
    static QString summarySql(const QString &resultSql, const QString &x, const QString &y);

    QComboBox *cbXFields;
    QComboBox *cbYFields;
    QTabBar *tcDetayOzet;
    QChartView *GChart;
    QBarSeries *Series1;
    QPieSeries *Series2;
    QPushButton *Report;

    /// "&Grafiği Hazırla" redraws; "&Kapat" closes.
    void BtnPostClick() override;

private:
    TFSDM &m_sdm;
    TDDSet *m_result = nullptr;
    TDDSet *m_shown = nullptr;
    std::unique_ptr<TDDSet> qOzet;
};

} // namespace vp::gui
