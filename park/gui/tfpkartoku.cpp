/*
 * Collects the cards of a group of visitors until the expected numbers are reached. girisAta
 * starts a reading with the expected counts. Each number entered in edKart goes to TKartOkuma,
 * which accepts or refuses it; an accepted card adds a table row and refreshes the counts. When
 * the reading is complete the dialog posts itself without a button press.
 */
#include "park/gui/tfpkartoku.h"

#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/tfdm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vp::park::KartCinsi;

// FDM is dereferenced here, so the data module must exist before the dialog is built. The reading
// begins with default counts, which keeps m_okuma usable until girisAta replaces it.
TFPKartOku::TFPKartOku(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
    , m_sdm(module)
    , m_okuma(std::make_unique<vp::park::TKartOkuma>(*FDM, vp::park::GirisSayilari()))
{
    setObjectName(u"FPKartOku"_s);
    setWindowTitle(u"Lütfen Kart(ları) Geçiriniz"_s);
    resize(520, 460);

    auto *read = new QGroupBox(u"Kartları Bu Bölümde İken Okutunuz"_s, Panel3);
    edKart = new QLineEdit(read);
    edKart->setObjectName(u"edKart"_s);
    // Leaves two characters to spare beyond a card number; spaces around the number are trimmed on
    // reading.
    edKart->setMaxLength(vp::park::KartNoUzunlugu + 2);
    (new QVBoxLayout(read))->addWidget(edKart);

    auto label = [this](const QString &name) {
        // The labels start as children of the dialog and move into their group box when addRow()
        // places them.
        auto *l = new QLabel(this);
        l->setObjectName(name);
        return l;
    };
    auto *counts = new QGroupBox(u"Kişi Sayıları"_s, Panel3);
    lblYetiskin = label(u"lblYetiskin"_s);
    lblCocuk = label(u"lblCocuk"_s);
    auto *countForm = new QFormLayout(counts);
    countForm->addRow(u"Yetişkin"_s, lblYetiskin);
    countForm->addRow(u"Çocuk"_s, lblCocuk);
    auto *menu = new QGroupBox(u"Menülü"_s, Panel3);
    lblMenuluYetiskin = label(u"lblMenuluYetiskin"_s);
    lblMenuluCocuk = label(u"lblMenuluCocuk"_s);
    auto *menuForm = new QFormLayout(menu);
    menuForm->addRow(u"Yetişkin"_s, lblMenuluYetiskin);
    menuForm->addRow(u"Çocuk"_s, lblMenuluCocuk);

    auto *cards = new QGroupBox(u"Kartlar"_s, Panel3);
    gridKartlar = new QTableWidget(0, 4, cards);
    gridKartlar->setObjectName(u"gridKartlar"_s);
    gridKartlar->setHorizontalHeaderLabels({ u"Kart No"_s, u"Kişi"_s, u"Çocuk"_s, u"Kişi Tipi"_s });
    gridKartlar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridKartlar->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(cards))->addWidget(gridKartlar);

    auto *numbers = new QHBoxLayout;
    numbers->addWidget(counts);
    numbers->addWidget(menu);
    auto *layout = new QVBoxLayout(Panel3);
    layout->addWidget(read);
    layout->addLayout(numbers);
    layout->addWidget(cards, 1);

    // editingFinished comes with Enter and also when the field loses the focus, so KartGirildi
    // must cope with an empty field.
    connect(edKart, &QLineEdit::editingFinished, this,
        [this] { vp::runAbortable([this] { KartGirildi(); }); });
}

void TFPKartOku::girisAta(const vp::park::GirisSayilari &sayilar)
{
    // A new reading forgets the cards read before, so the table is emptied with it to keep rows
    // and cards in step.
    m_okuma = std::make_unique<vp::park::TKartOkuma>(*FDM, sayilar);
    gridKartlar->setRowCount(0);
    sayilariGoster();
}

void TFPKartOku::FormShow()
{
    TFSimple::FormShow();
    sayilariGoster();
    edKart->setFocus();
}

void TFPKartOku::sayilariGoster()
{
    const vp::park::KartSayaci &s = m_okuma->sayac();
    auto text = [&s](KartCinsi c) {
        // The beklenen count stands first and the okunan count second: 3 and 1 give "3 / 1".
        return QString::number(s.beklenen(c)) + u" / "_s + QString::number(s.okunan(c));
    };
    lblYetiskin->setText(text(KartCinsi::Yetiskin));
    lblCocuk->setText(text(KartCinsi::Cocuk));
    lblMenuluYetiskin->setText(text(KartCinsi::MenuluYetiskin));
    lblMenuluCocuk->setText(text(KartCinsi::MenuluCocuk));
}

void TFPKartOku::KartGirildi()
{
    const QString number = edKart->text().trimmed();
    if (number.isEmpty())
        return;
    // Cleared before the card is processed. If a message then takes the focus and editingFinished
    // fires again, the field is empty and the same card is not read twice.
    edKart->clear();
    // The field keeps the focus for the next card, taken or refused.
    QTimer::singleShot(0, edKart, [field = edKart] { field->setFocus(); });
    // A refused card adds no row and leaves the counts on view unchanged.
    if (!m_okuma->KartOku(number))
        return;
    // Relies on KartOku() having appended the accepted card, so the last entry is the one just
    // read.
    const vp::park::OkunanKart &k = m_okuma->kartlar().last();
    const int row = gridKartlar->rowCount();
    gridKartlar->insertRow(row);
    const QList<vp::park::KartKisiTipiInfo> types = vp::park::kartKisiTipleri();
    // KISITIP counts from 1 and the list from 0, so type 1 takes the name at index 0. A value
    // outside the list, such as 0, is shown as its number.
    const QString type = k.KISITIP >= 1 && k.KISITIP <= types.size() ? types.at(k.KISITIP - 1).name
                                                                     : QString::number(k.KISITIP);
    const QStringList cells { k.KARTNO, QString::number(k.KISI), QString::number(k.CCK), type };
    for (int c = 0; c < cells.size(); ++c)
        gridKartlar->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    sayilariGoster();
    // Checked after the row and the counts are updated, so the last card is entered in the table
    // before the dialog posts.
    if (m_okuma->tamam())
        BtnPostClick();
}
