/*
 * Cleans and totals the data of an e-invoice and turns the invoice into files for a style-sheet
 * preview. A fresh preview builds the UBL text from the current fields, while one from the log
 * takes a stored style sheet, or the stored XML as well, found by UUID. Both paths put a
 * style-sheet instruction before the XML, check the result and write it as inv.xml in the program
 * folder, so each preview replaces the last. Window, history and log lookup are reached through
 * the shared hooks, which must be set first; otherwise these operations throw EfError.
 */
#include "einvoice/model/teffatura.h"

#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "einvoice/xml/appresponsewriter.h"
#include "einvoice/xml/ublinvoicewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QXmlStreamReader>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp {

bool XsltSubeBazli = false;

// The one hook set of the process, created on the first call. Callers get a reference, so an
// assignment through it is seen by every invoice.
EfInvoiceHooks &efInvoiceHooks()
{
    static EfInvoiceHooks hooks;
    return hooks;
}

namespace {

    QString readUtf8File(const QString &fileName)
    {
        QString text = QString::fromUtf8(LoadFileBytes(fileName));
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }

    void writeUtf8File(const QString &fileName, const QString &text)
    {
        SaveBytesToFile(text.toUtf8(), fileName);
    }

    // Files that the engine names in Windows letter case ("Default.xslt") are found without regard
    // to case.
    QString findInFolder(const QString &folder, const QString &name)
    {
        // The folder is joined as it stands, so it must end with a separator.
        const QString exact = folder + name;
        if (QFileInfo::exists(exact))
            return exact;
        // QDir name filters ignore case unless told otherwise, so "Default.xslt" also finds
        // "default.xslt". With no match the exact path comes back, and callers have to test
        // whether it exists.
        const QStringList matches = QDir(folder).entryList({ name }, QDir::Files);
        return matches.isEmpty() ? exact : folder + matches.first();
    }

    void checkWellFormed(const QString &text)
    {
        if (text.isEmpty())
            throw EfError(u"Önizleme için XML belgesi oluşturulamadı: belge boş."_s);
        QXmlStreamReader reader(text);
        // Errors surface only as the tokens are read, so the whole text is walked; atEnd() also
        // turns true on an error, which ends the loop for input such as "<a><b></a>".
        while (!reader.atEnd())
            reader.readNext();
        if (reader.hasError())
            throw EfError(u"Önizleme XML belgesi okunamadı: "_s + reader.errorString());
    }

} // namespace

} // namespace vp

using namespace vp;

void TEFFirmaBilgi::setVergiNosu(const QString &value)
{
    m_vergiNosu = value;
    // Blanks go from every position, not just the ends: "123 456 7890" becomes "1234567890".
    m_vergiNosu.remove(u' ');
}

void TEFFirmaBilgi::AddFirmaOzel(const QString &schemeID, const QString &value)
{
    FirmaOzelListesi.append({ schemeID, value });
}

QString TEFFirmaBilgi::AdresText() const
{
    QString text;
    // An empty part drops its label too: street "Lale" with building number "5" gives "Lale BİNA
    // NO:5 ", including the last blank.
    const auto add = [&text](const QString &prefix, const QString &value) {
        if (!value.isEmpty())
            text += prefix + value + u' ';
    };
    add(QString(), Bolge);
    add(QString(), Cadde);
    add(QString(), Bina);
    add(u"BİNA NO:"_s, BinaNo);
    add(u"KAPI NO :"_s, KapiNo);
    add(u"PK:"_s, PostaKodu);
    return text;
}

QString TEFFirmaBilgi::SehirIlceText() const { return Sehir + u'/' + Ilce; }

// The result points into KdvDagilim, so it must not be kept across adding or removing entries.
const TEFKdvDetay *TEFFaturaDetay::FindKdvDetay(QStringView kodu) const
{
    for (const TEFKdvDetay &entry : KdvDagilim) {
        if (entry.Kodu == kodu)
            return &entry;
    }
    return nullptr;
}

TEFKdvDetay *TEFFaturaDetay::FindKdvDetay(QStringView kodu)
{
    return const_cast<TEFKdvDetay *>(std::as_const(*this).FindKdvDetay(kodu));
}

