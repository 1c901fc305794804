/*
 * Moves e-invoice content between memory, files, Base64 text and zip archives, and turns envelope
 * codes and amounts into states and words. The longest path is UnzipInvoiceXmlText: it clears old
 * files, writes the received bytes under a temporary name, takes the first file entry out of that
 * archive and decodes it by the encoding its XML declaration names. Files and archives that cannot
 * be opened raise EfError with a text for the user. The code lookups run over the constant tables,
 * and the functions keep no state of their own between calls.
 */
#include "einvoice/util/efutils.h"

#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QUuid>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // clang-format off
constexpr int kLoadedCodes[] = {
    1000, 1100, 1190, 1200, 1210, 1220, 2001, 10017, 10019, 10021,
    10023, 10036, 10038, 10039, 10040, 10041, 10042, 10043, 10044, 10045,
    10046, 10047, 10048, 10049, 10050, 10051, 10052, 10053, 10064, 10066,
    10067, 10069, 10070, 10071, 10073, 10074, 10075, 10077, 10078, 10080,
    10081, 10086, 10087, 10089, 10098, 10099, 10101, 10102, 10103, 10105,
    10106, 10108, 10109, 10110, 10117, 10118, 10122, 10123, 10131, 10132,
    10133,
};
    // clang-format on

    // Codes after which the invoice may be sent again.
    // clang-format off
constexpr int kFailedCodes[] = {
    1110, 1111, 1120, 1130, 1131, 1132, 1133, 1140, 1141, 1142,
    1143, 1150, 1160, 1161, 1162, 1163, 1170, 1171, 1172, 1175,
    1176, 1177, 1180, 1181, 1195, 1215, 1230, 2000, 2002, 2003,
    2004, 2005, 2006, 3000, 10020, 10022, 10024, 10025, 10034, 10035,
    10037, 10054, 10055, 10056, 10057, 10058, 10059, 10060, 10061, 10062,
    10063, 10065, 10068, 10072, 10076, 10079, 10082, 10083, 10088, 10090,
    10091, 10092, 10093, 10094, 10095, 10096, 10097, 10100, 10107, 10115,
    10116, 10121, 10125, 10127, 10128, 10129, 10130, 10134, 10135,
};
    // clang-format on

    constexpr int kSentCodes[] = { 1300, 10084, 10085, 10104, 10120, 10126 };

    // One row of the text table. Lookup scans from the top, so the rows need no particular order,
    // but if a code were entered twice only its first text would be found.
    struct StatusText
    {
        int code;
        const char *text;
    };

    // The revenue administration's envelope codes (1000 to 3000) and an integrator's own (10001
    // on).
    // clang-format off
