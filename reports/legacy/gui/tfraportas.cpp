/*
 * Runs an SQL statement, shows its rows in a grid and helps turn them into a text report layout.
 * The editor MM holds both parts: its first line is the statement, the lines below are the layout.
 * The statement is opened into m_q, which feeds the grid, and the grid's column order, widths and
 * visibility then shape the layout, the exports, the print and the saved design. A query must
 * therefore be open before a layout can be built, while showing or saving a report needs only the
 * editor's text. The grid holds a plain pointer to the set that m_q owns, so the two have to be
 * changed in step.
 */
#include "reports/legacy/gui/tfraportas.h"

#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/tddset.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfalansec.h"
#include "platform/ini/inifile.h"
#include "platform/print/codepage.h"
#include "reports/excelexport.h"
#include "reports/gridexport.h"
#include "reports/gui/screenreportoutputs.h"
#include "reports/legacy/gui/legacyscreens.h"
#include "reports/legacy/legacyreport.h"
#include "reports/reportstate.h"
#include "reports/textreport.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
    {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(name);
        // In a dialog, Enter in an input field clicks an auto-default button. With that switched
        // off, Enter in the table box reaches only its own returnPressed handler.
        b->setAutoDefault(false);
        return b;
    }

    // The digits 1 to 9 stand at characters 10 to 90. The literal is split inside the run before
    // 8, with four dots in the first half and five in the second, so an edit has to keep both
    // halves in step.
    const QString Ruler
        = u".........1.........2.........3.........4.........5.........6.........7...."
          u".....8.........9.........100(A4).......110"_s;

    /// The grid's visible columns in view order with the rows' cells.
    GridTable tableOf(vp::ListGrid *grid)
    {
        GridTable table;
        QTableView *view = grid->view();
        QAbstractItemModel *model = view->model();
        TDDSet *set = grid->dataSet();
        // Without a model or a data set the result is an empty table with no captions and no rows,
        // so callers need no check of their own before exporting or printing.
        if (!model || !set)
            return table;
        QHeaderView *header = view->horizontalHeader();
        QList<int> columns;
        // Walks the positions on screen and translates each to the model's column. With columns 0,
        // 1, 2 where 2 was dragged to the front and 1 is hidden, the list becomes 2, 0. The bound
        // on fieldCount keeps field() and valueAt() below from being asked for a column the set
        // does not have.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical) && logical < set->fieldCount())
                columns << logical;
        }
        for (int c : std::as_const(columns)) {
            table.captions << model->headerData(c, Qt::Horizontal).toString();
            table.fieldNames << set->field(c).FieldName;
        }
        for (int r = 0; r < model->rowCount(); ++r) {
            QVariantList values;
            QStringList texts;
            for (int c : std::as_const(columns)) {
                // The raw value comes from the set and the shown text from the model, both under
                // the same row number, so this relies on the two having their rows in the same
                // order. Position n in values, texts, captions and fieldNames means the same
                // column.
                values << set->valueAt(r, c);
                texts << model->data(model->index(r, c), Qt::DisplayRole).toString();
            }
            table.values << values;
            table.texts << texts;
        }
        return table;
    }

    /// A file name typed by the user: no folders, no "..".
    bool plainFileName(const QString &name)
    {
        // Two dots are refused wherever they stand, so "a..b" fails as well, while a single dot as
        // in "stok.1" passes. A name of blanks only counts as empty.
        return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\')
            && !name.contains(u".."_s);
    }

} // namespace

