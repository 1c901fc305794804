// The dictionary editor "Langauge Dictionary": the rows of LANGDICT in the set-up database, filled
// with the texts of the program's forms, exchanged with the central server and with XML files.
#pragma once

#include "forms/gui/tfstddev.h"

#include <functional>

class QMenu;
class QMenuBar;

namespace vp::gui {
/// The datasets of the program's data modules (the shared one and the park one), whose words
/// "Data Modüldeki Kelimeleri Ekle" adds; set by the program. Unset, the command stays disabled.
std::function<QList<TDDSet *>()> &dataModuleDataSets();
} // namespace vp::gui

class TFLangDict : public TFStdDev
{
    Q_OBJECT
public:
    TFLangDict(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// The central server's dictionary (on the module's central connection); its filter is set
    /// before each use.
    TDDSet tServer;

    /// "Formdaki Kelimeleri Ekle": the design texts of the source form that the dictionary lacks.
    void FormdakiKelimeleriEkleClick();
    /// "Ana Formdaki Kelimeleri Ekle": the texts of the main window that the dictionary lacks.
    void AnaFormdakiKelimeleriEkleClick();
    /// "Data Modüldeki Kelimeleri Ekle": the captions (display labels) of the fields of the data
    /// modules' datasets that the dictionary lacks.
    void DataModuldekiKelimeleriEkleClick();
    /// "Sunucudan Çevir": the selected rows take the central server's translations where theirs
    /// are empty.
    void SunucudanCevirClick();
    /// "Seçilli kelimeleri sunucuda güncelle": the selected rows fill the central server's empty
    /// translations, after the service code.
    void SunucudaGuncelleClick();
    /// "Seçili Olanları Google'dan Çevir": the selected rows whose column of the login language is
    /// empty get the Google translation of their Turkish text.
    void GoogledanCevirClick();
    /// "XML Olarak Sakla": the rows as listed, to a rowset XML file.
    void XMLOlarakSaklaClick();
    /// "XML den Güncelle": the rows of a rowset XML file into the dictionary.
    void XMLdenGuncelleClick();
    /// "Fix Dictonary ": rows whose keys fold to the same text become one row per APPNAME and TYPE.
    void FixDictonaryClick();

    void tDBGAfterOpen(TDDSet &set) override;

    /// The file the export writes or the import reads; the program's own file dialog by default.
    /// Empty when the user gave none.
    std::function<QString(bool save, const QString &filter, const QString &title)> chooseFile;

    QMenuBar *StdMenu = nullptr;
    QAction *FormdakiKelimeleriEkle = nullptr;
    QAction *SunucudanCevir = nullptr;
    QMenu *Diger = nullptr;
    QAction *AnaFormdakiKelimeleriEkle = nullptr;
    QAction *DataModuldekiKelimeleriEkle = nullptr;
    QAction *XMLOlarakSakla = nullptr;
    QAction *XMLdenGuncelle = nullptr;
    QAction *FixDictonary = nullptr;
    QAction *GoogledanCevir = nullptr;
    QAction *SunucudaGuncelle = nullptr;

protected:
    QMenuBar *formMenu() const override { return StdMenu; }

private:
    /// Runs the step on each selected row of the list, made the current row first.
    void forSelectedRows(const std::function<void()> &step);
    void afterCollecting();
    QString fileName(bool save, const QString &filter, const QString &title);
};
