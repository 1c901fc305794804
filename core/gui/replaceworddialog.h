// The dialog that asks for the word to put in place of another.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vp {

/// A prompt, an edit box holding the word (selected, at most 255 characters), the choice to
/// replace every same word, and "Tamam"/"İptal"; laid out in dialog units of its font.
class ReplaceWordDialog : public QDialog
{
    Q_OBJECT
public:
    ReplaceWordDialog(const QString &caption, const QString &prompt, const QString &text,
        QWidget *parent = nullptr);

    QString text() const;
    bool replaceAll() const;

    QLabel *promptLabel() const { return m_prompt; }
    QLineEdit *edit() const { return m_edit; }
    QCheckBox *replaceAllBox() const { return m_all; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    /// Dialog units of a font: horizontal from the average width of A-Z and a-z over 4,
    /// vertical from the font height over 8.
    static int horizontalUnits(const QFontMetrics &metrics, int units);
    static int verticalUnits(const QFontMetrics &metrics, int units);

private:
    QLabel *m_prompt;
    QLineEdit *m_edit;
    QCheckBox *m_all;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

/// Shows the dialog modally; on "Tamam" true with the edited text and the replace-all choice,
/// otherwise false and both stay as they were.
bool askReplaceWord(QWidget *parent, const QString &caption, const QString &prompt, QString &text,
    bool &replaceAll);

} // namespace vp
