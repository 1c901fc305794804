/*
 * Takes a payment against TTUTAR and keeps the result in public members that the caller reads
 * after exec(). Each change of the amount or of a currency ends in Hesapla(), which works out
 * rate, change and whether the payment is enough, and enables the OK button accordingly. The
 * caller sets TTUTAR and TDTUTAR before the dialog is shown. VDOVIZ is filled only when the dialog
 * is closed through its OK or cancel click, while the other results follow every calculation.
 */
#include "park/gui/tfpodemealma.h"

#include "core/tfsdm.h"
#include "park/girishesap.h"
#include "park/gui/girisbicim.h"
#include "park/parktables.h"
#include "park/tfdm.h"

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

// The change list offers just these; the payment list adds DovizVisa, so change is never given as
// a card payment.
const QStringList Dovizler { u"TL"_s, u"USD"_s, u"EURO"_s, u"GBP"_s };

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TFPOdemeAlma::TFPOdemeAlma(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
    , m_sdm(module)
{
    setObjectName(u"FPOdemeAlma"_s);
    setWindowTitle(u"Ödeme Alma"_s);
    resize(560, 420);
    BtnPost->setText(u"F5: Ödeme Al"_s);
    BtnVazgec->setText(u"ESC: &Vazgeç"_s);

    gbBakiye = new QGroupBox(u"Karttaki &Bakiye"_s, Panel3);
    gbBakiye->setObjectName(u"gbBakiye"_s);
    lblTutar = new QLabel(gbBakiye);
    lblTutar->setObjectName(u"lblTutar"_s);
    QFont big = lblTutar->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lblTutar->setFont(big);
    lblUsd = new QLabel(gbBakiye);
    lblUsd->setObjectName(u"lblUsd"_s);
    lblEuro = new QLabel(gbBakiye);
    lblEuro->setObjectName(u"lblEuro"_s);
    lblGbp = new QLabel(gbBakiye);
    lblGbp->setObjectName(u"lblGbp"_s);
    auto *balance = new QFormLayout(gbBakiye);
    balance->addRow(lblTutar);
    balance->addRow(u"$"_s, lblUsd);
    balance->addRow(u"€"_s, lblEuro);
    balance->addRow(u"£"_s, lblGbp);

    auto *paid = new QGroupBox(u"&Alınan Ödemeyi Giriniz"_s, Panel3);
    paid->setObjectName(u"gbOdeme"_s);
    edOdenen = new QLineEdit(paid);
    edOdenen->setObjectName(u"edOdenen"_s);
    cbDoviz = new QComboBox(paid);
    cbDoviz->setObjectName(u"cbDoviz"_s);
    // The card payment is a currency of its own here; it counts as TL.
    cbDoviz->addItems(Dovizler + QStringList { vp::park::DovizVisa });
    btnTamTutar = button(paid, u"btnTamTutar"_s, vp::park::DovizTL);
    auto *paidRow = new QHBoxLayout(paid);
    paidRow->addWidget(edOdenen, 1);
    paidRow->addWidget(cbDoviz);
    paidRow->addWidget(btnTamTutar);

    auto *money = new QGridLayout;
    int i = 0;
    for (const int value : { 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 60, 100, 200, 250, 500 }) {
        QPushButton *b
            = button(Panel3, u"btnPara"_s + QString::number(value), QString::number(value));
        connect(b, &QPushButton::clicked, this, [this, value] {
            // setOdenen() uses setText(), which does not emit textEdited, so Hesapla() has to be
            // called here.
            setOdenen(value);
            Hesapla();
        });
        money->addWidget(b, i / 5, i % 5);
        paraButonlari << b;
        ++i;
    }
    auto *currencies = new QHBoxLayout;
    for (const QString &c : { u"&VISA"_s, u"&TL"_s, u"&USD"_s, u"&EURO"_s, u"&GBP"_s }) {
        // The & marks the shortcut letter and is taken out for the object name and the lookup:
        // "&EURO" gives "btnEURO" and selects "EURO". With the mark left in, setCurrentText()
        // would find no such item and change nothing.
        QPushButton *b = button(Panel3, u"btn"_s + QString(c).remove(u'&'), c);
        connect(
            b, &QPushButton::clicked, this, [this, c] { setOdemeDovizi(QString(c).remove(u'&')); });
        currencies->addWidget(b);
        dovizButonlari << b;
    }

    auto *change = new QGroupBox(u"&Para Üstü"_s, Panel3);
    change->setObjectName(u"gbParaUstu"_s);
    edParaUstu = new QLineEdit(change);
    edParaUstu->setObjectName(u"edParaUstu"_s);
    edParaUstu->setReadOnly(true);
    cbParaUstuDoviz = new QComboBox(change);
    cbParaUstuDoviz->setObjectName(u"cbParaUstuDoviz"_s);
    cbParaUstuDoviz->addItems(Dovizler);
    auto *changeRow = new QHBoxLayout(change);
    changeRow->addWidget(edParaUstu, 1);
    changeRow->addWidget(cbParaUstuDoviz);

    auto *layout = new QVBoxLayout(Panel3);
    layout->addWidget(gbBakiye);
    layout->addWidget(paid);
    layout->addLayout(money);
    layout->addLayout(currencies);
    layout->addWidget(change);

    aOdemeAl = new QAction(u"F5: Ödeme Al"_s, this);
    aOdemeAl->setObjectName(u"aOdemeAl"_s);
    aOdemeAl->setShortcut(QKeySequence(Qt::Key_F5));
    aTutarAl = new QAction(u"F8: Tutar Aktar"_s, this);
    aTutarAl->setObjectName(u"aTutarAl"_s);
    aTutarAl->setShortcut(QKeySequence(Qt::Key_F8));
    for (QAction *a : { aOdemeAl, aTutarAl }) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    auto *f8 = button(Panel1, u"btnTutarAl"_s, u"F8: Tutar Al-TL"_s);
    // Relies on the base class having given Panel1 a layout.
    Panel1->layout()->addWidget(f8);
    connect(aOdemeAl, &QAction::triggered, this,
        [this] { vp::runAbortable([this] { BtnPostClick(); }); });
    connect(aTutarAl, &QAction::triggered, this, [this] { TutarAlTL(); });
    connect(f8, &QPushButton::clicked, this, [this] { TutarAlTL(); });
    connect(btnTamTutar, &QPushButton::clicked, this, [this] { TamTutar(); });
    connect(edOdenen, &QLineEdit::textEdited, this, [this] { Hesapla(); });
    // The paid currency sets the change currency to the same; the change currency can then be
    // chosen on its own (change in TL for a payment in EURO).
    connect(cbDoviz, &QComboBox::currentTextChanged, this, [this](const QString &c) {
        if (m_updating)
            return;
        // Paying by card puts the change in TL, as DovizVisa is not in the change list; EURO puts
        // it in EURO. Hesapla() runs inside the call.
        setParaUstuDovizi(c == vp::park::DovizVisa ? vp::park::DovizTL : c);
    });
    connect(cbParaUstuDoviz, &QComboBox::currentTextChanged, this, [this] {
        if (!m_updating)
            Hesapla();
    });
}

void TFPOdemeAlma::setBakiyeBasligi(const QString &caption) { gbBakiye->setTitle(caption); }

void TFPOdemeAlma::setDovizTutarlari(const QString &usd, const QString &euro, const QString &gbp)
{
    lblUsd->setText(usd);
    lblEuro->setText(euro);
    lblGbp->setText(gbp);
}

// The caption doubles as data: TamTutar() reads it back as the currency. It must therefore match
// an item of the lists exactly, and TDTUTAR must be the amount in that currency.
void TFPOdemeAlma::setTamTutarDovizi(const QString &doviz)
{
    btnTamTutar->setText(doviz.isEmpty() ? vp::park::DovizTL : doviz);
}

double TFPOdemeAlma::odenen() const { return vp::gui::tutarOku(edOdenen->text()); }

void TFPOdemeAlma::setOdenen(double tutar)
{
    edOdenen->setText(vp::gui::tutarMetni(Yuvarla2(tutar)));
}

void TFPOdemeAlma::setOdemeDovizi(const QString &doviz)
{
    cbDoviz->setCurrentText(doviz);
    // Needed when the currency is already the chosen one, as the list then emits no signal.
    Hesapla();
}

void TFPOdemeAlma::setParaUstuDovizi(const QString &doviz)
{
    cbParaUstuDoviz->setCurrentText(doviz);
    Hesapla();
}

void TFPOdemeAlma::FormShow()
{
    TFSimple::FormShow();
    // Every payment starts in TL, whatever the caller put there.
    m_updating = true;
    cbDoviz->setCurrentText(vp::park::DovizTL);
    cbParaUstuDoviz->setCurrentText(vp::park::DovizTL);
    m_updating = false;
    // An amount preset by the caller must reach the field before Hesapla(), which overwrites VPARA
    // with what the field holds. With 0 the field is left alone.
    if (VPARA != 0)
        setOdenen(VPARA);
    lblTutar->setText(paraMetni(TTUTAR));
    Hesapla();
    cbDoviz->setFocus();
}

// Copies the outcome of odemeHesapla() into the result members. The rate is looked up through the
// callback, in the column GirisKurKolonu names. The calculation gets the amount as typed, while
// VPARA keeps it rounded to two decimals.
void TFPOdemeAlma::Hesapla()
{
    const QString kolon = dmState().Ayarlar.GirisKurKolonu;
    const vp::park::OdemeSonucu r = vp::park::odemeHesapla(TTUTAR, odenen(), cbDoviz->currentText(),
        cbParaUstuDoviz->currentText(),
        [this, &kolon](const QString &c) { return KurGetir(m_sdm, c, kolon); });
    VPARA = Yuvarla2(odenen());
    VKUR = r.VKUR;
    PUSTU = r.PUSTU;
    PDOVIZ = r.PDOVIZ;
    m_karsiliyor = r.karsilar;
    edParaUstu->setText(paraMetni(PUSTU));
    BtnPost->setEnabled(m_karsiliyor);
}

void TFPOdemeAlma::TutarAlTL()
{
    // Without m_updating each list change would run Hesapla() with the new currency and the old
    // amount. Both lists are set first, then the amount, and one calculation follows.
    m_updating = true;
    cbDoviz->setCurrentText(vp::park::DovizTL);
    cbParaUstuDoviz->setCurrentText(vp::park::DovizTL);
    m_updating = false;
    setOdenen(TTUTAR);
    Hesapla();
}

void TFPOdemeAlma::TamTutar()
{
    const QString doviz = btnTamTutar->text();
    m_updating = true;
    cbDoviz->setCurrentText(doviz);
    cbParaUstuDoviz->setCurrentText(doviz);
    m_updating = false;
    // Uses TDTUTAR, the full amount in the button's currency, where TutarAlTL() uses the TL amount
    // TTUTAR.
    setOdenen(TDTUTAR);
    Hesapla();
}

void TFPOdemeAlma::BtnPostClick()
{
    // Calculated once more so that the members match the fields at closing. F5 reaches this method
    // through its action even while the OK button is disabled, so m_karsiliyor is tested here too.
    Hesapla();
    VDOVIZ = cbDoviz->currentText();
    if (m_karsiliyor)
        TFSimple::BtnPostClick();
}

// The members hold values after a cancel as well, so the caller has to go by the result of exec()
// and not by them.
void TFPOdemeAlma::BtnVazgecClick()
{
    VDOVIZ = cbDoviz->currentText();
    TFSimple::BtnVazgecClick();
}
