// What the report tests share: recorded outputs, layouts in the data folder, datasets from SQL.
#pragma once

#include "core/tddset.h"
#include "core/tfsdm.h"
#include "reports/reportstate.h"
#include "tests/core/coresupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

namespace vp::test {

/// Records what the report outputs were asked to do.
class RecordingOutputs : public vp::ReportOutputs
{
public:
    void showTextReport(const QString &caption, const QStringList &lines) override
    {
        viewerCaption = caption;
        viewerLines = lines;
        ++viewerShows;
    }
    QString choosePrinter(const QStringList &printers, const QString &preselected) override
    {
        Q_UNUSED(printers);
        Q_UNUSED(preselected);
        ++printerChoices;
        return chosenPrinter;
    }
    QString chooseTextFile(const QString &folder) override
    {
        textFolder = folder;
        return chosenTextFile;
    }
    void openWithDesktop(const QString &path) override { opened << path; }

    QString viewerCaption;
    QStringList viewerLines;
    int viewerShows = 0;
    int printerChoices = 0;
    QString chosenPrinter;
    QString textFolder;
    QString chosenTextFile;
    QStringList opened;
};

/// Writes a layout into the data folder's Tsr, as bytes.
inline void putLayout(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(vp::dataFolder() + QStringLiteral("/Tsr"));
    QFile f(vp::dataFolder() + QStringLiteral("/Tsr/") + name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

/// A dataset of the module's main connection over the statement, opened.
inline std::unique_ptr<TDDSet> openSet(TFSDM &sdm, const QString &sql)
{
    auto set = std::make_unique<TDDSet>(nullptr, &sdm);
    set->setCommandText(sql);
    set->open();
    return set;
}

/// Sets the program date (PTARIH's single row).
inline void setProgramDate(TFSDM &sdm, const QDate &date)
{
    sdm.DB.execute(QStringLiteral("DELETE FROM PTARIH"));
    sdm.DB.execute(QStringLiteral("INSERT INTO PTARIH (TARIH) VALUES ('%1')")
                       .arg(date.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))));
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

/// The lines side by side where they differ, for a failed comparison.
inline QString lineDiff(const QStringList &actual, const QStringList &expected)
{
    QString text;
    const qsizetype n = std::max(actual.size(), expected.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString a = i < actual.size() ? actual.at(i) : QStringLiteral("<none>");
        const QString e = i < expected.size() ? expected.at(i) : QStringLiteral("<none>");
        if (a != e)
            text += QStringLiteral("line %1\n  got:  |%2|\n  want: |%3|\n").arg(i).arg(a, e);
    }
    return text;
}

} // namespace vp::test
