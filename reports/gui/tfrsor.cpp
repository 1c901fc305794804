/*
 * Asks what to do with the current report and returns the answer as the dialog's result. The
 * action buttons close the dialog with their own code, while the two transfer buttons keep it open
 * and work through host, which the caller sets and this form does not delete. Both transfers take
 * the report name from the shared report state at the moment of the click.
 */
#include "reports/gui/tfrsor.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "reports/fastreport/reportrunners.h"
#include "reports/reportstate.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace vp::fastreport;

TFRSor::TFRSor(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(module, dictionary, parent)
{
    setObjectName(u"FRSor"_s);
    setWindowTitle(u"Rapor"_s);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto *layout = new QHBoxLayout(this);
    // A result of 0 leaves the button unconnected, so btnUpload can get its own handler below
    // without closing the dialog.
    const auto button = [this, layout](const QString &name, const QString &caption, int result) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        layout->addWidget(b);
        if (result)
            connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    btnEkran = button(u"btnEkran"_s, u"&Ekranda Göster"_s, ActionShow);
    btnEkran->setDefault(true);
    BtnVazgec = button(u"BtnVazgec"_s, u"&Vazgeç"_s, ActionNothing);
    BtnDizayn = button(u"BtnDizayn"_s, u"&Dizayn"_s, ActionDesign);
    SBYazdir = button(u"SBYazdir"_s, u"&Yazdır"_s, ActionPrint);
    SBMail = button(u"SBMail"_s, u"E-&Mail"_s, ActionMail);
    btnftpguncelle = new QToolButton(this);
    btnftpguncelle->setObjectName(u"btnftpguncelle"_s);
    btnftpguncelle->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnftpguncelle->setToolTip(u"FTP den Güncelle"_s);
    layout->addWidget(btnftpguncelle);
    btnUpload = button(u"btnUpload"_s, u"&Upload"_s, 0);
    btnUpload->setToolTip(u"FTP den Güncelle"_s);
    connect(btnftpguncelle, &QToolButton::clicked, this, [this] {
        // Written with this-> because the constructor's parameter has the same name; the module is
        // looked up at the click.
        if (TFSDM *m = this->module())
            vp::runUserAction(m->ui(), [this] { btnftpguncelleClick(); });
    });
    connect(btnUpload, &QPushButton::clicked, this, [this] {
        if (TFSDM *m = this->module())
            vp::runUserAction(m->ui(), [this] { btnUploadClick(); });
    });
}

void TFRSor::FormShow()
{
    TFormML::FormShow();
    // Read at each show, so the tooltip names the report that is current then.
    BtnDizayn->setToolTip(vp::reportState().CurrentReportName);
    btnEkran->setFocus();
}

void TFRSor::btnftpguncelleClick()
{
    TFSDM *m = module();
    // Module and host are tested first, so no password is asked for when a transfer could not
    // start.
    if (!m || !host || !m->AskSystemPassword())
        return;
    host->downloadFtpFiles(u"FR3\\"_s + vp::reportState().CurrentReportName);
}

void TFRSor::btnUploadClick()
{
    TFSDM *m = module();
    // The same order as for the download, but with the upload code in place of the system
    // password.
    if (!m || !host || !AskReportUploadCode(*m))
        return;
    host->uploadFtpFiles(u"FR3\\"_s + vp::reportState().CurrentReportName);
}
