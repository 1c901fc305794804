// The report action chooser of the runners: show, design, print, mail, or nothing; the design
// file's refresh from the FTP site and its upload.
#pragma once

#include "forms/gui/tformml.h"

class QPushButton;
class QToolButton;

namespace vp::fastreport {
class ReportRunnerHost;
}

class TFRSor : public vp::gui::TFormML
{
    Q_OBJECT

public:
    TFRSor(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// The transfers of the design file; without one the FTP buttons do nothing.
    vp::fastreport::ReportRunnerHost *host = nullptr;

    QPushButton *btnEkran;
    QPushButton *BtnVazgec;
    QPushButton *BtnDizayn;
    QPushButton *SBYazdir;
    QPushButton *SBMail;
    QToolButton *btnftpguncelle;
    QPushButton *btnUpload;

    void FormShow() override;
    /// After the system password, "FR3\" + the current report from the FTP site.
    void btnftpguncelleClick();
    /// After the upload code, "FR3\" + the current report to the FTP site.
    void btnUploadClick();
};