QString TEFFaturaDetay::BirimKodu() const { return isValid(Birim) ? unitName(Birim) : u"NIU"_s; }

int TEFFaturaDetay::BirimFromText(const QString &text)
{
    // The two special spellings are matched without regard to case or outer blanks; any other text
    // goes to unitFromName unchanged.
    const QString key = text.toUpper().trimmed();
    if (key == u"ADET")
        return static_cast<int>(unitOf(u"NIU"));
    if (key == u"PK")
        return static_cast<int>(unitOf(u"PK"));
    return unitFromName(text);
}

TEFFatura::TEFFatura() { m_yanit.Fatura = this; }

void TEFFatura::setUUID(const QString &value)
{
    m_uuid = value;
    m_uuid.remove(u'{');
    m_uuid.remove(u'}');
}

// Returns the new line count, so the first line yields 1 and its index is one less.
int TEFFatura::AddFaturaDetay(TEFFaturaDetay line)
{
    m_detaylar.append(std::move(line));
    return int(m_detaylar.size());
}

int TEFFatura::AddFaturaIrsaliye(TEFFaturaIrsaliye reference)
{
    m_irsaliyeler.append(std::move(reference));
    return int(m_irsaliyeler.size());
}

void TEFFatura::AddFaturaEki(const QString &dosyaAdi, const QString &mimeTipi)
{
    m_ekler.append({ dosyaAdi, mimeTipi });
}

TEF_ArrayOfKdvDetay TEFFatura::KdvDetay() const
{
    // An assigned list wins even when it is empty; the lines are then not consulted.
    if (m_kdvDetay)
        return *m_kdvDetay;
    TEF_ArrayOfKdvDetay result;
    QList<QString> keys;
    for (const TEFFaturaDetay &line : m_detaylar) {
        for (const TEFKdvDetay &entry : line.KdvDagilim) {
            // Entries merge only when both rate and code agree. With code A, tax 10 on 50 and tax
            // 20 on 100 at rate 20 become one subtotal of 30 on 150, while an entry at rate 10
            // starts its own.
            const QString key = QString::number(entry.KdvOran, 'g', QLocale::FloatingPointShortest)
                + u'-' + entry.Kodu;
            // keys and result grow together, so a key's position is also its subtotal's index.
            // Name, withholding and exemption texts come from the first entry of the group.
            qsizetype pos = keys.indexOf(key);
            if (pos < 0) {
                pos = keys.size();
                keys.append(key);
                TEFKdvDetay subtotal;
                subtotal.KdvOran = entry.KdvOran;
                subtotal.Kodu = entry.Kodu;
                subtotal.Adi = entry.Adi;
                subtotal.Tevkifat = entry.Tevkifat;
                subtotal.KdvsizlikNedeni = entry.KdvsizlikNedeni;
                subtotal.KdvsizlikKodu = entry.KdvsizlikKodu;
                // Withholding subtotals get 0 but still take up a position, so numbers can skip:
                // normal, withholding, normal gives 1, 0, 3.
                subtotal.SiraNo = entry.Tevkifat == 0 ? int(pos) + 1 : 0;
                result.append(subtotal);
            }
            result[pos].KdvTutar += entry.KdvTutar;
            result[pos].Tutar += entry.Tutar;
        }
    }
    return result;
}

QString TEFFatura::Yaziyla() const
{
    double lira = std::trunc(GenelToplam);
    // Halves go to the even number (the default rounding mode).
    double kurus = std::nearbyint((GenelToplam - lira) * 100.0);
    // Rounding can fill a whole lira: 9.999 gives 99.9, rounded to 100, which must carry to 10
    // lira and no kuruş.
    if (kurus == 100) {
        kurus = 0;
        lira += 1;
    }
    QString text = NumberToTurkishWords(lira) + u" TL"_s;
    if (kurus > 0)
        text += u'-' + NumberToTurkishWords(kurus) + u" KR"_s;
    text = text.trimmed();
    // Turkish rules are needed here, since "i" must become "İ" rather than "I".
    if (!text.isEmpty())
        text.replace(0, 1, QLocale(QLocale::Turkish).toUpper(text.left(1)));
    return text;
}

