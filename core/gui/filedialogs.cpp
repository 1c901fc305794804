/*
 * Shows the standard file dialogs after turning "|" filters into Qt's form; cancelling gives an
 * empty name.
 */
#include "core/gui/filedialogs.h"

#include <QFileDialog>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vp {

QString qtFileFilter(const QString &filter)
{
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Captions and patterns come in pairs, and a last caption without a pattern is dropped.
    // "Metin|*.txt;*.log" becomes "Metin (*.txt *.log)"; a caption that already has "(" is used
    // unchanged, so the patterns inside it are the ones that count.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(u';', u' ');
        const QString caption = parts.at(i);
        entries << (caption.contains(u'(') ? caption : caption + u" ("_s + patterns + u')');
    }
    return entries.join(u";;"_s);
}

} // namespace vp

QString SelectSaveFile(
    const QString &filter, const QString &title, QWidget *parent, const QString &fileName)
{
    return QFileDialog::getSaveFileName(parent, title, fileName, vp::qtFileFilter(filter));
}

QString SelectOpenFile(const QString &filter, const QString &title, QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), vp::qtFileFilter(filter));
}
