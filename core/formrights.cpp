/*
 * Answers whether a code holds a numbered right on a form, from a cache of digit texts shared by
 * the whole process. A question folds the caption into a key, looks it up and, on a miss, reads
 * the code's USERD rows once, filling the entries of the form and of its menu together. Where no
 * row matches, the login's right level supplies the text instead. Entries stay as they were read,
 * so after a change of rows, login or level the cache must be cleared before new answers show.
 */
#include "core/formrights.h"

#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "core/textutils.h"
#include "core/tfsdm.h"

#include <QHash>
#include <QLocale>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString MenuSuffix = u" MENU"_s;

// The optional tells a cache that was never created from one that is merely empty, which is what
// the result of ClearRightsCache reports.
std::optional<QHash<QString, QString>> &rightsCache()
{
    static std::optional<QHash<QString, QString>> cache;
    return cache;
}

QHash<QString, QString> &createdCache()
{
    auto &cache = rightsCache();
    if (!cache)
        cache.emplace();
    return *cache;
}

QString cacheKey(const QString &code, const QString &captionKey)
{
    return code + u'-' + captionKey;
}

bool switchOn(const QVariant &value) { return !value.isNull() && value.toInt() != 0; }

} // namespace

namespace vp {

// This asks the database at each call and bypasses the cache. A matching row whose EKLE is null
// gives false, whereas no matching row gives no value, so the caller can tell a refusal from a
// missing setting.
std::optional<bool> dialogAddRight(TFSDM &sdm, const QString &code, const QString &caption)
{
    const QString key = rightsCaptionKey(caption);
    if (!sdm.OpenReportQuery(u"SELECT KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,"
                             "DETAY FROM USERD WHERE KODU = "_s
            + SqlQuote(code) + u" ORDER BY USERDID"_s))
        return std::nullopt;
    TDDSet &rows = sdm.qRapor;
    for (int row = 0; row < rows.recordCount(); ++row)
        if (rightsCaptionKey(rows.valueAt(row, 1).toString()) == key) {
            const QVariant ekle = rows.valueAt(row, 3);
            return !ekle.isNull() && ekle.toInt() != 0;
        }
    return std::nullopt;
}

QString rightsCaptionKey(const QString &formCaption)
{
    // The locale is fixed so that the keys do not change with the language of the system the
    // program runs on.
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toUpper(FoldTurkishLetters(formCaption));
}

QString rightsTextOfRow(const std::array<bool, 10> &granted)
{
    QString text;
    for (int i = 0; i < 10; ++i) {
        if (granted[i])
            text += QString::number(i + 1);
    }
    return text;
}

// The levels add up: level 3 gives "12567893". The order of the digits does not matter to
// rightsTextGrants, and no level grants right 10. Level 0 or below gives an empty text, which
// grants nothing.
QString levelRightsText(int level)
{
    QString text;
    if (level >= 1)
        text += u"1"_s;
    if (level >= 2)
        text += u"256789"_s;
    if (level >= 3)
        text += u"3"_s;
    if (level >= 4)
        text += u"4"_s;
    return text;
}

QString levelMenuRightsText(int level) { return level >= 1 ? u"123456789"_s : QString(); }

bool rightsTextGrants(const QString &text, int right)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < u'1' || c > u'9')
            continue;
        // A "1" directly before a "0" is read as 10 and both characters are consumed. "110"
        // therefore holds rights 1 and 10: the first "1" is followed by another "1" and stands
        // alone, the second pairs with the "0".
        int granted = c.unicode() - u'0';
        if (granted == 1 && i + 1 < text.size() && text.at(i + 1) == u'0') {
            granted = 10;
            ++i;
        }
        if (granted == right)
            return true;
    }
    return false;
}

QString loginRightsCode()
{
    const LoginState &login = loginState();
    return login.rightsCode.isEmpty() ? login.userCode : login.rightsCode;
}

bool hasLoginFormRight(TFSDM &sdm, const QString &formCaption, int right)
{
    return HasFormRight(sdm, loginRightsCode(), formCaption, right);
}

