// The settings kept sealed: which rows are sealed when stored, that a value is sealed once, and
// that a value whose sealed form would not fit the settings row is refused rather than cut.
#include "core/secretseal.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Drives the sealing functions through one table of settings and one tampering case. The key file
// is named inside m_keys before the first test, so keys made here go away with the temporary
// directory.
class TstSecretSeal : public QObject
{
    Q_OBJECT

    QTemporaryDir m_keys;

private slots:
    void initTestCase() { vp::setSecretKeyFile(m_keys.filePath(u"efatura.key"_s)); }

    void storedSettingValue_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("sealed");
        QTest::addColumn<bool>("refused");
        // 104 bytes is the most a sealed setting can take: its sealed form still has to stay
        // within 200 characters, as checked below.
        const QString longest(104, u'x');
        QTest::newRow("sms password") << u"SMS"_s << u"SMS Şifre"_s << u"gizli"_s << true << false;
        QTest::newRow("letter case aside")
            << u"sms"_s << u"SMS ŞİFRE"_s << u"gizli"_s << true << false;
        QTest::newRow("company code kept as it is")
            << u"SMS"_s << u"SMS Şirket"_s << u"123456"_s << false << false;
        QTest::newRow("another password kept as it is")
            << u"MailServer"_s << u"Mail Şifresi"_s << u"gizli"_s << false << false;
        QTest::newRow("empty stays empty")
            << u"SMS"_s << u"SMS Şifre"_s << QString() << false << false;
        QTest::newRow("longest that fits")
            << u"SMS"_s << u"SMS Şifre"_s << longest << true << false;
        QTest::newRow("one byte more")
            << u"SMS"_s << u"SMS Şifre"_s << longest + u'x' << false << true;
        // The limit counts UTF-8 bytes, not characters: 53 letters of two bytes make 106, two over
        // the 104 that fit.
        QTest::newRow("Turkish letters count twice")
            << u"SMS"_s << u"SMS Şifre"_s << QString(53, u'ğ') << false << true;
        // The limit binds only settings that get sealed, so 300 characters pass here.
        QTest::newRow("long value of a setting kept as it is")
            << u"Sistem"_s << u"Not"_s << QString(300, u'x') << false << false;
    }
    void storedSettingValue()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, sealed);
        QFETCH(bool, refused);
        // The refusal comes back as a text, and an empty text means the value may be stored.
        QCOMPARE(!vp::sealedSettingTooLong(section, key, value).isEmpty(), refused);
        if (refused)
            return;
        const QString stored = vp::storedSettingValue(section, key, value);
        QCOMPARE(vp::isSealed(stored), sealed);
        // Opening is asked of unsealed values too and gives them back unchanged, so a reader need
        // not know which kind it holds.
        QCOMPARE(vp::openSecret(stored), value);
        if (!sealed) {
            QCOMPARE(stored, value);
            return;
        }
        QVERIFY(!stored.contains(value));
        QCOMPARE(stored.size(), vp::sealedLength(value));
        QVERIFY(stored.size() <= 200);
        // A value stored again unchanged (a settings row saved twice) is not sealed twice.
        QCOMPARE(vp::storedSettingValue(section, key, stored), stored);
        QVERIFY(vp::sealedSettingTooLong(section, key, stored).isEmpty());
    }

    // An altered sealed value is refused, not opened into garbage.
    void alteredValueRefused()
    {
        QString stored = vp::sealSecret(u"gizli"_s);
        // Puts B in place of A and A in place of anything else, so the character differs whatever
        // the seal produced.
        stored[stored.size() - 3] = stored[stored.size() - 3] == u'A' ? u'B' : u'A';
        try {
            vp::openSecret(stored);
            QFAIL("an altered value was opened");
        } catch (const vp::SealError &e) {
            QCOMPARE(e.kind(), vp::SealError::Kind::NotOpened);
            QCOMPARE(e.message(), u"Kayıtlı şifre çözülemedi; şifreyi yeniden girin."_s);
        }
    }
};

QTEST_GUILESS_MAIN(TstSecretSeal)
#include "tst_secretseal.moc"