constexpr StatusText kStatusTexts[] = {
    { 1000, "ZARF_KUYRUGA_EKLENDI" },
    { 1100, "ZARF_ISLENIYOR" },
    { 1110, "ZIP_DOSYASI_DEGIL" },
    { 1111, "ZARF_ID_UZUNLUGU_GECERSIZ" },
    { 1120, "ZARF_ARSIVDEN_KOPYALANAMADI" },
    { 1130, "ZIP_ACILMADI" },
    { 1131, "ZIP_BIR_DOSYA_ICERMELI" },
    { 1132, "XML_DOSYASI_DEGIL" },
    { 1133, "ZARF_ID_VE_XML_DOSYASI_ADI_AYNI_OLMALI" },
    { 1140, "DOKUMAN_AYRISTIRILAMADI" },
    { 1141, "ZARF_ID_YOK" },
    { 1142, "ZARF_ID_VE_ZIP_DOSYASI_ADI_AYNI_OLMALI" },
    { 1143, "GECERSIZ_VERSIYON" },
    { 1150, "SCHEMATRON_KONTROL_SONUCU_HATALI" },
    { 1160, "XML_SEMA_KONTROLUNDEN_GECEMEDI" },
    { 1161, "IMZA_SAHIBI_TCKN_VKN_ALINAMADI" },
    { 1162, "IMZA_KAYDEDILEMEDI" },
    { 1163, "GONDERILEN_ZARF_SISTEMDE_DAHA_ONCE_KAYITLI_OLAN_BIR_FATURAYI_ICERMEKTEDIR" },
    { 1170, "YETKI_KONTROL_EDILEMEDI" },
    { 1171, "GONDERICI_BIRIM_YETKISI_YOK" },
    { 1172, "POSTA_KUTUSU_YETKISI_YOK" },
    { 1175, "IMZA_YETKISI_KONTROL_EDILEMEDI" },
    { 1176, "IMZA_SAHIBI_YETKISIZ" },
    { 1177, "GECERSIZ_IMZA" },
    { 1180, "ADRES_KONTROL_EDILEMEDI" },
    { 1181, "ADRES_BULUNAMADI" },
    { 1190, "SISTEM_YANITI_HAZIRLANAMADI" },
    { 1195, "SISTEM_HATASI" },
    { 1200, "ZARF_BASARIYLA_ISLENDI" },
    { 1210, "DOKUMAN_BULUNAN_ADRESE_GONDERILEMEDI" },
    { 1215, "DOKUMAN_GONDERIMI_BASARISIZ_TEKRAR_GONDERME_SONLANDI" },
    { 1220, "HEDEFTEN_SISTEM_YANITI_GELMEDI" },
    { 1230, "HEDEFTEN_SISTEM_YANITI_BASARISIZ_GELDI" },
    { 1300, "BASARIYLA_TAMAMLANDI" },
    { 2000, "OZET_DEGERLER_ESIT_DEGIL" },
    { 2001, "ZARF_ID_SISTEMDE_MEVCUT" },
    { 2002, "ZARF_ARSIVE_EKLENEMEDI" },
    { 2003, "ZARF_KUYRUGA_EKLENEMEDI" },
    { 2004, "ZARF_ID_BULUNAMADI" },
    { 2005, "SISTEM_HATASI" },
    { 2006, "GECERSIZ_ZARF_ADI" },
    { 3000, "KUYRUKTAN_OGE_OKUNAMADI" },
    { 10001, "KULLANICI_GIRISI_BASARILI" },
    { 10002, "KULLANICI_BULUNAMADI" },
    { 10003, "KULLANICI_HESABI_KILITLI" },
    { 10004, "KULLANICI_HESABI_PASIF" },
    { 10005, "KULLANICI_PAROLASI_HATALI" },
    { 10006, "KULLANICI_GIRISI_BASARISIZ" },
    { 10007, "KULLANICIADI_KULLANIMDA" },
    { 10008, "KULLANICI_SILME_HATASI" },
    { 10009, "KULLANICI_SILME_BASARILI" },
    { 10010, "KULLANICI_SILME_ONAY" },
    { 10011, "FORM_ZORUNLU_ALANLAR" },
    { 10012, "YETKI_DEVRI_SECINIZ" },
    { 10013, "GECERSIZ_EMAIL_FORMAT" },
    { 10014, "GECERSIZ_VKN_FORMAT" },
    { 10015, "GIB_VKN_KAYITLI_DEGIL" },
    { 10016, "GIB_VKN_UNVAN_UYUSMUYOR" },
    { 10017, "FATURA_KAYDI_BASARILI" },
    { 10018, "FATURA_TICARI_DEGIL" },
    { 10019, "FATURA_ONAY_BASARILI" },
    { 10020, "FATURA_ONAY_HATA" },
    { 10021, "FATURA_ONAYLI_DUZENLENEMEZ" },
    { 10022, "ZARF_BULUNAMADI" },
    { 10023, "ARSIVE_HAZIRLANIYOR" },
    { 10024, "KAYDETME_HATASI" },
    { 10025, "PAROLA_HATALI" },
    { 10026, "PAROLA_UYUSMUYOR" },
    { 10027, "PAROLA_GUNCELLENDI" },
    { 10028, "BILGI_GUNCELLEME_BASARILI" },
    { 10029, "KULLANCI_YETKISIZ" },
    { 10030, "VKN_KULLANIMDA" },
    { 10031, "NAME_KULLANIMDA" },
    { 10032, "ALIAS_KULLANIMDA" },
    { 10033, "MUSTERI_BASARIYLA_EKLENDI" },
    { 10034, "FATURA_SEMA_HATALI" },
    { 10035, "FATURA_SCHEMATRON_HATASI" },
    { 10036, "FATURA_ISLENIYOR" },
    { 10037, "SUNUCUYA_ERISIM_HATASI" },
    { 10038, "FATURA_KULLANICI_ONAYI_BEKLIYOR" },
    { 10039, "FATURA_KULLANICI_ONAYLADI" },
    { 10040, "ZARF_CONNECTORE_GONDERILDI" },
    { 10041, "FATURA_ZARFLANDI" },
    { 10042, "ZARF_GIB_GONDERILDI" },
    { 10043, "ZARF_HAZIR" },
    { 10044, "TICARI_FATURA_KABUL_RED_BEKLIYOR" },
    { 10045, "FATURA_GONDERIME_HAZIR" },
    { 10046, "GIB_ONAYI_BEKLIYOR" },
    { 10047, "FATURA_SEMA_KONTROL_BASARILI" },
    { 10048, "FATURA_SCHEMATRON_BASARILI" },
    { 10049, "FATURA_PORTAL_GONDERILDI" },
    { 10050, "FATURA_ERPYE_GONDERILDI" },
    { 10051, "FATURA_MUSTERI_IMZALADI" },
    { 10052, "FATURA_PORTAL_IMZALADI" },
    { 10053, "FATURA_XML_KONTROL_BASARILI" },
    { 10054, "FATURA_XML_KONTROL_BASARISIZ" },
    { 10055, "ZARF_ERP_ZIP_BIR_DOSYA_ICERMELI" },
    { 10056, "ZARF_ERP_ZIP_DOSYASI_DEGIL" },
    { 10057, "ZARF_ERP_ZIP_ACILMADI" },
    { 10058, "ZARF_ERP_ZARF_ID_VE_XML_DOSYASI_ADI_AYNI_OLMALI" },
    { 10059, "ZARF_ERP_XML_DOSYASI_DEGIL" },
    { 10060, "ZARF_ERP_ZARF_ID_UZUNLUGU_GECERSIZ" },
    { 10061, "ZARF_ERP_ZARF_ID_VE_ZIP_DOSYASI_ADI_AYNI_OLMALI" },
    { 10062, "ZARF_ERP_GECERSIZ_VERSIYON" },
    { 10063, "ZARF_ERP_DENEME_SAYISI_ASILDI" },
    { 10064, "ZARF_ERP_ISLENIYOR" },
    { 10065, "ZARF_ERP_IMZALAMA_HATASI" },
    { 10066, "ZARF_ERP_IMZALANDI" },
    { 10067, "ZARF_ERP_GONDERILIYOR" },
    { 10068, "ZARF_ERP_GONDERILEMEDI" },
    { 10069, "ZARF_ERP_GONDERILDI" },
    { 10070, "ZARF_PORTAL_GONDERILIYOR" },
    { 10071, "ZARF_PORTAL_GONDERILEMEDI" },
    { 10072, "ZARF_PORTAL_DENEME_SAYISI_ASILDI" },
    { 10073, "ZARF_PORTAL_GONDERILDI" },
    { 10074, "ZARF_GIB_GONDERILIYOR" },
    { 10075, "ZARF_GIB_GONDERILEMEDI" },
    { 10076, "ZARF_GIB_DENEME_SAYISI_ASILDI" },
    { 10077, "FATURA_PORTAL_GONDERILIYOR" },
    { 10078, "FATURA_PORTAL_GONDERILEMEDI" },
    { 10079, "FATURA_PORTAL_DENEME_SAYISI_ASILDI" },
    { 10080, "ZARF_ERP_GERI_GONDERILIYOR" },
    { 10081, "ZARF_ERP_GERI_GONDERILEMEDI" },
    { 10082, "ZARF_ERP_GERI_GONDERILDI" },
    { 10083, "ZARF_ERP_GONDERME_DENEME_SAYISI_ASILDI" },
    { 10084, "TICARI_FATURA_KABUL" },
    { 10085, "TICARI_FATURA_RED" },
    { 10086, "UYGULAMA_YANITI_GONDERILDI" },
    { 10087, "UYGULAMA_YANITI_HAZIRLANIYOR" },
    { 10088, "ZARF_FATURA_HATALI_IMZA" },
    { 10089, "ZARF_GIB_KUYRUGA_EKLENDI" },
    { 10090, "ZARF_GIB_ZIP_DOSYASI_DEGIL" },
    { 10091, "ZARF_GIB_ZIP_ACILMADI" },
    { 10092, "ZARF_GIB_ZARF_ID_VE_XML_DOSYASI_ADI_AYNI_OLMALI" },
    { 10093, "ZARF_GIB_XML_DOSYASI_DEGIL" },
    { 10094, "ZARF_GIB_ZARF_ID_UZUNLUGU_GECERSIZ" },
    { 10095, "ZARF_GIB_ZARF_ID_VE_ZIP_DOSYASI_ADI_AYNI_OLMALI" },
    { 10096, "ZARF_GIB_GECERSIZ_VERSIYON" },
    { 10097, "ZARF_GIB_ZIP_BIR_DOSYA_ICERMELI" },
    { 10098, "PORTAL_SISTEM_HATASI" },
    { 10099, "DOKUMAN_GIB_GONDERILDI" },
    { 10100, "GONDERILECEK_DOKUMAN_BULUNAMADI" },
    { 10101, "KABUL_CEVABI_GIB_GONDERILIYOR" },
    { 10102, "RED_CEVABI_GIB_GONDERILIYOR" },
    { 10103, "IADE_CEVABI_GIB_GONDERILIYOR" },
    { 10104, "GIB_UYGULAMA_YANIT_GELDI" },
    { 10105, "UYGULAMA_YANITI_IMZALANDI" },
    { 10106, "SISTEM_YANIT_GONDERILDI" },
    { 10107, "SISTEM_YANIT_GONDERILEMEDI" },
    { 10108, "KULLANICI_ACMA_ZARF_KS_IMZALADI" },
    { 10109, "KULLANICI_ACMA_ZARF_MUSTERI_IMZALADI" },
    { 10110, "KULLANICI_IPTAL_ZARF_KS_IMZALADI" },
    { 10111, "SAP_DOKUMAN_CONVERT_EDILIYOR" },
    { 10112, "SAP_DOKUMAN_CONVERT_EDILDI" },
    { 10113, "UBL_TR_DONUSTURME_HATASI" },
    { 10114, "ERP_SISTEM_YANIT_GONDERILEMEDI" },
    { 10115, "IMZA_BULUNAMADI" },
    { 10116, "PORTAL_FATURA_IPTAL" },
    { 10117, "PORTAL_IPTAL_GONDERILDI" },
    { 10118, "FATURA_GUNCELLENDI" },
    { 10119, "ERP_HEDEF_BULUNAMADI" },
    { 10120, "UYGULAMA_YANITI_BASARIYLA_ILETILDI" },
    { 10121, "UYGULAMA_YANITI_GONDERIMI_BASARISIZ" },
    { 10122, "ERP_ZARF_ID_SISTEMDE_MEVCUT" },
    { 10123, "FATURA_TEKIL_NO_SISTEMDE_MEVCUT" },
    { 10124, "FATURA_TICARI_FATURA_DEGIL" },
    { 10125, "FATURA_SISTEMDE_BULUNAMADI" },
    { 10126, "TICARI_FATURA_IADE" },
    { 10127, "ALICI_GONDERICI_AYNI_OLAMAZ" },
    { 10128, "GIB_DOKUMAN_HATALI" },
    { 10129, "ERP_DOKUMAN_HATALI" },
    { 10130, "PORTAL_DOKUMAN_HATALI" },
    { 10131, "ZARF_GIB_GERI_GONDERILDI" },
    { 10132, "ZARF_PORTAL_ISLENIYOR" },
    { 10133, "ZARF_GIB_ISLENIYOR" },
    { 10134, "FATURA_ADRES_BULUNAMADI" },
    { 10135, "FATURA_SCHEMATRON_KONTROL_BASARISIZ" },
};
    // clang-format on

    template <std::size_t N> bool contains(const int (&codes)[N], int code)
    {
        return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
    }

    // Discards rather than closes, so an exception on the way drops the pending changes instead of
    // writing a half-built archive. For archives opened only for reading it just frees the handle.
    struct ZipCloser
    {
        void operator()(zip_t *archive) const { zip_discard(archive); }
    };
    using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

    // Used when zip_open fails: there is no archive to ask for its message then, only the bare
    // code. The text is copied into a QString before zip_error_fini releases the error it belongs
    // to.
    QString zipErrorText(int code)
    {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return text;
    }

    // Decodes an XML text in the encoding its declaration names; fails on text that is not XML.
    QString xmlText(const QByteArray &bytes)
    {
        QXmlStreamReader reader(bytes);
        QString encoding;
        // Reads to the end and not just to the declaration, because this pass is also the check
        // that the whole text is well-formed. The encoding is picked up on the way, and the
        // content itself is decoded afterwards from the original bytes.
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartDocument())
                encoding = reader.documentEncoding().toString();
        }
        if (reader.hasError())
            throw EfError(u"XML belgesi okunamadı: "_s + reader.errorString());
        // Text without a declared encoding is taken as UTF-8, and so is text that names an
        // encoding the decoder does not know.
        QStringDecoder decoder(encoding.isEmpty() ? "UTF-8" : encoding.toLatin1().constData());
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringDecoder::Utf8);
        QString text = decoder(bytes);
        // A byte order mark left at the front would otherwise end up inside the joined result of
        // UnzipInvoiceXmlText.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }

    // Indexed by the digit itself. Entry 0 is empty, so a zero digit adds no word and groupWords
    // needs no test for it.
    const QStringView kOnes[]
        = { u"", u"Bir", u"İki", u"Üç", u"Dört", u"Beş", u"Altı", u"Yedi", u"Sekiz", u"Dokuz" };
    const QStringView kTens[] = { u"", u"On", u"Yirmi", u"Otuz", u"Kırk", u"Elli", u"Altmış",
        u"Yetmiş", u"Seksen", u"Doksan" };

    // Spells one group of exactly three digits, leading zeros included; a shorter view would be
    // indexed past its end. "250" gives "İkiYüzElli", "007" gives "Yedi" and "000" gives an empty
    // string.
    QString groupWords(QStringView digits)
    {
        const int h = digits[0].digitValue();
        const int t = digits[1].digitValue();
        const int o = digits[2].digitValue();
        QString words;
        // One hundred is plain "Yüz" in Turkish, without "Bir" before it, so 1 is handled apart
        // from 2 to 9.
        if (h == 1)
            words += u"Yüz"_s;
        else if (h > 1)
            words += kOnes[h].toString() + u"Yüz"_s;
        words += kTens[t];
        words += kOnes[o];
        return words;
    }

} // namespace

