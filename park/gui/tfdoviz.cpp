/*
 * Holds three forms: the currency list, the daily rate entry and the old-lira conversion. The two
 * lists share addLineEditor, which creates, names and binds an editor in one step, and editorOf
 * finds it again by that name. The rate entry leaves the rules about days to RateEntryRules and
 * reloads its list after a command has changed rates. The conversion dialog creates its database
 * row when shown, writes it at each conversion and removes it on closing.
 */
#include "park/gui/tfdoviz.h"

#include "core/tabledefs.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/listgrid.h"
#include "park/kurlar.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Adds a captioned editor and binds it to its field. A length of 0, as the rate fields pass, sets
// no limit. The caption is read at this moment, so setFieldLabel() has to come before the call.
QLineEdit *addLineEditor(TFStdDev &form, QFormLayout *layout, const QString &field, int length)
{
    auto *editor = new QLineEdit(form.LC);
    editor->setObjectName(u"DB"_s + field);
    if (length > 0)
        editor->setMaxLength(length);
    layout->addRow(form.fieldLabel(field), editor);
    form.bindEditor(editor, field);
    return editor;
}

// The rates that are handled alike: the loops over this list give each of them a list column, the
// display format, an editor and the old-rate check. A field added here gets all four.
const QStringList RateFields { u"KUR1"_s, u"KUR2"_s, u"KUR3"_s, u"KUR4"_s };

} // namespace

// ---------------------------------------------------------------------------------------------
// Currency list

