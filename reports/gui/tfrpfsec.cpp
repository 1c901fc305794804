/*
 * Asks the user to pick one report name from a list and closes with mrPrepare or mrNothing. The
 * caller fills the list with setReports, where layoutFiles can supply the names of a folder's
 * layouts, then runs the dialog and reads selectedReport. The path of the list file travels in the
 * hidden label LDosya, whose text decides whether "+" does anything.
 */
#include "reports/gui/tfrpfsec.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFRPFSec::TFRPFSec(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(module, dictionary, parent)
{
    setObjectName(u"FRPFSec"_s);
    setWindowTitle(u"Formu Seçiniz"_s);
    BtnPost->setText(u"Seçili Olanı &Hazırla"_s);
    BtnPost->setDefault(true);

    LB = new QListWidget(Panel3);
    LB->setObjectName(u"LB"_s);
    SpeedButton1 = new QToolButton(Panel3);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"+"_s);
    SpeedButton1->setToolTip(u"Yeni Rapor Ekle"_s);
    LDosya = new QLabel(Panel3);
    LDosya->setObjectName(u"LDosya"_s);
    // Never shown to the user by this code; the label only stores the path for SpeedButton1Click.
    LDosya->hide();

    auto *side = new QVBoxLayout;
    side->addWidget(SpeedButton1);
    side->addStretch();
    auto *layout = new QHBoxLayout(Panel3);
    layout->addWidget(LB, 1);
    layout->addLayout(side);
    layout->addWidget(LDosya);

    connect(SpeedButton1, &QToolButton::clicked, this,
        [this] { vp::runAbortable([this] { SpeedButton1Click(); }); });
    connect(LB, &QListWidget::itemDoubleClicked, this,
        [this] { vp::runAbortable([this] { BtnPostClick(); }); });
}

// Replaces the earlier names and list file. With no names nothing is selected, and selectedReport
// then returns an empty string.
void TFRPFSec::setReports(const QStringList &names, const QString &listFile)
{
    LB->clear();
    LB->addItems(names);
    if (LB->count() > 0)
        LB->setCurrentRow(0);
    LDosya->setText(listFile);
}

QStringList TFRPFSec::layoutFiles(const QString &folder)
{
    QStringList names;
    const QFileInfoList files
        = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &f : files) {
        // Takes only the part after the last dot, in upper case, so "a.old.rpf" counts as RPF
        // while "a.rpf.old" is left out.
        const QString suffix = f.suffix().toUpper();
        if (suffix == u"RPF"_s || suffix == u"LST"_s || suffix == u"RPR"_s)
            names << f.fileName();
    }
    return names;
}

QString TFRPFSec::selectedReport() const
{
    const QListWidgetItem *item = LB->currentItem();
    return item ? item->text() : QString();
}

void TFRPFSec::FormShow()
{
    TFSimple::FormShow();
    LB->setFocus();
}

// The base's save and cancel close the dialog; these close it once, with the chooser's results.
void TFRPFSec::BtnPostClick() { done(mrPrepare); }

void TFRPFSec::BtnVazgecClick() { done(mrNothing); }

// The password is the last condition, so the user is not asked for it when there is no module or
// list file.
void TFRPFSec::SpeedButton1Click()
{
    TFSDM *sdm = module();
    // Without a list file there is nothing to add a report to.
    if (!sdm || LDosya->text().isEmpty() || !sdm->AskSystemPassword())
        return;
    sdm->OpenInNotepad(LDosya->text());
}