QString NewGuidString() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QString StreamMD5Hex(QIODevice &stream)
{
    // Hashing reads the device, which must already be open, and leaves it at its end. A caller
    // that wants the content afterwards has to seek back first.
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&stream);
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

QByteArray LoadFileBytes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EfError(u"Dosya açılamadı: "_s + fileName + u" ("_s + file.errorString() + u')');
    return file.readAll();
}

void SaveBytesToFile(const QByteArray &bytes, const QString &fileName)
{
    QFile file(fileName);
    // A short write counts as a failure just as a failed open does. The old content is already
    // gone by then, since opening truncates the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw EfError(u"Dosya yazılamadı: "_s + fileName + u" ("_s + file.errorString() + u')');
}

void SaveBase64BytesToFile(const QByteArray &base64, const QString &fileName)
{
    // The default decoding skips characters outside the Base64 alphabet, so text broken into lines
    // by Base64Lines can be passed as it is.
    SaveBytesToFile(QByteArray::fromBase64(base64), fileName);
}

QString Base64Lines(const QByteArray &bytes)
{
    const QByteArray plain = bytes.toBase64();
    QString text;
    // Room for the digits and two characters per full line, so that appending need not reallocate.
    // 80 digits hold one full line and reserve 80 + 2 + 2 = 84, of which 82 are used.
    text.reserve(plain.size() + plain.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < plain.size(); i += 76) {
        const QByteArray line = plain.mid(i, 76);
        text += QString::fromLatin1(line);
        // Only a full line gets a break, and the last one is no exception. 57 bytes make exactly
        // 76 characters and end in CR LF; 58 bytes make 80, which gives one full line with its
        // break and four characters without. Empty input gives empty text.
        if (line.size() == 76)
            text += u"\r\n"_s;
    }
    return text;
}

