/*
 * Builds the data set of the department list from a table definition and makes one line editor per
 * column on the record page. FormCreate opens the look-up sets before the base form starts, so
 * that store and income group names can be shown beside their codes. Saving and deleting run the
 * base class's handlers first and then DepartmentRules. The income group button passes its field's
 * text through the same rules class. Editors are found again by object name, "DB" plus the field
 * name.
 */
#include "park/gui/tfdepartman.h"

#include "core/tfsdm.h"
#include "park/departman.h"
#include "park/parktables.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TFDepartman::TFDepartman(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
    , tDepo(this, &module)
    , tGelirGrup(this, &module)
{
    setObjectName(u"FDepartman"_s);
    setWindowTitle(u"Departman Listesi"_s);
    tDepo.eTableName = u"DEPO"_s;
    tDepo.eColumns = u"DEPOID, DEPOADI"_s;
    tGelirGrup.eTableName = u"GELIRGRUP"_s;
    tGelirGrup.eColumns = u"KODU, ADI"_s;

    const vp::TableDef table = vp::park::tables::depart();
    tDBG.eTableName = table.name;
    tDBG.eOrder = u"KODU"_s;
    tDBG.addFields(table);
    tDBG.addLookupField(u"DEPOYADI"_s, u"DEPOY"_s, &tDepo, u"DEPOID"_s, u"DEPOADI"_s);
    tDBG.addLookupField(u"DEPOIADI"_s, u"DEPOI"_s, &tDepo, u"DEPOID"_s, u"DEPOADI"_s);
    tDBG.addLookupField(
        u"STDGELIRGRUBUADI"_s, u"STDGELIRGRUBU"_s, &tGelirGrup, u"KODU"_s, u"ADI"_s);
    // These captions must be set before the loop below, which reads fieldLabel() once as it builds
    // each label.
    setFieldLabel(u"KODU"_s, u"Departman Kodu"_s);
    setFieldLabel(u"TUR"_s, u"Departman Türü"_s);
    setFieldLabel(u"TUMGELIRGRUBU"_s, u"Olası Gelir Grubu"_s);

    auto *grid = new QGridLayout;
    int at = 0;
    for (const vp::ColumnDef &c : table.columns) {
        auto *editor = new QLineEdit(LC);
        editor->setObjectName(u"DB"_s + c.name);
        if (c.length > 0)
            editor->setMaxLength(c.length);
        auto *label = new QLabel(fieldLabel(c.name), LC);
        label->setObjectName(u"Lbl"_s + c.name);
        label->setBuddy(editor);
        // A grid row holds three label and editor pairs in six columns. The fifth table column (at
        // = 4) lands in row 1, its label in column 2 and its editor in column 3.
        const int row = at / 3;
        const int column = (at % 3) * 2;
        ++at;
        grid->addWidget(label, row, column);
        // The button is created only for this column, so the connect after the loop relies on the
        // table definition having it.
        if (c.name == u"TUMGELIRGRUBU"_s) {
            auto *holder = new QWidget(LC);
            auto *line = new QHBoxLayout(holder);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(editor, 1);
            BtnGelirGrubu = new QPushButton(u"..."_s, holder);
            BtnGelirGrubu->setObjectName(u"BtnGelirGrubu"_s);
            line->addWidget(BtnGelirGrubu);
            grid->addWidget(holder, row, column + 1);
        } else {
            grid->addWidget(editor, row, column + 1);
        }
        bindEditor(editor, c.name);
    }
    LCLayout->addLayout(grid);
    LCLayout->addStretch();

    connect(BtnGelirGrubu, &QPushButton::clicked, this,
        [this] { runAction([this] { BtnGelirGrubuClick(); }); });
}

void TFDepartman::FormCreate()
{
    // A company without a store table still keeps its departments.
    if (sdm().TableExists(u"DEPO"_s))
        tDepo.open();
    tGelirGrup.open();
    TFStdDev::FormCreate();
}

void TFDepartman::tDBGBeforePost(TDDSet &set)
{
    TFStdDev::tDBGBeforePost(set);
    const TDDField &code = set.fieldByName(u"KODU"_s);
    // Both codes are trimmed, so padding alone does not make the old and the new code differ.
    vp::park::DepartmentRules(sdm()).checkCodeChange(
        code.OldValue().toString().trimmed(), code.AsString().trimmed());
}

void TFDepartman::tDBGBeforeDelete(TDDSet &set)
{
    TFStdDev::tDBGBeforeDelete(set);
    vp::park::DepartmentRules(sdm()).checkDelete(set.fieldByName(u"KODU"_s).AsString().trimmed());
}

void TFDepartman::BtnGelirGrubuClick()
{
    QLineEdit *editor = editorOf(u"TUMGELIRGRUBU"_s);
    const QString chosen = vp::park::DepartmentRules(sdm()).pickIncomeGroups(editor->text());
    if (chosen == editor->text())
        return;
    editor->setText(chosen);
    // setText() clears the editor's modified flag, so it is set again by hand to mark the choice
    // like typed input.
    editor->setModified(true);
}

QLineEdit *TFDepartman::editorOf(const QString &field) const
{
    // Null when the page has no line editor for the field; "kodu" and "KODU" both find DBKODU.
    return findChild<QLineEdit *>(u"DB"_s + field.toUpper());
}
