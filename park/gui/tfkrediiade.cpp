/*
 * Shows the figures of a refund and passes the user's decision on to the refund object. The caller
 * hands the refund over with setRefund, which fills the labels, and then shows the dialog. The
 * post button lets the refund ask its question before the base class finishes. The dialog keeps
 * only a pointer, so the refund must outlive its use here.
 */
#include "park/gui/tfkrediiade.h"

#include "park/creditrefund.h"
#include "park/gui/girisbicim.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vp::gui::paraMetni;

TFKrediIade::TFKrediIade(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
{
    setObjectName(u"FKrediIade"_s);
    setWindowTitle(u"Kredi İade"_s);
    resize(520, 400);
    BtnPost->setText(u"İade İşlemi"_s);
    BtnVazgec->setText(u"Vazgeç"_s);

    auto label = [this](const QString &name) {
        auto *l = new QLabel(Panel3);
        l->setObjectName(name);
        return l;
    };
    lblAdSoyad = label(u"lblAdSoyad"_s);
    lblVatNo = label(u"lblVatNo"_s);
    lblTarihler = label(u"lblTarihler"_s);
    auto *person = new QFormLayout;
    person->addRow(u"Misafir"_s, lblAdSoyad);
    person->addRow(u"T.C. Kimlik No"_s, lblVatNo);
    person->addRow(u"Tarih"_s, lblTarihler);

    // Builds one box of two sums and hands its labels back through the pointer references, which
    // sets the label members while the row is put together. The name "Nakit" gives gbNakit,
    // lblNakitY and lblNakitIade.
    auto sums = [this, &label](
                    const QString &title, const QString &name, QLabel *&loaded, QLabel *&refunded) {
        auto *box = new QGroupBox(title, Panel3);
        box->setObjectName(u"gb"_s + name);
        loaded = label(u"lbl"_s + name + u"Y"_s);
        refunded = label(u"lbl"_s + name + u"Iade"_s);
        auto *form = new QFormLayout(box);
        form->addRow(u"Yüklenen"_s, loaded);
        form->addRow(u"İade Edilen"_s, refunded);
        return box;
    };
    auto *row = new QHBoxLayout;
    row->addWidget(sums(u"NAKİT"_s, u"Nakit"_s, lblNakitY, lblNakitIade));
    row->addWidget(sums(u"VİSA"_s, u"Visa"_s, lblVisaY, lblVisaIade));

    auto *due = new QGroupBox(u"İADE EDİLECEK TUTAR"_s, Panel3);
    due->setObjectName(u"gbIadeTutari"_s);
    lblIadeTutari = label(u"lblIadeTutari"_s);
    QFont big = lblIadeTutari->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lblIadeTutari->setFont(big);
    (new QVBoxLayout(due))->addWidget(lblIadeTutari);

    lblAnahtar = label(u"lblAnahtar"_s);
    lblAnahtar->setText(u"ANAHTAR İADE EDİLMEMİŞ"_s);
    lblAnahtar->setStyleSheet(u"color: red; font-weight: bold;"_s);
    // Hidden until setRefund has a record that calls for the warning.
    lblAnahtar->hide();

    auto *layout = new QVBoxLayout(Panel3);
    layout->addLayout(person);
    layout->addLayout(row);
    layout->addWidget(due);
    layout->addWidget(lblAnahtar);
}

void TFKrediIade::setRefund(vp::park::CreditRefund *refund)
{
    // Null only detaches the refund: the labels keep their text, and the post button then has
    // nothing to confirm.
    m_refund = refund;
    if (!refund)
        return;
    // The labels take a copy of the figures as text, so a record changed later shows only after
    // another setRefund().
    const vp::park::RefundRecord &t = refund->t;
    lblAdSoyad->setText(t.AD + u' ' + t.SOYAD);
    lblVatNo->setText(t.VATNO);
    lblTarihler->setText(
        t.ILKTARIH.toString(u"dd.MM.yyyy"_s) + u" - "_s + t.SONTARIH.toString(u"dd.MM.yyyy"_s));
    lblIadeTutari->setText(paraMetni(t.IADETUTARI));
    lblNakitY->setText(paraMetni(t.NAKITY));
    lblNakitIade->setText(paraMetni(t.NAKITIADE));
    lblVisaY->setText(paraMetni(t.VISAY));
    lblVisaIade->setText(paraMetni(t.VISAIADE));
    lblAnahtar->setVisible(refund->keyNotReturned());
}

void TFKrediIade::BtnPostClick()
{
    // The answer is not looked at here, and the base class runs after a yes and a no alike. The
    // caller has to read the decision from the refund, not from the way the dialog closed.
    if (m_refund)
        m_refund->confirm();
    TFSimple::BtnPostClick();
}
