// The company list "Şirket Tanımları": the companies of the set-up database and their connections.
#pragma once

#include "forms/gui/formopener.h"
#include "forms/gui/tfstddev.h"

class QAction;
class QMenuBar;

/// SIRKETLER keeps connection strings without their passwords: the list shows them so, and
/// whatever this form saves is stored so.
class TFSIRKETLER : public TFStdDev
{
    Q_OBJECT

public:
    TFSIRKETLER(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// "Bağlantı Sözdizesi Tanımla": the current company's connection through the editor.
    void BaglantiSozdizesiTanimla1Click();

    void tDBGAfterOpen(TDDSet &set) override;
    void tDBGBeforePost(TDDSet &set) override;

    QMenuBar *menu = nullptr;
    QAction *BaglantiSozdizesiTanimla1 = nullptr;

protected:
    QMenuBar *formMenu() const override { return menu; }

private:
    int columnOf(const QString &fieldName) const;
};

namespace vp::gui {

/// Registers the company list with the openers under "TFSIRKETLER".
void registerCompanyList(FormRegistry &registry);

} // namespace vp::gui
