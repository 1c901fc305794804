/*
 * Shows rows with check boxes and hands the ticks back by position. The static pick drives the
 * form: setItems fills the list, the modal run ends through done with one of the form's own
 * results, and ticks reads the boxes. The caller's list is overwritten after mrOk alone.
 */
#include "forms/gui/tflcsecim.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp::gui {

TFLCSecim::TFLCSecim(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(module, dictionary, parent)
{
    setObjectName(u"FLCSecim"_s);
    setWindowTitle(u"Liste"_s);
    GroupBox1 = new QGroupBox(u"Listeden Seçip Aktar Tuşuna Basınız"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    CLB = new QListWidget(GroupBox1);
    CLB->setObjectName(u"CLB"_s);
    auto *inner = new QVBoxLayout(GroupBox1);
    inner->addWidget(CLB);
    CheckBox1 = new QCheckBox(u"&Tümünü Seç"_s, this);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    BtnAktar = new QPushButton(u"Seçili Olanları &Aktar"_s, this);
    BtnAktar->setObjectName(u"BtnAktar"_s);
    BtnAktar->setAutoDefault(false);
    BtnKapat = new QPushButton(u"&Kapat"_s, this);
    BtnKapat->setObjectName(u"BtnKapat"_s);
    BtnKapat->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(BtnAktar);
    buttons->addWidget(BtnKapat);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
    resize(360, 420);

    // Connected to clicked, which setChecked does not emit, so changing the box from code leaves
    // the items as they are.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(BtnAktar, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BtnKapat, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TFLCSecim::addItem(const QString &text, bool ticked)
{
    auto *item = new QListWidgetItem(text, CLB);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Replaces the whole list. Ticks may be shorter than the rows: with three rows and the single tick
// true, the first is ticked and the other two are not. Surplus ticks are ignored.
void TFLCSecim::setItems(const QStringList &rows, const QList<bool> &ticks)
{
    CLB->clear();
    for (qsizetype i = 0; i < rows.size(); ++i)
        addItem(rows.at(i), ticks.value(i, false));
}

// The result has one entry per item in list order, so it lines up with the rows given to setItems.
QList<bool> TFLCSecim::ticks() const
{
    QList<bool> result;
    result.reserve(CLB->count());
    for (int i = 0; i < CLB->count(); ++i)
        result << (CLB->item(i)->checkState() == Qt::Checked);
    return result;
}

void TFLCSecim::CheckBox1Click()
{
    const Qt::CheckState state = CheckBox1->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < CLB->count(); ++i)
        CLB->item(i)->setCheckState(state);
}

// Ends with mrCancel, which is 2, where QDialog's own reject would give 0.
void TFLCSecim::reject() { done(mrCancel); }

bool TFLCSecim::pick(
    TFSDM *module, vp::TranslationEngine *dictionary, const QStringList &rows, QList<bool> &ticks)
{
    TFLCSecim form(module, dictionary, QApplication::activeWindow());
    form.setItems(rows, ticks);
    if (form.exec() != mrOk)
        return false;
    ticks = form.ticks();
    return true;
}

} // namespace vp::gui
