/*
 * Sets up the promotion code list as a read-only table form and registers the entry sale forms
 * with the form opener.
 */
#include "park/gui/girisscreens.h"

#include "forms/gui/formopener.h"
#include "park/gui/tfaquagiriskarti.h"
#include "park/gui/tfaquagirislistesi.h"
#include "park/gui/tfpkartoku.h"
#include "park/gui/tfpodemealma.h"

using namespace Qt::StringLiterals;

// The empty declaration makes the base constructor stop after the table name, so no record page
// editors are built and the order has to be set here. Descending ids put the highest GIRISPROMID
// first.
TFPPromosyon::TFPPromosyon(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFParkTableList(module, dictionary, u"FPPromosyon"_s, u"Promosyon Tanımları"_s,
        u"QAQ_GIRISPROM"_s, {}, parent)
{
    tDBG.eAllowedUpdateKinds = {};
    tDBG.eOrder = u"GIRISPROMID DESC"_s;
    // Captions are attached by field name, since no column declaration was passed that could carry
    // them.
    for (const auto &[field, caption] : QList<std::pair<QString, QString>> {
             { u"GIRISPROMKODU"_s, u"Promosyon Kodu"_s }, { u"GIRISID"_s, u"Veren Giriş"_s },
             { u"KULTARIH"_s, u"Kullanım Tarihi"_s }, { u"ORAN"_s, u"İndirim %"_s },
             { u"KULGIRISID"_s, u"Kullanan Giriş"_s }, { u"VERAD"_s, u"Veren Adı"_s },
             { u"VERSOYAD"_s, u"Veren Soyadı"_s }, { u"VERTARIH"_s, u"Veriliş Tarihi"_s },
             { u"KULLAD"_s, u"Kullanan Adı"_s }, { u"KULLSOYAD"_s, u"Kullanan Soyadı"_s },
             { u"KULLTARIH"_s, u"Kullanan Giriş Tarihi"_s } })
        tDBG.setDisplayLabel(field, caption);
}

namespace vp::gui {

// The two entry lists are separate classes and take separate names, so they can be opened
// independently.
void registerEntryScreens(FormRegistry &registry)
{
    addModuleForm<TFAquaGirisKarti>(registry, u"TFAquaGirisKarti"_s);
    addModuleForm<TFPOdemeAlma>(registry, u"TFPOdemeAlma"_s);
    addModuleForm<TFPKartOku>(registry, u"TFPKartOku"_s);
    addModuleForm<TFPPromosyon>(registry, u"TFPPromosyon"_s);
    addModuleForm<TFAquaGirisListesi>(registry, u"TFAquaGirisListesi"_s);
    addModuleForm<TFAquaGirisListesi2>(registry, u"TFAquaGirisListesi2"_s);
}

} // namespace vp::gui
