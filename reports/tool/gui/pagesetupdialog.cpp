/*
 * Builds the page setup form in code, fills it from a GridPageSettings and reads a new one back
 * from the widgets. editPageSettings drives the round trip: it loads the caller's settings into a
 * modal dialog and replaces them only when the dialog is accepted. The margin and text fields live
 * in two arrays of six whose order is shared by the labels in the constructor, by setSettings and
 * by settings, so a change of order has to be made in all three.
 */
#include "reports/tool/gui/pagesetupdialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The range is a hard limit: QDoubleSpinBox clamps whatever setValue passes to 0..maximum and
// rounds it to two decimals, so one step of the last digit is 0.01 mm.
QDoubleSpinBox *millimetres(QWidget *parent, double maximum)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(0, maximum);
    box->setDecimals(2);
    box->setSuffix(u" mm"_s);
    return box;
}

} // namespace

PageSetupDialog::PageSetupDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"PageSetupDialog"_s);
    setWindowTitle(u"Sayfa Ayarları"_s);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    paperWidth = millimetres(this, 2000);
    paperHeight = millimetres(this, 2000);
    form->addRow(u"Kağıt Genişliği"_s, paperWidth);
    form->addRow(u"Kağıt Yüksekliği"_s, paperHeight);
    landscape = new QCheckBox(u"Yatay"_s, this);
    form->addRow(QString(), landscape);
    // Index i of this list labels margins[i]: 0 to 3 are the page edges, 4 and 5 the header and
    // footer distances.
    const QStringList marginNames { u"Sol Kenar"_s, u"Sağ Kenar"_s, u"Üst Kenar"_s, u"Alt Kenar"_s,
        u"Üst Bilgi Uzaklığı"_s, u"Alt Bilgi Uzaklığı"_s };
    for (int i = 0; i < 6; ++i) {
        margins[size_t(i)] = millimetres(this, 500);
        form->addRow(marginNames[i], margins[size_t(i)]);
    }
    const QStringList textNames { u"Üst Bilgi Sol"_s, u"Üst Bilgi Orta"_s, u"Üst Bilgi Sağ"_s,
        u"Alt Bilgi Sol"_s, u"Alt Bilgi Orta"_s, u"Alt Bilgi Sağ"_s };
    for (int i = 0; i < 6; ++i) {
        texts[size_t(i)] = new QLineEdit(this);
        form->addRow(textNames[i], texts[size_t(i)]);
    }
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(u"Tamam"_s, this);
    btnCancel = new QPushButton(u"Vazgeç"_s, this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PageSetupDialog::setSettings(const vp::reporttool::GridPageSettings &s)
{
    paperWidth->setValue(s.paperWidth);
    paperHeight->setValue(s.paperHeight);
    landscape->setChecked(s.landscape);
    // Margins are stored as whole thousandths of a millimetre but shown in millimetres, so 12700
    // appears as 12.70. The paper size is passed through without this scaling.
    const std::array<int, 6> m { s.leftMargin, s.rightMargin, s.topMargin, s.bottomMargin,
        s.headerDistance, s.footerDistance };
    for (size_t i = 0; i < 6; ++i)
        margins[i]->setValue(m[i] / 1000.0);
    const std::array<QString, 6> t { s.headerLeft, s.headerCenter, s.headerRight, s.footerLeft,
        s.footerCenter, s.footerRight };
    for (size_t i = 0; i < 6; ++i)
        texts[i]->setText(t[i]);
}

vp::reporttool::GridPageSettings PageSetupDialog::settings() const
{
    vp::reporttool::GridPageSettings s;
    s.paperWidth = paperWidth->value();
    s.paperHeight = paperHeight->value();
    s.landscape = landscape->isChecked();
    // Reverses the division in setSettings: 12.70 becomes 12700. Rounding matters because the
    // product may land just below the whole number, and a plain conversion to int would then lose
    // one thousandth.
    const auto thousandths = [this](size_t i) { return qRound(margins[i]->value() * 1000); };
    s.leftMargin = thousandths(0);
    s.rightMargin = thousandths(1);
    s.topMargin = thousandths(2);
    s.bottomMargin = thousandths(3);
    s.headerDistance = thousandths(4);
    s.footerDistance = thousandths(5);
    s.headerLeft = texts[0]->text();
    s.headerCenter = texts[1]->text();
    s.headerRight = texts[2]->text();
    s.footerLeft = texts[3]->text();
    s.footerCenter = texts[4]->text();
    s.footerRight = texts[5]->text();
    return s;
}

bool editPageSettings(vp::reporttool::GridPageSettings &settings, QWidget *parent)
{
    PageSetupDialog dialog(parent);
    dialog.setSettings(settings);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached only after acceptance, so a cancelled dialog leaves the caller's object untouched.
    settings = dialog.settings();
    return true;
}
