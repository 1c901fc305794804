// Values of one field over the rows selected in a grid over a dataset.
#pragma once

#include <QString>

class QAbstractItemView;

/// The values of `fieldName` over the selected rows of a view whose model is (or, through proxy
/// models, stands on) a TDDSetModel, each as text, joined by "," in row order. Empty when the
/// view shows no dataset or the field does not exist.
void SelectedFieldValues(const QAbstractItemView &view, const QString &fieldName, QString &text);
