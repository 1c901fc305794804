// The entry lists: the entry-card list with the corrections of a sale, and the entry list with
// the cancel of a card read at the desk.
#pragma once

#include "park/gui/parklistforms.h"

#include <functional>

class QAction;
class QLineEdit;

namespace vp::park {
class TGirisDuzeltme;
}

/// "Aqua Giriş Kart Listesi": one row per entry card of QAQ_GIRISKART, read-only; "Kart No:"
/// with "Giriş Bul" finds the entries of a card, and the "Giriş İşlemleri" menu holds the
/// corrections, each refreshing the list when it changed something.
class TFAquaGirisListesi2 : public TFParkTableList
{
    Q_OBJECT
public:
    TFAquaGirisListesi2(
        TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    QLineEdit *edKartNo = nullptr;
    QAction *aGirisBul = nullptr;
    QAction *aAcentaGirisFiyatlandir = nullptr;
    QAction *aAcentaDegistir = nullptr;
    QAction *aGirisKartIptali = nullptr;
    QAction *aBlokeKaldir = nullptr;
    QAction *aVoucherDegisikligi = nullptr;
    QAction *aFreeNormal = nullptr;

    /// Picks an agency for "Acenta Değiştir": its ACENTAID, 0 when none was picked. By default
    /// the agency list "TFParkAcenta" in pick mode.
    std::function<int()> acentaSec;

    void GirisBulClick();
    void AcentaDegistirClick();

private:
    int secili(const QString &field);
    /// Runs a correction on the park module and refreshes the list when it changed something.
    void duzelt(const std::function<bool(vp::park::TGirisDuzeltme &)> &correction);
};

/// "Aqua Giriş Listesi": the entries of GIRIS, read-only, with "Giriş Kart İptali", which
/// cancels the card read at the desk when it is one of the selected entry's cards.
class TFAquaGirisListesi : public TFParkTableList
{
    Q_OBJECT
public:
    TFAquaGirisListesi(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    QAction *aGirisKartIptali = nullptr;
};
