// The password change through its widgets: capitals as typed, Enter and Shift+Enter between the
// fields, the refusals that keep the dialog open, and a change that stores a hash.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "core/userpassword.h"
#include "shell/tfsifred.h"
#include "tests/core/coresupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Types through key events instead of setText, so that what the field does to typed keys, such as
// turning them into capitals, takes place. The clear keeps a second call from adding to the text
// of the first.
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Read from the table and not from the form, so the checks see what was really saved.
QString storedPassword(TFSDM &sdm)
{
    return sdm.DB.scalar(u"SELECT SIFRESI FROM [USER] WHERE KODU='ALI'"_s).toString();
}

} // namespace

// Qt Test runs each private slot as a test, apart from init and cleanup, which surround every data
// row, and the _data slot, which supplies the rows.
class TstGuiSifreD : public QObject
{
    Q_OBJECT

private slots:
    // The login state outlives a single row, so the user code set by one engine's run is wiped
    // before and after it.
    void init() { vp::loginState().reset(); }
    void cleanup() { vp::loginState().reset(); }

    void changeThroughTheWidgets_data() { vp::test::engineRows("change"); }
    void changeThroughTheWidgets()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::users()));
        // The hash is made from the capitals PAROLA because the field turns a typed "parola" into
        // that; a hash of the small letters would not match.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO [USER] (KODU, ADI, SIFRESI, YETKISI, YGRUBU) VALUES ('ALI', 'Ali', "_s
            + SqlQuote(vp::hashUserPassword(u"PAROLA"_s)) + u", 4, 0)"_s));
        // The form is handed no user: it takes the code from the login state, which is therefore
        // set before the form is made.
        vp::loginState().userCode = u"ALI"_s;

        TFSifreD form(sdm, nullptr);
        form.modalFlag = true;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), u"Şifre Değiştirme"_s);
        QCOMPARE(form.BtnPost->text(), u"&Değiştir"_s);
        QCOMPARE(form.EdKodu->text(), u"ALI"_s);
        QVERIFY(form.EdEskiSifre->hasFocus());
        for (QLineEdit *e : { form.EdEskiSifre, form.EdYeniSifre, form.EdYeniSifreTekrar })
            QCOMPARE(e->echoMode(), QLineEdit::Password);

        type(form.EdEskiSifre, u"parola"_s);
        QCOMPARE(form.EdEskiSifre->text(), u"PAROLA"_s);
        QTest::keyClick(form.EdEskiSifre, Qt::Key_Return);
        QVERIFY(form.EdYeniSifre->hasFocus());
        QTest::keyClick(form.EdYeniSifre, Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(form.EdEskiSifre->hasFocus());

        // The new password typed twice differently.
        type(form.EdYeniSifre, u"yolcu"_s);
        // One letter more than the first field, YOLCU against YOLCUU, while the old password is
        // right, so only the mismatch can be refused.
        type(form.EdYeniSifreTekrar, u"yolcuu"_s);
        form.BtnPost->click();
        QVERIFY(form.isVisible());
        QCOMPARE(fx.ui.messages.last(),
            u"Girdiğiniz yeni şifre ile tekrar girilen yeni şifre uyuşmamaktadır! Lütfen düzeltiniz."_s);
        QVERIFY(form.EdYeniSifre->hasFocus());

        // The repeat now matches, which leaves the wrong old password as the only reason for a
        // refusal.
        type(form.EdYeniSifreTekrar, u"yolcu"_s);
        type(form.EdEskiSifre, u"yanlis"_s);
        form.BtnPost->click();
        QVERIFY(form.isVisible());
        QCOMPARE(fx.ui.messages.last(), u"Eski şifreniz hatalı!"_s);
        QVERIFY(form.EdEskiSifre->hasFocus());

        // No to the question keeps the dialog and the old password.
        const QString before = storedPassword(sdm);
        type(form.EdEskiSifre, u"parola"_s);
        // The scripted answer has to be in place before the click, because the question is asked
        // while the click is being handled.
        fx.ui.answers = { false };
        form.BtnPost->click();
        QVERIFY(form.isVisible());
        QCOMPARE(fx.ui.messages.last(),
            u"Şifreniz yeni şifre ile değiştirilecektir. Onaylıyor musunuz?"_s);
        QCOMPARE(storedPassword(sdm), before);

        // Nothing is typed again: the fields must still hold their texts after the No, and the
        // same values now go through.
        fx.ui.answers = { true };
        form.BtnPost->click();
        QVERIFY(!form.isVisible());
        QVERIFY(form.changed());
        QCOMPARE(fx.ui.messages.last(), u"Şifreniz başarı ile değiştirildi."_s);
        const QString stored = storedPassword(sdm);
        QVERIFY(stored != u"YOLCU"_s);
        QVERIFY(vp::verifyUserPassword(stored, false, u"YOLCU"_s));
        QVERIFY(!vp::verifyUserPassword(stored, false, u"PAROLA"_s));
    }
};

QTEST_MAIN(TstGuiSifreD)
#include "tst_gui_sifred.moc"
