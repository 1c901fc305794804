// The entry sale screens and the promotion code list, registered by one function of the folder.
#pragma once

#include "park/gui/parklistforms.h"

namespace vp::gui {
class FormRegistry;
}

/// "Promosyon Tanımları": every promotion code with the entries that issued and used it,
/// read-only.
class TFPPromosyon : public TFParkTableList
{
    Q_OBJECT
public:
    TFPPromosyon(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
};

namespace vp::gui {
/// TFAquaGirisKarti, TFPOdemeAlma, TFPKartOku, TFPPromosyon and the entry lists
/// TFAquaGirisListesi and TFAquaGirisListesi2.
void registerEntryScreens(FormRegistry &registry);
} // namespace vp::gui