// Builds the menus, the editor and the grid in code and wires them to the handlers. The widgets
// are children of the form, which deletes them; the public pointers are only for access. Handlers
// write no return after AbortWithMessage, so they rely on that call not coming back.
TFRaporTas::TFRaporTas(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(&module, dictionary, parent)
    , m_sdm(module)
{
    setObjectName(u"FRaporTas"_s);
    setWindowTitle(u"Rapor Tasarim "_s);
    setSizeGripEnabled(true);

    auto *bar = new QMenuBar(this);
    bar->setObjectName(u"MainMenu"_s);
    QMenu *menu = bar->addMenu(u"Rapor"_s);
    const auto action = [&](QMenu *m, const QString &name, const QString &caption,
                            void (TFRaporTas::*handler)(), const QKeySequence &key = {}) {
        QAction *a = m->addAction(caption);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // Adding the action to the form as well as to the menu ties the shortcut to the form
            // itself, so the function keys work while the menu is closed.
            addAction(a);
        }
        // The member pointer is captured by value because this local helper is gone by the time
        // the action fires. The handler is entered through runUserAction, as are the popup items
        // and most of the buttons below.
        connect(a, &QAction::triggered, this, [this, handler] {
            runUserAction(m_sdm.ui(), [this, handler] { (this->*handler)(); });
        });
        return a;
    };
    action(menu, u"RaporuYkle1"_s, u"F1 Raporu Seç"_s, &TFRaporTas::RaporuYkle1Click,
        QKeySequence(Qt::Key_F1));
    action(menu, u"N2RaporuYkle1"_s, u"F2 SQL Çalıştır"_s, &TFRaporTas::N2RaporuYkle1Click,
        QKeySequence(Qt::Key_F2));
    action(menu, u"ablonuOlutur1"_s, u"F3 Şablonu Oluştur"_s, &TFRaporTas::TasarmHazrla1Click,
        QKeySequence(Qt::Key_F3));
    action(menu, u"N3RaporuGster1"_s, u"F4 Raporu Göster"_s, &TFRaporTas::N3RaporuGster1Click,
        QKeySequence(Qt::Key_F4));
    action(menu, u"N4RaporTasarmnKaydet1"_s, u"F5 Tasarımı Kaydet"_s,
        &TFRaporTas::N4RaporTasarmnKaydet1Click, QKeySequence(Qt::Key_F5));
    action(menu, u"F6DilDeitir1"_s, u"F6 Dil Değiştir (EN)"_s, &TFRaporTas::F6DilDeitir1Click,
        QKeySequence(Qt::Key_F6));
    menu->addSeparator();
    action(menu, u"YeniRaporaBala1"_s, u"Yeni Rapora Basla"_s, &TFRaporTas::YeniRaporaBala1Click);
    // This action is kept in a member because its handler reads the check mark and puts it back
    // when the change is refused.
    ListeyiEditEt1 = action(menu, u"ListeyiEditEt1"_s, u"Liste Değişiklik Yapılabilir"_s,
        &TFRaporTas::ListeyiEditEt1Click);
    ListeyiEditEt1->setCheckable(true);
    QAction *font = menu->addAction(u"Font Degistir"_s);
    font->setObjectName(u"FontDeitir1"_s);
    connect(font, &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont chosen
            = QFontDialog::getFont(&ok, MM->font(), this, {}, QFontDialog::MonospacedFonts);
        if (!ok)
            return;
        MM->setFont(chosen);
        // These are the keys FormShow reads, so the choice returns the next time the form is
        // shown. A font sized in pixels reports a point size of -1, which FormShow turns into 9.
        m_sdm.WriteComputerConfigValue(u"Printer"_s, u"Ekran Çıktı Font Adı"_s, chosen.family());
        m_sdm.WriteComputerConfigValue(
            u"Printer"_s, u"Ekran Çıktı Font Büyüklüğü"_s, QString::number(chosen.pointSize()));
    });
    action(menu, u"ktlarEkrandaGster1"_s, u"Çiktilari Ekranda Göster"_s,
        &TFRaporTas::ktlarEkrandaGster1Click);
    action(menu, u"ktlarDOSModundaYazdr1"_s, u"Çiktilari DOS Modunda Yazdir"_s,
        &TFRaporTas::ktlarDOSModundaYazdr1Click);
    action(menu, u"XMLOlarakKaydet1"_s, u"XML Olarak Kaydet"_s, &TFRaporTas::XMLOlarakKaydet1Click);
    menu->addSeparator();
    action(menu, u"Kapat1"_s, u"Kapat"_s, &TFRaporTas::ToolButton5Click);

    QMenu *list = bar->addMenu(u"Liste"_s);
    action(
        list, u"AExceleGonder"_s, u"Listeyi Excel e Gonder"_s, &TFRaporTas::AExceleGonderExecute);
    action(list, u"HTMLGonder"_s, u"Listeyi HTML Gönder"_s, &TFRaporTas::HTMLGonderExecute);
    action(list, u"ACorvanaExcel"_s, u"Corvana Excel"_s, &TFRaporTas::ACorvanaExcelExecute);
    action(list, u"AYazdir"_s, u"Yazdır"_s, &TFRaporTas::AYazdirExecute);
    action(list, u"AKaydet"_s, u"Tasarımı Kaydet"_s, &TFRaporTas::AKaydetExecute);
    action(list, u"AYukle"_s, u"Tasarımı Aç"_s, &TFRaporTas::AYukleExecute);
    QAction *fit = list->addAction(u"Otomatik Kolon Genişliği"_s);
    fit->setObjectName(u"OtoKolonGenis"_s);

    Label1 = new QLabel(Ruler, this);
    Label1->setObjectName(u"Label1"_s);
    MM = new QPlainTextEdit(this);
    MM->setObjectName(u"MM"_s);
    MM->setLineWrapMode(QPlainTextEdit::NoWrap);
    MM->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MM, &QPlainTextEdit::customContextMenuRequested, this, [this](const QPoint &at) {
        // The popup lives on the stack: exec() returns only after it has closed, and its actions
        // go with it. The chosen handler runs while exec() is still active.
        QMenu popup(this);
        popup.setObjectName(u"PPM"_s);
        const auto item = [&](const QString &caption, void (TFRaporTas::*handler)()) {
            connect(popup.addAction(caption), &QAction::triggered, this, [this, handler] {
                runUserAction(m_sdm.ui(), [this, handler] { (this->*handler)(); });
            });
        };
        item(u"SQL Olustur"_s, &TFRaporTas::SQLOlutur2Click);
        item(u"Rapor Sablonunu Hazirla"_s, &TFRaporTas::TasarmHazrla1Click);
        item(u"Seçili Satirlari Birlestir"_s, &TFRaporTas::SeiliSatrlarBirletir1Click);
        item(u"Seçili Satirlari Büyük Harfe Çevir"_s, &TFRaporTas::SeiliSatrlarBykHarfeevir1Click);
        popup.exec(MM->mapToGlobal(at));
    });
    tableCB = new QComboBox(this);
    tableCB->setObjectName(u"tableCB"_s);
    tableCB->setEditable(true);
    tableCB->setMaxVisibleItems(30);
    EBaslik = new QLineEdit(this);
    EBaslik->setObjectName(u"EBaslik"_s);
    BitBtn2 = button(this, u"BitBtn2"_s, u"Tablo Yapısı "_s);
    BtnAlanSec = button(this, u"BtnAlanSec"_s, u"Alanları Seç"_s);
    auto *refresh = button(this, u"cxButton10"_s, u"Refresh Columns"_s);
    cb1 = new QCheckBox(u"Word Wrap"_s, this);
    cb1->setObjectName(u"cb1"_s);
    CBOto = new QCheckBox(u"Oto.Kolon Genişliği"_s, this);
    CBOto->setObjectName(u"CBOto"_s);
    cxStdGrid = new vp::ListGrid(this);
    cxStdGrid->setObjectName(u"cxStdGrid"_s);
    cxStdGrid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The grid starts read-only; ListeyiEditEt1Click is the place that opens it for editing.
    cxStdGrid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RCLABEL = new QLabel(u"Kayıt  : "_s, this);
    RCLABEL->setObjectName(u"RCLABEL"_s);

    auto *tools = new QHBoxLayout;
    tools->addWidget(new QLabel(u"Tablo"_s, this));
    tools->addWidget(tableCB, 1);
    tools->addWidget(BitBtn2);
    tools->addWidget(BtnAlanSec);
    tools->addWidget(new QLabel(u"Başlık"_s, this));
    tools->addWidget(EBaslik, 1);
    tools->addWidget(cb1);
    tools->addWidget(CBOto);
    tools->addWidget(refresh);
    auto *editor = new QWidget(this);
    auto *editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->addWidget(Label1);
    editorLayout->addWidget(MM);
    auto *result = new QWidget(this);
    auto *resultLayout = new QVBoxLayout(result);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->addWidget(cxStdGrid);
    resultLayout->addWidget(RCLABEL);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(editor);
    split->addWidget(result);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addLayout(tools);
    layout->addWidget(split, 1);

    connect(BitBtn2, &QPushButton::clicked, this,
        [this] { runUserAction(m_sdm.ui(), [this] { BitBtn1Click(); }); });
    connect(BtnAlanSec, &QPushButton::clicked, this,
        [this] { runUserAction(m_sdm.ui(), [this] { BtnAlanSecClick(); }); });
    connect(refresh, &QPushButton::clicked, this, [this] { cxButton10Click(); });
    connect(
        fit, &QAction::triggered, this, [this] { cxStdGrid->view()->resizeColumnsToContents(); });
    connect(cb1, &QCheckBox::toggled, this, [this](bool on) {
        // Wrapping changes only the display. A long statement shown over several rows is still one
        // text block, so the first block keeps holding all of it.
        MM->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    connect(CBOto, &QCheckBox::toggled, this, [this](bool on) {
        // Stretch shares the view's width among the columns and stops the user from resizing them.
        // While it is on, columnWidth() returns the stretched widths, and those are what the
        // layout and the saved design take over.
        cxStdGrid->view()->horizontalHeader()->setSectionResizeMode(
            on ? QHeaderView::Stretch : QHeaderView::Interactive);
    });
    connect(tableCB->lineEdit(), &QLineEdit::returnPressed, this,
        [this] { runUserAction(m_sdm.ui(), [this] { SQLOlutur2Click(); }); });
}

// Defined here, where the types held by the unique_ptr members are complete, as their deletion
// requires.
TFRaporTas::~TFRaporTas() = default;

// Puts a report file into the editor. With an empty path or a file that can't be opened it returns
// silently, leaving the text and both remembered names as they were.
void TFRaporTas::loadFile(const QString &path)
{
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // The decoded text is split into lines and joined with plain line feeds, so the statement ends
    // up as the first block whatever line ends the splitter has handled.
    MM->setPlainText(vp::print::splitTextLines(vp::print::decodeTextFile(f.readAll())).join(u'\n'));
    // The bare name becomes the proposal when the design is saved.
    m_openedName = QFileInfo(path).fileName();
    m_loadedFile = path;
}

void TFRaporTas::addListSql(const QString &sql)
{
    m_listSql = sql;
    // In an empty editor the appended text becomes the first line, the one N2RaporuYkle1Click
    // runs; otherwise it lands below the existing lines.
    if (!sql.isEmpty())
        MM->appendPlainText(sql);
}

void TFRaporTas::FormShow()
{
    MM->setFocus();
    QFont font(
        m_sdm.ReadComputerConfigValue(u"Printer"_s, u"Ekran Çıktı Font Adı"_s, u"Courier"_s));
    bool ok = false;
    const int size
        = m_sdm.ReadComputerConfigValue(u"Printer"_s, u"Ekran Çıktı Font Büyüklüğü"_s, u"9"_s)
              .trimmed()
              .toInt(&ok);
    // A stored size that isn't a number, is zero or is negative falls back to 9. The style hint
    // lets Qt choose another fixed-pitch font when the stored family isn't installed, which the
    // column-based layout depends on.
    font.setPointSize(ok && size > 0 ? size : 9);
    font.setStyleHint(QFont::Monospace);
    MM->setFont(font);
    runUserAction(m_sdm.ui(), [this] { TableCBDropDown(); });
    TFormML::FormShow();
}

void TFRaporTas::FormClose(CloseAction &action)
{
    // The set is closed but not deleted, because the grid may still point at it.
    if (m_q)
        m_q->close();
    TFormML::FormClose(action);
}

// Creates the screen outputs at first use, with m_ownOutputs as owner. When m_outputs is already
// set it is used as it stands, and nothing is created.
vp::ReportOutputs &TFRaporTas::outputs()
{
    if (!m_outputs) {
        m_ownOutputs = std::make_unique<ScreenReportOutputs>(m_sdm, dictionary(), this);
        m_outputs = m_ownOutputs.get();
    }
    return *m_outputs;
}

// Asks for a file, through the chooseFile hook when one is set and otherwise through Qt's dialog.
// An empty string means cancelled, and the callers return on it.
QString TFRaporTas::chosenFile(const QString &folder, const QString &proposed, bool save)
{
    if (chooseFile)
        return chooseFile(folder, proposed, save);
    const QString start = QDir(folder).filePath(proposed);
    return save ? QFileDialog::getSaveFileName(this, QString(), start, u"Rapor Dosyaları (*)"_s)
                : QFileDialog::getOpenFileName(this, QString(), start, u"Rapor Dosyaları (*)"_s);
}

QString TFRaporTas::lastOpenedName() const { return m_openedName; }

QString TFRaporTas::expandDesignerDate(const QString &sql, const QString &dateLiteral)
{
    // The added blank lets a BUGUN at the very end match the patterns, which need a character
    // after it. "WHERE T=BUGUN" becomes "WHERE T=BUGUN " and then "WHERE T=" with the literal and
    // a blank; ">=BUGUN " is caught by the "=" pattern. Matching is case-sensitive, and the added
    // blank stays in the result.
    QString text = sql + u' ';
    text.replace(u" BUGUN "_s, u' ' + dateLiteral + u' ');
    text.replace(u"=BUGUN "_s, u'=' + dateLiteral + u' ');
    text.replace(u"=BUGUN)"_s, u'=' + dateLiteral + u" )"_s);
    text.replace(u">BUGUN "_s, u'>' + dateLiteral + u' ');
    return text;
}

// Detaches the set and attaches it again, so the grid goes through a change of data set even
// though the pointer is the same. The set must stay alive for as long as it is attached.
void TFRaporTas::rebuildColumns()
{
    cxStdGrid->setDataSet(nullptr);
    cxStdGrid->setDataSet(m_q.get());
}

// Runs the first line of the editor. A query is opened into m_q and shown; another statement is
// executed directly and leaves the grid empty and the new m_q closed, so no layout can be built
// from it.
void TFRaporTas::N2RaporuYkle1Click()
{
    cb1->setChecked(false);
    const QString line = MM->document()->firstBlock().text();
    const QString upper = line.toUpper();
    if (upper.contains(u"PTARIH"_s) || upper.contains(u"USER"_s) || upper.contains(u"CONFIG"_s)
        || (upper.contains(u"FOLYOISL"_s)
            && (upper.contains(u"DELETE"_s) || upper.contains(u"UPDATE"_s))))
        m_sdm.AbortWithMessage(u"Bu tablolarla bu islemler yapilamaz"_s);
    // The grid lets go first, because the next assignment deletes the old set it points at.
    cxStdGrid->setDataSet(nullptr);
    m_q = std::make_unique<TDDSet>(nullptr, &m_sdm);
    QString literal;
    m_sdm.ProgramDateLiteral(literal);
    const QString sql = expandDesignerDate(line, literal);
    const QString sqlUpper = sql.toUpper();
    const qsizetype select = sqlUpper.indexOf(u"SELECT"_s);
    const qsizetype transform = sqlUpper.indexOf(u"TRANSFORM"_s);
    // A query may have at most three characters before SELECT, or eight before TRANSFORM. "
    // SELECT" at index 2 counts as a query, whereas in "INSERT INTO A SELECT" the word stands at
    // index 14 and the line is executed as a statement.
    if (!((select >= 0 && select < 4) || (transform >= 0 && transform < 9))) {
        if (m_sdm.RunSqlWithTimeout(sql))
            m_sdm.ShowMessageForm(u"İşlem Başarıyla Tamamlandı"_s);
        return;
    }
    const QString timeout
        = m_sdm.ReadConfigValue(u"Raporlar"_s, u"Zaman Asimi Suresi"_s, u"300"_s).trimmed();
    bool ok = false;
    const int seconds = timeout.toInt(&ok);
    // A missing setting gives 300, but text that isn't a whole number stops the run here, before
    // the log row is written or the query opened.
    if (!ok)
        throw vp::ReportError(u"'"_s + timeout + u"' geçerli bir tamsayı değildir"_s);
    // Logged before opening, so a query that fails leaves its row as well. Only the first 100
    // characters are kept.
    m_sdm.WriteLogRow(u"SQL"_s, QString(), u"UPDDEL"_s, sql.left(100));
    m_sdm.BeginWaitCursor();
    // The destructor ends the wait cursor on each way out, including an exception from open().
    struct Restore
    {
        TFSDM &sdm;
        ~Restore() { sdm.EndWaitCursor(); }
    } restore { m_sdm };
    m_q->setCommandText(sql);
    vp::sql::SqlConnection *connection = m_q->connection();
    // The timeout belongs to the connection, not to this query. The former value is put back on
    // success and on failure, since it would otherwise apply to later statements on the same
    // connection.
    const int previous = connection->commandTimeout();
    connection->setCommandTimeout(seconds);
    try {
        m_q->open();
    } catch (...) {
        connection->setCommandTimeout(previous);
        throw;
    }
    connection->setCommandTimeout(previous);
    rebuildColumns();
    RCLABEL->setText(u" Listelenen  : "_s + QString::number(m_q->recordCount()));
    // A title already typed or loaded is kept; only an empty one is filled from the statement's
    // table name.
    if (EBaslik->text().isEmpty())
        EBaslik->setText(m_q->TableNameFind() + u" Listesi"_s);
}

// Appends a layout built from the open query and the grid's columns: nine heading lines, then
// captions, underlines and the field line.
void TFRaporTas::TasarmHazrla1Click()
{
    if (!m_q || !m_q->isActive())
        m_sdm.AbortWithMessage(u"Önce SQL i Yazıp, Çalıştırmalısınız."_s);
    // A statement of up to three lines raises no question. After one run the twelve appended lines
    // bring the count above the limit. Agreeing doesn't remove the old layout; the new one is
    // added beneath it.
    if (MM->document()->blockCount() >= 4
        && !m_sdm.ConfirmMessage(u"Önceki Tasarım Silinmemiş ; Emin misiniz ?  "_s))
        return;
    QStringList lines;
    const QString margin(78, u' ');
    lines << QString() << u"Corvana"_s << margin + u"Tarih       : [BUGUN   ]"_s
          << margin + u"Saat        :   [BUSAAT]"_s << margin + u"Alındığı T. : [GTARIH  ]"_s
          << QString() << QString(25, u' ') + u"............      LİSTESİ  "_s << QString()
          << QString();
    QStringList captions, underlines, fields;
    QTableView *view = cxStdGrid->view();
    QHeaderView *header = view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        const int pixels = view->columnWidth(c);
        // Besides hidden columns this drops those of 7 pixels or less, which would come out as
        // zero characters wide at 8 pixels each.
        if (header->isSectionHidden(c) || pixels <= 7 || c >= m_q->fieldCount())
            continue;
        const TDDField &f = m_q->field(c);
        // Eight pixels count as one character, up to 20 characters: 167 pixels give 20 by
        // division, and 168 or more give the fixed 20.
        int width = pixels < 168 ? pixels / 8 : 20;
        QString text = f.FieldName;
        switch (f.kind) {
        case vp::FieldKind::SmallInt:
        case vp::FieldKind::Integer:
        case vp::FieldKind::Word:
        case vp::FieldKind::Boolean:
        case vp::FieldKind::AutoInc:
        case vp::FieldKind::Int64:
            text = u'>' + f.FieldName + u":N"_s;
            break;
        case vp::FieldKind::Float:
        case vp::FieldKind::Currency:
        case vp::FieldKind::Bcd:
            text = u'$' + f.FieldName + u":N"_s;
            break;
        case vp::FieldKind::Date:
        case vp::FieldKind::Time:
        case vp::FieldKind::DateTime:
            text = f.FieldName + u":D"_s;
            break;
        default:
            break;
        }
        // The field text and its two brackets must fit. An integer field ADET at 40 pixels starts
        // with width 5; its text ">ADET:N" has 7 characters, so the width grows to 9 and the cell
        // becomes "[>ADET:N]".
        if (width < text.size() + 2)
            width = int(text.size()) + 2;
        const QString caption = view->model()->headerData(c, Qt::Horizontal).toString();
        // A caption longer than the width is cut, while the field text can't be, as the width was
        // raised to hold it. Caption, underline and cell thus have equal length and stay aligned.
        captions << caption.leftJustified(width, u' ', true);
        underlines << QString(width, u'-');
        fields << u'[' + text.leftJustified(width - 2, u' ') + u']';
    }
    // The two leading blanks match the two characters of "{ " on the field line, which keeps all
    // three lines in the same columns.
    lines << u"  "_s + captions.join(u' ') << u"  "_s + underlines.join(u' ')
          << u"{ "_s + fields.join(u' ') + u'}';
    for (const QString &l : std::as_const(lines))
        MM->appendPlainText(l);
}

