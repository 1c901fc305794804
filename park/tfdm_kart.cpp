// The card checks of the park module: which read numbers are cards, of which kind, and whether
// one may be used (lost, blocked, already in use today). Every check that refuses a card shows
// its reason itself; the callers only stop.
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace {

const QString CRLF = u"\r\n"_s;

/// The readable class name of an exception.
QString exceptionClassName(const std::exception &e)
{
    const char *mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : mangled);
}

/// The range condition of a card number: BASLANGIC <= number <= BITIS, compared as text; the
/// number is bound twice.
const QString BoundRange = u"BASLANGIC<=? AND BITIS>=?"_s;

/// The same condition with the number written in.
QString inRange(const QString &kartNo)
{
    const QString no = SqlQuote(kartNo);
    return u"BASLANGIC<="_s + no + u" AND BITIS>="_s + no;
}

} // namespace

bool TFDM::runCardCheck(
    const QStringList &failureLines, const QString &methodLine, const std::function<bool()> &check)
{
    try {
        return check();
    } catch (const vp::SilentAbort &) {
        // The message has been shown where the operation stopped: the card is refused.
        return true;
    } catch (const std::exception &e) {
        QStringList lines = failureLines;
        lines << QString() << u"Exception class   = "_s + exceptionClassName(e)
              << u"Exception message = "_s + vp::sql::errorMessage(e) << QString()
              << u"Modul  = DM"_s << methodLine;
        m_sdm.ui().showMessage(vp::MessageKind::Error, lines.join(CRLF));
        return true;
    }
}

QVariant TFDM::cardLookup(const QString &sql, const QVariantList &values)
{
    // A lookup that fails raises, so that the check counts the card as refused: a card is never
    // let through because its list could not be read. The card number is a bound value: the
    // statement is planned once for every card the desk reads.
    return m_sdm.DB.scalar(sql, values);
}

int TFDM::KartTuruBul(const QString &kartNo, const QString &tur)
{
    const int id
        = m_sdm.SqlScalarInt(u"SELECT TOP 1 KARTLARID FROM KARTLAR WITH(NOLOCK) WHERE TUR1="_s
            + SqlQuote(tur) + u" AND "_s + inRange(kartNo));
    return id > vp::park::KisiFreeMenuluCocuk ? 0 : id;
}

bool TFDM::KartTuruKontrol(const QString &tur1, const QString &tur2, const QString &kartNo)
{
    return m_sdm.SqlScalarInt(u"SELECT TOP 1 KARTLARID FROM KARTLAR WITH(NOLOCK) WHERE TUR1="_s
               + SqlQuote(tur1) + u" AND TUR2="_s + SqlQuote(tur2) + u" AND "_s + inRange(kartNo))
        > 0;
}

bool TFDM::KartKontrol(const QString &kartNo)
{
    if (kartNo.length() != vp::park::KartNoUzunlugu) {
        m_sdm.ShowMessageForm(u"Kart Uzunlugu Yanlış"_s);
        return true;
    }
    return runCardCheck({ u"Kart Kontrol sırasında HATA oluştu"_s },
        u"Method = TFDM.KartKontrol( kartNo: String ): Boolean;"_s, [&] {
            if (cardLookup(
                    u"SELECT TOP 1 KARTLARID FROM KARTLAR WITH(NOLOCK) WHERE "_s + BoundRange,
                    { kartNo, kartNo })
                    .toInt()
                == 0) {
                m_sdm.ShowMessageForm(kartNo + u" no'lu Kart Tanımlı Değil"_s);
                return true;
            }
            if (cardLookup(
                    u"SELECT COUNT(*) FROM KAYIPKART WITH(NOLOCK) WHERE KARTNO=?"_s, { kartNo })
                    .toInt()
                > 0) {
                m_sdm.ShowMessageForm(kartNo + u" no'lu Kart KAYIP Kart olarak işaretlenmiş"_s);
                return true;
            }
            if (blockedCount(kartNo) != 0) {
                m_sdm.ShowMessageForm(kartNo + u" no'lu Kart BLOKE Kart olarak işaretlenmiş"_s);
                return true;
            }
            return false;
        });
}

bool TFDM::KartKontrolEkle(const QString &kartNo, TDDSet *kartlar)
{
    if (kartNo.length() != vp::park::KartNoUzunlugu) {
        m_sdm.ShowMessageForm(u"Kart Uzunlugu Yanlış"_s);
        return true;
    }
    return KartKontrolYeniEklenen(kartNo, kartlar)
        || KartKontrolTanımlı(kartNo, vp::park::KartAileGiris) || KartKontrolKayıp(kartNo)
        || KartKontrolBloke(kartNo) || KartKontrolİçerde(kartNo, m_sdm.ProgramDate());
}

bool TFDM::KartKontrolYeniEklenen(const QString &kartNo, TDDSet *kartlar)
{
    if (!kartlar)
        return false;
    return runCardCheck({ u"Yeni Eklenen Kart Kontrol sırasında HATA oluştu"_s,
                            u"Kart Yeni Eklenenler içerisinde Kabul edildi."_s },
        u"Method = function TFDM.KartKontrolYeniEklenen ( aKartNo: String; aTur: String = ' ): Boolean;"_s,
        [&] {
            // The rows are read where they are: the caller's current row stays where it is.
            const TDDField &kartNoField = kartlar->fieldByName(u"KARTNO"_s);
            int column = -1;
            for (int i = 0; i < kartlar->fieldCount(); ++i) {
                if (&kartlar->field(i) == &kartNoField)
                    column = i;
            }
            for (int row = 0; row < kartlar->recordCount(); ++row) {
                if (kartlar->valueAt(row, column).toString() == kartNo) {
                    m_sdm.ShowMessageForm(kartNo + u" no'lu Kart Zaten Eklendi."_s);
                    return true;
                }
            }
            return false;
        });
}