QString FileToBase64(const QString &fileName) { return Base64Lines(LoadFileBytes(fileName)); }

// Lets QTemporaryFile find a free random name, then swaps the extension. The returned name has no
// file behind it: the caller creates the file and is responsible for deleting it.
QString TempFileNameWithExt(const QString &extension)
{
    const QString folder = efTempFolder();
    QString ext = extension;
    if (!ext.isEmpty() && !ext.startsWith(u'.'))
        ext.prepend(u'.');
    for (;;) {
        QTemporaryFile probe(folder + u"~~XXXXXX.tmp"_s);
        // The probe is deleted by hand below, at the point where the order matters, and not by the
        // destructor.
        probe.setAutoRemove(false);
        if (!probe.open())
            throw EfError(u"Geçici dosya oluşturulamadı: "_s + folder);
        const QString created = probe.fileName();
        probe.close();
        // Must come before the existence check. With the extension "tmp" the final name is the
        // probe's own, and a probe still on disk would make each round reject its name.
        QFile::remove(created);
        const QFileInfo info(created);
        // Replaces only the last suffix: "~~abcdef.tmp" with ".zip" becomes "~~abcdef.zip", and
        // with an empty extension just "~~abcdef".
        const QString name = info.path() + u'/' + info.completeBaseName() + ext;
        // The probe showed only that the .tmp name was free. If the name with the wanted extension
        // is taken, the loop starts again with a new random one.
        if (!QFileInfo::exists(name))
            return name;
    }
}

