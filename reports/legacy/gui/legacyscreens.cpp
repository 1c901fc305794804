/*
 * Registers the query, designer and chart forms under their class names and opens them modally by
 * those names. Each open function hands its input to openWith as named properties, so callers need
 * not know the form classes.
 */
#include "reports/legacy/gui/legacyscreens.h"

#include "core/tddset.h"
#include "forms/gui/formopener.h"
#include "reports/legacy/gui/tffilitre.h"
#include "reports/legacy/gui/tfgrafik.h"
#include "reports/legacy/gui/tfraportas.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    // The properties are set before exec, so the form has its input when it is shown. Returns the
    // dialog's result, or 0 if the registry creates no form; the form is deleted on return.
    int openWith(TFSDM &module, vp::TranslationEngine *dictionary, const QString &className,
        const char *property, const QVariant &value, const char *property2 = nullptr,
        const QVariant &value2 = {})
    {
        std::unique_ptr<TFormML> form(formRegistry().create(className, &module, dictionary));
        if (!form)
            return 0;
        form->setProperty(property, value);
        if (property2)
            form->setProperty(property2, value2);
        return form->exec();
    }

} // namespace

void registerLegacyReportScreens(FormRegistry &registry)
{
    addModuleForm<TFFilitre>(registry, u"TFFilitre"_s);
    addModuleForm<TFRaporTas>(registry, u"TFRaporTas"_s);
    addModuleForm<TFGrafik>(registry, u"TFGrafik"_s);
}

int openQueryForm(TFSDM &module, vp::TranslationEngine *dictionary, const QString &fileName)
{
    return openWith(module, dictionary, u"TFFilitre"_s, "ReportFileName", fileName);
}

int openDesignerForm(TFSDM &module, vp::TranslationEngine *dictionary, const QString &fileName,
    const QString &listSql)
{
    return openWith(
        module, dictionary, u"TFRaporTas"_s, "LoadFileName", fileName, "ListSql", listSql);
}

int openChartForm(TFSDM &module, vp::TranslationEngine *dictionary, TDDSet &result)
{
    // Passed as a QObject pointer, not a copy, so the dataset must stay alive while the chart is
    // open.
    return openWith(module, dictionary, u"TFGrafik"_s, "ResultSet",
        QVariant::fromValue(static_cast<QObject *>(&result)));
}

} // namespace vp::gui