void TFRaporTas::N3RaporuGster1Click()
{
    // This is a reference to the shared login state, so an empty user code filled in here stays
    // "Rapor" after the call.
    vp::LoginState &login = vp::loginState();
    if (login.userCode.isEmpty())
        login.userCode = u"Rapor"_s;
    // The file is named after the first eight characters of the user code: "KULLANICI1" gives
    // "KULLANIC", and users who share those eight share the file. A code that can't serve as a
    // file name falls back to "Rapor".
    QString name = login.userCode.left(8);
    if (!plainFileName(name))
        name = u"Rapor"_s;
    const QString path = QDir(m_sdm.RprFolder()).filePath(name);
    QDir().mkpath(m_sdm.RprFolder());
    QStringList lines = MM->toPlainText().split(u'\n');
    // The editor's current text is written first because the query form receives only the name,
    // not the text. The design need not have been saved.
    writeTextReportFile(path, lines);
    openQueryForm(m_sdm, dictionary(), name);
}

void TFRaporTas::N4RaporTasarmnKaydet1Click()
{
    const QString path = chosenFile(m_sdm.RprFolder(), lastOpenedName(), true);
    if (path.isEmpty())
        return;
    writeTextReportFile(path, MM->toPlainText().split(u'\n'));
    // Remembered only after writing, and offered as the name at the next save.
    m_openedName = QFileInfo(path).fileName();
}

