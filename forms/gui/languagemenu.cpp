#include "forms/gui/languagemenu.h"

#include "core/setuptables.h"
#include "core/tfsdm.h"
#include "forms/gui/formopener.h"
#include "forms/gui/tfcevir.h"
#include "forms/languagetools.h"
#include "platform/sql/sqlconnection.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {
    /// Runs a menu command; a database error is shown and the command ends.
    void guarded(TFSDM &module, const std::function<void()> &body)
    {
        try {
            body();
        } catch (const vp::SilentAbort &) {
        } catch (const vp::sql::SqlError &e) {
            module.ui().showMessage(vp::MessageKind::Error, e.message());
        }
    }
} // namespace

void fillLanguageMenu(QMenu *menu, FormOpener &opener)
{
    TFSDM &module = opener.module();
    FormOpener *o = &opener;
    TFSDM *m = &module;

    auto *google = new QAction(u"Google Çevirici Aktif"_s, menu);
    google->setObjectName(u"GoogleCeviriciAktif"_s);
    google->setCheckable(true);
    auto *approve = menu->addAction(u"Mesajların Tercümesini Onaylat"_s);
    approve->setObjectName(u"MesajlarinTercumesiniOnaylat"_s);
    approve->setCheckable(true);
    // The ticks follow the settings each time the menu opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [m, approve, google] {
        guarded(*m, [&] {
            approve->setChecked(vp::translationApprovalOn(*m));
            google->setChecked(vp::googleTranslationOn(*m));
        });
    });
    QObject::connect(approve, &QAction::triggered, menu, [m, approve] {
        guarded(*m, [&] { approve->setChecked(vp::toggleTranslationApproval(*m)); });
    });

    auto *cevir = menu->addAction(u"Google Çevirme Programi"_s);
    cevir->setObjectName(u"GoogleCevirmeProgrami"_s);
    QObject::connect(cevir, &QAction::triggered, menu, [o] {
        QPointer<TFormML> form;
        o->ShowFormModal(u"TFCevir"_s, form);
    });

    menu->addSeparator();
    auto *codes = menu->addAction(u"Dil Tanımları"_s);
    codes->setObjectName(u"DilTanimlari"_s);
    QObject::connect(codes, &QAction::triggered, menu, [o] {
        QPointer<TFormML> form;
        o->OpenForm(u"TFLangCode"_s, form, 0, nullptr, true);
    });
    auto *dictionary = menu->addAction(u"Dil Tablosu"_s);
    dictionary->setObjectName(u"DilTablosu"_s);
    dictionary->setShortcut(QKeySequence(u"Ctrl+Alt+L"_s));
    QObject::connect(dictionary, &QAction::triggered, menu, [o] {
        langDictSourceForm() = o->mainWindow();
        QPointer<TFormML> form;
        o->OpenForm(u"TFLangDict"_s, form, 0, nullptr, true);
    });

    menu->addSeparator();
    auto *rebuild = menu->addAction(u"Dil Tablolarini Yeniden Yarat"_s);
    rebuild->setObjectName(u"DilTablolariniYenidenYarat"_s);
    QObject::connect(rebuild, &QAction::triggered, menu,
        [m] { guarded(*m, [&] { vp::rebuildLanguageTables(*m); }); });
}

void registerLanguageToolScreens(FormRegistry &registry)
{
    addModuleForm<TFLangCode>(registry, u"TFLangCode"_s);
    registerTranslationScreen(registry);
}

} // namespace vp::gui

TFLangCode::TFLangCode(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
{
    setObjectName(u"FLangCode"_s);
    setWindowTitle(u"Dil Tanimlari"_s);
    tDBG.setConnection(&module.DBSetup);
    tDBG.eTableName = u"LANGCODE"_s;
    tDBG.eOrder = u"LANGCODE"_s;
    tDBG.addFields(vp::tables::langcode());

    auto *fields = new QWidget(LC);
    auto *form = new QFormLayout(fields);
    for (const vp::ColumnDef &c : vp::tables::langcode().columns) {
        auto *line = new QLineEdit(fields);
        line->setObjectName(u"DB"_s + c.name);
        if (c.length > 0)
            line->setMaxLength(c.length);
        form->addRow(c.name, line);
        bindEditor(line, c.name);
    }
    LCLayout->addWidget(fields);

    cbGoogle = new QCheckBox(u"Use Google For Translation"_s, this);
    cbGoogle->setObjectName(u"cbGoogle"_s);
    layout()->addWidget(cbGoogle);
    connect(cbGoogle, &QCheckBox::clicked, this,
        [this](bool on) { vp::gui::guarded(sdm(), [&] { vp::setGoogleTranslation(sdm(), on); }); });
}

void TFLangCode::FormShow()
{
    TFStdDev::FormShow();
    vp::gui::guarded(sdm(), [this] { cbGoogle->setChecked(vp::googleTranslationOn(sdm())); });
}