TFDoviz::TFDoviz(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
{
    setObjectName(u"FDoviz"_s);
    setWindowTitle(u"Döviz Listesi"_s);
    const vp::TableDef table = vp::tables::doviz();
    tDBG.eTableName = table.name;
    tDBG.eOrder = u"KODU"_s;
    tDBG.addFields(table);
    setFieldLabel(u"KODU"_s, u"Döviz Kodu"_s);
    setFieldLabel(u"ADI"_s, u"Döviz Adı"_s);
    setFieldLabel(u"TCMBKODU"_s, u"TCMB Döviz Kodu"_s);
    setFieldLabel(u"ISONUM"_s, u"ISO Kodu"_s);
    auto *form = new QFormLayout;
    // Every column of the table definition gets an editor, so a column added there appears on the
    // page without a change here.
    for (const vp::ColumnDef &c : table.columns)
        addLineEditor(*this, form, c.name, c.length);
    LCLayout->addLayout(form);
    LCLayout->addStretch();
}

void TFDoviz::tDBGAfterPost(TDDSet &set)
{
    TFStdDev::tDBGAfterPost(set);
    // The reload comes last, once the base class has finished its own handling of the saved row.
    vp::park::RateStore(sdm()).reloadCurrencyLists();
}

QLineEdit *TFDoviz::editorOf(const QString &field) const
{
    return findChild<QLineEdit *>(u"DB"_s + field.toUpper());
}

// ---------------------------------------------------------------------------------------------
// Daily rate entry

TFKurGir2::TFKurGir2(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
{
    setObjectName(u"FKurGir2"_s);
    setWindowTitle(u"Gunluk Kur Girisi"_s);
    tDBG.eTableName = u"DOVIZISL"_s;
    tDBG.eOrder = u"TARIH DESC"_s;
    // The central bank's three columns stay out of the list.
    for (const vp::ColumnDef &c : vp::tables::dovizisl().columns) {
        if (c.name == u"ID"_s || c.name == u"TARIH"_s || c.name == u"KODU"_s
            || RateFields.contains(c.name))
            tDBG.addField(c);
    }
    // The name is resolved through the module's own currency set, which FormCreate opens before
    // the list itself.
    tDBG.addLookupField(u"DOVIZADI"_s, u"KODU"_s, &module.tDoviz, u"KODU"_s, u"ADI"_s);
    setDesignDateField(u"TARIH"_s);
    setDesignPeriodCode(1);
    setFieldLabel(u"TARIH"_s, u"Tarih"_s);
    setFieldLabel(u"KODU"_s, u"Döviz"_s);
    setFieldLabel(u"DOVIZADI"_s, u"Döviz Adı"_s);
    setFieldLabel(u"KUR1"_s, u"Döviz Alış Kuru"_s);
    setFieldLabel(u"KUR2"_s, u"Döviz Satış Kuru"_s);
    setFieldLabel(u"KUR3"_s, u"TCMB Döviz Alış"_s);
    setFieldLabel(u"KUR4"_s, u"Stok Çevirim Kuru"_s);
    for (const QString &f : RateFields)
        tDBG.fieldByName(f).DisplayFormat = u"###,###.####"_s;

    auto *form = new QFormLayout;
    // The date has a calendar editor instead of a line editor, but follows the same "DB" naming
    // and binding.
    auto *date = new QDateEdit(LC);
    date->setObjectName(u"DBTARIH"_s);
    date->setCalendarPopup(true);
    date->setDisplayFormat(u"dd.MM.yyyy"_s);
    form->addRow(fieldLabel(u"TARIH"_s), date);
    bindEditor(date, u"TARIH"_s);
    addLineEditor(*this, form, u"KODU"_s, 5);
    for (const QString &f : RateFields)
        addLineEditor(*this, form, f, 0);
    LCLayout->addLayout(form);
    LCLayout->addStretch();

    menu = new QMenuBar(this);
    menu->setObjectName(u"MainMenu"_s);
    // Makes one command: a menu entry that is also an action of the form, with a key that works
    // wherever the focus is in the window. The handler is captured by value because the trigger
    // comes long after this helper has returned.
    auto command = [this](const QString &name, const QString &caption, Qt::Key key,
                       void (TFKurGir2::*handler)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        a->setShortcut(QKeySequence(key));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this,
            [this, handler] { runAction([&] { (this->*handler)(); }); });
        menu->addAction(a);
        QWidget::addAction(a);
        return a;
    };
    MKopyala = command(u"MKopyala"_s, u"F2 : Kurları Bugüne Kopyala"_s, Qt::Key_F2,
        &TFKurGir2::KurlariBuguneKopyalaClick);
    MMerkezBankasi = command(u"MMerkezBankasi"_s, u"F3 : Kurları Merkez Bankasından Al"_s,
        Qt::Key_F3, &TFKurGir2::MerkezBankasindanAlClick);
    MYarina = command(
        u"MYarina"_s, u"F4 : Yarına Kopyala"_s, Qt::Key_F4, &TFKurGir2::YarinaKopyalaClick);
    layout()->setMenuBar(menu);

    // Held in a replaceable function so that a caller can put another opener in its place; F3
    // looks it up at each use.
    openReader
        = [this](const QString &className) { sdm().openFormByClassName(className, 0, true); };

    // A change of either date reopens the list.
    for (QDateEdit *edit : { SDTP1, SDTP2 }) {
        connect(edit, &QDateEdit::dateChanged, this, [this] {
            // Dates set while the form is hidden or the list is closed do not reload anything.
            if (isVisible() && tDBG.isActive())
                runAction([this] { AFilitreExecute(); });
        });
    }
}

void TFKurGir2::FormCreate()
{
    // The currency names come from the shared currency list.
    if (!sdm().tDoviz.isActive())
        sdm().tDoviz.open();
    TFStdDev::FormCreate();
}

void TFKurGir2::FormShow()
{
    {
        // Without the blockers each setDate() could reload the list, the first time with only one
        // end of the period moved. The inner scope ends them before the base class shows the form,
        // so later changes by the user are noticed again.
        const QSignalBlocker b1(SDTP1);
        const QSignalBlocker b2(SDTP2);
        SDTP1->setDate(QDate::currentDate());
        SDTP2->setDate(QDate::currentDate());
    }
    TFStdDev::FormShow();
}

void TFKurGir2::tDBGNewRecord(TDDSet &set)
{
    TFStdDev::tDBGNewRecord(set);
    // Set after the base class's defaults, so this date wins. It is the start of the program's
    // day, with no time of its own.
    set.fieldByName(u"TARIH"_s).setValue(sdm().ProgramDate().startOfDay());
}

void TFKurGir2::tDBGBeforePost(TDDSet &set)
{
    TFStdDev::tDBGBeforePost(set);
    bool changed = false;
    for (const QString &f : RateFields) {
        const TDDField &field = set.fieldByName(f);
        // A new row has no earlier rates, so a filled-in rate counts as a change; an edited row is
        // compared with its old values. KUR1 going from 32.10 to 32.15 counts, while a row where
        // only KODU was edited, or a new row with four empty rates, skips the lock.
        if (set.state() == vp::DataSetState::Insert ? !field.IsNull()
                                                    : field.Value() != field.OldValue())
            changed = true;
    }
    if (!changed)
        return;
    const TDDField &date = set.fieldByName(u"TARIH"_s);
    // An edited row is judged by the date it had; a new one by the date it gets.
    const QVariant day = set.state() == vp::DataSetState::Insert ? date.Value() : date.OldValue();
    // A row moved from the 5th to the 6th together with a new KUR2 is therefore checked for the
    // 5th, so moving the date does not get round the lock.
    vp::park::RateEntryRules(sdm()).checkOldRate(day.toDateTime().date());
}

void TFKurGir2::KurlariBuguneKopyalaClick()
{
    if (!tDBG.isActive() || tDBG.isEmpty())
        return;
    // The day to copy is that of the current row, whereas F4 copies the first date of the date
    // bar. Both reload only when the copy reports success.
    const QDate day = tDBG.fieldByName(u"TARIH"_s).AsDateTime().date();
    if (vp::park::RateEntryRules(sdm()).copyToToday(day))
        AFilitreExecute();
}

void TFKurGir2::MerkezBankasindanAlClick()
{
    if (openReader)
        openReader(readerClassName());
    // The opener returns no result, so the list is reloaded whatever happened in the reader. This
    // counts on the reader being modal: a call that returned at once would reload before the new
    // rates are there.
    AFilitreExecute();
}

void TFKurGir2::YarinaKopyalaClick()
{
    if (vp::park::RateEntryRules(sdm()).copyToNextDay(SDTP1->date()))
        AFilitreExecute();
}

QString TFKurGir2::readerClassName()
{
    // "0" selects TFWebKurOku and another value selects TFWebKurOkuKKTC. The setting is asked for
    // at each F3, not kept in the form.
    return sdm().ReadConfigValue(u"Kur Oku"_s, u"Kurlar KKTC Merkez Bankasina Gore"_s, u"0"_s)
            != u"0"_s
        ? u"TFWebKurOkuKKTC"_s
        : u"TFWebKurOku"_s;
}

QLineEdit *TFKurGir2::editorOf(const QString &field) const
{
    // Finds line editors only, so it gives null for TARIH, whose editor is a QDateEdit.
    return findChild<QLineEdit *>(u"DB"_s + field.toUpper());
}

// ---------------------------------------------------------------------------------------------
// Old-lira conversion

TFYTLCevir::TFYTLCevir(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(&module, dictionary, parent)
    , m_sdm(module)
{
    setObjectName(u"FYTLCevir"_s);
    setWindowTitle(u"TL-YTL Dönüsüm"_s);
    EdTL = new QLineEdit(this);
    EdTL->setObjectName(u"EdTL"_s);
    EdYTL = new QLineEdit(this);
    EdYTL->setObjectName(u"EdYTL"_s);
    BtnCevir = new QPushButton(u"Çevir"_s, this);
    BtnCevir->setObjectName(u"BtnCevir"_s);
    // With auto-default on, Enter in a box would also press a button of the dialog. Enter is left
    // to returnPressed, which converts from that box.
    BtnCevir->setAutoDefault(false);
    BtnKapat = new QPushButton(u"&Kapat"_s, this);
    BtnKapat->setObjectName(u"BtnKapat"_s);
    BtnKapat->setAutoDefault(false);
    auto *form = new QFormLayout;
    form->addRow(u"TL"_s, EdTL);
    form->addRow(u"YTL"_s, EdYTL);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnCevir);
    buttons->addWidget(BtnKapat);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    for (QLineEdit *edit : { EdTL, EdYTL }) {
        connect(edit, &QLineEdit::returnPressed, this,
            [this, edit] { vp::runAbortable([&] { convertFrom(edit); }); });
        // textEdited comes from typing only, not from setText(), so the results that convertFrom
        // writes do not change which box counts as the last source.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { m_lastSource = edit; });
    }
    connect(BtnCevir, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { BtnCevirClick(); }); });
    connect(BtnKapat, &QPushButton::clicked, this, [this] { reject(); });
}

