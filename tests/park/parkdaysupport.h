// What the tests of the daily preparation and the end of day share: a started shared module with
// the park tables and a park module on it, and short ways to write and read rows.
#pragma once

#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "tests/core/coresupport.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace vp::test {

struct ParkDayFixture
{
    CoreFixture &core;
    std::unique_ptr<TFDM> dm;

    explicit ParkDayFixture(CoreFixture &fx)
        : core(fx)
    {
        for (const vp::TableDef &t :
            { vp::tables::sayaclar(), vp::tables::users(), vp::tables::depo() })
            vp::ensureTable(fx.sdm->DB, t);
        vp::park::ensureParkTables(fx.sdm->DB);
        dmState().reset();
        dm = std::make_unique<TFDM>(*fx.sdm);
    }
    TFSDM &sdm() { return *core.sdm; }
    int count(const QString &sql) { return sdm().DB.scalar(sql).toInt(); }
    void exec(const QString &sql) { sdm().DB.execute(sql); }
    QString day(const QDate &d) { return sdm().SqlDateLiteral(d); }
    void setStoredDate(const QDate &d)
    {
        exec(QStringLiteral("DELETE FROM PTARIH"));
        exec(QStringLiteral("INSERT INTO PTARIH (TARIH) VALUES (%1)").arg(day(d)));
    }
    /// The rows of a query, each as its columns joined by '|' (dates as yyyy-MM-dd).
    QStringList rows(const QString &sql)
    {
        QSqlQuery q = sdm().DB.query(sql);
        QStringList out;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                const int type = v.metaType().id();
                static const QRegularExpression isoDay(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d"));
                if (v.isNull())
                    cols << QStringLiteral("-");
                else if (type == QMetaType::QDateTime || type == QMetaType::QDate)
                    cols << v.toDateTime().date().toString(Qt::ISODate);
                else if (type == QMetaType::QString && isoDay.match(v.toString()).hasMatch())
                    cols << v.toString().left(10);
                else
                    cols << v.toString();
            }
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace vp::test

#define VP_PARK_DAY_FIXTURE(px, engine)                                                            \
    VP_CORE_FIXTURE(px##Core, engine);                                                             \
    std::unique_ptr<vp::test::ParkDayFixture> px##Ptr;                                             \
    VP_VERIFY_SQL(px##Ptr = std::make_unique<vp::test::ParkDayFixture>(px##Core));                 \
    vp::test::ParkDayFixture &px = *px##Ptr;