void DeleteFilesByMask(const QString &folder, const QString &mask)
{
    // Masks match without regard to letter case, as they always have for these folders.
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask),
        QRegularExpression::CaseInsensitiveOption);
    QDir dir(QDir::fromNativeSeparators(folder));
    // The names are listed before anything is deleted, so the deletions do not disturb the loop.
    // Hidden and system files have to be asked for, as entryList leaves them out otherwise. A
    // folder that does not exist gives an empty list and nothing happens.
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &file : files) {
        // The converted wildcard is anchored at both ends, so it has to cover the whole name:
        // "Fatura_*.xml" takes "fatura_12.XML" but leaves "EskiFatura_12.xml". A file that cannot
        // be removed stays, and the loop goes on.
        if (pattern.match(file).hasMatch())
            dir.remove(file);
    }
}

void ZipStreamToFile(const QString &archiveFileName, const QString &entryName, QIODevice &stream)
{
    // A device that was just written to stands at its end, and reading from there would give an
    // empty entry. Sequential devices cannot seek, so they are read from where they stand.
    if (!stream.isSequential())
        stream.seek(0);
    // libzip does not copy this buffer and reads it only in zip_close, so it has to stay alive and
    // unchanged until then. It is declared before the archive handle and therefore outlives it.
    const QByteArray data = stream.readAll();
    QFile::remove(archiveFileName);
    int error = 0;
    ZipHandle archive(zip_open(
        QFile::encodeName(archiveFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive)
        throw EfError(u"Zip dosyası oluşturulamadı: "_s + archiveFileName + u" ("_s
            + zipErrorText(error) + u')');
    // The last argument 0 tells libzip not to free the buffer, which belongs to the QByteArray.
    zip_source_t *source
        = zip_source_buffer(archive.get(), data.constData(), zip_uint64_t(data.size()), 0);
    const zip_int64_t index = source ? zip_file_add(archive.get(), entryName.toUtf8().constData(),
                                  source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
                                     : -1;
    if (index < 0) {
        // zip_file_add takes over the source only when it succeeds. After a failure it is still
        // ours and has to be freed here; after a success, freeing it would release it twice.
        if (source)
            zip_source_free(source);
        throw EfError(u"Zip dosyasına eklenemedi: "_s + entryName + u" ("_s
            + QString::fromUtf8(zip_strerror(archive.get())) + u')');
    }
    // Stores DOS attributes for the entry in place of the Unix ones that libzip sets by default.
    constexpr zip_uint32_t kDosArchiveAttribute = 0x20;
    zip_file_set_external_attributes(
        archive.get(), zip_uint64_t(index), 0, ZIP_OPSYS_DOS, kDosArchiveAttribute);
    // This is where the file is really compressed and written; the calls before it only record
    // what to do. On success zip_close also frees the archive, so the handle must let go of it
    // without discarding. On failure the archive stays valid, which allows its error text to be
    // read before the handle discards it.
    if (zip_close(archive.get()) != 0)
        throw EfError(u"Zip dosyası yazılamadı: "_s + archiveFileName + u" ("_s
            + QString::fromUtf8(zip_strerror(archive.get())) + u')');
    (void)archive.release();
}

// Stops at the first entry that is a file, so the list has one element at the most. An archive
// that cannot be opened raises an error, while one without file entries gives an empty list.
QList<QByteArray> UnzipToStreams(const QString &archiveFileName)
{
    int error = 0;
    ZipHandle archive(zip_open(QFile::encodeName(archiveFileName).constData(), ZIP_RDONLY, &error));
    if (!archive)
        throw EfError(
            u"Zip dosyası açılamadı: "_s + archiveFileName + u" ("_s + zipErrorText(error) + u')');
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // An entry whose details cannot be read is skipped, unlike one whose content cannot be
        // read, which raises an error.
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0)
            continue;
        const QByteArray name(st.name);
        // Zip archives mark folders by a trailing slash. With "belge/" followed by "belge/a.xml",
        // the second entry is the one returned.
        if (name.endsWith('/'))
            continue;
        zip_file_t *file = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        if (!file)
            throw EfError(u"Zip dosyası okunamadı: "_s + archiveFileName + u" ("_s
                + QString::fromUtf8(zip_strerror(archive.get())) + u')');
        QByteArray content;
        char buffer[16384];
        zip_int64_t n;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            content.append(buffer, qsizetype(n));
        // zip_fread gives 0 at the end of the entry and a negative number on an error, and both
        // end the loop. The outcome is kept so that the entry can be closed before the throw,
        // since no handle class closes it.
        const bool failed = n < 0;
        zip_fclose(file);
        if (failed)
            throw EfError(u"Zip dosyası okunamadı: "_s + archiveFileName);
        return { content };
    }
    return {};
}

// Same walk as UnzipToStreams, but it goes on to the last entry. One unreadable file raises an
// error for the whole archive, so the caller does not get a partial list.
QList<QByteArray> UnzipAllToStreams(const QString &archiveFileName)
{
    int error = 0;
    ZipHandle archive(zip_open(QFile::encodeName(archiveFileName).constData(), ZIP_RDONLY, &error));
    if (!archive)
        throw EfError(
            u"Zip dosyası açılamadı: "_s + archiveFileName + u" ("_s + zipErrorText(error) + u')');
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    QList<QByteArray> contents;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0)
            continue;
        const QByteArray name(st.name);
        if (name.endsWith('/'))
            continue;
        zip_file_t *file = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        if (!file)
            throw EfError(u"Zip dosyası okunamadı: "_s + archiveFileName + u" ("_s
                + QString::fromUtf8(zip_strerror(archive.get())) + u')');
        QByteArray content;
        char buffer[16384];
        zip_int64_t n;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            content.append(buffer, qsizetype(n));
        const bool failed = n < 0;
        zip_fclose(file);
        if (failed)
            throw EfError(u"Zip dosyası okunamadı: "_s + archiveFileName);
        // An empty file still adds an empty element, so the list has one element for each file
        // that was read. The names are not returned; only the order links contents to entries.
        contents.append(content);
    }
    return contents;
}

