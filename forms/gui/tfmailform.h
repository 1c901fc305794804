// The mail form: recipients, copy recipients, subject and text of a mail to be sent.
#pragma once

#include "forms/gui/tfsimple.h"

class QLineEdit;
class QPlainTextEdit;

/// Save reads "&Gönder"; the caller reads the fields after an OK.
class TFMailForm : public TFSimple
{
    Q_OBJECT

public:
    TFMailForm(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// Enter breaks the line in the text; elsewhere it moves on as in every dialog.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift) override;

    QLineEdit *eKime;
    QLineEdit *eCC;
    QLineEdit *eKonu;
    QPlainTextEdit *eIcerik;
};
