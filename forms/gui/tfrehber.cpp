/*
 * Builds the phone book screen on the REHBER table and carries out its menu commands. The
 * constructor describes the dataset and its field labels first, then builds the record page, where
 * editors take their captions from those labels and are bound to fields of the current row.
 * FormShow fills the gender and group lists before the base class shows the form. Web and e-mail
 * buttons work on the current row, while SMS and bulk mail gather values from the rows selected in
 * the grid by moving the dataset through them.
 */
#include "forms/gui/tfrehber.h"

#include "core/loginstate.h"
#include "core/programidentity.h"
#include "core/tabledefs.h"
#include "core/tfsdm.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfsendsms.h"
#include "remote/phonebook.h"
#include "reports/fastreport/reportrunners.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Field name and caption as UTF-16 literals, so the table is constant data and strings are built
// only when the constructor walks it.
struct Label
{
    const char16_t *field;
    const char16_t *label;
};

const Label Labels[] = { { u"COUNTER", u"Counter" }, { u"ADISOYADI", u"Adı Soyadı" },
    { u"DYERI", u"D.Yeri" }, { u"BABAADI", u"Baba Adı" }, { u"DTARIHI", u"D. Tarihi" },
    { u"CINSIYETI", u"Cins." }, { u"YAZISMA", u"Yazış Adr." }, { u"NOT", u"Notlar" },
    { u"FIRMA", u"Firma" }, { u"ISADRES", u"İş Adresi" }, { u"ISADRES2", u"İş Adresi" },
    { u"ISADRES3", u"İş Adresi 2" }, { u"ISPKODU", u"İş PKodu" }, { u"VD", u"Vergi D" },
    { u"VDNO", u"VD No" }, { u"EMAIL", u"E Mail" }, { u"ISTEL", u"İş Tel" },
    { u"ISTEL2", u"İş Tel 2" }, { u"ISTEL3", u"İş Tel 3" }, { u"ISFAXNO", u"İş Fax No" },
    { u"CEPTEL", u"Cep Tel" }, { u"EVADRES", u"Ev Adresi" }, { u"EVADRES2", u"Ev Adresi 2" },
    { u"EVADRES3", u"Ev Adresi 3" }, { u"EVPKODU", u"Ev P.Kodu" }, { u"EVTEL", u"Ev Tel" },
    { u"EVFAX", u"Ev Fax" }, { u"GRUBU", u"Grubu" }, { u"GOREVI", u"Görevi" },
    { u"ARACTEL", u"Araç Tel" }, { u"NOTLAR", u"Notlar 2" }, { u"WEB", u"Web Adresi" },
    { u"OzelKod1", u"Özel Kod 1" }, { u"OzelKod2", u"Özel Kod 2" } };

// The declared length of a column, found without regard to case. An unknown name gives 0, which
// lineEditor takes as no limit to set.
int columnSize(const QString &field)
{
    for (const vp::ColumnDef &c : vp::tables::rehber().columns)
        if (c.name.compare(field, Qt::CaseInsensitive) == 0)
            return c.length;
    return 0;
}

// The owner frees the action. The object name is what other code can find it by, and the default
// key means no shortcut.
QAction *command(
    QWidget *owner, const QString &name, const QString &caption, const QKeySequence &key = {})
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(name);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    return a;
}

} // namespace

