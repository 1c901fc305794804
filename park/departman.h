// The rules of the department list: a department's code cannot go while postings are booked on
// it, and the choice of the income groups a department may post to.
#pragma once

#include <QString>

class TFSDM;

namespace vp::park {

class DepartmentRules
{
public:
    explicit DepartmentRules(TFSDM &module)
        : m_sdm(module)
    {
    }

    /// Whether any folio posting (FOLYOISL.DEPT) is booked on the department code.
    bool codeUsed(const QString &code);
    /// Before a department is deleted: refused with "Departman Kodu Kullanılmış Silinemez" when
    /// its code has postings.
    void checkDelete(const QString &code);
    /// Before a department is saved: a changed code whose previous (non-empty) code has postings
    /// is refused with "Departman Kodu Kullanılmış Değiştirilemez".
    void checkCodeChange(const QString &oldCode, const QString &newCode);

    /// The rows the income-group chooser offers: each income group's code, a blank and its name.
    static QString incomeGroupChoicesSql();
    /// Lets the user tick the income groups; the ticked codes as ",A,B,", the list unchanged when
    /// the user cancels.
    QString pickIncomeGroups(const QString &current);

private:
    TFSDM &m_sdm;
};

} // namespace vp::park