void TFRaporTas::RaporuYkle1Click()
{
    const QString path = chosenFile(TFSDM::ProgramSubFolder(u"Rpr"_s), QString(), false);
    if (path.isEmpty())
        return;
    loadFile(path);
    QFont font(u"Lucida Console"_s);
    font.setStyleHint(QFont::Monospace);
    // This font is not stored, so the configured one returns when FormShow runs again.
    MM->setFont(font);
}

void TFRaporTas::F6DilDeitir1Click()
{
    const QStringList lines = MM->toPlainText().split(u'\n');
    const QStringList english = vp::legacy::translateLayout(lines,
        [this](const QString &text) { return vp::legacy::TranslateLayoutText(m_sdm, text); });
    // Setting the text clears the undo history and moves the cursor to the start, so an unchanged
    // translation leaves the editor alone.
    if (english != lines)
        MM->setPlainText(english.join(u'\n'));
}

void TFRaporTas::TableCBDropDown()
{
    // clear() and the first added item both overwrite the edit line of the box, so what the user
    // typed is saved and put back.
    const QString text = tableCB->currentText();
    tableCB->clear();
    tableCB->addItems(m_sdm.DB.tableNames());
    tableCB->setEditText(text);
}

// Leads through the whole path with a question between the steps. The order matters: running the
// statement opens the set the layout needs, and the layout must be in the editor before the report
// is shown.
void TFRaporTas::SQLOlutur2Click()
{
    const QString table = tableCB->currentText().trimmed();
    // The comparison ignores case, so "stok" finds "STOK". A name that isn't in the list ends the
    // action without a message.
    if (table.isEmpty() || tableCB->findText(table, Qt::MatchFixedString) < 0)
        return;
    if (!MM->toPlainText().isEmpty()
        && !m_sdm.ConfirmMessage(u"SQL Yeniden Oluşturulacaktır ; Emin misiniz ?"_s))
        return;
    // Emptied first, so that BtnAlanSecClick sets the new statement as the whole text and no old
    // layout remains below it.
    MM->clear();
    BtnAlanSecClick();
    if (!m_sdm.ConfirmMessage(u"SQL Oluşturuldu, Çalıştırılacaktır ; Devam Edilsin mi ?"_s))
        return;
    N2RaporuYkle1Click();
    if (!m_sdm.ConfirmMessage(
            u"SQL Çalıştırıldı, Rapor Şablonu Oluşturulacaktır ; Devam Edilsin mi ?"_s))
        return;
    TasarmHazrla1Click();
    if (!m_sdm.ConfirmMessage(
            u"Rapor Tasarımı Tamamlandı , Rapor Örneğini Görmek İster misiniz ?"_s))
        return;
    N3RaporuGster1Click();
    m_sdm.ShowMessageForm(
        u"Gerekli Değişiklikleri Yaptıktan Sonra Tasarımı Kaydetmeyi Unutmayınız"_s);
}

