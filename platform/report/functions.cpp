/*
 * Builds a table of named functions that expressions can call, each entry holding a callable over
 * a list of variants and the texts shown for it. The constructor fills the table through add(),
 * which keeps one entry per name whatever its case, so a program that later adds a built-in name
 * takes that function over. find() looks an entry up by name and categories() lists the groups for
 * display. Arguments arrive untyped: a function that needs some checks their number with needArgs
 * and converts them itself.
 */
#include "platform/report/functions.h"

#include "platform/report/displayformat.h"
#include "platform/report/expression.h"

using namespace Qt::StringLiterals;

namespace vp::report {

namespace {

    // Checks the lower bound alone; surplus arguments pass and are ignored. It has to run before
    // the first a[i], because indexing a QList beyond its end is undefined.
    void needArgs(const QString &name, const QVariantList &args, int count)
    {
        if (args.size() < count)
            throw ExpressionError(u"%1 için %2 değer gerekir"_s.arg(name).arg(count));
    }

} // namespace

FunctionRegistry::FunctionRegistry()
{
    const QString dates = u"Tarih ve saat"_s;
    const QString texts = u"Metin"_s;
    const QString other = u"Diğer"_s;
    const QString totals = u"Toplamlar"_s;
    add({ u"Date"_s, dates, u"function Date: TDateTime"_s, u"Raporun başladığı günü verir."_s,
        [](const QVariantList &) { return QVariant(QDate::currentDate()); } });
    add({ u"Now"_s, dates, u"function Now: TDateTime"_s,
        u"Raporun başladığı anı (gün ve saat) verir."_s,
        [](const QVariantList &) { return QVariant(QDateTime::currentDateTime()); } });
    add({ u"IncMonth"_s, dates, u"function IncMonth(Tarih: TDateTime; Ay: Integer): TDateTime"_s,
        u"Tarihe verilen sayıda ay ekler (eksi sayı çıkarır)."_s, [](const QVariantList &a) {
            needArgs(u"IncMonth"_s, a, 1);
            const QDateTime dt = toDateTime(a[0]);
            const int months = a.size() > 1 ? int(toNumber(a[1])) : 1;
            // A plain date stays a plain date, so no time of day appears in the result. Qt cuts
            // the day to the length of the month: 31 January plus 1 month is 28 or 29 February.
            if (a[0].typeId() == QMetaType::QDate)
                return QVariant(dt.date().addMonths(months));
            return QVariant(dt.addMonths(months));
        } });
    add({ u"EncodeDate"_s, dates, u"function EncodeDate(Yil, Ay, Gun: Word): TDateTime"_s,
        u"Yıl, ay ve günden tarih oluşturur."_s, [](const QVariantList &a) {
            needArgs(u"EncodeDate"_s, a, 3);
            const QDate d(int(toNumber(a[0])), int(toNumber(a[1])), int(toNumber(a[2])));
            // QDate does not roll over: 30 February is invalid and ends in the error, not in a day
            // of March.
            if (!d.isValid())
                throw ExpressionError(u"Geçersiz tarih"_s);
            return QVariant(d);
        } });
    add({ u"YearOf"_s, dates, u"function YearOf(Tarih: TDateTime): Word"_s,
        u"Tarihin yılını verir."_s, [](const QVariantList &a) {
            needArgs(u"YearOf"_s, a, 1);
            return QVariant(qint64(toDateTime(a[0]).date().year()));
        } });
    add({ u"FormatDateTime"_s, dates,
        u"function FormatDateTime(Bicim: String; Tarih: TDateTime): String"_s,
        u"Tarihi biçime göre metne çevirir."_s, [](const QVariantList &a) {
            needArgs(u"FormatDateTime"_s, a, 2);
            // The arguments swap places here: expressions give the format first, the helper takes
            // the value first. FormatFloat does the same.
            return QVariant(formatDateTime(toDateTime(a[1]), valueText(a[0])));
        } });
    add({ u"FormatFloat"_s, texts, u"function FormatFloat(Bicim: String; Sayi: Extended): String"_s,
        u"Sayıyı biçime göre metne çevirir."_s, [](const QVariantList &a) {
            needArgs(u"FormatFloat"_s, a, 2);
            return QVariant(formatNumber(toNumber(a[1]), valueText(a[0])));
        } });
    add({ u"Copy"_s, texts, u"function Copy(Metin: String; Baslangic, Uzunluk: Integer): String"_s,
        u"Metnin verilen yerden başlayan (1'den sayılır) parçasını verir."_s,
        [](const QVariantList &a) {
            needArgs(u"Copy"_s, a, 2);
            const QString s = valueText(a[0]);
            // From counting at 1 to counting at 0, with starts below 1 taken as 1. Copy('Rapor',
            // 2, 3) gives start 1 and length 3, hence "apo".
            const qsizetype start = qMax<qsizetype>(qint64(toNumber(a[1])), 1) - 1;
            // Held at 0 or more because mid() reads a length of -1 as "up to the end". Without a
            // third argument the text's own size reaches the end from wherever it starts.
            const qsizetype length
                = a.size() > 2 ? qMax<qsizetype>(qint64(toNumber(a[2])), 0) : s.size();
            return QVariant(s.mid(start, length));
        } });
    add({ u"IIF"_s, other, u"function IIF(Kosul: Boolean; Dogru, Yanlis: Variant): Variant"_s,
        u"Koşul doğruysa ikinci, değilse üçüncü değeri verir."_s, [](const QVariantList &a) {
            needArgs(u"IIF"_s, a, 3);
            // Both alternatives are values already when this runs; it picks one and evaluates
            // nothing.
            return isTrue(a[0]) ? a[1] : a[2];
        } });
    // The aggregates get an empty call. Invoking an empty std::function throws
    // std::bad_function_call, so a caller has to recognise these names or test `call` first.
    for (const auto &[name, text] :
        { std::pair { u"SUM"_s, u"Bandın satırlarında ifadenin toplamı."_s },
            std::pair { u"MIN"_s, u"Bandın satırlarında ifadenin en küçüğü."_s },
            std::pair { u"MAX"_s, u"Bandın satırlarında ifadenin en büyüğü."_s },
            std::pair { u"AVG"_s, u"Bandın satırlarında ifadenin ortalaması."_s } })
        add({ name, totals, u"function %1(Ifade: Variant; Band): Variant"_s.arg(name), text, {} });
    add({ u"COUNT"_s, totals, u"function COUNT(Band): Integer"_s, u"Bandın bastığı satır sayısı."_s,
        {} });
}

void FunctionRegistry::add(const ReportFunction &function)
{
    // Replacing in place keeps the entry's position, and with it the order in which functions()
    // and categories() list things.
    for (ReportFunction &f : m_functions)
        if (f.name.compare(function.name, Qt::CaseInsensitive) == 0) {
            f = function;
            return;
        }
    m_functions.append(function);
}

const ReportFunction *FunctionRegistry::find(const QString &name) const
{
    for (const ReportFunction &f : m_functions)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QStringList FunctionRegistry::categories() const
{
    // Categories come in the order of their first function, and differently spelled ones count as
    // different.
    QStringList out;
    for (const ReportFunction &f : m_functions)
        if (!out.contains(f.category))
            out << f.category;
    return out;
}

} // namespace vp::report
