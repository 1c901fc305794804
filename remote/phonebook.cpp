/*
 * Fills the contact table from the current accounts with a single SQL statement, turns contact
 * data into mail and web addresses, and writes default print designs for labels and envelopes. The
 * import statement is generated from one table of column pairs and takes its widths from the
 * REHBER definition, so both must name the same columns. A design is built in memory as a page
 * with one master band bound to the data set frDB, then saved as an .fr3 file when that file does
 * not exist yet. No state is kept between calls.
 */
#include "remote/phonebook.h"

#include "core/programfolders.h"
#include "core/tfsdm.h"
#include "platform/report/reportmodel.h"
#include "reports/fastreport/tffastreport3.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace vp::report;

namespace vp::remote {

namespace {

    struct Copied
    {
        const char16_t *target;
        const char16_t *source;
    };
    // REHBER's columns and the CARI columns they take.
    const Copied Columns[] = { { u"ADISOYADI", u"UNVANI" }, { u"ISADRES", u"ADRES1" },
        { u"ISADRES2", u"ADRES2" }, { u"EMAIL", u"EMAIL" }, { u"CEPTEL", u"GSM" },
        { u"ISFAXNO", u"FAX" }, { u"ISTEL", u"TEL1" }, { u"ISTEL2", u"TEL2" },
        { u"GRUBU", u"GRUBU" }, { u"ISADRES3", u"STATUSU" } };

