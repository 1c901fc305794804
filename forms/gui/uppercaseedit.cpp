#include "forms/gui/uppercaseedit.h"

#include "core/textutils.h"

#include <QLineEdit>

namespace vp::gui {

void upperCaseAsTyped(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = UpperCaseAsTyped(text);
        if (upper == text)
            return;
        const int at = edit->cursorPosition();
        edit->setText(upper);
        // Typed, so still a change of the user's (setText clears the flag).
        edit->setModified(true);
        edit->setCursorPosition(at);
    });
}

} // namespace vp::gui
