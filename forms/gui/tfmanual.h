// The program manual on the screen: the topics of MANUAL listed by number on the grid form, a
// record page with the topic's fields, its text, its picture and a navigator.
#pragma once

#include "forms/gui/formopener.h"
#include "forms/gui/tfstdado.h"

#include <QByteArray>

class QDoubleSpinBox;
class QImage;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TFManual : public TFStdAdo
{
    Q_OBJECT
public:
    TFManual(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    // The record page.
    QLineEdit *EKONUNO = nullptr;
    QLineEdit *EKONU = nullptr;
    QDoubleSpinBox *ESAYFANO = nullptr;
    QTabWidget *PCMetin = nullptr;
    QPlainTextEdit *MMETIN = nullptr;
    QLabel *IRESIM = nullptr;
    QPushButton *BHafizadanAl = nullptr;
    QWidget *DBNavigator = nullptr;
    QPushButton *NavFirst = nullptr;
    QPushButton *NavPrior = nullptr;
    QPushButton *NavNext = nullptr;
    QPushButton *NavLast = nullptr;
    QPushButton *NavInsert = nullptr;
    QPushButton *NavDelete = nullptr;
    QPushButton *NavPost = nullptr;
    QPushButton *NavCancel = nullptr;

    /// The picture of the current row, as it will be stored.
    QByteArray shownPicture() const;

    void FormShow() override;
    /// Shows the current list row on the record page.
    void ShowCurrentTopic();
    /// "Hafızadan Al": the clipboard's picture becomes the record's picture.
    void SatirSil();
    /// Delete on the picture: the record loses its picture.
    void ClearPicture();
    void NavInsertClick();
    void NavPostClick();
    void NavDeleteClick();
    void NavCancelClick();

    /// The stored form of a picture: a bitmap, as the picture field has always kept it.
    static QByteArray pictureBytes(const QImage &image);
    /// The picture of stored bytes (any format the image readers know); null for none.
    static QImage pictureImage(const QByteArray &bytes);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRecordPage();
    void showPicture();
    void move(void (TDDSet::*step)());
    void setPicture(const QByteArray &bytes);
    /// Writes the row being typed (nothing when browsing); raises what stops it.
    void postRow();
};

namespace vp::gui {
/// Registers "TFManual" with the openers.
inline void registerManualScreen(FormRegistry &registry)
{
    registry.add(QStringLiteral("TFManual"),
        [](TFSDM *module, vp::TranslationEngine *dictionary) -> TFormML * {
            return module ? new TFManual(*module, dictionary) : nullptr;
        });
}
} // namespace vp::gui
