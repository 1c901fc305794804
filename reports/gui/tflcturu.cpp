/*
 * Asks where the next list report goes. The shared ReportOutputKind serves as both input and
 * result: FormShow checks the matching item, and Raporla writes the checked one back before
 * closing with mrOk. Cancelling leaves the shared value untouched.
 */
#include "reports/gui/tflcturu.h"

#include "core/userinteraction.h"
#include "reports/reportstate.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TFLCTuru::TFLCTuru(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(module, dictionary, parent)
{
    setObjectName(u"FLCTuru"_s);
    setWindowTitle(u"Çıktı Türünü Seçiniz"_s);

    RGCiktiTuru = new QGroupBox(u"Çıktı Şekli"_s, this);
    RGCiktiTuru->setObjectName(u"RGCiktiTuru"_s);
    RGCiktiTuruItems = new QButtonGroup(this);
    auto *items = new QVBoxLayout(RGCiktiTuru);
    const QStringList captions { u"&1-Ekran I"_s, u"&2-Ekran II"_s, u"&3-Excel Çıktısı"_s,
        u"&4-Dosyaya Ekle"_s, u"&5-Tasarımı Göster"_s, u"&6-Fast Report 3"_s };
    // The button id is the list index and is stored as the output kind, so reordering the captions
    // would change the meaning of stored values.
    for (int i = 0; i < captions.size(); ++i) {
        auto *item = new QRadioButton(captions.at(i), RGCiktiTuru);
        item->setObjectName(u"RGCiktiTuru%1"_s.arg(i));
        RGCiktiTuruItems->addButton(item, i);
        items->addWidget(item);
    }

    Raporla = new QPushButton(u"&Raporla"_s, this);
    Raporla->setObjectName(u"Raporla"_s);
    Raporla->setDefault(true);
    Vazgec = new QPushButton(u"&Kapat"_s, this);
    Vazgec->setObjectName(u"Vazgec"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Raporla);
    buttons->addWidget(Vazgec);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RGCiktiTuru);
    layout->addLayout(buttons);

    connect(Raporla, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { RaporlaClick(); }); });
    connect(Vazgec, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { VazgecClick(); }); });
}

void TFLCTuru::FormShow()
{
    TFormML::FormShow();
    // An index beyond the items (the printer, 9) shows the last one, as a radio group clamps it.
    const int kind = std::clamp(
        vp::reportState().ReportOutputKind, 0, int(RGCiktiTuruItems->buttons().size()) - 1);
    // The clamp ensures that a button exists for the id: with six items, 9 becomes 5 and a
    // negative kind becomes 0.
    RGCiktiTuruItems->button(kind)->setChecked(true);
}

void TFLCTuru::RaporlaClick()
{
    // checkedId gives -1 when nothing is checked, and the shared kind then stays as it was.
    const int chosen = RGCiktiTuruItems->checkedId();
    if (chosen >= 0)
        vp::reportState().ReportOutputKind = chosen;
    done(mrOk);
}

void TFLCTuru::VazgecClick() { done(mrCancel); }

// QDialog's own reject would end with code 0, while this path ends with mrCancel, which is 2.
void TFLCTuru::reject()
{
    vp::runAbortable([this] { VazgecClick(); });
}
