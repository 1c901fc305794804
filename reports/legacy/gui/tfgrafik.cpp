/*
 * Draws two fields of a query result as a chart: bars when the X field is a date or time,
 * otherwise a pie. setResultSet must come before FormShow, which sorts the fields into the X and Y
 * boxes and draws for the first time. draw reads m_shown, which points to the result itself or, on
 * the second tab, to a grouped query that tcDetayOzetChange builds from the result's SQL. The two
 * series are made once and move between the form and the chart, while the axes are made anew for a
 * bar chart.
 */
#include "reports/legacy/gui/tfgrafik.h"

#include "core/tddset.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QVBoxLayout>
#include <QValueAxis>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
    {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    }

    /// The fields the Y axis takes: numbers.
    bool isAxisNumber(vp::FieldKind kind)
    {
        // FormShow puts the kinds listed here into the Y box and the rest into the X box, so a
        // kind added here moves from one box to the other.
        switch (kind) {
        case vp::FieldKind::SmallInt:
        case vp::FieldKind::Integer:
        case vp::FieldKind::Word:
        case vp::FieldKind::Float:
        case vp::FieldKind::Currency:
        case vp::FieldKind::AutoInc:
        case vp::FieldKind::Int64:
        case vp::FieldKind::Bcd:
            return true;
        default:
            return false;
        }
    }

    bool isDateTime(vp::FieldKind kind)
    {
        return kind == vp::FieldKind::Date || kind == vp::FieldKind::DateTime
            || kind == vp::FieldKind::Time;
    }

} // namespace

TFGrafik::TFGrafik(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
    , m_sdm(module)
{
    setObjectName(u"FGrafik"_s);
    setWindowTitle(u"Grafik"_s);
    setSizeGripEnabled(true);
    cbXFields = new QComboBox(Panel3);
    cbXFields->setObjectName(u"cbXFields"_s);
    cbYFields = new QComboBox(Panel3);
    cbYFields->setObjectName(u"cbYFields"_s);
    tcDetayOzet = new QTabBar(Panel3);
    tcDetayOzet->setObjectName(u"tcDetayOzet"_s);
    tcDetayOzet->addTab(u"DETAY"_s);
    tcDetayOzet->addTab(u"ÖZET"_s);
    // Both series start as children of the form. addSeries passes the shown one to the chart, and
    // draw takes it back.
    Series1 = new QBarSeries(this);
    Series1->setObjectName(u"Series1"_s);
    Series2 = new QPieSeries(this);
    Series2->setObjectName(u"Series2"_s);
    GChart = new QChartView(new QChart, Panel3);
    GChart->setObjectName(u"GChart"_s);
    GChart->setRenderHint(QPainter::Antialiasing);
    BtnPost->setText(u"&Grafiği Hazırla"_s);
    BtnVazgec->setText(u"&Kapat"_s);
    Report = button(Panel3, u"Report"_s, u"&Yazdır"_s);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"X Ekseni"_s, Panel3));
    top->addWidget(cbXFields, 1);
    top->addWidget(new QLabel(u"Y Ekseni"_s, Panel3));
    top->addWidget(cbYFields, 1);
    top->addWidget(Report);
    auto *layout = new QVBoxLayout(Panel3);
    layout->addLayout(top);
    layout->addWidget(tcDetayOzet);
    layout->addWidget(GChart, 1);

    const auto redraw = [this] { runUserAction(m_sdm.ui(), [this] { draw(); }); };
    connect(cbXFields, &QComboBox::currentIndexChanged, this, redraw);
    connect(cbYFields, &QComboBox::currentIndexChanged, this, redraw);
    connect(tcDetayOzet, &QTabBar::currentChanged, this,
        [this] { runUserAction(m_sdm.ui(), [this] { tcDetayOzetChange(); }); });
    connect(Report, &QPushButton::clicked, this,
        [this] { runUserAction(m_sdm.ui(), [this] { ReportClick(); }); });
}

void TFGrafik::BtnPostClick() { draw(); }

TFGrafik::~TFGrafik()
{
    // The chart deletes the series it shows; the other goes with this form.
    GChart->chart()->removeAllSeries();
}

void TFGrafik::setResultSet(QObject *set)
{
    // An object that is not a TDDSet becomes null here, and the form then shows an empty chart.
    // The form keeps a plain pointer, so the set must stay alive while the chart is open.
    m_result = qobject_cast<TDDSet *>(set);
    m_shown = m_result;
}

QObject *TFGrafik::resultSet() const { return m_result; }

void TFGrafik::FormShow()
{
    TFSimple::FormShow();
    // The blockers hold back the redraws that filling the boxes would start, so the chart is drawn
    // once, by the last line. A box without fields gets index -1, and draw stops at its empty
    // text.
    const QSignalBlocker bx(cbXFields);
    const QSignalBlocker by(cbYFields);
    cbXFields->clear();
    cbYFields->clear();
    if (m_result) {
        for (int i = 0; i < m_result->fieldCount(); ++i) {
            const TDDField &f = m_result->field(i);
            (isAxisNumber(f.kind) ? cbYFields : cbXFields)->addItem(f.FieldName);
        }
    }
    cbXFields->setCurrentIndex(cbXFields->count() > 0 ? 0 : -1);
    cbYFields->setCurrentIndex(cbYFields->count() > 0 ? 0 : -1);
    setWindowState(Qt::WindowMaximized);
    runUserAction(m_sdm.ui(), [this] { draw(); });
}