TFRehber::TFRehber(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
{
    setObjectName(u"FRehber"_s);
    setWindowTitle(u"Rehber"_s);
    tDBG.eTableName = u"REHBER"_s;
    tDBG.eOrder = u"ADISOYADI"_s;
    tDBG.addFields(vp::tables::rehber());
    // Has to come before the editors are built: addRow and addTo read these captions back through
    // fieldLabel.
    for (const Label &l : Labels)
        setFieldLabel(QString::fromUtf16(l.field), QString::fromUtf16(l.label));

    menu = new QMenuBar(this);
    menu->setObjectName(u"MainMenu"_s);
    QMenu *print = menu->addMenu(u"&1 Adres Yazdır"_s);
    QAction *labels = command(print, u"ekEtiketBas1"_s, u"Etiket Bas"_s);
    QAction *small = command(print, u"KkZarfBas1"_s, u"Küçük Zarf Bas"_s);
    QAction *large = command(print, u"BykZarfBas1"_s, u"Büyük Zarf Bas"_s);
    print->addActions({ labels, small, large });
    print->menuAction()->setObjectName(u"AdresYazdir1"_s);
    QAction *sms = command(menu, u"F2SMSGnder1"_s, u"F2 SMS Gönder"_s, QKeySequence(Qt::Key_F2));
    menu->addAction(sms);
    MCari = command(menu, u"MCari"_s, u"F3 Cari Kartları Ekle"_s, QKeySequence(Qt::Key_F3));
    menu->addAction(MCari);
    QAction *mail = command(menu, u"F4EMailAt1"_s, u"F4 EMail At"_s, QKeySequence(Qt::Key_F4));
    menu->addAction(mail);
    // Shortcuts work while the menu bar's actions are part of the window.
    addActions({ sms, MCari, mail });
    connect(
        labels, &QAction::triggered, this, [this] { runAction([this] { ekEtiketBas1Click(); }); });
    connect(small, &QAction::triggered, this, [this] { runAction([this] { KkZarfBas1Click(); }); });
    connect(
        large, &QAction::triggered, this, [this] { runAction([this] { BykZarfBas1Click(); }); });
    connect(sms, &QAction::triggered, this, [this] { runAction([this] { F2SMSGnder1Click(); }); });
    connect(MCari, &QAction::triggered, this, [this] { runAction([this] { MCariClick(); }); });
    connect(mail, &QAction::triggered, this, [this] { runAction([this] { F4EMailAt1Click(); }); });
    // A dialog has no menu bar of its own; its layout reserves the room above the content.
    layout()->setMenuBar(menu);

    auto *summary = new QGroupBox(u"Özet Bilgi"_s, LC);
    summary->setObjectName(u"GBOzet"_s);
    auto *form = new QFormLayout(summary);
    // One step for caption, place and binding. The line editors are created under LC, and the form
    // layout moves them to the widget it manages.
    auto addRow = [this, form](const QString &field, QWidget *editor) {
        form->addRow(fieldLabel(field), editor);
        bindEditor(editor, field);
    };
    addRow(u"ADISOYADI"_s, lineEditor(u"ADISOYADI"_s, 50));
    DBCins = new QComboBox(summary);
    DBCins->setObjectName(u"DBCins"_s);
    // Editable, so a value outside the offered list can be typed. The list itself is filled in
    // FormShow.
    DBCins->setEditable(true);
    addRow(u"CINSIYETI"_s, DBCins);
    addRow(u"ISTEL"_s, lineEditor(u"ISTEL"_s, 20));
    addRow(u"GOREVI"_s, lineEditor(u"GOREVI"_s, 15));
    addRow(u"CEPTEL"_s, lineEditor(u"CEPTEL"_s, 14));
    auto *groupRow = new QWidget(summary);
    auto *groupLayout = new QHBoxLayout(groupRow);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    DBGrup = new QComboBox(groupRow);
    DBGrup->setObjectName(u"DBGrup"_s);
    DBGrup->setEditable(true);
    SpeedButton1 = new QPushButton(u"..."_s, groupRow);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    groupLayout->addWidget(DBGrup, 1);
    groupLayout->addWidget(SpeedButton1);
    // Combo box and button share one row, so the row widget goes into the layout while the combo
    // box alone is bound to the field. addRow would have bound the container.
    form->addRow(fieldLabel(u"GRUBU"_s), groupRow);
    bindEditor(DBGrup, u"GRUBU"_s);
    DBYazisma = new QComboBox(summary);
    DBYazisma->setObjectName(u"DBYazisma"_s);
    DBYazisma->setEditable(true);
    // These choices are fixed here, unlike the gender and group lists, which are loaded at each
    // show.
    DBYazisma->addItems({ u"EV"_s, u"IS"_s, u"EMAIL"_s });
    addRow(u"YAZISMA"_s, DBYazisma);
    addRow(u"EMAIL"_s, lineEditor(u"EMAIL"_s, 50));
    addRow(u"OzelKod1"_s, lineEditor(u"OzelKod1"_s, 15));
    addRow(u"OzelKod2"_s, lineEditor(u"OzelKod2"_s, 15));
    LCLayout->addWidget(summary);

    PCAdres = new QTabWidget(LC);
    PCAdres->setObjectName(u"PCAdres"_s);
    // Created without a parent because addTab takes it over; the same goes for the notes page.
    auto *addresses = new QWidget;
    auto *addressLayout = new QHBoxLayout(addresses);
    auto *work = new QGroupBox(u"İş Adresi"_s, addresses);
    auto *workForm = new QFormLayout(work);
    // Does for any form layout what addRow does for the summary box.
    auto addTo = [this](QFormLayout *layout, const QString &field, QWidget *editor) {
        layout->addRow(fieldLabel(field), editor);
        bindEditor(editor, field);
    };
    addTo(workForm, u"FIRMA"_s, lineEditor(u"FIRMA"_s, 100));
    // The address lines are typed in capitals, with the length limit taken from the table
    // definition instead of being repeated here.
    for (const QString &f : { u"ISADRES"_s, u"ISADRES2"_s, u"ISADRES3"_s })
        addTo(workForm, f, lineEditor(f, columnSize(f), true));
    for (const QString &f :
        { u"ISPKODU"_s, u"VD"_s, u"VDNO"_s, u"ISTEL2"_s, u"ISTEL3"_s, u"ISFAXNO"_s, u"ARACTEL"_s })
        addTo(workForm, f, lineEditor(f, columnSize(f)));
    auto *webRow = new QWidget(work);
    auto *webLayout = new QHBoxLayout(webRow);
    webLayout->setContentsMargins(0, 0, 0, 0);
    QLineEdit *web = lineEditor(u"WEB"_s, 100);
    webLayout->addWidget(web, 1);
    btnWeb = new QPushButton(u"Web"_s, webRow);
    btnWeb->setObjectName(u"btnWeb"_s);
    webLayout->addWidget(btnWeb);
    btnEMail = new QPushButton(u"e-mail"_s, webRow);
    btnEMail->setObjectName(u"btnEMail"_s);
    webLayout->addWidget(btnEMail);
    workForm->addRow(fieldLabel(u"WEB"_s), webRow);
    // Bound separately for the same reason as the group: the layout row is a container that also
    // holds the two buttons.
    bindEditor(web, u"WEB"_s);
    addressLayout->addWidget(work);

    auto *home = new QGroupBox(u"Ev Adresi"_s, addresses);
    auto *homeForm = new QFormLayout(home);
    for (const QString &f : { u"EVADRES"_s, u"EVADRES2"_s, u"EVADRES3"_s })
        addTo(homeForm, f, lineEditor(f, columnSize(f), true));
    for (const QString &f : { u"EVPKODU"_s, u"EVTEL"_s, u"EVFAX"_s, u"DYERI"_s, u"BABAADI"_s })
        addTo(homeForm, f, lineEditor(f, columnSize(f)));
    auto *birth = new QDateEdit(home);
    birth->setObjectName(u"DBDTARIHI"_s);
    birth->setDisplayFormat(u"dd.MM.yyyy"_s);
    birth->setMinimumDate(QDate(1899, 12, 30));
    // The special text replaces the minimum date on screen: 30.12.1899 appears blank, while
    // 31.12.1899 is displayed as a date. The minimum above and this text therefore belong
    // together.
    birth->setSpecialValueText(u" "_s);
    birth->setCalendarPopup(true);
    addTo(homeForm, u"DTARIHI"_s, birth);
    addressLayout->addWidget(home);
    PCAdres->addTab(addresses, u"Adresler"_s);

    auto *notes = new QWidget;
    auto *notesForm = new QFormLayout(notes);
    auto *note = new QPlainTextEdit(notes);
    note->setObjectName(u"DBNOT"_s);
    addTo(notesForm, u"NOT"_s, note);
    auto *talks = new QPlainTextEdit(notes);
    talks->setObjectName(u"DBNOTLAR"_s);
    // This row has its own caption instead of the label registered for NOTLAR, so addTo is not
    // used.
    notesForm->addRow(u"Görüşmeler"_s, talks);
    bindEditor(talks, u"NOTLAR"_s);
    PCAdres->addTab(notes, u"Notlar"_s);
    // The stretch factor gives the spare height to the tabs and leaves the summary at its natural
    // size.
    LCLayout->addWidget(PCAdres, 1);

    connect(btnWeb, &QPushButton::clicked, this, [this] { runAction([this] { btnWebClick(); }); });
    connect(
        btnEMail, &QPushButton::clicked, this, [this] { runAction([this] { btnEMailClick(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this,
        [this] { runAction([this] { SpeedButton1Click(); }); });
}

// The groups offered before TelGrup.txt is consulted. Each call returns a fresh list, which
// loadGroupList may hand over to be changed.
QStringList TFRehber::builtInGroups()
{
    return { u"VIP"_s, u"TOP VIP"_s, u"BASIN"_s, u"PROTOKOL"_s, u"YURTDISI"_s, u"YONETICI"_s,
        u"BLACK"_s, u"SAHIBI"_s, u"ÖĞRENCİ"_s, u"ÖĞRETMEN"_s, u"İŞADAMI"_s, u"MÜHENDİS"_s,
        u"AKADEMISYEN"_s };
}

QStringList TFRehber::builtInGenders() { return { u"Bay"_s, u"Bayan"_s }; }

QLineEdit *TFRehber::lineEditor(const QString &field, int length, bool upperCase)
{
    auto *e = new QLineEdit(LC);
    // The object name follows from the field: OzelKod1 becomes DBOZELKOD1. editorOf builds the
    // same name, so the two must change together.
    e->setObjectName(u"DB"_s + field.toUpper());
    if (length > 0)
        e->setMaxLength(length);
    if (upperCase) {
        // textEdited fires for the user's typing only. The setText below therefore does not call
        // this handler again, and values set by the program keep their case.
        connect(e, &QLineEdit::textEdited, e, [e](const QString &text) {
            // Turkish rules keep the two letters i apart: "izmir" becomes "İZMİR" and "ışık"
            // becomes "IŞIK". The general conversion would turn both letters into I.
            const QString upper = QLocale(QLocale::Turkish, QLocale::Turkey).toUpper(text);
            if (upper != text) {
                // setText moves the cursor to the end. Putting it back lets the user go on typing
                // in the middle of the text.
                const int at = e->cursorPosition();
                e->setText(upper);
                e->setCursorPosition(at);
            }
        });
    }
    return e;
}

// Finds line editors only. For GRUBU or DTARIHI, which are edited in a combo box and a date
// editor, the result is null.
QLineEdit *TFRehber::editorOf(const QString &field) const
{
    return findChild<QLineEdit *>(u"DB"_s + field.toUpper());
}

void TFRehber::loadGroupList()
{
    QStringList items = builtInGroups();
    sdm().LoadComboItems(items, u"DBGrup"_s, u"TelGrup.txt"_s);
    // Clearing the box and adding items changes the edit text, so the current group is kept and
    // restored. The list can thus be reloaded in the middle of an edit.
    const QString text = DBGrup->currentText();
    DBGrup->clear();
    DBGrup->addItems(items);
    DBGrup->setEditText(text);
}

void TFRehber::FormShow()
{
    // Hiding the action also switches off its F3 shortcut, so with module code 1 the command
    // cannot be started from the keyboard either.
    MCari->setVisible(vp::programIdentity().moduleCode != 1);
    loadGroupList();
    QStringList genders = builtInGenders();
    sdm().LoadComboItems(genders, u"DBCins"_s, u"Cins.txt"_s);
    DBCins->clear();
    DBCins->addItems(genders);
    // Comes last, on filled lists. DBCins lost its text in the clear above and, unlike the group
    // box, does not get it back there.
    TFStdDev::FormShow();
}

// Gives an empty string when the list is closed, has no current row or lacks the field, so callers
// need no checks of their own. Spaces around the value are cut.
QString TFRehber::currentValue(const QString &field) const
{
    TDDField *f = tDBG.isActive() && tDBG.currentRow() >= 0 ? tDBG.findField(field) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

void TFRehber::btnWebClick()
{
    const QString text = currentValue(u"WEB"_s);
    if (text.isEmpty())
        return;
    // A row's value is opened as a web page only, never as a program or a file.
    const QUrl url = vp::remote::WebAddress(text);
    if (!url.isValid())
        sdm().ShowMessageAndAbort(u"Geçerli bir web adresi değil: "_s + text);
    QDesktopServices::openUrl(url);
}

void TFRehber::btnEMailClick()
{
    QDesktopServices::openUrl(
        vp::remote::MailToOne(currentValue(u"EMAIL"_s), vp::loginState().userName));
}

// Reads one field from each selected row. Blank values are kept, so the result has one entry per
// row and callers drop what they cannot use.
QStringList TFRehber::selectedValues(const QString &field)
{
    QStringList values;
    if (!tDBG.isActive())
        return values;
    // The selection is copied before the dataset moves, so moving cannot change which rows are
    // visited.
    QList<int> rows = DBG->selectedRows();
    // Goes from the last entry to the first: for rows 2, 5 and 7 the values come in the order 7,
    // 5, 2 and the dataset is left on row 2. currentValue sees only the current row, hence the
    // move.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        tDBG.setCurrentRow(*it);
        values << currentValue(field);
    }
    return values;
}

void TFRehber::F2SMSGnder1Click()
{
    // Counts selected rows, including those without a mobile number. The number stays outside
    // TranslateText, so the dictionary needs one entry for any count.
    const int count = int(DBG->selectedRows().size());
    if (!sdm().AskYesNoCancel(QString::number(count)
            + sdm().TranslateText(u" Adet Seçili Kayıda SMS Gönderilecektir. Emin misiniz ? "_s)))
        return;
    // The form receives a function, not a list: the numbers are read from the selection whenever
    // it calls. It runs modally on the stack, so this screen outlives it.
    vp::gui::TFSendSMS form(
        sdm(), [this] { return selectedValues(u"CEPTEL"_s); }, this);
    form.exec();
}

void TFRehber::MCariClick()
{
    if (!sdm().ConfirmMessage(u"Rehberde Olmayan Cari Kartlar Eklenecektir; Emin misiniz ?"_s))
        return;
    // The list is closed while the accounts are added and opened again afterwards, so it reads the
    // table anew and includes the added rows.
    tDBG.close();
    // The list comes back whatever the statement did.
    try {
        vp::remote::ImportCurrentAccounts(sdm());
    } catch (...) {
        tDBG.open();
        // Passes the error on after the list is back, so the user still learns of it.
        throw;
    }
    tDBG.open();
}

void TFRehber::F4EMailAt1Click()
{
    QStringList addresses;
    // Rows without an address are left out, so the message gets no empty recipients.
    for (const QString &address : selectedValues(u"EMAIL"_s))
        if (!address.isEmpty())
            addresses << address;
    QDesktopServices::openUrl(vp::remote::MailToAll(addresses));
}

// Asks first, then makes sure that the design exists and only then runs the report. A refusal or
// the absence of report runners ends it quietly; a design that cannot be provided is reported.
void TFRehber::printAddresses(const QString &design)
{
    if (!sdm().ConfirmMessage(vp::remote::PhoneBookPrintQuestion(design)))
        return;
    vp::fastreport::ReportRunners *runners = vp::fastreport::ReportRunners::current();
    if (!runners)
        return;
    QString error;
    if (!vp::remote::EnsurePhoneBookDesign(sdm(), design, &error))
        sdm().ShowMessageAndAbort(error);
    // The report is given the list's own dataset in the first of six places; the others stay
    // empty.
    runners->RunFastReportSets(vp::remote::PhoneBookDesignFile(design),
        { &tDBG, nullptr, nullptr, nullptr, nullptr, nullptr }, false, false);
}

// The three print commands differ only in the design they name.
void TFRehber::ekEtiketBas1Click() { printAddresses(QString::fromUtf16(vp::remote::LabelDesign)); }

void TFRehber::KkZarfBas1Click()
{
    printAddresses(QString::fromUtf16(vp::remote::SmallEnvelopeDesign));
}

void TFRehber::BykZarfBas1Click()
{
    printAddresses(QString::fromUtf16(vp::remote::LargeEnvelopeDesign));
}

void TFRehber::SpeedButton1Click()
{
    sdm().OpenInNotepad(QDir(TFSDM::OptFolder()).filePath(u"TelGrup.txt"_s));
    // Reads the file again as soon as OpenInNotepad returns, so changes saved by then appear in
    // the box. The file name must match the one in loadGroupList.
    loadGroupList();
}
