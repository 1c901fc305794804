#include "einvoice/controller/efanswers.h"

#include "einvoice/util/eferror.h"

using namespace Qt::StringLiterals;

namespace vp {

void AnswerSelected(TEFaturaEntegrator &, const QList<int> &, EfAnswer)
{
    throw EfError(u"Faturanın cevaplanması bu sürümde henüz yapılamıyor."_s);
}

void AnswerOne(TEFaturaEntegrator &, TEFFatura &, EfAnswer)
{
    throw EfError(u"Faturanın cevaplanması bu sürümde henüz yapılamıyor."_s);
}

void FetchResponses(TEFaturaEntegrator &)
{
    throw EfError(u"Uygulama yanıtlarının alınması bu sürümde henüz yapılamıyor."_s);
}

} // namespace vp
