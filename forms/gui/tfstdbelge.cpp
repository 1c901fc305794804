/*
 * Shows the files of one record's folder and lets the user add, delete, scan and open them. The
 * caller fills `documents` (folder, mask, table, key) before the window is shown; FormShow then
 * prepares the folder and loads the list. refreshList rebuilds the model from documents.files(),
 * and adding or deleting ends with that call, so the list follows the folder and not the buttons.
 * Both views stand on one model and one selection model. Scanning is left to a separate window
 * that works on this form's `documents`.
 */
#include "forms/gui/tfstdbelge.h"

#include "core/tfsdm.h"
#include "forms/gui/tfstdbelgetara.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Returns an empty text both for a cancelled dialog and for an accepted one without a file;
// BtnPostClick takes either as nothing to add. ExistingFile limits the choice to one file that is
// already there.
QString pickWithDialog(
    QWidget *parent, const QString &title, const QStringList &filters, const QString &selected)
{
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(selected);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

TFStdBelge::TFStdBelge(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(module, dictionary, parent)
    , documents(*module)
    , m_picker(&pickWithDialog)
{
    setObjectName(u"FStdBelge"_s);
    setWindowTitle(u"İlgili Dökümanlar"_s);
    setSizeGripEnabled(true);
    resize(640, 420);
    // BtnPost stays hidden because BBEkle runs BtnPostClick in its place. The list is never
    // pending, so the second inherited button only closes the window.
    BtnPost->hide();
    BtnVazgec->setText(u"&Kapat"_s);

    BBEkle = new QPushButton(u"&Ekle"_s, Panel3);
    BBEkle->setObjectName(u"BBEkle"_s);
    BBSil = new QPushButton(u"&Sil"_s, Panel3);
    BBSil->setObjectName(u"BBSil"_s);
    BBTara = new QPushButton(u"&Tara"_s, Panel3);
    BBTara->setObjectName(u"BBTara"_s);

    auto *group = new QGroupBox(Panel3);
    group->setObjectName(u"RGStil"_s);
    RBResim = new QRadioButton(u"Resim"_s, group);
    RBListe = new QRadioButton(u"Liste"_s, group);
    RBDetay = new QRadioButton(u"Detay"_s, group);
    RBDetay->setChecked(true);
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(RBResim);
    groupLayout->addWidget(RBListe);
    groupLayout->addWidget(RBDetay);

    // Column 0 must hold the bare file name: selectedFiles and openDocument read it back as the
    // name to delete or open.
    Files = new QStandardItemModel(0, 3, this);
    Files->setHorizontalHeaderLabels({ u"Ad"_s, u"Boyut"_s, u"Değiştirilme"_s });
    ListIcons = new QListView(Panel3);
    ListIcons->setObjectName(u"ListIcons"_s);
    ListIcons->setModel(Files);
    ListDetails = new QTreeView(Panel3);
    ListDetails->setObjectName(u"ShellListView1"_s);
    ListDetails->setModel(Files);
    ListDetails->setRootIsDecorated(false);
    // This has to follow both setModel calls, since setModel gives a view a new selection model of
    // its own and would undo the sharing.
    ListDetails->setSelectionModel(ListIcons->selectionModel());
    for (QAbstractItemView *view : { static_cast<QAbstractItemView *>(ListIcons),
             static_cast<QAbstractItemView *>(ListDetails) }) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { openDocument(index); });
    }
    Views = new QStackedWidget(Panel3);
    Views->addWidget(ListIcons);
    Views->addWidget(ListDetails);
    Views->setCurrentWidget(ListDetails);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BBEkle);
    buttons->addWidget(BBSil);
    buttons->addWidget(BBTara);
    buttons->addStretch();
    buttons->addWidget(group);
    auto *layout = new QVBoxLayout(Panel3);
    layout->addLayout(buttons);
    layout->addWidget(Views, 1);

    connect(BBEkle, &QPushButton::clicked, this, [this] { BtnPostClick(); });
    connect(BBSil, &QPushButton::clicked, this, [this] { BBSilClick(); });
    connect(BBTara, &QPushButton::clicked, this, [this] { BBTaraClick(); });
    // Changing the style fires toggled twice, once for the button going off and once for the one
    // coming on; the test on `on` makes one switch out of it. RBDetay was checked before these
    // connections existed, so the first view is set by hand above.
    connect(RBResim, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setViewStyle(0);
    });
    connect(RBListe, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setViewStyle(1);
    });
    connect(RBDetay, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setViewStyle(2);
    });
}