void TFRaporTas::BtnAlanSecClick()
{
    const QString table = tableCB->currentText().trimmed();
    TFAlanSec picker(&m_sdm, dictionary(), this);
    QString error;
    if (!picker.loadTableFields(m_sdm, table, &error))
        m_sdm.AbortWithMessage(error);
    // The runPicker hook replaces the modal dialog when set and must return true for an accepted
    // choice.
    const bool accepted = runPicker ? runPicker(picker) : picker.exec() == TFAlanSec::mrOk;
    if (!accepted)
        return;
    const QString sql = picker.selectStatement(table);
    QTextBlock first = MM->document()->firstBlock();
    QTextCursor cursor(first);
    cursor.select(QTextCursor::BlockUnderCursor);
    if (MM->toPlainText().isEmpty()) {
        MM->setPlainText(sql);
    } else {
        // Selects from the start to the end of the first line without its line break, and the
        // inserted text replaces that selection. The layout below keeps its lines.
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(sql);
    }
}

void TFRaporTas::BitBtn1Click()
{
    if (!m_sdm.ConfirmMessage(u"Tablo Yapısı Tasarım Alanına Yazdırılacaktır ; Emin misiniz ?"_s))
        return;
    const QString table = tableCB->currentText().trimmed();
    static const QRegularExpression name(uR"(^[\p{L}_][\p{L}\p{N}_.]*$)"_s);
    // The name goes into the statement as text, so only letters, digits, underscores and dots
    // pass, with no digit or dot in front: "dbo.STOK" is accepted, "STOK KART" and "1STOK" are
    // not.
    if (!name.match(table).hasMatch())
        m_sdm.AbortWithMessage(u"\""_s + table + u"\" bir tablo adı değil."_s);
    TDDSet set(nullptr, &m_sdm);
    // The condition is false for all rows, so the set opens empty and only its field descriptions
    // are used.
    set.setCommandText(u"SELECT * FROM "_s + table + u" WHERE 1=0"_s);
    set.open();
    QStringList lines { table, QString(), QString(), u"Field Name          Field Type "_s,
        u"---------------     ------------"_s };
    for (int i = 0; i < set.fieldCount(); ++i) {
        const TDDField &f = set.field(i);
        QString type;
        switch (f.kind) {
        case vp::FieldKind::Text:
            type = u"String("_s + QString::number(f.Size) + u')';
            break;
        case vp::FieldKind::SmallInt:
            type = u"SmallInt"_s;
            break;
        case vp::FieldKind::Integer:
            type = u"Integer"_s;
            break;
        case vp::FieldKind::Word:
            type = u"Word"_s;
            break;
        case vp::FieldKind::Boolean:
            type = u"Boolean"_s;
            break;
        case vp::FieldKind::Float:
        case vp::FieldKind::Currency:
        case vp::FieldKind::Bcd:
            type = u"Float"_s;
            break;
        case vp::FieldKind::Date:
        case vp::FieldKind::Time:
        case vp::FieldKind::DateTime:
            type = u"Date"_s;
            break;
        case vp::FieldKind::AutoInc:
            type = u"AutoNumber"_s;
            break;
        case vp::FieldKind::Memo:
            type = u"Memo"_s;
            break;
        case vp::FieldKind::Int64:
            type = u"LargeInt"_s;
            break;
        default:
            type = u"UnKnown"_s;
            break;
        }
        // Names are padded to 15 characters but not cut; a longer one pushes its type to the
        // right.
        lines << f.FieldName.leftJustified(15, u' ') + u" :  "_s + type;
    }
    // Replaces the whole editor, statement and layout included, which is why the question comes
    // first.
    MM->setPlainText(lines.join(u'\n'));
}

