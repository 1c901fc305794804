/*
 * Builds a dialog whose amount field, amount buttons and currency list all write into one
 * CreditLoading, and whose labels are read back from that object's record. The dialog does no
 * arithmetic of its own: an input handler passes the value on and then calls goster(). The caller
 * hands the object over with setLoading() before the dialog is shown, and must keep it alive while
 * the dialog uses it, because only a plain pointer is held. While that pointer is null, nothing
 * entered reaches a record.
 */
#include "park/gui/tfpkrediyukleme.h"

#include "core/userinteraction.h"
#include "park/creditloading.h"
#include "park/gui/girisbicim.h"
#include "park/parktables.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vp::gui::paraMetni;

namespace {

// These buttons take no focus and are never the default, so a click leaves the cursor in the
// amount field and Enter there does not press one of them.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel *bigLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    QFont big = l->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    l->setFont(big);
    return l;
}

} // namespace

TFPKrediYukleme::TFPKrediYukleme(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
{
    setObjectName(u"FPKrediYukleme"_s);
    setWindowTitle(u"Kredi Yükleme"_s);
    resize(560, 440);
    BtnPost->setText(u"F5: Ödeme Al"_s);
    BtnVazgec->setText(u"Vazgeç"_s);

    auto *card = new QGroupBox(u"Karttaki Bakiye"_s, Panel3);
    card->setObjectName(u"gbKartBakiye"_s);
    lblKartBakiye = bigLabel(card, u"lblKartBakiye"_s);
    lblAdSoyad = new QLabel(card);
    lblAdSoyad->setObjectName(u"lblAdSoyad"_s);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->addWidget(lblAdSoyad);
    cardLayout->addWidget(lblKartBakiye);

    auto *paid = new QGroupBox(u"Alınan Ödemeyi Giriniz"_s, Panel3);
    paid->setObjectName(u"gbVPara"_s);
    DBTeVPara = new QLineEdit(paid);
    DBTeVPara->setObjectName(u"DBTeVPara"_s);
    cbDoviz = new QComboBox(paid);
    cbDoviz->setObjectName(u"cbDoviz"_s);
    // A card payment is chosen like a currency; it loads at 1, as TL.
    cbDoviz->addItems({ vp::park::DovizTL, u"EURO"_s, u"USD"_s, u"GBP"_s, vp::park::DovizVisa });
    auto *paidRow = new QHBoxLayout(paid);
    paidRow->addWidget(DBTeVPara, 1);
    paidRow->addWidget(cbDoviz);

    auto *money = new QGridLayout;
    int i = 0;
    for (const int value : { 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 60, 100, 200, 250, 500 }) {
        QPushButton *b
            = button(Panel3, u"btnPara"_s + QString::number(value), QString::number(value));
        connect(b, &QPushButton::clicked, this, [this, value] {
            if (!m_loading)
                return;
            // setText() does not emit textEdited, so the handler for typed text stays out of this
            // and the amount has to go to the loading here.
            m_loading->setAmount(value);
            DBTeVPara->setText(vp::gui::tutarMetni(value));
            goster();
        });
        // Five buttons to a row: 60 has index 10 and lands in row 2, column 0; 500 has index 14
        // and ends that row in column 4.
        money->addWidget(b, i / 5, i % 5);
        paraButonlari << b;
        ++i;
    }
    auto *currencies = new QHBoxLayout;
    for (const QString &c :
        { vp::park::DovizVisa, vp::park::DovizTL, u"USD"_s, u"EURO"_s, u"GBP"_s }) {
        QPushButton *b = button(Panel3, u"btn"_s + c, c);
        // Only the list is changed here; its currentTextChanged handler hands the currency to the
        // loading. Pressing the currency already chosen emits nothing.
        connect(b, &QPushButton::clicked, this, [this, c] { cbDoviz->setCurrentText(c); });
        currencies->addWidget(b);
        dovizButonlari << b;
    }

    auto *loaded = new QGroupBox(u"Karta Yüklenecek TL Tutar"_s, Panel3);
    loaded->setObjectName(u"gbKPara"_s);
    lblKPara = bigLabel(loaded, u"lblKPara"_s);
    (new QVBoxLayout(loaded))->addWidget(lblKPara);

    auto *layout = new QVBoxLayout(Panel3);
    layout->addWidget(card);
    layout->addWidget(paid);
    layout->addLayout(money);
    layout->addLayout(currencies);
    layout->addWidget(loaded);

    aOdemeAl = new QAction(u"Ödeme Al"_s, this);
    aOdemeAl->setObjectName(u"aOdemeAl"_s);
    aOdemeAl->setShortcut(QKeySequence(Qt::Key_F5));
    aOdemeAl->setShortcutContext(Qt::WindowShortcut);
    addAction(aOdemeAl);
    connect(aOdemeAl, &QAction::triggered, this,
        [this] { vp::runAbortable([this] { BtnPostClick(); }); });
    connect(DBTeVPara, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_loading)
            return;
        m_loading->setAmountText(text);
        goster();
    });
    connect(cbDoviz, &QComboBox::currentTextChanged, this, [this](const QString &c) {
        if (m_updating || !m_loading)
            return;
        m_loading->setDoviz(c);
        goster();
    });
}

// m_updating is set around the list change so that showing the loading's currency is not written
// back to it as a choice of the cashier. With a null loading the list falls back to TL and
// goster() leaves the labels as they were.
void TFPKrediYukleme::setLoading(vp::park::CreditLoading *loading)
{
    m_loading = loading;
    m_updating = true;
    cbDoviz->setCurrentText(loading ? loading->doviz() : vp::park::DovizTL);
    m_updating = false;
    DBTeVPara->clear();
    goster();
}

void TFPKrediYukleme::FormShow()
{
    TFSimple::FormShow();
    TutarHesapla();
    DBTeVPara->setFocus();
}

void TFPKrediYukleme::TutarHesapla()
{
    if (!m_loading)
        return;
    // The amount is worked out in the loading first, since goster() only copies KPARA from the
    // record.
    m_loading->TutarHesapla();
    goster();
}

void TFPKrediYukleme::goster()
{
    if (!m_loading)
        return;
    const vp::park::CreditRecord &t = m_loading->t;
    lblAdSoyad->setText(t.AD + u' ' + t.SOYAD);
    lblKartBakiye->setText(paraMetni(t.KARTBAKIYE));
    lblKPara->setText(paraMetni(t.KPARA));
}

void TFPKrediYukleme::BtnPostClick()
{
    // When KrediOnayla() refuses, the base click is not reached and the dialog stays open for
    // another amount.
    if (m_loading && m_loading->KrediOnayla())
        TFSimple::BtnPostClick();
}
