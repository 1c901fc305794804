// The park's setup lists of the "Kuruluş" menu that keep one table each through the standard
// list form: invoice types, folio kinds and folio posting kinds.
#pragma once

#include "core/tabledefs.h"
#include "forms/gui/tfstddev.h"

#include <optional>

class QLineEdit;

/// A list form over one park table. With a table declaration its columns are those declared and
/// the record page edits each of them but the key, which the counter gives; without one the list
/// shows the columns the table has.
class TFParkTableList : public TFStdDev
{
    Q_OBJECT
public:
    TFParkTableList(TFSDM &module, vp::TranslationEngine *dictionary, const QString &formName,
        const QString &caption, const QString &table,
        const std::optional<vp::TableDef> &declaration, QWidget *parent = nullptr);

    /// The record page's editor of a field; null when the field has none.
    QLineEdit *editorOf(const QString &field) const;
};

/// "Fatura Türleri" on PFATTUR.
class TFPFatTur : public TFParkTableList
{
    Q_OBJECT
public:
    TFPFatTur(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
};

/// "Folyo Türleri" on PFOLYOTUR.
class TFPFolyoTur : public TFParkTableList
{
    Q_OBJECT
public:
    TFPFolyoTur(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
};

/// "Folyo İşlem Türleri" on PMISLTUR.
class TFMISLTUR : public TFParkTableList
{
    Q_OBJECT
public:
    TFMISLTUR(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
};

/// "Park Acenta Listesi" on PACENTA.
class TFParkAcenta : public TFParkTableList
{
    Q_OBJECT
public:
    TFParkAcenta(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
};

/// "Kayıp Kart Tanımları" on KAYIPKART.
class TFKayipKart : public TFParkTableList
{
    Q_OBJECT
public:
    TFKayipKart(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
};

/// "Kart Tanımları" on KARTLAR.
class TFKartlar : public TFParkTableList
{
    Q_OBJECT
public:
    TFKartlar(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
};

/// "Kart Tip Tanımları" on PKARTTIP.
class TFPKartTipleri : public TFParkTableList
{
    Q_OBJECT
public:
    TFPKartTipleri(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
};

/// "Promosyon Tanımları" on PROMOSYON.
class TFPromTanim : public TFParkTableList
{
    Q_OBJECT
public:
    TFPromTanim(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
};

/// "Acenta Menu Tanımları" on PMENU.
class TFAcMenu : public TFParkTableList
{
    Q_OBJECT
public:
    TFAcMenu(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
};

/// "Acenta Piknik Ürün Tanımları" on PIKNIKMENU.
class TFAcPiknikMenu : public TFParkTableList
{
    Q_OBJECT
public:
    TFAcPiknikMenu(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
};

/// "Entegrasyon Tanımları" on PDEPGGMUH, a table of the company database whose columns the list
/// takes as they are.
class TFPDepGGMuh : public TFParkTableList
{
    Q_OBJECT
public:
    TFPDepGGMuh(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
};
