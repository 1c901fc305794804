/*
 * Sets up the standard list form over table OPTIONS of the set-up database, ordered by NAME. The
 * constructor fixes connection, table, order and fields; the data set's events then trim the
 * visible columns after opening and stamp the row before posting.
 */
#include "forms/gui/tfsabitler.h"

#include "core/setupdatabase.h"
#include "core/tfsdm.h"
#include "forms/gui/listgrid.h"
#include "forms/langdictionary.h"

#include <QDateTime>
#include <QTableView>

using namespace Qt::StringLiterals;

TFSabitler::TFSabitler(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
{
    setObjectName(u"FSabitler"_s);
    setWindowTitle(u"Sabitler"_s);
    tDBG.setConnection(&module.DBSetup);
    tDBG.eTableName = u"OPTIONS"_s;
    tDBG.eOrder = u"NAME"_s;
    // ID stays the first field: it is the key that edits and deletions name.
    tDBG.addFields(vp::tables::setup::options());
    setFieldLabel(u"NAME"_s, u"Adı"_s);
    setFieldLabel(u"VALUE"_s, u"Değeri"_s);
    setFieldLabel(u"ACTIVE"_s, u"Aktif"_s);
    setFieldLabel(u"SECTION"_s, u"Bölüm"_s);
}

void TFSabitler::tDBGBeforePost(TDDSet &set)
{
    TFStdDev::tDBGBeforePost(set);
    // Section and time are read anew at each post, after the inherited step has run.
    vp::stampConstant(set, vp::currentConstantsSection(), QDateTime::currentDateTime());
}

void TFSabitler::tDBGAfterOpen(TDDSet &set)
{
    TFStdDev::tDBGAfterOpen(set);
    // Columns are hidden, not removed, so ID stays in the set as key.
    for (int i = 0; i < set.fieldCount(); ++i) {
        const QString name = set.field(i).FieldName.toUpper();
        DBG->view()->setColumnHidden(i, name != u"NAME"_s && name != u"VALUE"_s);
    }
}
