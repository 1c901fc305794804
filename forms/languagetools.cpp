#include "forms/languagetools.h"

#include "core/setupdatabase.h"
#include "core/tfsdm.h"

using namespace Qt::StringLiterals;

namespace vp {

namespace {
    const QString GoogleSection = u"Sistem"_s;
    const QString GoogleKey = u"Use Google Translation"_s;
    const QString ApprovalSection = u"LANG"_s;
    const QString ApprovalKey = u"Textlerin Tercumesini Onaylat"_s;
}

bool googleTranslationOn(TFSDM &module)
{
    return module.ReadConfigValue(GoogleSection, GoogleKey, u"0"_s) == u"1"_s;
}

void setGoogleTranslation(TFSDM &module, bool on)
{
    module.WriteConfigValue(GoogleSection, GoogleKey, on ? u"1"_s : u"0"_s);
    module.RemoveConfigCacheEntry(GoogleSection, GoogleKey);
}

bool translationApprovalOn(TFSDM &module)
{
    return module.ReadConfigValue(ApprovalSection, ApprovalKey, u"0"_s) == u"1"_s;
}

bool toggleTranslationApproval(TFSDM &module)
{
    module.RemoveConfigCacheEntry(ApprovalSection, ApprovalKey);
    const bool wasOff = module.ReadConfigValue(ApprovalSection, ApprovalKey, u"0"_s) == u"0"_s;
    module.WriteConfigValue(ApprovalSection, ApprovalKey, wasOff ? u"1"_s : u"0"_s);
    return wasOff;
}

bool rebuildLanguageTables(TFSDM &module)
{
    module.WriteConfigValue(u"Guncelleme"_s, u"LANG Tablolari Eklendi"_s, u"0"_s);
    return PrepareLanguageTables(module);
}

} // namespace vp
