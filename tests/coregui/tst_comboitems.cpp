// Combo box lists in the OPT folder: a missing list is made from the design items, then read back.
#include "core/gui/comboitems.h"
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/tfsdm.h"
#include "tests/core/coresupport.h"

#include <QComboBox>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

// Runs LoadComboItems twice against one temporary data folder, so the second call depends on the
// file the first one left. The combo's object name picks that file: CBUnvan leads to
// OPT/CBUnvan.txt.
class TstComboItems : public QObject
{
    Q_OBJECT

private slots:
    void listFileOfTheComboBox()
    {
        QTemporaryDir dir;
        vp::setDataFolder(dir.path());
        vp::setThisProgramIdentity();
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        QComboBox combo;
        combo.setObjectName(u"CBUnvan"_s);
        combo.addItems({ u"Bay"_s, u"Bayan"_s });
        LoadComboItems(sdm, &combo);
        QCOMPARE(combo.count(), 2);
        const QString path = dir.filePath(u"OPT/CBUnvan.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Bay\r\nBayan\r\n"));
        file.close();

        // WriteOnly truncates, so nothing of Bay and Bayan stays in the file the second combo
        // reads.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Sayın\r\nDr.\r\nProf. Dr.\r\n");
        file.close();
        QComboBox other;
        other.setObjectName(u"CBUnvan"_s);
        // A design item that has to disappear: the count of 3 holds only if the file's lines
        // replace it, since appending them would give 4.
        other.addItem(u"Bay"_s);
        LoadComboItems(sdm, &other);
        QCOMPARE(other.count(), 3);
        QCOMPARE(other.itemText(0), u"Sayın"_s);
        QCOMPARE(other.itemText(2), u"Prof. Dr."_s);
        QVERIFY(ui.messages.isEmpty());
    }
};

QTEST_MAIN(TstComboItems)
#include "tst_comboitems.moc"
