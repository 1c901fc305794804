// The designer "Rapor Tasarim " of the file-based reports: the report's SQL on the editor's
// first line and its text layout below, the result grid, the layout template and the files.
#pragma once

#include "forms/gui/tformml.h"

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPagedPaintDevice;
class QPushButton;
class TDDSet;

namespace vp {
class ListGrid;
class ReportOutputs;
} // namespace vp

namespace vp::gui {

/// Paints the grid print page by page on `device`, each page with the footer "Page n of m";
/// returns the footers in page order.
QStringList paintGridPrint(QPagedPaintDevice &device, const QString &html);

class TFAlanSec;

class TFRaporTas : public TFormML
{
    Q_OBJECT
    Q_PROPERTY(QString LoadFileName READ loadedFile WRITE loadFile)
    Q_PROPERTY(QString ListSql READ listSql WRITE addListSql)

public:
    TFRaporTas(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFRaporTas() override;

    /// The editor gets the file's text (the query form's file, a report chosen elsewhere).
    void loadFile(const QString &path);
    QString loadedFile() const { return m_loadedFile; }
    /// A list's SQL as a line of the editor.
    void addListSql(const QString &sql);
    QString listSql() const { return m_listSql; }

    void FormShow() override;
    void FormClose(CloseAction &action) override;

    void N2RaporuYkle1Click();
    void TasarmHazrla1Click();
    void N3RaporuGster1Click();
    void N4RaporTasarmnKaydet1Click();
    void RaporuYkle1Click();
    /// "F6 Dil Değiştir (EN)": the layout's captions, title and words in English.
    void F6DilDeitir1Click();
    void SQLOlutur2Click();
    void TableCBDropDown();
    void BitBtn1Click();
    void BtnAlanSecClick();
    void AKaydetExecute();
    void AYukleExecute();
    void AExceleGonderExecute();
    void HTMLGonderExecute();
    void ACorvanaExcelExecute();
    void AYazdirExecute();
    /// The grid as the grid print shows it: the title over a table of the grid's columns.
    QString gridPrintHtml() const;
    void ListeyiEditEt1Click();
    void XMLOlarakKaydet1Click();
    void YeniRaporaBala1Click();
    void ToolButton5Click();
    void SeiliSatrlarBirletir1Click();
    void SeiliSatrlarBykHarfeevir1Click();
    void ktlarEkrandaGster1Click();
    void ktlarDOSModundaYazdr1Click();
    void cxButton10Click();

    /// The SQL of line 0 with the program date put in for BUGUN where the designer writes it.
    static QString expandDesignerDate(const QString &sql, const QString &dateLiteral);

    /// File choice: the folder, the proposed name, save or open; the chosen path or empty.
    /// The program's dialogs unless a caller sets its own.
    std::function<QString(const QString &folder, const QString &proposed, bool save)> chooseFile;
    /// The field picker of the guided design; made modal when the road asks for it.
    std::function<bool(TFAlanSec &picker)> runPicker;
    /// Where the exports are opened; the program's outputs unless set.
    void setOutputs(vp::ReportOutputs *outputs) { m_outputs = outputs; }

    QPlainTextEdit *MM;
    QLabel *Label1;
    QComboBox *tableCB;
    QLineEdit *EBaslik;
    vp::ListGrid *cxStdGrid;
    QLabel *RCLABEL;
    QCheckBox *cb1;
    QCheckBox *CBOto;
    QPushButton *BitBtn2;
    QPushButton *BtnAlanSec;
    QAction *ListeyiEditEt1;
    /// The grid's data (replaced by every run).
    TDDSet *q() const { return m_q.get(); }

private:
    QString lastOpenedName() const;
    QString chosenFile(const QString &folder, const QString &proposed, bool save);
    vp::ReportOutputs &outputs();
    void rebuildColumns();

    TFSDM &m_sdm;
    std::unique_ptr<TDDSet> m_q;
    std::unique_ptr<vp::ReportOutputs> m_ownOutputs;
    vp::ReportOutputs *m_outputs = nullptr;
    QString m_openedName;
    QString m_loadedFile;
    QString m_listSql;
};

} // namespace vp::gui
