// What the tests of the daily preparation and the end of day share: a started shared module with
// the park tables and a park module on it, and short ways to write and read rows.
#pragma once

#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "tests/park/parkfixture.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace vp::test {

/// The park fixture with the program's stored day and rows read as texts.
struct ParkDayFixture : ParkFixture
{
    using ParkFixture::ParkFixture;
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
