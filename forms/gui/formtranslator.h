// Translation of a form's widgets when it is shown, and collection of its design texts.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

namespace vp {

class TranslationEngine;

/// Items joined by commas; an item holding a blank, a quote or a comma is enclosed in double
/// quotes with its quotes doubled.
QString joinDelimited(const QStringList &items);
/// The parts of a comma-separated text, honouring double-quoted parts.
QStringList splitDelimited(const QString &text);

/// Translates every widget the component holds: captions (labels, buttons, group boxes), the
/// items of combo boxes and tab bars (each list looked up as one text), and column titles of
/// table and tree views. Tool tips are switched off. Nothing happens in Turkish.
void TranslateForm(TranslationEngine &engine, QObject *component);

/// Records the design texts of a form in the dictionary: `create` makes a fresh instance, whose
/// texts are those of the design; it is freed afterwards. Abandoned with a message in Turkish.
void CollectFormTexts(TranslationEngine &engine, const std::function<QWidget *()> &create);

} // namespace vp