void TFYTLCevir::FormShow()
{
    TFormML::FormShow();
    // A database error is shown, but the dialog still opens; the conversion itself is worked out
    // without the row.
    try {
        vp::park::YtlConversionRow(m_sdm).olustur();
    } catch (const vp::sql::SqlError &e) {
        m_sdm.ShowMessageForm(e.message());
    }
    EdTL->clear();
    EdYTL->clear();
    EdTL->setFocus();
}

void TFYTLCevir::FormClose(CloseAction &action)
{
    TFormML::FormClose(action);
    try {
        vp::park::YtlConversionRow(m_sdm).sil();
    } catch (const vp::sql::SqlError &e) {
        m_sdm.ShowMessageForm(e.message());
    }
}

void TFYTLCevir::BtnCevirClick()
{
    // A mouse click may have moved the focus to the button, and then neither box has it. The box
    // last typed in decides in that case, and "TL" if nothing has been typed yet.
    if (EdYTL->hasFocus())
        convertFrom(EdYTL);
    else if (EdTL->hasFocus())
        convertFrom(EdTL);
    else
        convertFrom(m_lastSource ? m_lastSource : EdTL);
}

void TFYTLCevir::convertFrom(QLineEdit *source)
{
    const std::optional<double> amount = vp::park::KurMetniSayiyaCevir(source->text());
    // Text that is not a number leaves both boxes and the row as they were.
    if (!amount) {
        m_sdm.ShowMessageForm(u"Geçerli bir tutar giriniz."_s);
        return;
    }
    double tl = 0;
    double ytl = 0;
    if (source == EdTL) {
        tl = *amount;
        ytl = vp::park::tlToYtl(tl);
    } else {
        ytl = *amount;
        tl = vp::park::ytlToTl(ytl);
    }
    // A failed write is reported, yet both results still appear in the boxes.
    try {
        vp::park::YtlConversionRow(m_sdm).yaz(tl, ytl);
    } catch (const vp::sql::SqlError &e) {
        m_sdm.ShowMessageForm(e.message());
    }
    // Both boxes are rewritten, the source too, after the row has received the unrounded amounts.
    // Old lira shows no decimals and new lira two, so 12.346 typed under "YTL" becomes 12.35.
    EdTL->setText(QString::number(tl, 'f', 0));
    EdYTL->setText(QString::number(ytl, 'f', 2));
    // The source stays selected, so the next amount typed replaces it.
    source->selectAll();
}
