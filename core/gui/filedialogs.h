// The file-open and file-save dialogs of the program.
#pragma once

#include <QString>

class QWidget;

/// Shows a file-save dialog with the filter ("Metin (*.txt)|*.txt" or Qt's "Metin (*.txt)") and
/// title, proposing `fileName`; the chosen file name, empty when cancelled.
QString SelectSaveFile(const QString &filter, const QString &title, QWidget *parent = nullptr,
    const QString &fileName = QString());
/// The same with a file-open dialog.
QString SelectOpenFile(const QString &filter, const QString &title, QWidget *parent = nullptr);

namespace vp {
/// A filter in the "caption|pattern|caption|pattern" form turned into Qt's ";;" list.
QString qtFileFilter(const QString &filter);
} // namespace vp
