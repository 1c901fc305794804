// The users, user groups and per-form rights editors on [USER] and USERD.
#pragma once

#include "core/useradmin.h"
#include "forms/gui/formopener.h"
#include "forms/gui/tfstddev.h"

#include <QHash>
#include <QList>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;

namespace vp::gui {

/// Check boxes and id choosers of a record page that write their field as soon as they change
/// (the row goes into edit) and show the current row when asked.
class RecordSwitches
{
public:
    explicit RecordSwitches(TDDSet &set)
        : m_set(set)
    {
    }
    /// A 1/0 (or True/False) column.
    void bindCheck(QCheckBox *box, const QString &field);
    /// A column holding the item data of a combo's items (an id); no item leaves it NULL.
    void bindIdCombo(QComboBox *combo, const QString &field);
    /// The widgets show the current row.
    void load();

private:
    bool writable() const;
    TDDSet &m_set;
    QList<QPair<QCheckBox *, QString>> m_checks;
    QList<QPair<QComboBox *, QString>> m_combos;
    bool m_loading = false;
};

} // namespace vp::gui

/// "Kullanıcı Tanımları": the users of [USER] (rows that are no group). The password editor is
/// masked and never shows what is stored; a typed password is stored as its hash, an untouched
/// editor keeps the stored hash.
class TFUser : public TFStdDev
{
    Q_OBJECT
public:
    TFUser(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void RecordShow() override;
    void tDBGBeforeOpen(TDDSet &set) override;
    void tDBGAfterOpen(TDDSet &set) override;
    void tDBGNewRecord(TDDSet &set) override;
    void tDBGBeforePost(TDDSet &set) override;
    void tDBGAfterPost(TDDSet &set) override;
    void tDBGAfterScroll(TDDSet &set) override;
    void tDBGAfterCancel(TDDSet &set) override;
    /// A user goes with its rights rows, after the question.
    void tDBGBeforeDelete(TDDSet &set) override;

    /// "Grup": the group editor on the row's group, or the group list to pick one.
    void BtnGrupClick();
    /// The branch list's button: the branches the user may work in, then the warehouses.
    void BtnSubelerClick();
    /// Printing the users is refused.
    void AYazdirExecute() override;

    QLineEdit *DBSifre = nullptr;
    QPushButton *BtnGrup = nullptr;
    QPushButton *BtnSubeler = nullptr;
    QComboBox *DBYetki = nullptr;
    QComboBox *DBDil = nullptr;
    QComboBox *DBSube = nullptr;
    QComboBox *DBDepo = nullptr;
    QListWidget *LBTakvim = nullptr;
    QCheckBox *DBCoklu = nullptr;
    QCheckBox *DBGelir = nullptr;
    QCheckBox *DBPasif = nullptr;
    QLineEdit *editorOf(const QString &field) const { return m_editors.value(field); }

    /// The warehouses offered for DEPOID (DEPO of the branches of SKODU).
    TDDSet tDepo;

private:
    QLineEdit *lineEditor(const QString &field, int length);
    void loadRow();
    void fillCalendarSources();
    void reopenWarehouses(const QString &branchCodes);
    void fillChoices();
    QHash<QString, QLineEdit *> m_editors;
    vp::gui::RecordSwitches m_switches;
    vp::UserAdmin m_admin;
    bool m_filling = false;
    QString m_deletedCode;
};

/// "Grup Tanımları": the groups of [USER] with their per-form rights (USERD rows of the group).
class TFUserGrup : public TFStdDev
{
    Q_OBJECT
public:
    TFUserGrup(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void FormShow() override;
    void RecordShow() override;
    void tDBGBeforeOpen(TDDSet &set) override;
    void tDBGAfterOpen(TDDSet &set) override;
    void tDBGNewRecord(TDDSet &set) override;
    void tDBGBeforePost(TDDSet &set) override;
    void tDBGAfterScroll(TDDSet &set) override;
    void tDBGAfterCancel(TDDSet &set) override;
    /// A group goes with its rights rows, after the question.
    void tDBGBeforeDelete(TDDSet &set) override;

    /// "Tüm Modülleri Ekle": a row per form of Users.Cfg that the group lacks, and its menu row.
    void TumModulleriEkleClick();
    /// "Seçili Satırdaki Tüm Yetkileri Kaldır" / "... Ver": the current rights row, then the next.
    void SetCurrentRights(bool granted);
    /// "Başka Grubun Detaylarını Al": another group's rights rows added to this group.
    void BaskaGrubunDetaylariniAlClick();

    /// The rights rows of the current group.
    TDDSet tRights;

    QMenuBar *menu = nullptr;
    QAction *TumModulleriEkle = nullptr;
    QAction *TumYetkileriKaldir = nullptr;
    QAction *TumYetkileriVer = nullptr;
    QAction *BaskaGrubunDetaylari = nullptr;
    QGroupBox *GBGiris = nullptr;
    QLabel *LblGirisKapali = nullptr;
    QLabel *LblYetkiKapali = nullptr;
    QList<QWidget *> moduleLevelEditors;
    QList<QCheckBox *> hotelMenuBoxes;
    QLineEdit *editorOf(const QString &field) const { return m_editors.value(field); }

protected:
    QMenuBar *formMenu() const override { return menu; }

private:
    QLineEdit *lineEditor(const QString &field, int length);
    void loadRow();
    void hotelMenuChanged();
    /// The group's code and level, or stops with a message when there is no saved group.
    QString currentGroup(int *level = nullptr);
    QHash<QString, QLineEdit *> m_editors;
    vp::gui::RecordSwitches m_switches;
    vp::UserAdmin m_admin;
    bool m_loading = false;
    QString m_deletedCode;
};

/// "Yetki Tanımlama": the USERD rows of one form caption and of its menu entry.
class TFYetkiTDev : public TFStdDev
{
    Q_OBJECT
public:
    TFYetkiTDev(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// The caption the next rights editor edits (what the list screens remember).
    static QString &currentCaption();

    /// The caption whose rights are edited; new rows get it as FORM.
    void setRightsCaption(const QString &caption) { m_caption = caption; }
    QString rightsCaption() const { return m_caption; }

    void receiveOpenRequest(const vp::gui::FormOpenRequest &request) override;
    void FormShow() override;
    void tDBGNewRecord(TDDSet &set) override;

    /// "Grupları Ekle": a row for every group without one, for the caption and its menu entry.
    void GruplariEkleClick();
    /// "Kullanıcıları Ekle" (hidden): the same for the users.
    void KullanicilariEkleClick();
    /// "Kullanıcıya Tüm Yetkileri Ver" / "Kullanıcıdan Tüm Yetkileri Al".
    void SetCurrentRights(bool granted);

    QMenuBar *menu = nullptr;
    QAction *GruplariEkle = nullptr;
    QAction *KullanicilariEkle = nullptr;
    QAction *TumYetkileriVer = nullptr;
    QAction *TumYetkileriAl = nullptr;

protected:
    QMenuBar *formMenu() const override { return menu; }

private:
    QString m_caption;
    vp::UserAdmin m_admin;
};

namespace vp::gui {

/// Registers "TFUser", "TFUserGrup" and "TFYetkiTDev" with the openers.
void registerUserScreens(FormRegistry &registry);

/// Opens the rights editor on a form's caption (what TFormML::rightsEditorRequested gives) through
/// the opener, modally, and empties the rights cache afterwards so the new rights apply.
int openRightsEditor(
    FormOpener &opener, const QString &formCaption, QWidget *callingForm = nullptr);

} // namespace vp::gui