// Saves the grid's design under the title: one section per field with position, width and
// visibility, plus the statement. The layout lines below the statement are not part of this file.
void TFRaporTas::AKaydetExecute()
{
    const QString title = EBaslik->text().trimmed();
    if (title.isEmpty()) {
        EBaslik->setFocus();
        m_sdm.AbortWithMessage(u"Lütfen Rapor Adını/Başlığını Giriniz"_s);
    }
    // The title doubles as the file name, so it has to pass the same test as a typed name.
    if (!plainFileName(title))
        m_sdm.AbortWithMessage(u"\""_s + title + u"\" bir dosya adı olamaz."_s);
    if (!m_sdm.ConfirmMessage(title + u" Adlı Rapor Tasarımı Saklanacak ; Emin misiniz ?"_s))
        return;
    const QString folder = TFSDM::ProgramSubFolder(u"RprX"_s);
    const QString path = QDir(folder).filePath(title);
    if (QFileInfo::exists(path)
        && !m_sdm.ConfirmMessage(
            title + u" Eski Tasarımın Üzerine Kopyalanacak ; Emin misiniz ?"_s))
        return;
    vp::IniFile ini(path);
    QTableView *view = cxStdGrid->view();
    QHeaderView *header = view->horizontalHeader();
    TDDSet *set = m_q.get();
    // Without a set the loop is skipped and just the statement is saved. The position counts
    // hidden columns too, since they keep their place in the header.
    for (int visual = 0; set && visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (c >= set->fieldCount())
            continue;
        const QString section = u"DBG."_s + set->field(c).FieldName;
        ini.setValue(section, u"Index"_s, QString::number(visual));
        ini.setValue(section, u"Width"_s, QString::number(view->columnWidth(c)));
        ini.setValue(section, u"Visible"_s, header->isSectionHidden(c) ? u"0"_s : u"1"_s);
    }
    ini.setValue(u"Rapor Tasarim"_s, u"SQL"_s, MM->document()->firstBlock().text());
    if (!ini.save())
        throw vp::ReportError(u"Dosya yazılamadı: "_s + path);
}