void TFGrafik::draw()
{
    QChart *chart = GChart->chart();
    for (QAbstractSeries *s : chart->series()) {
        // removeSeries gives up the chart's ownership, so the form takes the series back for the
        // next drawing. Removed axes come back the same way and are deleted. As this clearing
        // comes first, the early returns below leave an empty chart.
        chart->removeSeries(s);
        s->setParent(this);
    }
    for (QAbstractAxis *a : chart->axes()) {
        chart->removeAxis(a);
        delete a;
    }
    Series1->clear();
    Series2->clear();
    TDDSet *data = m_shown;
    const QString x = cbXFields->currentText();
    const QString y = cbYFields->currentText();
    if (!data || !data->isActive() || x.isEmpty() || y.isEmpty())
        return;
    TDDField *xf = data->findField(x);
    TDDField *yf = data->findField(y);
    if (!xf || !yf)
        return;
    // Reading the values moves the current row of the set itself, so the row is remembered and
    // restored at the end. -1 marks an empty set with nothing to restore.
    const int current = data->recordCount() > 0 ? data->currentRow() : -1;
    if (isDateTime(xf->kind)) {
        // Bars over the dates, in date order, each showing its value.
        QList<QPair<QDateTime, double>> points;
        for (int r = 0; r < data->recordCount(); ++r) {
            data->setCurrentRow(r);
            points.append({ xf->AsDateTime(), yf->AsFloat() });
        }
        // The stable sort keeps rows with the same date in record order.
        std::stable_sort(points.begin(), points.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
        auto *set = new QBarSet(u"Bar"_s);
        set->setColor(QColor(0, 128, 255));
        QStringList labels;
        const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
        for (const auto &[when, value] : points) {
            *set << value;
            labels << turkish.toString(when.date(), u"dd MMM"_s);
        }
        Series1->append(set);
        Series1->setLabelsVisible(true);
        chart->addSeries(Series1);
        auto *axisX = new QBarCategoryAxis;
        axisX->append(labels);
        chart->addAxis(axisX, Qt::AlignBottom);
        // A series can be attached to an axis only after both have been added to the chart, hence
        // this order.
        Series1->attachAxis(axisX);
        auto *axisY = new QValueAxis;
        chart->addAxis(axisY, Qt::AlignLeft);
        Series1->attachAxis(axisY);
        chart->legend()->hide();
    } else {
        // A pie of the rows, each slice with its label and share.
        QList<QPair<double, QString>> slices;
        for (int r = 0; r < data->recordCount(); ++r) {
            data->setCurrentRow(r);
            slices.append({ yf->AsFloat(), xf->AsString() });
        }
        std::stable_sort(slices.begin(), slices.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[value, label] : slices)
            Series2->append(label, value);
        Series2->setName(u"Pie"_s);
        // A slice's share depends on the sum of the whole pie, so the labels get a second pass
        // after the last slice is in: values 10 and 30 end as 25.0% and 75.0%.
        for (QPieSlice *slice : Series2->slices()) {
            slice->setLabel(
                slice->label() + u' ' + QString::number(slice->percentage() * 100, 'f', 1) + u'%');
            slice->setLabelVisible(true);
        }
        chart->addSeries(Series2);
        chart->legend()->setAlignment(Qt::AlignRight);
        chart->legend()->show();
    }
    if (current >= 0)
        data->setCurrentRow(current);
    GChart->update();
}

// Wraps the result's SQL as a subquery and sums y for each x. The text is cut at the first ORDER
// BY, which SQL Server rejects in a plain subquery. SELECT * FROM T ORDER BY TARIH with TARIH and
// TUTAR becomes SELECT TARIH,SUM(TUTAR) AS TUTAR FROM (SELECT * FROM T ) AS TBL1 GROUP BY TARIH.
QString TFGrafik::summarySql(const QString &resultSql, const QString &x, const QString &y)
{
    QString inner = resultSql;
    const qsizetype order = inner.toUpper().indexOf(u"ORDER BY"_s);
    if (order >= 0)
        inner.truncate(order);
    return u"SELECT "_s + x + u",SUM("_s + y + u") AS "_s + y + u" FROM ("_s + inner
        + u") AS TBL1 GROUP BY "_s + x;
}

void TFGrafik::tcDetayOzetChange()
{
    if (tcDetayOzet->currentIndex() == 1 && m_result) {
        const QString x = cbXFields->currentText();
        const QString y = cbYFields->currentText();
        // The axis fields are names of the result's own fields.
        if (!m_result->findField(x) || !m_result->findField(y))
            return;
        // The sum keeps the name of the Y field, so draw finds the two chosen names in the summary
        // as well. qOzet owns the set and m_shown merely points to it.
        qOzet = std::make_unique<TDDSet>(nullptr, &m_sdm);
        qOzet->setCommandText(summarySql(m_result->CommandText(), x, y));
        qOzet->open();
        m_shown = qOzet.get();
    } else {
        m_shown = m_result;
    }
    draw();
}

void TFGrafik::ReportClick()
{
    if (!m_sdm.ConfirmMessage(u"Grafik Yazdırılacaktır. Emin misiniz ?"_s))
        return;
    // A default-constructed QPrinter stands for the system's default printer, and no print dialog
    // is shown. Orientation and margins are set before the painter starts the page.
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Grafik yazdırılamadı: yazıcı açılamadı.");
    // Without given rectangles render scales the view to the page and keeps its proportions.
    GChart->render(&painter);
    painter.end();
}

} // namespace vp::gui