QString TEFFatura::DovizKodu() const { return isValid(Doviz) ? dovizName(Doviz) : u"TRY"_s; }

QString TEFFatura::FaturaTipiText() const { return enumName(FaturaTipi); }

QString TEFFatura::FaturaTuruText() const { return enumName(FaturaTuru); }

QString TEFFatura::KaynakDovizText() const { return dovizName(KaynakDoviz); }

int TEFFatura::DovizFromText(const QString &text)
{
    static const QStringList lira { u"₺"_s, u"TL"_s, u"TR"_s, u"TRL"_s, u"YTL"_s };
    static const QStringList euro { u"€"_s, u"EURO"_s };
    // Older and informal lira names are caught before the enumeration lookup; case is ignored, but
    // blanks around the text are not removed.
    if (lira.contains(text, Qt::CaseInsensitive))
        return static_cast<int>(TEFDovizCins::TRL);
    if (euro.contains(text, Qt::CaseInsensitive))
        return static_cast<int>(TEFDovizCins::EUR);
    return dovizFromName(text);
}

EfXmlDocument TEFFatura::UblDocument(bool withExtensions, bool eArsivReference) const
{
    return BuildUblInvoice(*this, withExtensions, eArsivReference);
}

EfXmlDocument TEFFatura::ApplicationResponseDocument() const
{
    return BuildApplicationResponse(*this);
}

// Yields a full path. With EDevletDurum 2, delivery by MAIL and branch sheets on for SubeId 7, the
// name is "defaultarsive7.xslt".
QString TEFFatura::DefaultXsltFileName() const
{
    QString name = efProgramFolder() + u"default"_s;
    if (EDevletDurum == 2) {
        name += u"arsiv"_s;
        if (IletimYontemi == u"MAIL")
            name += u'e';
    }
    if (XsltSubeBazli)
        name += QString::number(SubeId);
    return name + u".xslt"_s;
}

QString TEFFatura::previewHeader(const QString &href, const char *lineEnd) const
{
    const QString end = QString::fromLatin1(lineEnd);
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s + end
        + u"<?xml-stylesheet type=\"text/xsl\" href=\""_s + href + u"\"?>"_s + end;
}

// Gives a bare file name, which the preview resolves beside inv.xml in the same folder. Unlike
// DefaultXsltFileName, it returns an empty text when EDevletDurum is neither 1 nor 2.
QString TEFFatura::defaultPreviewSheet() const
{
    const QString branch = XsltSubeBazli ? QString::number(SubeId) : QString();
    if (EDevletDurum == 1)
        return u"default"_s + branch + u".xslt"_s;
    if (EDevletDurum == 2)
        return (IletimYontemi == u"MAIL" ? u"defaultarsive"_s : u"defaultarsiv"_s) + branch
            + u".xslt"_s;
    return QString();
}

void TEFFatura::ensureDefaultAlis() const
{
    const QString folder = efProgramFolder();
    const QString alis = findInFolder(folder, u"DefaultAlis.xslt"_s);
    // The purchase sheet is created from the general one only while it is absent, so an adapted
    // copy is kept.
    if (!QFileInfo::exists(alis))
        QFile::copy(findInFolder(folder, u"Default.xslt"_s), folder + u"DefaultAlis.xslt"_s);
}

QString TEFFatura::BuildPreviewFile()
{
    const QString folder = efProgramFolder();
    const QString ubl = UblDocument().text();
    QString href;
    // The invoice's own sheet comes first, then the purchase sheet, then the default for its
    // state.
    if (!XSLT.isEmpty()) {
        href = folder + u"tmp.xslt"_s;
        SaveXsltFile(href);
    } else if (FaturaTipi == TEFFaturaTip::ALIS) {
        ensureDefaultAlis();
        href = u"DefaultAlis.xslt"_s;
    } else {
        href = defaultPreviewSheet();
    }
    // Without a style sheet there is nothing to show; the empty text fails like any unreadable one.
    const QString text = href.isEmpty() ? QString() : previewHeader(href, "\r") + ubl;
    // The check comes before the writes, so a failure leaves the previous inv.xml in place.
    // invo.xml receives the same invoice without the preview header.
    checkWellFormed(text);
    writeUtf8File(folder + u"inv.xml"_s, text);
    writeUtf8File(folder + u"invo.xml"_s, ubl);
    return u"inv.xml"_s;
}