void TFRaporTas::AYukleExecute()
{
    const QString path = chosenFile(TFSDM::ProgramSubFolder(u"RprX"_s), QString(), false);
    if (path.isEmpty())
        return;
    vp::IniFile ini(path);
    if (!ini.load())
        throw vp::ReportError(QDir::toNativeSeparators(path) + u" Rapor Dosyasi Bulunamadi"_s);
    MM->setPlainText(ini.value(u"Rapor Tasarim"_s, u"SQL"_s));
    // The statement runs before the columns are arranged, because the grid has no columns for this
    // design until the set is attached.
    N2RaporuYkle1Click();
    QTableView *view = cxStdGrid->view();
    QHeaderView *header = view->horizontalHeader();
    for (int c = 0; c < m_q->fieldCount(); ++c) {
        const QString section = u"DBG."_s + m_q->field(c).FieldName;
        // Columns are matched by field name, so a field that isn't in the file keeps its default
        // look.
        if (!ini.contains(section, u"Index"_s))
            continue;
        view->setColumnWidth(c, ini.value(section, u"Width"_s).toInt());
        header->setSectionHidden(c, ini.value(section, u"Visible"_s) == u"0"_s);
        // moveSection expects positions on screen, not model columns, and earlier moves shift
        // them, so the current position is looked up anew for each field.
        header->moveSection(header->visualIndex(c), ini.value(section, u"Index"_s).toInt());
    }
    // Set last, so it replaces the title the run may have filled in; saving again then goes to the
    // same name.
    EBaslik->setText(QFileInfo(path).fileName());
}

void TFRaporTas::AExceleGonderExecute()
{
    // The file is named after the window title, trimmed because the constructor's title ends in a
    // blank. The export follows the grid: visible columns only, in the order shown.
    const QString path = QDir(TFSDM::ExportFolder()).filePath(windowTitle().trimmed() + u".xlsx"_s);
    writeGridExport(path, GridExportKind::Excel, tableOf(cxStdGrid));
    outputs().openWithDesktop(path);
}

void TFRaporTas::HTMLGonderExecute()
{
    const QString path = QDir(TFSDM::ExportFolder()).filePath(windowTitle().trimmed() + u".html"_s);
    writeGridExport(path, GridExportKind::Html, tableOf(cxStdGrid));
    outputs().openWithDesktop(path);
}

void TFRaporTas::ACorvanaExcelExecute()
{
    if (!m_q || !m_q->isActive())
        return;
    // Hands over the set itself, not the grid's table, so hidden or moved columns aren't taken
    // into account by this call.
    ExportDataSetToExcel(m_sdm, *m_q, windowTitle().trimmed(), &outputs());
}

// Paints the HTML page by page and returns the footer texts it drew, one per page.
QStringList paintGridPrint(QPagedPaintDevice &device, const QString &html)
{
    QPainter painter(&device);
    QTextDocument doc;
    // Makes the layout measure fonts at the device's resolution, so the page breaks fit what is
    // painted.
    doc.documentLayout()->setPaintDevice(&device);
    doc.setHtml(html);
    const QSizeF area(device.width(), device.height());
    const qreal footer = painter.fontMetrics().height() * 2.0;
    // The footer strip, two font heights tall, is taken off before the text is divided into pages,
    // so the table can't run into it.
    const QSizeF body(area.width(), area.height() - footer);
    doc.setPageSize(body);
    const int pages = doc.pageCount();
    QStringList footers;
    for (int page = 0; page < pages; ++page) {
        // The device already starts on its first page; a new one is needed only between pages.
        if (page > 0)
            device.newPage();
        painter.save();
        // Moves the wanted slice to the top. With a body height of 1000, page index 1 draws the
        // range 1000 to 2000 shifted up by 1000, so it lands at 0 to 1000.
        painter.translate(0, -page * body.height());
        doc.drawContents(&painter, QRectF(0, page * body.height(), body.width(), body.height()));
        painter.restore();
        const QString text = u"Page %1 of %2"_s.arg(page + 1).arg(pages);
        // Drawn after restore(), so the strip is placed in page coordinates and not moved along
        // with the text.
        painter.drawText(QRectF(0, body.height(), body.width(), footer), Qt::AlignCenter, text);
        footers << text;
    }
    return footers;
}

