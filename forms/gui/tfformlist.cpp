/*
 * Edits the configuration rows of forms as a master list in tDBG, with the designed fields of the
 * current row as details in tFormDetay. The constructor describes both sets and then builds a
 * record page from the column definitions, one bound editor for each column. The captions have to
 * be set before that page is built, because it reads them back. The details are opened on demand,
 * by Panel5 or before they are all deleted.
 */
#include "forms/gui/tfformlist.h"

#include "core/tabledefs.h"
#include "core/tfsdm.h"
#include "forms/langdictionary.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Pairs a column name with its caption. Both point to string literals, which live as long as the
// program, so nothing is freed.
struct Label
{
    const char16_t *field;
    const char16_t *label;
};

// Captions of the FORMLAR columns; the record page takes its row labels from them too.
const Label Labels[] = { { u"FORMADI", u"Formun Adı" }, { u"CAPTION", u"Formun Başlığı" },
    { u"WSTATE", u"Büyüklüğü (1:Normal/2:Max)" }, { u"MAXKAYIT", u"Max Kayıt Sayısı" },
    { u"LBASLIK", u"Liste Başlığı" }, { u"KBASLIK", u"Kayıt Başlığı" },
    { u"DBASLIK", u"Detay Başlığı" }, { u"LGIRIS", u"Listeden Giriş" },
    { u"DGIRIS", u"Detaydan Giriş" }, { u"TARIHALANI", u"Açılıştaki Tarih Alanı" },
    { u"TABALAN", u"Grup Alanı" }, { u"TABGENISLIK", u"Grup Genişliği" },
    { u"TABSQL", u"Grup SQL" }, { u"TABS", u"Gruplar" }, { u"ETABLENAME", u"Table Adı" },
    { u"ECOLUMNS", u"Alanları" }, { u"EORDER", u"Sıralaması" },
    { u"ZORUNLUALAN", u"Zorunlu Alanlar" } };

// Captions of the FORMDETAY columns, given to the detail set and not to the form's own fields.
const Label DetailLabels[] = { { u"FORMDETAYID", u"Form Detay No" }, { u"SAHIBI", u"Sahibi" },
    { u"TABLOADI", u"Tablo Adı" }, { u"ALANADI", u"Alan Adı" }, { u"ALANTIPI", u"Alan Tipi" },
    { u"ALANUZUNLUK", u"Alan Uzunluğu" }, { u"ALANETIKETI", u"Alan Etiketi" },
    { u"ETIKETUZAKLIGI", u"Etiket Uzaklığı" }, { u"UST", u"Üst" }, { u"SOL", u"Sol" },
    { u"YUKSEKLIK", u"Yükseklik" }, { u"GENISLIK", u"Genişlik" }, { u"GORUNUR", u"Görünür" },
    { u"SIRALAMA", u"Sıralama" }, { u"LTABLOSQL", u"Lookup Tablo SQL" },
    { u"LLISTEALANI", u"Lookup Liste Alanı" }, { u"LKEYALANI", u"Lookup Key Alanı" },
    { u"SECIMLISTESI", u"Seçim Listesi" }, { u"OBJEADI", u"Obje Adı" },
    { u"CLASSNAME", u"Class Name" }, { u"PARENT", u"Parent" } };

} // namespace