QString UnzipInvoiceXmlText(const QByteArray &zipBytes)
{
    // Happens before the bytes are looked at, so the old files are gone even when the archive
    // turns out to be unreadable.
    DeleteFilesByMask(efProgramFolder() + u"Actions_EFatura/"_s, u"Fatura_*.xml"_s);
    const QString archive = TempFileNameWithExt(u".zip"_s);
    // Set up before the file is written, so the temporary archive is removed on each way out,
    // including errors from writing, unzipping or decoding. UnzipToStreams has closed the archive
    // by then.
    const auto remover = qScopeGuard([archive] { QFile::remove(archive); });
    SaveBytesToFile(zipBytes, archive);
    QString result;
    // UnzipToStreams hands over at most one content, so the result is one text with CR LF after
    // it, or empty when the archive holds no file.
    for (const QByteArray &content : UnzipToStreams(archive))
        result += xmlText(content) + u"\r\n"_s;
    return result;
}

TEFaturaDurum EnvelopeStatusToDurum(int code)
{
    // Has to come before the tables: 10084 and 10085 are also in kSentCodes, and without these
    // cases an accepted or rejected invoice would be reported as merely sent.
    switch (code) {
    case 10085:
        return TEFaturaDurum::efdrmRedEdildi;
    case 10084:
        return TEFaturaDurum::efdrmKabulEdildi;
    case 10124:
        return TEFaturaDurum::efdrmGönderildi;
    default:
        break;
    }
    // The three tables share no code, so the order of these tests does not affect the result. A
    // code added to two of them would take the state of the one tested first.
    if (contains(kLoadedCodes, code))
        return TEFaturaDurum::efdrmYüklendi;
    if (contains(kFailedCodes, code))
        return TEFaturaDurum::efdrmBeklemede;
    if (contains(kSentCodes, code))
        return TEFaturaDurum::efdrmGönderildi;
    // Reached by unknown codes and by those that have a text but are in none of the tables, such
    // as 10001.
    return TEFaturaDurum::efdrmNormal;
}