QString TFRaporTas::gridPrintHtml() const
{
    const GridTable table = tableOf(cxStdGrid);
    QString html = u"<h3 style=\"font-size:12pt; text-align:center\">"_s
        + EBaslik->text().toHtmlEscaped() + u"</h3><table border=\"1\" cellspacing=\"0\"><tr>"_s;
    for (const QString &c : table.captions)
        html += u"<th>"_s + c.toHtmlEscaped() + u"</th>"_s;
    html += u"</tr>"_s;
    for (const QStringList &row : table.texts) {
        html += u"<tr>"_s;
        for (const QString &t : row)
            html += u"<td>"_s + t.toHtmlEscaped() + u"</td>"_s;
        html += u"</tr>"_s;
    }
    html += u"</table>"_s;
    return html;
}

void TFRaporTas::AYazdirExecute()
{
    const QString html = gridPrintHtml();
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks for painting again whenever page settings change. The HTML is built once
    // and captured by value, so each repaint shows the same rows.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
        [html](QPrinter *p) { paintGridPrint(*p, html); });
    preview.exec();
}

void TFRaporTas::ListeyiEditEt1Click()
{
    const bool on = ListeyiEditEt1->isChecked();
    // The click has already flipped the mark. It is put back until both checks pass, so that a
    // refusal leaves it showing the real state. setChecked() doesn't emit triggered, so this
    // handler isn't entered again.
    ListeyiEditEt1->setChecked(!on);
    // Level 6 is refused and 7 is the first to pass. Both checks apply to switching editing off as
    // well.
    if (vp::loginState().rightLevel <= 6)
        m_sdm.AbortWithMessage(u"Yetki Seviyeni Yetersiz !"_s);
    if (!m_sdm.AskSystemPassword())
        m_sdm.AbortWithMessage(u"Şifreyi Bilmiyorsunuz !"_s);
    ListeyiEditEt1->setChecked(on);
    // Editing, the row for new entries and inserting are switched together and so agree with the
    // check mark.
    cxStdGrid->view()->setEditTriggers(
        on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    cxStdGrid->setNewItemRowVisible(on);
    cxStdGrid->setInsertingAllowed(on);
}

void TFRaporTas::XMLOlarakKaydet1Click()
{
    if (!m_q || !m_q->isActive())
        return;
    QString folder = vp::loginState().userFolder;
    if (folder.isEmpty())
        folder = TFSDM::ProgramSubFolder(u"Users"_s);
    QDir().mkpath(folder);
    // The file name is fixed, so repeated exports of one user go to the same path.
    SaveDataSetAsXml(*m_q, QDir(folder).filePath(u"Rapor.XML"_s));
}

void TFRaporTas::YeniRaporaBala1Click()
{
    if (!m_sdm.ConfirmMessage(u"Değişiklikleri Kaydetmediyseniz Kaybolacaktır  ; Emin misiniz ?"_s))
        return;
    MM->clear();
    // The grid lets go before the set is closed. m_q stays as a closed set, which the isActive()
    // tests in the other handlers turn away.
    cxStdGrid->setDataSet(nullptr);
    if (m_q)
        m_q->close();
}

void TFRaporTas::ToolButton5Click()
{
    if (m_sdm.ConfirmMessage(
            u"Kapatılınca Kaydetmediğiniz Değişiklikler Kaybolacaktır  ; Emin misiniz ?"_s))
        close();
}

void TFRaporTas::SeiliSatrlarBirletir1Click()
{
    QTextCursor cursor = MM->textCursor();
    QString text = cursor.selectedText();
    // selectedText() marks line ends with the paragraph separator instead of a line feed, hence
    // the first replacement. "SELECT *" and "FROM A" on two lines become "SELECT * FROM A", a
    // single line that can be run.
    text.replace(QChar::ParagraphSeparator, u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    cursor.insertText(text);
}

void TFRaporTas::SeiliSatrlarBykHarfeevir1Click()
{
    QTextCursor cursor = MM->textCursor();
    QString text = cursor.selectedText();
    for (QChar &c : text)
        if (c.unicode() < 128)
            c = c.toUpper();
    cursor.insertText(text);
}

void TFRaporTas::ktlarEkrandaGster1Click()
{
    m_sdm.WriteConfigValue(u"Printer"_s, u"Çıktıyı Ekranda Göster"_s, u"1"_s);
}

void TFRaporTas::ktlarDOSModundaYazdr1Click()
{
    m_sdm.WriteComputerConfigValue(u"Printer"_s, u"Çıktıyı Ekranda Göster"_s, u"0"_s);
    m_sdm.WriteComputerConfigValue(u"Printer"_s, u"Dos Çıktısı Kullan"_s, u"1"_s);
}

void TFRaporTas::cxButton10Click()
{
    // Before the first run there is no set to attach.
    if (m_q)
        rebuildColumns();
}

} // namespace vp::gui