TFFormList::TFFormList(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
    , tFormDetay(this, &module)
{
    setObjectName(u"FFormList"_s);
    setWindowTitle(u"Form Listesi"_s);
    tDBG.eTableName = u"FORMLAR"_s;
    tDBG.eOrder = u"FORMADI"_s;
    tDBG.addFields(vp::tables::formlar());
    for (const Label &l : Labels)
        setFieldLabel(QString::fromUtf16(l.field), QString::fromUtf16(l.label));

    tFormDetay.setObjectName(u"tFormDetay"_s);
    tFormDetay.eTableName = u"FORMDETAY"_s;
    tFormDetay.addFields(vp::tables::formdetay());
    // FORMADI before the equals sign is the detail's column, :FORMADI the parameter for the
    // master's value. Both tables therefore need a column of that name.
    tFormDetay.eMasterDetayFilter = u"FORMADI = :FORMADI"_s;
    tFormDetay.setMaster(&tDBG);
    for (const Label &l : DetailLabels)
        tFormDetay.setDisplayLabel(QString::fromUtf16(l.field), QString::fromUtf16(l.label));
    // Without an open list or a current row there is no form name to take over, and the new
    // record's FORMADI is left as it was.
    tFormDetay.OnNewRecord = [this](TDDSet &s) {
        // A designed field belongs to the listed form.
        if (tDBG.isActive() && tDBG.currentRow() >= 0)
            s.fieldByName(u"FORMADI"_s).setValue(tDBG.fieldByName(u"FORMADI"_s).Value());
    };
    setRecordDataSet(&tFormDetay);

    // The record page: every column of the configuration row, then the designed fields.
    auto *scroll = new QScrollArea(LC);
    scroll->setObjectName(u"SBKayit"_s);
    scroll->setWidgetResizable(true);
    auto *fields = new QWidget(scroll);
    auto *form = new QFormLayout(fields);
    // The editors follow the table definition, so a column added there appears here without
    // further work.
    for (const vp::ColumnDef &c : vp::tables::formlar().columns) {
        QWidget *editor = nullptr;
        if (c.kind == vp::ColumnKind::Memo) {
            auto *memo = new QPlainTextEdit(fields);
            memo->setFixedHeight(60);
            editor = memo;
        } else {
            auto *line = new QLineEdit(fields);
            // A text column of length 50 accepts 50 characters; one with length 0 keeps the line
            // edit's own limit. Columns that are neither text nor memo take whole numbers only.
            if (c.kind == vp::ColumnKind::Text && c.length > 0)
                line->setMaxLength(c.length);
            else if (c.kind != vp::ColumnKind::Text)
                line->setValidator(new QIntValidator(line));
            editor = line;
        }
        // The object name is the column name with DB in front, for example DBFORMADI.
        editor->setObjectName(u"DB"_s + c.name);
        // The caption field is named on the record page for what it holds.
        const QString label
            = c.name == u"DBASLIK"_s ? u"(Gösterilecek Alan Adı)"_s : fieldLabel(c.name);
        // A column without a caption shows its own name, so no row stands unlabelled.
        form->addRow(label.isEmpty() ? c.name : label, editor);
        bindEditor(editor, c.name);
    }
    // The layout is already in place on the widget here, as QScrollArea needs it to be; the scroll
    // area becomes the owner.
    scroll->setWidget(fields);
    LCLayout->addWidget(scroll, 1);

    Panel5 = new QPushButton(u"Tasarlanan Alanlar"_s, LC);
    Panel5->setObjectName(u"Panel5"_s);
    Panel5->setFlat(true);
    LCLayout->addWidget(Panel5);
    connect(Panel5, &QPushButton::clicked, this, [this] { runAction([this] { Panel5Click(); }); });
}

// The query is widened first, so the base form's creation steps already start from the result.
void TFFormList::FormCreate()
{
    vp::widenFormGroupQuery(sdm());
    TFStdDev::FormCreate();
}

// The base form's values come first, which lets the defaults of a form row replace them where both
// set the same field.
void TFFormList::tDBGNewRecord(TDDSet &set)
{
    TFStdDev::tDBGNewRecord(set);
    vp::newFormRowDefaults(sdm(), set);
}

// Opens the details once; further clicks find the set active and change nothing.
void TFFormList::Panel5Click()
{
    if (!tFormDetay.isActive())
        tFormDetay.open();
}

// Nothing is opened or deleted unless the user agrees. The set must be open before the loop, since
// a closed one has no records to go through.
void TFFormList::DeleteAllDesignedFields()
{
    if (!sdm().ConfirmMessage(u"Tüm Tasarlanan Alanlar Silinecektir ; Emin misiniz ?"_s))
        return;
    if (!tFormDetay.isActive())
        tFormDetay.open();
    tFormDetay.first();
    // The end is reached by the set becoming empty, with no count kept: three records take three
    // passes. Each deleteRecord must therefore remove a record or leave by an exception.
    while (!tFormDetay.isEmpty())
        tFormDetay.deleteRecord();
}
