/*
 * Keeps a department code in place while FOLYOISL rows carry it. The delete check and the change
 * check share one existence query and stop through ShowMessageAndAbort when it finds a row.
 */
#include "park/departman.h"

#include "core/sqlquote.h"
#include "core/tfsdm.h"

using namespace Qt::StringLiterals;

namespace vp::park {

bool DepartmentRules::codeUsed(const QString &code)
{
    // IX_FOLYOISL_DEPT answers this without reading the years of postings.
    const QString sql = u"SELECT TOP 1 1 FROM FOLYOISL WHERE DEPT="_s + SqlQuote(code);
    // The query gives one row or none, so whether the value is valid is the answer, not its
    // content.
    return m_sdm.DB.scalar(sql).isValid();
}

void DepartmentRules::checkDelete(const QString &code)
{
    if (codeUsed(code))
        m_sdm.ShowMessageAndAbort(
            m_sdm.TranslateText(u"Departman Kodu Kullanılmış Silinemez"_s, true));
}

void DepartmentRules::checkCodeChange(const QString &oldCode, const QString &newCode)
{
    // A new department has no old code and an unchanged one needs no query.
    if (oldCode.isEmpty() || oldCode == newCode)
        return;
    if (codeUsed(oldCode))
        m_sdm.ShowMessageAndAbort(
            m_sdm.TranslateText(u"Departman Kodu Kullanılmış Değiştirilemez"_s, true));
}

QString DepartmentRules::incomeGroupChoicesSql()
{
    return u"SELECT KODU+' '+ISNULL(ADI,'') FROM GELIRGRUP ORDER BY KODU"_s;
}

QString DepartmentRules::pickIncomeGroups(const QString &current)
{
    return m_sdm.PickCodeList(incomeGroupChoicesSql(), current);
}

} // namespace vp::park