    // The lookup ignores case. A column the REHBER definition lacks gives 0, which cut would turn
    // into a substring of no characters, so each target in Columns has to exist there with a
    // length.
    int rehberWidth(const QString &column)
    {
        for (const vp::ColumnDef &c : vp::tables::rehber().columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return c.length;
        return 0;
    }

    // SQL text for a CARI column (alias C) limited to the target's width: with a width of 30, GSM
    // becomes SUBSTRING(C.GSM, 1, 30). A NULL source stays NULL.
    QString cut(const QString &source, const QString &target)
    {
        return u"SUBSTRING(C."_s + source + u", 1, "_s + QString::number(rehberWidth(target))
            + u')';
    }

    // The page owns the band. The returned reference points to the heap object, not to the
    // vector's slot, so it stays valid when further bands are added, as long as the page keeps
    // this one.
    Band &addBand(Page &page, BandKind kind, const QString &name, double top, double height,
        const QString &dataset = {})
    {
        auto b = std::make_unique<Band>();
        b->kind = kind;
        b->name = name;
        b->top = top;
        b->height = height;
        b->dataset = dataset;
        page.bands.push_back(std::move(b));
        return *page.bands.back();
    }

    void addMemo(Band &b, const QString &name, double left, double top, double width, double height,
        const QString &text, double size, bool bold = false)
    {
        auto m = std::make_unique<ReportObject>();
        m->name = name;
        m->left = left;
        m->top = top;
        m->width = width;
        m->height = height;
        m->text = text;
        m->font.size = size;
        m->font.bold = bold;
        m->wordWrap = false;
        b.objects.push_back(std::move(m));
    }

    /// The lines of an address on a label or an envelope: name, firm, the three lines of the
    /// work address and the post code.
    void addAddress(Band &b, double left, double top, double width, double lineHeight, double size)
    {
        // The bracketed texts are report expressions, so their fields must exist in the data set,
        // under the same name that build enters in the report's data set list.
        const QPair<const char16_t *, const char16_t *> lines[]
            = { { u"Ad", u"[frDB.\"ADISOYADI\"]" }, { u"Firma", u"[frDB.\"FIRMA\"]" },
                  { u"Adres1", u"[frDB.\"ISADRES\"]" }, { u"Adres2", u"[frDB.\"ISADRES2\"]" },
                  { u"Adres3", u"[frDB.\"ISADRES3\"]" }, { u"PostaKodu", u"[frDB.\"ISPKODU\"]" } };
        // The six lines have fixed places: with a lineHeight of 20 they start at top, top + 20 and
        // so on to top + 100, and need 120 in all. Only the first, the name, is bold.
        double y = top;
        bool first = true;
        for (const auto &[name, text] : lines) {
            addMemo(b, QString::fromUtf16(name), left, y, width, lineHeight,
                QString::fromUtf16(text), size, first);
            first = false;
            y += lineHeight;
        }
    }

    /// An envelope: one contact per page of the envelope's size, the address in its lower right.
    void envelope(Report &r, double widthMm, double heightMm, double size)
    {
        auto page = std::make_unique<Page>();
        page->name = u"Page1"_s;
        page->paper = 256;
        page->paperWidth = heightMm;
        page->paperHeight = widthMm;
        page->orientation = Orientation::Landscape;
        // Taken before the move: the page object stays where it is when the report takes over the
        // pointer, while the pointer itself is null afterwards.
        Page &p = *page;
        r.pages.push_back(std::move(page));
        // The band fills the page, so that each contact starts a new envelope.
        const double height = pixelsFromMm(heightMm - p.topMargin - p.bottomMargin);
        Band &b = addBand(p, BandKind::MasterData, u"Zarf"_s, 0, height, u"frDB"_s);
        // The line height follows the font: size 10 gives 20, so the six lines take 120 of the
        // band's lower half; size 12 gives 24 and 144.
        const double line = size * 2;
        addAddress(b, p.bandWidth() / 2, height / 2, p.bandWidth() / 2, line, size);
    }

    // A name other than the label and small envelope constants gets the large envelope, as in
    // PhoneBookPrintQuestion, so a new design needs a branch in both.
    void build(Report &r, const QString &design)
    {
        r.clear();
        r.datasets << u"frDB"_s;
        if (design == QString::fromUtf16(LabelDesign)) {
            // Labels of 99.1 x 38.1 mm, one under the other on A4.
            auto page = std::make_unique<Page>();
            page->name = u"Page1"_s;
            Page &p = *page;
            r.pages.push_back(std::move(page));
            Band &b
                = addBand(p, BandKind::MasterData, u"Etiket"_s, 0, pixelsFromMm(38.1), u"frDB"_s);
            addAddress(b, pixelsFromMm(4), pixelsFromMm(3), pixelsFromMm(91), 20, 9);
        } else if (design == QString::fromUtf16(SmallEnvelopeDesign)) {
            envelope(r, 220, 110, 10);
        } else {
            envelope(r, 324, 229, 12);
        }
    }

} // namespace

vp::TableDef cariTable()
{
    return { u"CARI"_s,
        { { u"CARIID"_s, vp::ColumnKind::AutoInc }, { u"KODU"_s, vp::ColumnKind::Text, 20 },
            { u"UNVANI"_s, vp::ColumnKind::Text, 100 }, { u"ADRES1"_s, vp::ColumnKind::Text, 100 },
            { u"ADRES2"_s, vp::ColumnKind::Text, 100 }, { u"EMAIL"_s, vp::ColumnKind::Text, 100 },
            { u"GSM"_s, vp::ColumnKind::Text, 30 }, { u"FAX"_s, vp::ColumnKind::Text, 30 },
            { u"TEL1"_s, vp::ColumnKind::Text, 30 }, { u"TEL2"_s, vp::ColumnKind::Text, 30 },
            { u"GRUBU"_s, vp::ColumnKind::Text, 30 },
            { u"STATUSU"_s, vp::ColumnKind::Text, 50 } } };
}

QString currentAccountImportSql()
{
    // Both lists are filled in the same pass because INSERT matches targets and values by position
    // alone.
    QStringList targets, values;
    for (const Copied &c : Columns) {
        targets << QString::fromUtf16(c.target);
        values << cut(QString::fromUtf16(c.source), QString::fromUtf16(c.target));
    }
    // The name compared is the name the contact gets, so that a long title is copied once only.
    return u"INSERT INTO REHBER ("_s + targets.join(u", "_s) + u") SELECT "_s + values.join(u", "_s)
        + u" FROM CARI C WHERE C.UNVANI IS NOT NULL AND C.UNVANI <> '' AND NOT EXISTS "_s
          u"(SELECT 1 FROM REHBER R WHERE R.ADISOYADI = "_s
        + cut(u"UNVANI"_s, u"ADISOYADI"_s) + u')';
}

// Can be repeated: the NOT EXISTS part passes over accounts whose cut title is already a contact's
// name.
bool ImportCurrentAccounts(TFSDM &module)
{
    return module.RunSqlWithTimeout(currentAccountImportSql());
}

QUrl MailToAll(const QStringList &addresses)
{
    QByteArray list;
    // A semicolon inside an address becomes %3B and so cannot be read as the separator. Two
    // addresses A and B give mailto:A;B; with the last semicolon kept.
    for (const QString &a : addresses)
        list += QUrl::toPercentEncoding(a, "@+") + ';';
    return QUrl::fromEncoded("mailto:" + list);
}

QUrl MailToOne(const QString &address, const QString &body)
{
    // The body is encoded without exceptions, so that an & or # in the text does not end it: "a&b"
    // becomes a%26b.
    return QUrl::fromEncoded("mailto:" + QUrl::toPercentEncoding(address, "@+")
        + "?body=" + QUrl::toPercentEncoding(body));
}

QUrl WebAddress(const QString &text)
{
    // fromUserInput completes what people type, so a plain host name normally gets http and passes
    // the test below. Other schemes, such as ftp or file, and empty text give an invalid QUrl.
    const QUrl url = QUrl::fromUserInput(text.trimmed());
    if (url.scheme() != u"http"_s && url.scheme() != u"https"_s)
        return {};
    return url;
}

QString PhoneBookPrintQuestion(const QString &design)
{
    if (design == QString::fromUtf16(LabelDesign))
        return u"Listedeki Kayıtlara Etiket Basılacaktır ; Onaylar mısınız ?"_s;
    if (design == QString::fromUtf16(SmallEnvelopeDesign))
        return u"Listedeki Kayıtlara Küçük Zarf Basılacaktır ; Onaylar mısınız ?"_s;
    return u"Listedeki Kayıtlara Büyük Zarf Basılacaktır ; Onaylar mısınız ?"_s;
}

QString PhoneBookDesignFile(const QString &design) { return design + u".fr3"_s; }

bool EnsurePhoneBookDesign(TFSDM &module, const QString &design, QString *error)
{
    // The same resolved path serves the existence test and the save, so the file that is looked
    // for is the one that gets written.
    const QString path = vp::resolvePathNoCase(module.Fr3Folder(), PhoneBookDesignFile(design));
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).path());
    TFFastReport3 form(module);
    build(form.fr, design);
    return form.SaveToFile(path, error);
}

} // namespace vp::remote
