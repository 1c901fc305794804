/*
 * Edits the CONFIG rows in a grid and on a record page over one dataset, tDBG, and masks the
 * values that isSecretSetting picks out by section and key. The grid asks about the stored row
 * through rowMasked, the record page about its own fields through updateValueEcho. A post has two
 * halves: tDBGBeforePost notes the old section and key and replaces the value by its stored form,
 * then tDBGAfterPost passes old and new to settingsRowPosted. Each override calls the standard
 * form's handler first.
 */
#include "forms/gui/tfconfig.h"

#include "core/programidentity.h"
#include "core/secretseal.h"
#include "core/settingseditor.h"
#include "core/tfsdm.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/maskedcolumndelegate.h"
#include "platform/sql/sqlsecrets.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

int fieldIndex(const TDDSet &set, const QString &name)
{
    for (int i = 0; i < set.fieldCount(); ++i) {
        if (set.field(i).FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString textAt(const TDDSet &set, int row, const QString &name)
{
    const int column = fieldIndex(set, name);
    // A closed set, a missing field or a row outside 0 to recordCount - 1 gives an empty text, so
    // a view may ask about a row that is gone.
    if (!set.isActive() || column < 0 || row < 0 || row >= set.recordCount())
        return {};
    return set.field(column).textOf(set.valueAt(row, column));
}

} // namespace

TFConfig::TFConfig(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
{
    setObjectName(u"FConfig"_s);
    setWindowTitle(u"Konfigürasyon Tablosu"_s);
    tDBG.eTableName = u"CONFIG"_s;
    tDBG.eColumns = u"CONFIGID,PROGNAME,SECTIONSTR,KEYNAME,VALUESTR"_s;
    tDBG.eOrder = u"SECTIONSTR,KEYNAME"_s;
    tDBG.addField(u"CONFIGID"_s, vp::FieldKind::AutoInc);
    tDBG.addField(u"PROGNAME"_s, vp::FieldKind::Text, 50);
    tDBG.addField(u"SECTIONSTR"_s, vp::FieldKind::Text, 200);
    tDBG.addField(u"KEYNAME"_s, vp::FieldKind::Text, 200);
    tDBG.addField(u"VALUESTR"_s, vp::FieldKind::Text, 200);
    setFieldLabel(u"PROGNAME"_s, u"Program Adı"_s);
    setFieldLabel(u"SECTIONSTR"_s, u"Bölüm"_s);
    setFieldLabel(u"KEYNAME"_s, u"Parametre Adı"_s);
    setFieldLabel(u"VALUESTR"_s, u"Değeri"_s);

    auto *box = new QGroupBox(LC);
    box->setObjectName(u"GBConfig"_s);
    auto *form = new QFormLayout(box);
    auto line = [this, box, form](const QString &field) {
        auto *e = new QLineEdit(box);
        e->setObjectName(u"DB"_s + field);
        // The limit equals the size of the three fields edited here.
        e->setMaxLength(200);
        form->addRow(fieldLabel(field), e);
        bindEditor(e, field);
        return e;
    };
    DBSECTIONSTR = line(u"SECTIONSTR"_s);
    DBKEYNAME = line(u"KEYNAME"_s);
    DBVALUESTR = line(u"VALUESTR"_s);
    LCLayout->addWidget(box);
    LCLayout->addStretch(1);
    // A section or key can become that of a secret while it is typed, so the value field is
    // switched at each change, before any post.
    for (QLineEdit *e : { DBSECTIONSTR, DBKEYNAME })
        connect(e, &QLineEdit::textChanged, this, [this] { updateValueEcho(); });

    // The field index serves as the grid's column number, so this has to follow the addField
    // calls: VALUESTR is added fifth and gets index 4.
    const int value = fieldIndex(tDBG, u"VALUESTR"_s);
    // A view does not own its column delegate, so the form is made its parent. The callbacks use
    // the form and go with it.
    DBG->view()->setItemDelegateForColumn(value,
        new vp::gui::MaskedColumnDelegate(
            [this](int row) {
                return rowMasked(row) ? vp::MaskedValueText.toString()
                                      : textAt(tDBG, row, u"VALUESTR"_s);
            },
            [this](int row) { return rowMasked(row); }, this));
    // Being hidden is a state of the view, not of the dataset, so it is applied again after each
    // reset of the rows.
    connect(&tDBG, &TDDSet::rowsReset, this, [this] { hideKeyColumns(); });

    lblDatabase = new QLabel(SBar);
    lblDatabase->setObjectName(u"lblDatabase"_s);
    SBar->addPermanentWidget(lblDatabase);
}

bool TFConfig::rowMasked(int row) const
{
    return vp::sql::isSecretSetting(
        textAt(tDBG, row, u"SECTIONSTR"_s), textAt(tDBG, row, u"KEYNAME"_s));
}

void TFConfig::hideKeyColumns()
{
    for (const QString &f : { u"CONFIGID"_s, u"PROGNAME"_s }) {
        const int c = fieldIndex(tDBG, f);
        if (c >= 0)
            DBG->view()->setColumnHidden(c, true);
    }
}

void TFConfig::updateValueEcho()
{
    // The decision rests on the texts in the editors, so changes not yet posted count too.
    const bool masked = vp::sql::isSecretSetting(DBSECTIONSTR->text(), DBKEYNAME->text());
    DBVALUESTR->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void TFConfig::FormShow()
{
    TFStdDev::FormShow();
    hideKeyColumns();
    lblDatabase->setText(TFSDM::ConnectionDatabaseName(sdm().DB));
    SBar->show();
    // Cells are edited in place under the edit right; a double click opens the record page.
    DBG->view()->setEditTriggers(rightFlag(3)
            ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
            : QAbstractItemView::NoEditTriggers);
    updateValueEcho();
}

void TFConfig::RecordShow()
{
    TFStdDev::RecordShow();
    // textChanged stays silent when the new record has the same section and key, so the echo mode
    // is also set directly.
    updateValueEcho();
}

void TFConfig::tDBGAfterScroll(TDDSet &set)
{
    TFStdDev::tDBGAfterScroll(set);
    updateValueEcho();
}

void TFConfig::tDBGBeforePost(TDDSet &set)
{
    TFStdDev::tDBGBeforePost(set);
    auto old = [&set](const QString &name) {
        TDDField *f = set.findField(name);
        return f ? f->textOf(f->OldValue()) : QString();
    };
    // The old values must be read before the post. When a key is renamed from A to B, m_oldKey
    // holds A and tDBGAfterPost can report both names.
    m_oldSection = old(u"SECTIONSTR"_s);
    m_oldKey = old(u"KEYNAME"_s);
    // A password kept sealed is stored sealed, also when it is typed in here.
    TDDField *value = set.findField(u"VALUESTR"_s);
    TDDField *section = set.findField(u"SECTIONSTR"_s);
    TDDField *key = set.findField(u"KEYNAME"_s);
    if (!value || !section || !key)
        return;
    const QString typed = value->AsString();
    // The typed text is checked before it is sealed; an empty refusal means the post may go on.
    if (const QString refusal
        = vp::sealedSettingTooLong(section->AsString(), key->AsString(), typed);
        !refusal.isEmpty())
        sdm().ShowMessageAndAbort(refusal);
    try {
        const QString stored = vp::storedSettingValue(section->AsString(), key->AsString(), typed);
        // A setting whose stored form equals the typed text is not assigned again during the post.
        if (stored != typed)
            value->setValue(stored);
    } catch (const vp::SealError &e) {
        // Going on from here would post the typed text unsealed, since the field still holds it.
        sdm().ShowMessageAndAbort(e.message());
    }
}

void TFConfig::tDBGAfterPost(TDDSet &set)
{
    TFStdDev::tDBGAfterPost(set);
    auto text = [&set](const QString &name) {
        TDDField *f = set.findField(name);
        return f ? f->AsString() : QString();
    };
    // The value is read after the post, so it is passed on in its stored form, not as it was
    // typed.
    vp::settingsRowPosted(sdm(), m_oldSection, m_oldKey, text(u"SECTIONSTR"_s), text(u"KEYNAME"_s),
        text(u"VALUESTR"_s));
}

void TFConfig::tDBGNewRecord(TDDSet &set)
{
    TFStdDev::tDBGNewRecord(set);
    // A new row belongs to the running program, so that the editor's filter keeps it.
    if (TDDField *f = set.findField(u"PROGNAME"_s))
        f->setValue(vp::programIdentity().programName);
}
