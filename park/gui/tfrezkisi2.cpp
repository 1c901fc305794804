/*
 * Edits one guest record in line edits: setRecord keeps a copy and fills the boxes, record() gives
 * that copy back with the typed values, and the post button passes the result to a completeness
 * check before the form may close.
 */
#include "park/gui/tfrezkisi2.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TFRezKisi2::TFRezKisi2(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
    , m_sdm(module)
{
    setObjectName(u"FRezKisi2"_s);
    setWindowTitle(u"Misafir Bilgisi"_s);
    resize(420, 220);
    BtnPost->setText(u"&Kaydet"_s);
    BtnVazgec->setText(u"Vazgeç"_s);
    auto edit = [this](const QString &name, int width) {
        auto *e = new QLineEdit(Panel3);
        e->setObjectName(name);
        e->setMaxLength(width);
        return e;
    };
    dbMKartNo = edit(u"dbMKartNo"_s, 25);
    dbMKartNo->setReadOnly(true);
    dbAd = edit(u"dbAd"_s, 30);
    dbSoyad = edit(u"dbSoyad"_s, 30);
    dbVatNo = edit(u"dbVatNo"_s, 11);
    auto *form = new QFormLayout(Panel3);
    form->addRow(u"Kart No"_s, dbMKartNo);
    form->addRow(u"Adı"_s, dbAd);
    form->addRow(u"Soyadı"_s, dbSoyad);
    form->addRow(u"T.C. Kimlik No"_s, dbVatNo);
}

void TFRezKisi2::setRecord(const vp::park::GuestRecord &guest)
{
    m_guest = guest;
    dbMKartNo->setText(guest.MKARTNO);
    dbAd->setText(guest.AD);
    dbSoyad->setText(guest.SOYAD);
    dbVatNo->setText(guest.VATNO);
}

vp::park::GuestRecord TFRezKisi2::record() const
{
    // Starts from the copy setRecord kept, so the read-only card number and whatever else the
    // record holds pass through unchanged. The two names and the identity number are replaced,
    // without blanks at either end.
    vp::park::GuestRecord g = m_guest;
    g.AD = dbAd->text().trimmed();
    g.SOYAD = dbSoyad->text().trimmed();
    g.VATNO = dbVatNo->text().trimmed();
    return g;
}

void TFRezKisi2::FormShow()
{
    TFSimple::FormShow();
    dbAd->setFocus();
}

void TFRezKisi2::BtnPostClick()
{
    // An incomplete record never reaches the base class's post, so the form stays open with the
    // typed text.
    if (vp::park::guestRecordComplete(m_sdm, record()))
        TFSimple::BtnPostClick();
}
