// A started shared module with the park tables and a park module on it, for the park tests.
#pragma once

#include "core/setupdatabase.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "tests/core/coresupport.h"

#include <memory>

namespace vp::test {

// Creates the tables through `DB` and `DBSetup`, clears the shared park state and then builds the
// park module, so a test can seed rows once the constructor returns. The SQL helpers run on `DB`
// only; hotel rows need `DBEnt` directly.
struct ParkFixture
{
    // Held by reference, so the core fixture must outlive this one; the macro below declares it
    // first.
    CoreFixture &core;
    std::unique_ptr<TFDM> dm;

    explicit ParkFixture(CoreFixture &fx)
        : core(fx)
    {
        for (const vp::TableDef &t :
            { vp::tables::sayaclar(), vp::tables::users(), vp::tables::depo() })
            vp::ensureTable(fx.sdm->DB, t);
        vp::ensureTable(fx.sdm->DBSetup, vp::tables::setup::efaturaFirma());
        vp::park::ensureParkTables(fx.sdm->DB);
        // Discards settings left by an earlier test; a test sets its own dmState() values after
        // this.
        dmState().reset();
        dm = std::make_unique<TFDM>(*fx.sdm);
    }
    TFSDM &sdm() { return *core.sdm; }
    QStringList &messages() { return core.ui.messages; }
    // NULL also reads as 0 here; select ISNULL(x,-1) to tell them apart.
    int count(const QString &sql) { return sdm().DB.scalar(sql).toInt(); }
    QVariant value(const QString &sql) { return sdm().DB.scalar(sql); }
    void exec(const QString &sql) { sdm().DB.execute(sql); }
    QString day(const QDate &d) { return sdm().SqlDateLiteral(d); }
};

} // namespace vp::test

/// Declares `px`, a ParkFixture on `engine` (skipped like VP_TEST_DATABASE).
#define VP_PARK_FIXTURE(px, engine)                                                                \
    VP_CORE_FIXTURE(px##Core, engine);                                                             \
    std::unique_ptr<vp::test::ParkFixture> px##Ptr;                                                \
    VP_VERIFY_SQL(px##Ptr = std::make_unique<vp::test::ParkFixture>(px##Core));                    \
    vp::test::ParkFixture &px = *px##Ptr;
