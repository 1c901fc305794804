/*
 * Stands in for the dialogs when there is no screen: texts go to standard output, and each
 * question gets the answer that changes nothing. Callers therefore continue as if the user had
 * declined.
 */
#include "core/consoleinteraction.h"

#include <QTextStream>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    QTextStream &out()
    {
        // One stream for the whole run, made at first use.
        static QTextStream stream(stdout);
        return stream;
    }

} // namespace

void ConsoleInteraction::showMessage(MessageKind kind, const QString &text)
{
    const char *label = kind == MessageKind::Error ? "Hata"
        : kind == MessageKind::Warning             ? "Uyarı"
                                                   : "Bilgi";
    out() << QString::fromUtf8(label) << u": "_s << text << Qt::endl;
}

bool ConsoleInteraction::confirm(const QString &text)
{
    // The line also shows the answer given, "hayır" (no).
    out() << text << u" (hayır)"_s << Qt::endl;
    return false;
}

DialogAnswer ConsoleInteraction::askYesNoCancel(const QString &caption, const QString &text)
{
    out() << caption << u": "_s << text << u" (vazgeç)"_s << Qt::endl;
    return DialogAnswer::Cancel;
}

void ConsoleInteraction::setStatusText(const QString &text)
{
    if (!text.isEmpty())
        out() << text << Qt::endl;
}

bool ConsoleInteraction::chooseDatabase()
{
    // Printed at the first request only; later ones just get false again.
    if (!m_choiceAsked)
        out() << u"No company database is configured: the database choice would open here."_s
              << Qt::endl;
    m_choiceAsked = true;
    return false;
}

} // namespace vp
