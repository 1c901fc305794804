/*
 * Shows a report's criteria in a filter frame and either confirms them or runs the report from the
 * dialog. ShowFilterDialog works on a frame of the dialog's own: the caller's criteria are copied
 * in, and copied back only on acceptance. The radio buttons carry the TCrvReportTypes value as
 * their id, which btnRType1Click hands to the preview. btnDesignClick ends this dialog after the
 * design and starts the report anew with RunReport.
 */
#include "reports/tool/gui/tfreportingtoolfilter.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "reports/tool/gui/tfreportingtoolmain.h"
#include "reports/tool/gui/tfreportingtoolpreview.h"
#include "reports/tool/gui/tfrmfilter.h"
#include "reports/tool/tcrvreportdesigner.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFReportingToolFilter::TFReportingToolFilter(TFSDM &module, QWidget *parent)
    : TFormML(&module, nullptr, parent)
{
    setObjectName(u"FReportingToolFilter"_s);
    setWindowTitle(u"Raporu Yenile"_s);
    auto *layout = new QVBoxLayout(this);
    frmFilter1 = new TfrmFilter(module, this);
    layout->addWidget(frmFilter1, 1);

    Panel1 = new QFrame(this);
    auto *confirm = new QHBoxLayout(Panel1);
    confirm->addStretch();
    btnOk = new QPushButton(u"Tamam"_s, Panel1);
    btnCancel = new QPushButton(u"Vazgeç"_s, Panel1);
    confirm->addWidget(btnOk);
    confirm->addWidget(btnCancel);
    layout->addWidget(Panel1);

    pnlReportFormats = new QFrame(this);
    auto *formats = new QHBoxLayout(pnlReportFormats);
    auto *choice = new QGroupBox(u"Çıktı Şekli"_s, pnlReportFormats);
    auto *grid = new QGridLayout(choice);
    rbOption = new QButtonGroup(this);
    // The second value is the button's id and the report type; the digit in the caption is only
    // its keyboard mnemonic. The item captioned 5, for example, has id 2.
    const QList<QPair<QString, int>> items { { u"&1- Liste (Grid)"_s, 0 },
        { u"&4- Dinamik (Lazer)"_s, 3 }, { u"&2- Liste (Önizle)"_s, 1 },
        { u"&5- Özel Tasarım"_s, 2 }, { u"&3- Dinamik (Text)"_s, 4 },
        { u"&6- Excel'e Gönder"_s, 5 } };
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items[i].first, choice);
        rbOption->addButton(radio, items[i].second);
        // Fills three columns row by row: item 4 goes to row 1, column 1.
        grid->addWidget(radio, i / 3, i % 3);
    }
    formats->addWidget(choice, 1);
    btnDesign = new QPushButton(u"&Tasarla"_s, pnlReportFormats);
    btnShowReport = new QPushButton(u"&Raporla"_s, pnlReportFormats);
    btnClose = new QPushButton(u"Kapat"_s, pnlReportFormats);
    formats->addWidget(btnDesign);
    formats->addWidget(btnShowReport);
    formats->addWidget(btnClose);
    layout->addWidget(pnlReportFormats);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnShowReport, &QPushButton::clicked, this, [this] { btnRType1Click(); });
    connect(btnDesign, &QPushButton::clicked, this, [this] { btnDesignClick(); });
}

int TFReportingToolFilter::chosenKind() const { return rbOption->checkedId(); }

void TFReportingToolFilter::setChosenKind(int kind)
{
    if (QAbstractButton *b = rbOption->button(kind)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the choice is cleared. A kind without a button, such as -1, ends up here.
    rbOption->setExclusive(false);
    for (QAbstractButton *b : rbOption->buttons())
        b->setChecked(false);
    rbOption->setExclusive(true);
}

void TFReportingToolFilter::btnRType1Click()
{
    TCrvReportDesigner *d = frmFilter1->filter().definition();
    if (!d)
        return;
    // With no button checked the id is -1, which becomes 0, the grid list.
    const int kind = qMax(0, chosenKind());
    d->RunReportType = TCrvReportTypes(kind);
    ShowReportPreview(*d, *frmFilter1, TCrvReportTypes(kind));
}

// Opens the design of the report, then runs it again from a freshly loaded definition. The id and
// connections are copied first, so nothing after the design reads d.
void TFReportingToolFilter::btnDesignClick()
{
    TCrvReportDesigner *d = frmFilter1->filter().definition();
    if (!d)
        return;
    const QString guid = GuidText(d->ReportId);
    vp::sql::SqlConnection *data = d->Cnn;
    vp::sql::SqlConnection *list = d->CnnList;
    TFSDM &sdm = *module();
    bool designed = false;
    vp::runUserAction(sdm.ui(), [&] {
        OpenReportDesign(*d, u"NEMRASETUP"_s);
        // Stays false when OpenReportDesign throws; the dialog then closes without a new run.
        designed = true;
    });
    // This ends the dialog's exec() loop, but exec() returns only after this handler, so the new
    // run takes place inside it.
    reject();
    hide();
    if (designed)
        RunReport(sdm, guid, data, list);
}

bool ShowFilterDialog(TfrmFilter &frame, bool withOutputChoice, QWidget *parent)
{
    TCrvReportDesigner *d = frame.filter().definition();
    if (!d)
        return false;
    TFReportingToolFilter dialog(d->module(), parent);
    // Exactly one of the two button panels is shown: the output choice with its run buttons, or
    // the confirming pair.
    dialog.pnlReportFormats->setVisible(withOutputChoice);
    dialog.Panel1->setVisible(!withOutputChoice);
    // The frame needs the report's definition before criteria can be copied into it.
    dialog.frmFilter1->InitFilter(*d);
    dialog.frmFilter1->CopyFilterFrom(frame);
    const int kind = int(d->DefaultReportType());
    // Ids run from 0 to 5. A default type outside them leaves no button checked.
    dialog.setChosenKind(kind >= 0 && kind <= 5 ? kind : -1);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    if (confirmed)
        frame.CopyFilterFrom(*dialog.frmFilter1);
    return confirmed;
}