QString TEFFatura::buildPreviewFromTexts(QString xml, const QString &xslt)
{
    const QString folder = efProgramFolder();
    QString text;
    if (!xslt.isEmpty()) {
        const qsizetype start = xml.indexOf(u"<fatura>");
        // Whatever precedes the root is cut, because an XML declaration may stand only at the very
        // start and the header brings its own. Text that already starts with the root, or has no
        // such root, stays whole.
        if (start > 0)
            xml = xml.sliced(start);
        writeUtf8File(folder + u"tmp.xslt"_s, xslt);
        writeUtf8File(folder + u"tmp.xml"_s, xml);
        text = previewHeader(folder + u"tmp.xslt"_s, "\r") + xml;
    } else if (FaturaTipi == TEFFaturaTip::ALIS) {
        ensureDefaultAlis();
        if (xml.contains(u"<?xml")) {
            const qsizetype end = xml.indexOf(u"?>");
            // The 2 steps over "?>" itself, so only what follows the declaration is joined to the
            // new header.
            if (end >= 0)
                xml = xml.sliced(end + 2);
        }
        text = previewHeader(u"defaultalis.xslt"_s, "\r\n") + xml;
    } else {
        const QString sheet = defaultPreviewSheet();
        if (!sheet.isEmpty())
            text = previewHeader(sheet, "\r") + xml;
    }
    checkWellFormed(text);
    writeUtf8File(folder + u"inv.xml"_s, text);
    return u"inv.xml"_s;
}

void TEFFatura::ShowPreview()
{
    // The files are written before the hook is checked, so they exist even when no window can
    // open.
    const QString file = BuildPreviewFile();
    const auto &hook = efInvoiceHooks().showPreview;
    if (!hook)
        throw EfError(u"E-fatura önizleme penceresi bu kurulumda açılamıyor."_s);
    hook(efProgramFolder() + file);
}

void TEFFatura::PreviewFromLog(bool useStoredXml)
{
    const auto &readLog = efInvoiceHooks().readLog;
    if (!readLog)
        throw EfError(u"E-fatura kayıtları bu kurulumda okunamıyor."_s);
    const auto stored = readLog(UUID());
    // An invoice without a log entry is previewed from its current fields, whatever useStoredXml
    // says.
    if (!stored) {
        ShowPreview();
        return;
    }
    if (!useStoredXml) {
        // The stored sheet replaces the invoice's own and stays set after the preview; the XML is
        // built anew. An empty stored sheet leads to the default choice.
        XSLT = stored->second;
        ShowPreview();
        return;
    }
    const QString file = buildPreviewFromTexts(stored->first, stored->second);
    const auto &show = efInvoiceHooks().showPreview;
    if (!show)
        throw EfError(u"E-fatura önizleme penceresi bu kurulumda açılamıyor."_s);
    show(efProgramFolder() + file);
}

void TEFFatura::ShowLog() const
{
    const auto &hook = efInvoiceHooks().showLog;
    if (!hook)
        throw EfError(u"E-fatura geçmişi bu kurulumda gösterilemiyor."_s);
    hook(UUID());
}

void TEFFatura::LoadXsltFile(const QString &fileName) { XSLT = readUtf8File(fileName); }

void TEFFatura::SaveXsltFile(const QString &fileName) const
{
    // An empty sheet writes nothing and leaves an existing file as it was. Trimming matters
    // because blanks before an XML declaration would make the sheet malformed.
    if (!XSLT.isEmpty())
        writeUtf8File(fileName, XSLT.trimmed());
}

void TEFFatura::SaveOzgunXmlFile(const QString &fileName) const
{
    if (!OzgunXML.isEmpty())
        writeUtf8File(fileName, OzgunXML.trimmed());
}
