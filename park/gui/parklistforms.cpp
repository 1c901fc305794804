/*
 * One constructor builds a list form over a single park table, and the small classes below it
 * supply just a form name, caption, table and column declaration. With a declaration it also
 * generates the record page, one text editor per column after the first. Editors are named after
 * their columns, and editorOf relies on that naming to find them again.
 */
#include "park/gui/parklistforms.h"

#include "park/parktables.h"

#include <QFormLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

TFParkTableList::TFParkTableList(TFSDM &module, vp::TranslationEngine *dictionary,
    const QString &formName, const QString &caption, const QString &table,
    const std::optional<vp::TableDef> &declaration, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
{
    setObjectName(formName);
    setWindowTitle(caption);
    tDBG.eTableName = table;
    // Without a declaration the form is complete at this point: no fields, order or editors are
    // set, and a derived class adds what it needs itself.
    if (!declaration)
        return;
    tDBG.addFields(*declaration);
    // The first declared column doubles as the sort key, so a declaration must hold at least one
    // column and begin with its key.
    tDBG.eOrder = declaration->columns.front().name;
    auto *form = new QFormLayout;
    // Starts at 1 to leave out the key. Columns ID, KOD and AD give editors for KOD and AD only.
    for (qsizetype i = 1; i < declaration->columns.size(); ++i) {
        const vp::ColumnDef &c = declaration->columns.at(i);
        auto *editor = new QLineEdit(LC);
        editor->setObjectName(u"DB"_s + c.name);
        // A length of 0 means no declared limit, and the edit then keeps Qt's own default maximum.
        if (c.length > 0)
            editor->setMaxLength(c.length);
        form->addRow(fieldLabel(c.name), editor);
        bindEditor(editor, c.name);
    }
    LCLayout->addLayout(form);
    LCLayout->addStretch();
}

// The name is put in upper case before the search, so "kod" and "KOD" both find "DBKOD". This
// works for columns declared in upper case. The key and undeclared fields have no such child and
// give null.
QLineEdit *TFParkTableList::editorOf(const QString &field) const
{
    return findChild<QLineEdit *>(u"DB"_s + field.toUpper());
}

TFPFatTur::TFPFatTur(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(module, dictionary, u"FPFatTur"_s, u"Fatura Türleri"_s, u"PFATTUR"_s,
        vp::park::tables::pFatTur(), parent)
{
}

TFPFolyoTur::TFPFolyoTur(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(module, dictionary, u"FPFolyoTur"_s, u"Folyo Türleri"_s, u"PFOLYOTUR"_s,
        vp::park::tables::pFolyoTur(), parent)
{
}

TFMISLTUR::TFMISLTUR(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(module, dictionary, u"FMISLTUR"_s, u"Folyo İşlem Türleri"_s, u"PMISLTUR"_s,
        vp::park::tables::pMislTur(), parent)
{
}

TFParkAcenta::TFParkAcenta(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(module, dictionary, u"FParkAcenta"_s, u"Park Acenta Listesi"_s, u"PACENTA"_s,
        vp::park::tables::pAcenta(), parent)
{
}

TFKayipKart::TFKayipKart(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(module, dictionary, u"FKayipKart"_s, u"Kayıp Kart Tanımları"_s,
        u"KAYIPKART"_s, vp::park::tables::kayipKart(), parent)
{
}

TFKartlar::TFKartlar(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(module, dictionary, u"FKartlar"_s, u"Kart Tanımları"_s, u"KARTLAR"_s,
        vp::park::tables::kartlar(), parent)
{
}

TFPKartTipleri::TFPKartTipleri(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(module, dictionary, u"FPKartTipleri"_s, u"Kart Tip Tanımları"_s,
        u"PKARTTIP"_s, vp::park::tables::pKartTip(), parent)
{
}

TFPromTanim::TFPromTanim(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(module, dictionary, u"FPromTanim"_s, u"Promosyon Tanımları"_s, u"PROMOSYON"_s,
        vp::park::tables::promosyon(), parent)
{
}

TFAcMenu::TFAcMenu(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(module, dictionary, u"FAcMenu"_s, u"Acenta Menu Tanımları"_s, u"PMENU"_s,
        vp::park::tables::pMenu(), parent)
{
}

TFAcPiknikMenu::TFAcPiknikMenu(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(module, dictionary, u"FAcPiknikMenu"_s, u"Acenta Piknik Ürün Tanımları"_s,
        u"PIKNIKMENU"_s, vp::park::tables::piknikMenu(), parent)
{
}

// The table comes without a declaration, so this form has no generated editors and no sort order
// of its own.
TFPDepGGMuh::TFPDepGGMuh(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(
        module, dictionary, u"FPDepGGMuh"_s, u"Entegrasyon Tanımları"_s, u"PDEPGGMUH"_s, {}, parent)
{
}
