/*
 * Translates one phrase at a time between two languages picked from the module's list. FormShow
 * has the Turkish row ensured and fills both choosers; each activation of the window fills them
 * again and keeps the picks by language code. btncevirClick hands the phrase, the checked service
 * and both codes to translatePhrase and puts the result into edCeviri. SQL errors met while
 * filling are reported through the module's user interface and go no further.
 */
#include "forms/gui/tfcevir.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/formopener.h"
#include "forms/onlinetranslation.h"
#include "platform/sql/sqlconnection.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

// The module is kept by reference, so it must outlive the form.
TFCevir::TFCevir(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(&module, dictionary, parent)
    , m_module(module)
{
    setObjectName(u"FCevir"_s);
    setWindowTitle(u"Auto Translate"_s);
    auto *grid = new QGridLayout(this);
    edKelime = new QLineEdit(this);
    edKelime->setObjectName(u"edKelime"_s);
    cbKaynak = new QComboBox(this);
    cbKaynak->setObjectName(u"cbKaynak"_s);
    cbHedef = new QComboBox(this);
    cbHedef->setObjectName(u"cbHedef"_s);
    edCeviri = new QLineEdit(this);
    edCeviri->setObjectName(u"edCeviri"_s);
    auto *group = new QGroupBox(u"Çevirici"_s, this);
    group->setObjectName(u"rgCevirici"_s);
    auto *groupLayout = new QHBoxLayout(group);
    rbGoogle = new QRadioButton(u"Google"_s, group);
    rbGoogle->setObjectName(u"rbGoogle"_s);
    rbBind = new QRadioButton(u"Bind"_s, group);
    rbBind->setObjectName(u"rbBind"_s);
    groupLayout->addWidget(rbGoogle);
    groupLayout->addWidget(rbBind);
    Cevirici = new QButtonGroup(this);
    // The button ids are the Translator values, which lets btncevirClick turn checkedId straight
    // into a service. A further service needs a button under its own value.
    Cevirici->addButton(rbGoogle, int(vp::Translator::Google));
    Cevirici->addButton(rbBind, int(vp::Translator::Bind));
    // The group is exclusive, so with one button checked from the start checkedId does not return
    // -1, which is no service.
    rbGoogle->setChecked(true);
    btncevir = new QPushButton(u"Translate ->"_s, this);
    btncevir->setObjectName(u"btncevir"_s);
    SpeedButton1 = new QPushButton(u"Close"_s, this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    lbDurum = new QLabel(this);
    lbDurum->setObjectName(u"lbDurum"_s);

    grid->addWidget(new QLabel(u"Word or Phrase"_s, this), 0, 0);
    grid->addWidget(edKelime, 0, 1, 1, 2);
    grid->addWidget(new QLabel(u"From"_s, this), 1, 0);
    grid->addWidget(cbKaynak, 1, 1);
    grid->addWidget(new QLabel(u"To"_s, this), 2, 0);
    grid->addWidget(cbHedef, 2, 1);
    grid->addWidget(group, 1, 2, 2, 1);
    grid->addWidget(btncevir, 3, 1);
    grid->addWidget(new QLabel(u"Translation"_s, this), 4, 0);
    grid->addWidget(edCeviri, 4, 1, 1, 2);
    grid->addWidget(lbDurum, 5, 0, 1, 2);
    grid->addWidget(SpeedButton1, 5, 2);
    resize(480, 220);

    connect(btncevir, &QPushButton::clicked, this,
        [this] { vp::runUserAction(m_module.ui(), [this] { btncevirClick(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this, &TFCevir::SpeedButton1Click);
}

void TFCevir::fillChoosers()
{
    // Clearing drops the picks, so their codes are kept first. A code finds its language again
    // even when the rows have shifted: one picked at row 3 is found at row 4 after a row was added
    // above it.
    const QString source = cbKaynak->currentData().toString();
    const QString target = cbHedef->currentData().toString();
    cbKaynak->clear();
    cbHedef->clear();
    for (const auto &[code, name] : vp::translationLanguages(m_module)) {
        cbKaynak->addItem(name, code);
        cbHedef->addItem(name, code);
    }
    // The first addItem has made row 0 current. For a code that is not listed findData gives -1,
    // which leaves the chooser without a pick instead of on that first language.
    cbKaynak->setCurrentIndex(cbKaynak->findData(source));
    cbHedef->setCurrentIndex(cbHedef->findData(target));
}

void TFCevir::FormShow()
{
    TFormML::FormShow();
    try {
        // This comes before the fill, so a row it adds is already in the list read next.
        vp::ensureTurkishLanguage(m_module);
        fillChoosers();
    } catch (const vp::sql::SqlError &e) {
        m_module.ui().showMessage(vp::MessageKind::Error, e.message());
    }
}

void TFCevir::FormActivate()
{
    try {
        fillChoosers();
    } catch (const vp::sql::SqlError &e) {
        m_module.ui().showMessage(vp::MessageKind::Error, e.message());
    }
}

bool TFCevir::event(QEvent *event)
{
    // The refresh is done in addition to the base class's handling, whose answer is returned
    // unchanged.
    const bool handled = TFormML::event(event);
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}

void TFCevir::btncevirClick()
{
    const QString phrase = edKelime->text();
    // An empty phrase leaves the previous translation standing.
    if (phrase.isEmpty())
        return;
    const auto translator = vp::Translator(Cevirici->checkedId());
    const QString result
        = vp::translatePhrase(m_module, translator, phrase, cbKaynak->currentData().toString(),
            cbHedef->currentData().toString(), [this](const QString &text) {
                lbDurum->setText(text);
                // Setting the text merely schedules a paint for the event loop; repaint shows the
                // progress at once, while this handler is still running.
                lbDurum->repaint();
            });
    edCeviri->setText(result);
}

// Hiding keeps the phrase, the translation and the picks for the next time this window is shown.
void TFCevir::SpeedButton1Click() { hide(); }

namespace vp::gui {
void registerTranslationScreen(FormRegistry &registry)
{
    addModuleForm<TFCevir>(registry, u"TFCevir"_s);
}
}
