// The address book "Rehber": the contacts of the business in table REHBER, on the standard list
// form.
#pragma once

#include "forms/gui/formopener.h"
#include "forms/gui/tfstddev.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TFRehber : public TFStdDev
{
    Q_OBJECT
public:
    TFRehber(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// The lists written to the OPT folder when neither it nor the program folder has one.
    static QStringList builtInGroups();
    static QStringList builtInGenders();

    void FormShow() override;
    /// "Web": the row's web address in the browser (web addresses only).
    void btnWebClick();
    /// "e-mail": a mail to the row's address, signed with the logged-in user's name.
    void btnEMailClick();
    /// F2: the SMS form on the selected contacts.
    void F2SMSGnder1Click();
    /// F3: the current accounts the phone book lacks.
    void MCariClick();
    /// F4: one mail to every selected contact with an address.
    void F4EMailAt1Click();
    /// Labels and envelopes of the listed contacts.
    void ekEtiketBas1Click();
    void KkZarfBas1Click();
    void BykZarfBas1Click();
    /// The values of a field in the selected rows, from the last selected to the first; each
    /// row is made current in turn.
    QStringList selectedValues(const QString &field);
    /// The button beside the group list: the list file in the text editor, then reloaded.
    void SpeedButton1Click();

    QMenuBar *menu = nullptr;
    QAction *MCari = nullptr;
    QComboBox *DBGrup = nullptr;
    QComboBox *DBCins = nullptr;
    QComboBox *DBYazisma = nullptr;
    QPushButton *btnWeb = nullptr;
    QPushButton *btnEMail = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QTabWidget *PCAdres = nullptr;
    /// The line editor of a field on the record page (null for the combos and memos).
    QLineEdit *editorOf(const QString &field) const;

protected:
    QMenuBar *formMenu() const override { return menu; }

private:
    QLineEdit *lineEditor(const QString &field, int length, bool upperCase = false);
    void printAddresses(const QString &design);
    QString currentValue(const QString &field) const;
    void loadGroupList();
};

namespace vp::gui {

/// Registers the address book with the openers under "TFRehber".
inline void registerAddressBook(FormRegistry &registry)
{
    addModuleForm<TFRehber>(registry, QStringLiteral("TFRehber"));
}

} // namespace vp::gui