bool TFDM::KartKontrolTanımlı(const QString &kartNo, const QString &tur)
{
    return runCardCheck(
        { u"Tanımlı Kart Kontrol sırasında HATA oluştu"_s, u"Kart Tanımsız Kabul edildi."_s },
        u"Method = function TFDM.KartKontrolTanımlı ( aKartNo: String; aTur: String = ' ): Boolean;"_s,
        [&] {
            QString sql = u"SELECT TOP 1 KARTLARID FROM KARTLAR WITH(NOLOCK) WHERE "_s + BoundRange;
            QVariantList values { kartNo, kartNo };
            if (!tur.isEmpty()) {
                sql += u" AND TUR1 IN (?)"_s;
                values << tur;
            }
            const int id = cardLookup(sql, values).toInt();
            // Entry cards of the free person types are never handed out as cards of their own.
            if (id == 0 || (tur == vp::park::KartAileGiris && id > vp::park::KisiMenuluCocuk)) {
                m_sdm.ShowMessageForm(kartNo + u" no'lu Kart Tanımlı "_s + tur
                    + u" Kart Listesinde Değil."_s + CRLF + u" Eklenemez."_s);
                return true;
            }
            return false;
        });
}

bool TFDM::KartKontrolKayıp(const QString &kartNo)
{
    return runCardCheck(
        { u"Kayıp Kart Kontrol sırasında HATA oluştu"_s, u"Kart Kayıp Kabul edildi."_s },
        u"Method = function TFDM.KartKontrolKayıp ( aKartNo: String ): Boolean;"_s, [&] {
            const QVariant found = cardLookup(
                u"SELECT TOP 1 KARTNO FROM KAYIPKART WITH(NOLOCK) WHERE KARTNO=?"_s, { kartNo });
            const QString stored = found.toString().trimmed();
            if (stored.isEmpty())
                return false;
            // The stored number is read as a number: a row of zeros marks no card. A number
            // that is not all digits is still a listed card.
            bool numeric = false;
            const qint64 value = stored.toLongLong(&numeric);
            if (numeric && value <= 0)
                return false;
            m_sdm.ShowMessageForm(
                kartNo + u" no'lu Kart Kayıp Kart Listesinde."_s + CRLF + u" Eklenemez."_s);
            return true;
        });
}

int TFDM::blockedCount(const QString &kartNo)
{
    return cardLookup(u"SELECT COUNT(*) FROM REZKISIVIRODORA V WITH(NOLOCK) "_s
                      u"INNER JOIN REZKISI K WITH(NOLOCK) ON K.REZKISIID=V.REZKISIID "_s
                      u"INNER JOIN RES R WITH(NOLOCK) ON R.KNO=K.KNO "_s
                      u"WHERE K.MKARTNO=? AND V.BLOKE=1 AND R.DURUM=?"_s,
        { kartNo, vp::park::FolyoAcik })
        .toInt();
}

bool TFDM::KartKontrolBloke(const QString &kartNo)
{
    return runCardCheck(
        { u"Bloke Kart Kontrol sırasında HATA oluştu"_s, u"Kart Bloke Kabul edildi."_s },
        u"Method = function TFDM.KartKontrolBloke ( aKartNo: String ): Boolean;"_s, [&] {
            if (blockedCount(kartNo) == 0)
                return false;
            m_sdm.ShowMessageForm(kartNo + u"no'lu Kart BLOKE Kart Listesinde"_s + CRLF
                + u"İşlem Yapılamaz."_s + CRLF + CRLF + u"Kart Sisteme Tanıtılmadı."_s);
            return true;
        });
}

bool TFDM::KartKontrolİçerde(const QString &kartNo, const QDate &date)
{
    return runCardCheck({ u"Kullanımdaki Kart Kontrol sırasında HATA oluştu"_s,
                            u"Kart Kullanımda Kabul edildi."_s },
        u"Method = function TFDM.KartKontrolİçerde ( aKartNo: String; aDate: TDateTime = 0 ): Boolean;"_s,
        [&] {
            const QDate day = date.isValid() ? date : m_sdm.ProgramDate();
            const QVariantList today { kartNo, day };
            // Two lookups, so that each goes through its own index.
            const bool inUse
                = cardLookup(
                      u"SELECT COUNT(*) FROM GIRISKART WITH(NOLOCK) WHERE KARTNO=? AND ILKTARIH=?"_s,
                      today)
                        .toInt()
                    > 0
                || cardLookup(
                       u"SELECT COUNT(*) FROM GIRISKART WITH(NOLOCK) WHERE GKARTNO=? AND ILKTARIH=?"_s,
                       today)
                        .toInt()
                    > 0;
            if (!inUse)
                return false;
            m_sdm.ShowMessageForm(kartNo + u" no'lu Kart Bugün Kullanımda."_s + CRLF
                + u"İşlem Yapılamaz."_s + CRLF + CRLF + u"Kart Sisteme Tanıtılmadı."_s);
            return true;
        });
}