QString formRightsText(TFSDM &sdm, const QString &code, const QString &formCaption)
{
    QHash<QString, QString> &cache = createdCache();
    const QString captionKey = rightsCaptionKey(formCaption);
    const QString key = cacheKey(code, captionKey);
    auto found = cache.constFind(key);
    if (found == cache.constEnd()) {
        // A menu entry is read with its form, so that its own fallback applies whichever of the
        // two is asked first.
        const bool menu = captionKey.endsWith(MenuSuffix) && captionKey.size() > MenuSuffix.size();
        LoadFormRights(sdm, code, menu ? captionKey.chopped(MenuSuffix.size()) : formCaption);
        found = cache.constFind(key);
        // If loading produced no entry under this exact key, the empty text denies every right.
        if (found == cache.constEnd())
            return {};
    }
    return *found;
}

} // namespace vp

bool HasFormRight(TFSDM &sdm, const QString &code, const QString &formCaption, int right)
{
    return vp::rightsTextGrants(vp::formRightsText(sdm, code, formCaption), right);
}

bool HasListRight(TFSDM &sdm, const QString &code, const QString &formCaption)
{
    return HasFormRight(sdm, code, formCaption, 1);
}

bool HasUpdateRight(TFSDM &sdm, const QString &code, const QString &formCaption)
{
    return HasFormRight(sdm, code, formCaption, 3);
}

bool HasDeleteRight(TFSDM &sdm, const QString &code, const QString &formCaption)
{
    return HasFormRight(sdm, code, formCaption, 4);
}

bool HasPickRight(TFSDM &sdm, const QString &code, const QString &formCaption)
{
    return HasFormRight(sdm, code, formCaption, 5);
}

void LoadFormRights(TFSDM &sdm, const QString &code, const QString &formCaption)
{
    const QString formKey = vp::rightsCaptionKey(formCaption);
    const QString menuKey = formKey + MenuSuffix;
    std::optional<QString> formText;
    std::optional<QString> menuText;

    // The stored captions are compared in their folded form, which SQL cannot spell on every
    // engine: the code's rows are read and matched here, the first row of each caption winning.
    TDDSet rows(nullptr, &sdm);
    TDDSet *set = &rows;
    const QString sql
        = u"SELECT FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY,GORUNTULE FROM USERD WHERE KODU = "_s
        + SqlQuote(code) + u" ORDER BY USERDID"_s;
    if (sdm.OpenSqlDataSet(set, sql)) {
        // Reading stops once both texts are found. The order by USERDID settles which of several
        // rows with the same folded caption counts.
        for (int row = 0; row < rows.recordCount() && !(formText && menuText); ++row) {
            const QString stored = vp::rightsCaptionKey(rows.valueAt(row, 0).toString());
            std::optional<QString> *target = stored == formKey ? &formText
                : stored == menuKey                            ? &menuText
                                                               : nullptr;
            if (!target || *target)
                continue;
            std::array<bool, 10> granted {};
            // Column 0 is FORM, so switch i stands in column i + 1. The column order of the SELECT
            // must match the numbering of the rights, or digits would be given for the wrong
            // switch.
            for (int i = 0; i < 10; ++i)
                granted[i] = switchOn(rows.valueAt(row, i + 1));
            *target = vp::rightsTextOfRow(granted);
        }
    }
    // The level comes from the login state, whatever code was passed. It applies only where no row
    // was found or the query failed: a row with all switches off yields an empty but present text,
    // which value_or keeps.
    const int level = vp::loginState().rightLevel;
    QHash<QString, QString> &cache = createdCache();
    cache.insert(cacheKey(code, formKey), formText.value_or(vp::levelRightsText(level)));
    cache.insert(cacheKey(code, menuKey), menuText.value_or(vp::levelMenuRightsText(level)));
}

bool ClearRightsCache()
{
    auto &cache = rightsCache();
    if (!cache)
        return false;
    // The emptied hash stays in place, so later calls return true even when nothing has been
    // cached since.
    cache->clear();
    return true;
}
