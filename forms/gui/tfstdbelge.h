// The window "İlgili Dökümanlar": the documents kept beside a record, added by copying them in,
// deleted, and opened from the list.
#pragma once

#include "forms/gui/tfsimple.h"
#include "forms/recorddocuments.h"

#include <functional>

class QListView;
class QRadioButton;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;

/// Set up by the documents action of a list screen (folder, mask, table and key) and shown
/// without a modal loop.
class TFStdBelge : public TFSimple
{
    Q_OBJECT

public:
    TFStdBelge(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// Picks the file to add: the dialog's title, its filters and the one preselected; an empty
    /// text when nothing was picked. The file dialog unless a caller sets another.
    using FilePicker = std::function<QString(QWidget *parent, const QString &title,
        const QStringList &filters, const QString &selected)>;
    void setFilePicker(FilePicker picker) { m_picker = std::move(picker); }

    vp::RecordDocuments documents;

    void FormShow() override;
    /// "&Ekle".
    void BtnPostClick() override;
    /// "&Sil": the files selected in the list.
    void BBSilClick();
    /// "&Tara": the scan form, one for the application, on this window's documents.
    void BBTaraClick();
    void BtnVazgecClick() override;

    /// Reads the folder again.
    void refreshList();
    /// The names of the files selected in the list.
    QStringList selectedFiles() const;
    /// The filters and the preselected one that the last "&Ekle" gave the dialog.
    QStringList lastFilters;
    QString lastSelectedFilter;
    /// The default extension the dialog was given (empty without filters).
    QString lastDefaultExtension;

    QPushButton *BBEkle;
    QPushButton *BBSil;
    QPushButton *BBTara;
    QRadioButton *RBResim;
    QRadioButton *RBListe;
    QRadioButton *RBDetay;
    QStackedWidget *Views;
    QListView *ListIcons;
    QTreeView *ListDetails;
    QStandardItemModel *Files;

private:
    void setViewStyle(int style);
    void openDocument(const QModelIndex &index);

    FilePicker m_picker;
};