// Also called on a window that is already visible when it moves to another record, so it reads
// everything again from documents.folder. The folder is prepared before the list is read from it.
void TFStdBelge::FormShow()
{
    TFSimple::FormShow();
    documents.prepareFolder();
    if (auto *group = RBDetay->parentWidget())
        group->setToolTip(documents.folder);
    refreshList();
}

// Styles 0 and 1 are the same QListView with another mode and icon size (48 or 16 pixels); style 2
// swaps in the tree with its three columns.
void TFStdBelge::setViewStyle(int style)
{
    if (style == 2) {
        Views->setCurrentWidget(ListDetails);
        return;
    }
    ListIcons->setViewMode(style == 0 ? QListView::IconMode : QListView::ListMode);
    ListIcons->setIconSize(style == 0 ? QSize(48, 48) : QSize(16, 16));
    ListIcons->setResizeMode(QListView::Adjust);
    Views->setCurrentWidget(ListIcons);
}

void TFStdBelge::refreshList()
{
    // Removing the rows keeps the header labels, which QStandardItemModel::clear would drop along
    // with them.
    Files->removeRows(0, Files->rowCount());
    QFileIconProvider icons;
    const QLocale locale;
    for (const QString &name : documents.files()) {
        const QFileInfo info(vp::documentPathInFolder(documents.folder, name));
        auto *item = new QStandardItem(icons.icon(info), name);
        auto *size = new QStandardItem(locale.formattedDataSize(info.size()));
        auto *when = new QStandardItem(locale.toString(info.lastModified(), QLocale::ShortFormat));
        Files->appendRow({ item, size, when });
    }
    ListDetails->resizeColumnToContents(0);
}

QStringList TFStdBelge::selectedFiles() const
{
    QStringList names;
    const QModelIndexList rows = ListIcons->selectionModel()->selectedRows(0);
    for (const QModelIndex &index : rows)
        names << index.data().toString();
    // A selection comes in the order it was made; sorting gives the deletion a stable order by
    // name.
    names.sort(Qt::CaseInsensitive);
    return names;
}

void TFStdBelge::BtnPostClick()
{
    TFSDM &sdm = *module();
    // The fallback text pairs a caption with a mask, "PDF|*.pdf" for instance, and
    // documentTypeFilters turns the pairs into dialog filters. The three last... members are set
    // before the picker runs, so they hold this call's values even when the user cancels.
    const QString types = sdm.ReadConfigValue(u"Belge"_s, u"Izin Verilen Belge Turleri"_s,
        u"Word Belge|*.doc*|Excel Belge|*.xls*|Resim Belge|*.jpg|Resim Belge|*.png|Text Belge|*.txt|PDF|*.pdf"_s);
    const QString defaultType = sdm.ReadConfigValue(u"Belge"_s, u"Varsayilan Belge Turu"_s, u"*"_s);
    lastFilters = vp::documentTypeFilters(types);
    lastSelectedFilter = lastFilters.isEmpty() ? QString() : lastFilters.constFirst();
    lastDefaultExtension = lastFilters.isEmpty() ? QString()
        : documents.mask.isEmpty()               ? defaultType
                                                 : documents.mask;
    const QString picked = m_picker(this, u"Dosyayı Seçiniz"_s, lastFilters, lastSelectedFilter);
    if (picked.isEmpty())
        return;
    documents.addDocument(picked);
    refreshList();
}

void TFStdBelge::BBSilClick()
{
    const QStringList names = selectedFiles();
    if (names.isEmpty())
        return;
    documents.deleteDocuments(names);
    // Reading the folder again shows what is really left in it, also when a file could not be
    // removed.
    refreshList();
}

void TFStdBelge::BBTaraClick()
{
    // One scan form for the application, shown beside the documents window.
    static QPointer<TFStdBelgeTara> scan;
    if (!scan) {
        scan = new TFStdBelgeTara(module(), nullptr);
        scan->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Repeated at each click, so a scan form that is already open follows the documents of this
    // window. Closing the scan form deletes it, which empties the QPointer, and the next click
    // builds a new one.
    scan->setDocuments(&documents);
    scan->show();
    scan->FormShow();
    scan->raise();
}

void TFStdBelge::BtnVazgecClick()
{
    TFSimple::BtnVazgecClick();
    close();
}

void TFStdBelge::openDocument(const QModelIndex &index)
{
    // The double click may land on the size or date column, so the name is taken from column 0 of
    // that row. An empty path opens nothing.
    const QString path = vp::documentPathInFolder(
        documents.folder, Files->index(index.row(), 0).data().toString());
    if (!path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
