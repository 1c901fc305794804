// The program manual on the screen: the topics of MANUAL listed by number on the grid form, a
// record page with the topic's fields, its text, its picture and a navigator.
#pragma once

#include "forms/gui/formopener.h"
#include "forms/gui/tfstdado.h"
#include "forms/manualbook.h"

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

    /// The topic the record page shows (key 0 while a new one is typed).
    const vp::ManualTopic &shownTopic() const { return m_topic; }
    /// The picture on the record page, as it will be stored.
    QByteArray shownPicture() const { return m_picture; }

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
    void showTopic(const vp::ManualTopic &topic);
    void showPicture();
    void reopenOn(qint64 id);
    void move(void (TDDSet::*step)());

    vp::ManualBook m_book;
    vp::ManualTopic m_topic;
    QByteArray m_picture;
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