QString EnvelopeStatusText(int code)
{
    const auto it = std::find_if(std::begin(kStatusTexts), std::end(kStatusTexts),
        [code](const StatusText &s) { return s.code == code; });
    // A code outside the table is no error: 999 gives "Bilinmeyen hata! 999", which keeps the
    // number visible to the user.
    if (it == std::end(kStatusTexts))
        return u"Bilinmeyen hata! "_s + QString::number(code);
    return QString::fromLatin1(it->text);
}

int envelopeStatusTextCount() { return int(std::size(kStatusTexts)); }

QString NumberToTurkishWords(double number)
{
    // Written as a negated comparison so that NaN, for which each comparison is false, also gives
    // an empty text.
    if (!(number > 0))
        return QString();
    char buffer[400];
    // Rounds to a whole number, so 1250.75 is spelled as 1251. A caller that spells the fraction
    // separately has to cut it off first. 0.4 becomes "0" and ends as an empty text.
    std::snprintf(buffer, sizeof buffer, "%.0f", number);
    // Padding to fifteen digits gives five groups of three at fixed positions: 1250 becomes
    // "000000000001250", with "001" as thousands and "250" as units. The views below point into
    // this string, so it must outlive them.
    const QString digits = (QString(15, u'0') + QString::fromLatin1(buffer)).right(15);
    const QStringView all(digits);
    const QStringView trillions = all.sliced(0, 3), billions = all.sliced(3, 3),
                      millions = all.sliced(6, 3), thousands = all.sliced(9, 3),
                      units = all.sliced(12, 3);
    // Built from the right: each larger group is put in front of what is there, and a zero group
    // is left out with its scale word. 2001000 starts empty, becomes "Bin" and then
    // "İkiMilyonBin".
    QString result = groupWords(units);
    // One thousand is "Bin" and not "BirBin", so 1250 gives "BinİkiYüzElli". The larger scales
    // keep the "Bir", as in "BirMilyon", and need no such case.
    if (thousands != u"000")
        result.prepend(thousands == u"001" ? u"Bin"_s : groupWords(thousands) + u"Bin"_s);
    if (millions != u"000")
        result.prepend(groupWords(millions) + u"Milyon"_s);
    if (billions != u"000")
        result.prepend(groupWords(billions) + u"Milyar"_s);
    if (trillions != u"000")
        result.prepend(groupWords(trillions) + u"Trilyon"_s);
    return result;
}

} // namespace vp
