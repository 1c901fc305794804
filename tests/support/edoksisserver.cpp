/*
 * Stands in for a SOAP 1.1 invoice service in tests. A GET returns a small WSDL. A POST is parsed,
 * checked strictly against tables of records and operations, recorded and then answered as XML.
 * The path runs from answer() to check(), which walks the request with checkRecord(), then to
 * compareMoney() and finally to reply(). The test sets modes, statuses, lists and an expected UBL
 * document beforehand and reads the recorded calls afterwards, with one mutex guarding that shared
 * state.
 */
#include "tests/support/edoksisserver.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <QXmlStreamWriter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp::test {

namespace {
    // The namespaces are matched by URI and not by prefix, so a client may choose its own prefixes
    // for the envelope, and an expected document may do so for the UBL components.
    const QString kSoapNs = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
    const QString kCbcNs
        = u"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"_s;
    const QString kCacNs
        = u"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"_s;

    // One field of a record: "name:type" with "?" for an optional field and "*" for a list
    // (a wrapper holding one element per item, named after the item's type).
    struct Field
    {
        // The local name that the element must have in the request.
        QString name;
        // Either a name from kLeafTypes or a key of records(). A type found in neither makes
        // checkRecord() refuse the element.
        QString type;
        // A field that is not optional must be present as an element, even when its value means
        // nothing to the caller. The tables use this for numbers, dates, booleans and guids, while
        // strings and nested records carry the "?".
        bool optional = false;
        bool list = false;
    };

    // The markers are stripped from the end before the name and type are split at the colon.
    // "Notlar:string*" gives the name Notlar, the type string, and both list and optional set.
    // "FaturaNo:string?" gives an optional plain string, and "FaturaETTN:guid" a required guid.
    QList<Field> fields(const QStringList &specs)
    {
        QList<Field> list;
        for (QString s : specs) {
            Field f;
            f.list = s.endsWith(u'*');
            if (f.list)
                s.chop(1);
            // A list counts as optional, so its wrapper element may be left out altogether. The
            // "*" has to be chopped before this line looks for a "?".
            f.optional = f.list || s.endsWith(u'?');
            if (s.endsWith(u'?'))
                s.chop(1);
            f.name = s.section(u':', 0, 0);
            f.type = s.section(u':', 1, 1);
            list << f;
        }
        return list;
    }

    // Types whose element holds text and no child elements. Anything else is taken as the name of
    // a nested record, so a new simple type must be added here as well as to leafProblem(), which
    // accepts any text for a type it doesn't test.
    const QStringList kLeafTypes { u"string"_s, u"guid"_s, u"int"_s, u"decimal"_s, u"boolean"_s,
        u"dateTime"_s, u"unsignedByte"_s };

    // The records that the called operations send, field by field in their order.
    const QHash<QString, QList<Field>> &records()
    {
        // Built once, on first use, and never changed afterwards, so the reference and the
        // iterators taken from it stay valid while checkRecord() calls itself for nested records.
        static const QHash<QString, QList<Field>> r = [] {
            QHash<QString, QList<Field>> h;
            // The leading field that the operations' input records share. It is put in front of
            // their own fields, because the order of the strings is the order that checkRecord()
            // demands.
            const QStringList girdi { u"Kimlik:Kimlik?"_s };
            h.insert(u"Kimlik"_s,
                fields({ u"Sistem:string?"_s, u"Kullanici:string?"_s, u"Sifre:string?"_s }));
            const QStringList mukellef { u"KimlikNO:string?"_s, u"Tipi:string?"_s, u"Adi:string?"_s,
                u"Soyadi:string?"_s, u"WebSitesi:string?"_s, u"BinaNo:string?"_s,
                u"BinaAdi:string?"_s, u"Sokak:string?"_s, u"Ilce:string?"_s, u"Sehir:string?"_s,
                u"Ulke:string?"_s, u"PostaKodu:string?"_s, u"VergiDairesi:string?"_s,
                u"Telefon:string?"_s, u"FaxNo:string?"_s, u"EMail:string?"_s, u"Sube:string?"_s,
                u"Mahalle:string?"_s, u"IcKapiNo:string?"_s, u"SabitTanimlamaNo:string?"_s,
                u"TarafKimlikleri:TarafKimlikleri*"_s, u"NACEKodu:string?"_s, u"BlokAdi:string?"_s,
                u"Kasaba:string?"_s };
            h.insert(u"Mukellef"_s, fields(mukellef));
            // The same layout as Mukellef with one more field at the end. Etiket is therefore
            // accepted in a Taraf after all the shared fields, and refused in a Mukellef.
            h.insert(u"Taraf"_s, fields(mukellef + QStringList { u"Etiket:string?"_s }));
            h.insert(
                u"TarafKimlikleri"_s, fields({ u"KimlikTipi:string?"_s, u"KimlikNo:string?"_s }));
            // Fields name their record types by text, and the names are looked up only when a
            // request is checked. A type such as FaturaUBLTR12 can thus be used here before it is
            // inserted further down.
            const QStringList fatura { u"Senaryo:string?"_s, u"FaturaNo:string?"_s,
                u"FaturaETTN:guid"_s, u"IadeEdilenFaturaNo:string?"_s,
                u"IadeEdilenFaturaOlusturmaZamani:dateTime"_s, u"FaturaDuzenlemeZamani:dateTime"_s,
                u"FaturaTipi:string?"_s, u"BelgeParaBirimiKodu:string?"_s,
                u"BelgeParaBirimiKoduDonusmus:string?"_s, u"VergiKuru:Kur?"_s, u"OdemeKuru:Kur?"_s,
                u"AlternatifOdemeKuru:Kur?"_s, u"FiyatlandirmaKuru:Kur?"_s,
                u"FaturaDonemi:Donem?"_s, u"OdemeKosulu:OdemeKosulu?"_s,
                u"OdemeSekilleri:FaturaOdemeSekli*"_s, u"VergiToplamlari:VergiToplami*"_s,
                u"IskontoArtirim:FiyatRevizyon?"_s, u"ToplamVergiTutari:decimal"_s,
                u"ToplamTutar:decimal"_s, u"VergiMatrahi:decimal"_s,
                u"ToplamTutarVergiDahil:decimal"_s, u"YuvarlamaTutari:decimal"_s,
                u"OdenecekTutar:decimal"_s, u"Dokumanlar:FaturaDokumanlari*"_s,
                u"Genisletmeler:Genisletme*"_s, u"Notlar:string*"_s,
                u"ToplamVergiTutari_ParaBirimi:string?"_s, u"ToplamTutar_ParaBirimi:string?"_s,
                u"VergiMatrahi_ParaBirimi:string?"_s, u"ToplamTutarVergiDahil_ParaBirimi:string?"_s,
                u"YuvarlamaTutari_ParaBirimi:string?"_s, u"OdenecekTutar_ParaBirimi:string?"_s,
                u"UBLTR12YeniAlanlar:FaturaUBLTR12?"_s };
            // The shared invoice fields come first and the ones particular to an outgoing invoice
            // after them. A request that puts Satici before Senaryo is refused, because the search
            // for Senaryo then starts behind it.
            h.insert(u"GidenFatura"_s,
                fields(fatura
                    + QStringList { u"Satici:Mukellef?"_s, u"Alici:Taraf?"_s,
                        u"ERPReferansi:string?"_s, u"ERPFaturaReferansi:string?"_s,
                        u"XSLTRumuzu:string?"_s, u"TersKayitFaturaNo:string?"_s,
                        u"YaziIleFaturaTutari:string?"_s }));
            // The decimal and int fields have no "?", so each line must send them all.
            // compareMoney() relies on that: the n-th Tutar and the n-th KalemID belong to the
            // same line, as no line can leave a gap in the collected values.
            h.insert(u"GidenFaturaKalemi"_s,
                fields({ u"KalemID:int"_s, u"IadeFaturaSiraNo:int"_s, u"Miktar:decimal"_s,
                    u"OlcuBirimiKodu:string?"_s, u"OlcuBirimiKoduDonusmus:string?"_s,
                    u"ToplamVergiTutari:decimal"_s, u"BirimFiyat:decimal"_s, u"Tutar:decimal"_s,
                    u"VergiMatrahi:decimal"_s, u"IskontoArtirim:FiyatRevizyon?"_s, u"Not:string?"_s,
                    u"Aciklama:string?"_s, u"MalHizmetAdi:string?"_s, u"Marka:string?"_s,
                    u"Model:string?"_s, u"AliciTanimlama:string?"_s, u"SaticiTanimlama:string?"_s,
                    u"UreticiTanimlama:string?"_s, u"EmtiaSiniflandirmaBilgisi:string?"_s,
                    u"Vergiler:Vergi*"_s, u"Genisletmeler:Genisletme*"_s,
                    u"ToplamVergiTutari_ParaBirimi:string?"_s, u"BirimFiyat_ParaBirimi:string?"_s,
                    u"Tutar_ParaBirimi:string?"_s, u"VergiMatrahi_ParaBirimi:string?"_s,
                    u"AltKalemler:AltKalem*"_s, u"IskontoArtirimlar:IskontoArttirim*"_s,
                    u"Tevkifatlar:Tevkifat*"_s }));
            // Matrah, HesaplananVergiTutari and VergiOrani are required here, which keeps their
            // collected values in step when compareMoney() reads them by index.
            h.insert(u"Vergi"_s,
                fields({ u"Matrah:decimal"_s, u"HesaplananVergiTutari:decimal"_s,
                    u"HesaplamaSiraNo:decimal"_s, u"HesaplananVergiTutariBPB:decimal"_s,
                    u"VergiOrani:decimal"_s, u"VergilemeOlcuTarifesi:decimal"_s,
                    u"VergilemeOlcuBirimi:string?"_s, u"VergilemeTutarTarifesi:decimal"_s,
                    u"VergiMuafiyetIstisnaAciklamasi:string?"_s, u"VergiTipi:VergiTipi?"_s,
                    u"Matrah_ParaBirimi:string?"_s, u"HesaplananVergiTutari_ParaBirimi:string?"_s,
                    u"VergilemeTutarTarifesi_ParaBirimi:string?"_s,
                    u"VergiMuafiyetIstisnaKodu:string?"_s }));
            h.insert(u"VergiTipi"_s,
                fields({ u"Kodu:int"_s, u"VergiAdi:string?"_s, u"Kisaltma:string?"_s }));
            h.insert(u"VergiToplami"_s,
                fields({ u"ToplamVergiTutari:decimal"_s, u"VergiAraToplamlari:Vergi*"_s,
                    u"ToplamVergiTutari_ParaBirimi:string?"_s }));
            h.insert(u"FiyatRevizyon"_s,
                fields({ u"Artirim:boolean"_s, u"Tutar:decimal"_s, u"Nedeni:string?"_s,
                    u"Oran:decimal"_s, u"UygulananTutar:decimal"_s, u"Tutar_ParaBirimi:string?"_s,
                    u"UygulananTutar_ParaBirimi:string?"_s }));
            h.insert(u"Kur"_s,
                fields({ u"ParaBirimiKodu:string?"_s, u"ParaBirimiKoduDonusmus:string?"_s,
                    u"KurTarihi:dateTime"_s, u"DovizKuru:decimal"_s,
                    u"HedefParaBirimiKoduDonusmus:string?"_s }));
            h.insert(u"Donem"_s,
                fields({ u"BaslangicTarihi:dateTime"_s, u"BitisTarihi:dateTime"_s,
                    u"Suresi:decimal"_s, u"SureBirimi:unsignedByte"_s, u"Aciklamasi:string?"_s }));
            h.insert(u"OdemeKosulu"_s,
                fields({ u"Aciklamasi:string?"_s, u"GecikmeCezaOrani:decimal"_s,
                    u"GecikmeCezaTutari:decimal"_s, u"Tutar:decimal"_s,
                    u"SonOdemeTarihi:dateTime"_s }));
            h.insert(u"FaturaOdemeSekli"_s,
                fields({ u"OdemeSekliKodu:string?"_s, u"OdemeSekliKoduDonusmus:string?"_s,
                    u"SonOdemeGunu:dateTime"_s, u"Aciklamasi:string?"_s, u"HesapNumarasi:string?"_s,
                    u"HesapAciklamasi:string?"_s, u"HesapParaBirimiKodu:string?"_s,
                    u"HesapParaBirimiKoduDonusmus:string?"_s }));
            h.insert(u"FaturaDokumanlari"_s,
                fields({ u"DokumanID:string?"_s, u"DokumanTipiID:unsignedByte"_s,
                    u"BelgeTipi:string?"_s, u"DuzenlemeTarihi:dateTime"_s, u"DosyaAdi:string?"_s,
                    u"DokumanBASE64:string?"_s, u"GecerlilikDonemi:Donem?"_s,
                    u"Yayinlayan:Mukellef?"_s }));
            h.insert(u"Genisletme"_s, fields({ u"Anahtar:string?"_s, u"Deger:string?"_s }));
            h.insert(u"AltKalem"_s,
                fields({ u"Miktar:decimal"_s, u"OlcuBirimiKodu:string?"_s, u"KalemID:string?"_s,
                    u"UrunAdi:string?"_s, u"BirimTutar:decimal"_s, u"ToplamTutar:decimal"_s }));
            h.insert(u"IskontoArttirim"_s,
                fields({ u"Artirim:boolean"_s, u"Tutar:decimal"_s, u"Nedeni:string?"_s,
                    u"Oran:decimal"_s, u"UygulananTutar:decimal"_s, u"Tutar_ParaBirimi:string?"_s,
                    u"UygulananTutar_ParaBirimi:string?"_s, u"SiraNumarasi:decimal"_s,
                    u"IskontoAdedi:decimal"_s }));
            h.insert(u"Tevkifat"_s,
                fields({ u"ToplamVergiTutari:decimal"_s, u"VergiAraToplamlari:Vergi*"_s,
                    u"ToplamVergiTutari_ParaBirimi:string?"_s }));
            h.insert(u"CevapGirdi"_s,
                fields(girdi
                    + QStringList { u"Satici:Taraf?"_s, u"Alici:Mukellef?"_s, u"FaturaNo:string?"_s,
                        u"FaturaDuzenlemeTarihi:dateTime"_s, u"Cevap:string?"_s,
                        u"Aciklama:string?"_s }));
            const QStringList adres { u"BinaNo:string?"_s, u"BinaAdi:string?"_s, u"Sokak:string?"_s,
                u"Ilce:string?"_s, u"Sehir:string?"_s, u"Ulke:string?"_s, u"PostaKodu:string?"_s,
                u"SabitTanimlamaNo:string?"_s, u"IcKapiNo:string?"_s, u"Mahalle:string?"_s,
                u"BlokAdi:string?"_s, u"Kasaba:string?"_s };
            h.insert(u"Adres"_s, fields(adres));
            h.insert(u"Iletisim"_s,
                fields({ u"Telefon:string?"_s, u"FaksNo:string?"_s, u"EPosta:string?"_s }));
            h.insert(u"TeslimatKosulu"_s,
                fields({ u"KosulID:string?"_s, u"Kosullar:string?"_s, u"Tutar:decimal"_s }));
            h.insert(u"Irsaliye"_s,
                fields({ u"ID:string?"_s, u"GonderimTarihi:dateTime"_s, u"Aciklama:string?"_s,
                    u"GonderiTarafi:Mukellef?"_s, u"GonderiTarafiAdresi:Adres?"_s,
                    u"Iletisim:Iletisim?"_s, u"TeslimAlisDonemi:Donem?"_s }));
            h.insert(u"SevkiyatGonderi"_s,
                fields({ u"ID:string?"_s, u"Kodu:string?"_s, u"Aciklamalari:string?"_s,
                    u"BrutAgirlik:decimal"_s, u"NetAgirlik:decimal"_s, u"BrutHacim:decimal"_s,
                    u"NetHacim:decimal"_s, u"Miktar:decimal"_s, u"ToplamTasimaUnitesi:decimal"_s,
                    u"SigortaTutari:decimal"_s, u"GumrukTutari:decimal"_s,
                    u"NavlunTutari:decimal"_s, u"GTIPDegeri:decimal"_s, u"FOBDegeri:decimal"_s,
                    u"OzelTalimatlar:string?"_s, u"UniteBilgisi:string?"_s, u"IadeAdresi:Adres?"_s,
                    u"IlkUlasimLimani:Adres?"_s, u"SonCikisLimani:Adres?"_s,
                    u"BrutAgirlikBirimi:string?"_s, u"NetAgirlikBirimi:string?"_s,
                    u"BrutHacimBirimi:string?"_s, u"NetHacimBirimi:string?"_s }));
            h.insert(u"Sevkiyat"_s,
                fields({ u"SevkiyatID:string?"_s, u"Miktar:decimal"_s, u"TeslimTarihi:dateTime"_s,
                    u"SonTeslimTarihi:dateTime"_s, u"TakipNumarasi:string?"_s,
                    u"DigerTeslimatAdresi:Adres?"_s, u"TahminiTeslimDonemi:Donem?"_s,
                    u"TasiyiciTaraf:Mukellef?"_s, u"TeslimatAdresi:Adres?"_s,
                    u"AliciTaraf:Mukellef?"_s, u"Irsaliye:Irsaliye?"_s,
                    u"Gonderi:SevkiyatGonderi?"_s, u"TeslimatKosullari:TeslimatKosulu*"_s }));
            h.insert(u"FaturaUBLTR12"_s,
                fields({ u"FaturaTipiOzel:string?"_s, u"VergiTarafi:Mukellef?"_s,
                    u"HizmetVerenTaraf:Mukellef?"_s, u"HizmetAlanTaraf:Mukellef?"_s,
                    u"Tevkifatlar:Tevkifat*"_s, u"Sevkiyatlar:Sevkiyat*"_s,
                    u"IskontoArtirimlar:IskontoArttirim*"_s, u"ToplamIskonto:decimal"_s }));
            h.insert(u"GidenZarf"_s,
                fields({ u"ZarfETTN:guid"_s, u"Gonderen:Mukellef?"_s, u"Alici:Taraf?"_s }));
            h.insert(u"GidenFaturaComplex"_s,
                fields({ u"Fatura:GidenFatura?"_s, u"Kalemler:GidenFaturaKalemi*"_s }));
            // The root record of the largest request. One envelope nests Faturalar,
            // GidenFaturaComplex, Fatura and Kalemler, and these names form the paths under which
            // the values are stored.
            h.insert(u"ZarfGonderGirdi"_s,
                fields(girdi
                    + QStringList { u"Zarf:GidenZarf?"_s, u"Faturalar:GidenFaturaComplex*"_s,
                        u"Cevaplar:CevapGirdi*"_s }));
            h.insert(u"GelenFaturaListelemeGirdi"_s,
                fields(girdi
                    + QStringList { u"Mukellef:Mukellef?"_s,
                        u"FaturaDuzenlemeTarihiBaslangic:dateTime"_s,
                        u"FaturaDuzenlemeTarihiBitis:dateTime"_s, u"SubelerideIslemle:boolean"_s,
                        u"KullaniciGrubu:string?"_s, u"FaturaETTN:string?"_s,
                        u"TarihFormati:string?"_s }));
            h.insert(u"UygulamaYanitiListelemeGirdi"_s,
                fields(girdi
                    + QStringList { u"Mukellef:Mukellef?"_s, u"SubelerideIslemle:boolean"_s,
                        u"UygulamaYanitiDuzenlemeTarihiBaslangic:dateTime"_s,
                        u"UygulamaYanitiDuzenlemeTarihiBitis:dateTime"_s,
                        u"TarihFormati:string?"_s }));
            h.insert(u"FaturaAlindiGirdi"_s,
                fields(girdi
                    + QStringList { u"Satici:Mukellef?"_s, u"FaturaETTN:guid"_s,
                        u"TersIslem:boolean"_s, u"Giden:string?"_s }));
            h.insert(u"UygulamaYanitiAlindiGirdi"_s,
                fields(girdi + QStringList { u"Alici:Mukellef?"_s, u"UygulamaYanitiETTN:guid"_s }));
            h.insert(u"FaturaSorgulamaGirdi"_s, fields(girdi + QStringList { u"ZarfETTN:guid"_s }));
            h.insert(u"TekilCevapGirdi"_s,
                fields(girdi
                    + QStringList {
                        u"FaturaETTN:guid"_s, u"Cevap:string?"_s, u"Aciklama:string?"_s }));
            h.insert(u"EFaturaFirmalariGirdi"_s,
                fields(girdi + QStringList { u"SorgulamaZamani:dateTime"_s }));
            return h;
        }();
        return r;
    }

    // The input record of each operation the service offers.
    const QHash<QString, QString> &operations()
    {
        // Being listed here makes an operation known, but its input must also have a layout in
        // records(). FaturaPDFGirdi, FaturaGoruntulemeGirdi, FaturaOnaylaGirdi,
        // EksikReferansGirdi, GidenFaturaListelemeGirdi and AdresKaydiGirdi have none, so a
        // well-formed call to those operations is refused by checkRecord() with a message naming
        // the record, not as an unknown operation.
        static const QHash<QString, QString> o {
            { u"FaturaPDFGoruntule"_s, u"FaturaPDFGirdi"_s },
            { u"EFaturaFirmalari"_s, u"EFaturaFirmalariGirdi"_s },
            { u"EFaturaFirmalari2"_s, u"EFaturaFirmalariGirdi"_s },
            { u"ZarfGonder"_s, u"ZarfGonderGirdi"_s },
            { u"CevapVer"_s, u"TekilCevapGirdi"_s },
            { u"GelenFaturaListeleme"_s, u"GelenFaturaListelemeGirdi"_s },
            { u"UygulamaYanitiListeleme"_s, u"UygulamaYanitiListelemeGirdi"_s },
            { u"FaturaAlindi"_s, u"FaturaAlindiGirdi"_s },
            { u"UygulamaYanitiAlindi"_s, u"UygulamaYanitiAlindiGirdi"_s },
            { u"FaturaSorgulama"_s, u"FaturaSorgulamaGirdi"_s },
            { u"FaturaGoruntule"_s, u"FaturaGoruntulemeGirdi"_s },
            { u"FaturaOnayla"_s, u"FaturaOnaylaGirdi"_s },
            { u"EksikReferans"_s, u"EksikReferansGirdi"_s },
            { u"GidenFaturaListeleme"_s, u"GidenFaturaListelemeGirdi"_s },
            { u"AdresDefteriKaydi"_s, u"AdresKaydiGirdi"_s },
        };
        return o;
    }

    // Skips text, comments and other nodes, so indentation in a request does not count as content.
    // A null parent gives an empty list, which lets callers pass on the result of a failed lookup
    // without testing it first.
    QList<QDomElement> childElements(const QDomElement &parent)
    {
        QList<QDomElement> list;
        for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            list.append(e);
        return list;
    }

    // Returns an empty string when the text fits the type, otherwise the reason without the path,
    // which checkRecord() puts in front. A string is accepted whatever it holds.
    QString leafProblem(const QString &type, const QString &text)
    {
        static const QRegularExpression guid(
            u"^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"_s);
        static const QRegularExpression integer(u"^-?[0-9]+$"_s);
        static const QRegularExpression decimal(u"^-?[0-9]+(\\.[0-9]+)?$"_s);
        static const QRegularExpression dateTime(
            u"^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?(Z|[+-][0-9]{2}:[0-9]{2})?$"_s);
        bool ok = true;
        // An empty guid passes although the element itself is required, so a caller without an
        // identifier sends the element with no text. Numbers, booleans and dates have no such
        // exception.
        if (type == u"guid"_s)
            ok = text.isEmpty() || guid.match(text).hasMatch();
        else if (type == u"int"_s || type == u"unsignedByte"_s)
            ok = integer.match(text).hasMatch();
        else if (type == u"decimal"_s)
            ok = decimal.match(text).hasMatch();
        else if (type == u"boolean"_s)
            ok = text == u"true"_s || text == u"false"_s;
        else if (type == u"dateTime"_s)
            ok = dateTime.match(text).hasMatch();
        return ok ? QString() : u"bir "_s + type + u" değeri değil: "_s + text;
    }

    // Checks a record's children against its fields and keeps their values.
    QString checkRecord(const QDomElement &e, const QString &type, const QString &ns,
        const QString &path, EdokSisServer::Call &call)
    {
        // A record without a layout is refused rather than let through, so a request cannot carry
        // data that was never described here.
        const auto layout = records().find(type);
        if (layout == records().end())
            return path + u": "_s + type + u" kaydı gönderilmemeli"_s;
        int at = 0;
        QSet<QString> seen;
        for (const QDomElement &c : childElements(e)) {
            // The path is empty for the input record itself, so keys start with its children, as
            // in "Kimlik/Kullanici", and don't contain Girdi.
            const QString p = path.isEmpty() ? c.localName() : path + u'/' + c.localName();
            if (c.namespaceURI() != ns)
                return p + u" servis namespace'inde değil: "_s + c.namespaceURI();
            // The search starts at the last matched field and never goes back, which enforces the
            // order while letting optional fields be skipped. In Kimlik, Kullanici then Sifre
            // moves from 1 to 2. Sifre then Kullanici starts at 2, runs to the end at 3 and is
            // refused.
            int index = at;
            while (index < layout->size() && layout->at(index).name != c.localName())
                ++index;
            if (index == layout->size())
                return p + u" beklenmeyen yerde ya da tanımsız"_s;
            // A repeated element is found again at the same index, since the search starts on the
            // last match and not behind it. It gets this message instead of the one about a wrong
            // place.
            if (seen.contains(c.localName()))
                return p + u" tekrarlanamaz"_s;
            seen.insert(c.localName());
            at = index;
            const Field &f = layout->at(index);
            if (f.list) {
                // Reading the key creates an empty entry, so a wrapper that was sent without items
                // can be told from one that was not sent.
                call.values[p];
                const QString item = f.type;
                for (const QDomElement &i : childElements(c)) {
                    const QString ip = p + u'/' + i.localName();
                    // Items are named after their type and not after the wrapper: Notlar holds
                    // string elements, and Kalemler holds GidenFaturaKalemi elements.
                    if (i.localName() != item || i.namespaceURI() != ns)
                        return ip + u" yerine "_s + item + u" olmalı"_s;
                    // Leaf items are stored without a format test. In the tables string is the one
                    // leaf type used in a list, and for it leafProblem() has nothing to refuse.
                    if (kLeafTypes.contains(item)) {
                        call.values[ip] << i.text();
                        continue;
                    }
                    const QString reason = checkRecord(i, item, ns, ip, call);
                    if (!reason.isEmpty())
                        return reason;
                }
            } else if (kLeafTypes.contains(f.type)) {
                // Without this test the text of nested elements would be joined by text() and
                // could pass as the value of the field.
                if (!childElements(c).isEmpty())
                    return p + u" alt öğe almaz"_s;
                const QString problem = leafProblem(f.type, c.text());
                if (!problem.isEmpty())
                    return p + u' ' + problem;
                call.values[p] << c.text();
            } else {
                // As with lists, the empty entry records that the nested record was present, even
                // if none of its fields were.
                call.values[p];
                const QString reason = checkRecord(c, f.type, ns, p, call);
                if (!reason.isEmpty())
                    return reason;
            }
        }
        // Runs after the walk, when the set of names is complete, and reports the first missing
        // field in layout order. A FaturaSorgulamaGirdi without its ZarfETTN gives "ZarfETTN
        // eksik".
        for (const Field &f : *layout) {
            if (!f.optional && !seen.contains(f.name))
                return (path.isEmpty() ? QString() : path + u'/') + f.name + u" eksik"_s;
        }
        return {};
    }

    // A SOAPAction header is commonly sent in double quotes. One pair is removed, so both
    // spellings compare equal to the plain action in check().
    QString unquoted(const QByteArray &header)
    {
        QString text = QString::fromUtf8(header).trimmed();
        // The size test matters for a header that is a single quote character, which both starts
        // and ends with one. Without it the length passed to sliced() would be -1.
        if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
            text = text.sliced(1, text.size() - 2);
        return text;
    }

    // An invalid date becomes the first day of year 1, the default value of a .NET DateTime, so a
    // required date element still has a well-formed value.
    QString dateTimeText(const QDateTime &value)
    {
        return value.isValid() ? value.toString(Qt::ISODate) : u"0001-01-01T00:00:00"_s;
    }

    // Fixed notation with two decimals, so 1234.5 becomes "1234.50" whatever the locale.
    QString number(double value) { return QString::number(value, 'f', 2); }

    // The first element of that path below the parent (names of the UBL components).
    QDomElement ubl(const QDomElement &parent, const QStringList &steps)
    {
        QDomElement e = parent;
        for (const QString &s : steps) {
            // The prefix in a step just selects the namespace. Both prefixes are four characters
            // long with their colon, which is why mid(4) leaves the local name: "cbc:TaxAmount"
            // becomes TaxAmount.
            const QString ns = s.startsWith(u"cbc:"_s) ? kCbcNs : kCacNs;
            QDomElement next;
            for (const QDomElement &c : childElements(e)) {
                if (c.namespaceURI() == ns && c.localName() == s.mid(4)) {
                    next = c;
                    break;
                }
            }
            if (next.isNull())
                return {};
            e = next;
        }
        return e;
    }

} // namespace

// Goes through reset() for the defaults, so a new server and a reset one start from the same
// answers.
EdokSisServer::EdokSisServer(QString serviceNamespace, QString userName, QString password)
    : m_ns(std::move(serviceNamespace))
    , m_user(std::move(userName))
    , m_password(std::move(password))
{
    reset();
}

// The handler captures this, so the object must stay at its address and alive for as long as the
// HTTP server may call it.
bool EdokSisServer::start()
{
    return m_http.start([this](const HttpRequest &r) { return answer(r); });
}

QString EdokSisServer::wsdlUrl() const
{
    return m_http.url(QString::fromLatin1(Path)) + u"?WSDL"_s;
}

// A later call for the same operation replaces the earlier mode. The text is written only for a
// fault or a refusal. A request that fails the checks gets its own fault instead of the mode set
// here.
void EdokSisServer::setMode(const QString &operation, Mode mode, const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_modes.insert(operation, { mode, text });
}

// Puts the configured answers back to success with empty lists, and drops the modes and the
// expected document, which turns the money comparison off. The recorded calls are left in place.
void EdokSisServer::reset()
{
    QMutexLocker lock(&m_mutex);
    m_modes.clear();
    m_durum = u"1300"_s;
    m_aciklama = u"Başarıyla tamamlandı"_s;
    m_incoming.clear();
    m_responses.clear();
    m_firms.clear();
    m_expected.clear();
}

// These two values are used in the answer to FaturaSorgulama and nowhere else, and they do not
// affect Sonuc, which still reports a successful call.
void EdokSisServer::setStatus(const QString &durum, const QString &aciklama)
{
    QMutexLocker lock(&m_mutex);
    m_durum = durum;
    m_aciklama = aciklama;
}

void EdokSisServer::setIncoming(const QList<Incoming> &invoices)
{
    QMutexLocker lock(&m_mutex);
    m_incoming = invoices;
}

void EdokSisServer::setResponses(const QList<Response> &responses)
{
    QMutexLocker lock(&m_mutex);
    m_responses = responses;
}

void EdokSisServer::setFirms(const QList<Firm> &firms)
{
    QMutexLocker lock(&m_mutex);
    m_firms = firms;
}

// Takes the serialized document and does not parse it. It is read anew for each accepted
// ZarfGonder, and an empty array switches the comparison off.
void EdokSisServer::setExpectedDocument(const QByteArray &ubl)
{
    QMutexLocker lock(&m_mutex);
    m_expected = ubl;
}

// Returns a copy made under the lock, so the test can go through it while further requests are
// being recorded. Refused requests are included, GET requests and unknown paths are not.
QList<EdokSisServer::Call> EdokSisServer::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

// Describes just enough for a client to find the endpoint: a service with its ports and their
// addresses, without types, messages or bindings.
HttpReply EdokSisServer::description() const
{
    HttpReply reply;
    QXmlStreamWriter w(&reply.body);
    const QString wsdl = u"http://schemas.xmlsoap.org/wsdl/"_s;
    const QString soap = u"http://schemas.xmlsoap.org/wsdl/soap/"_s;
    w.writeStartDocument();
    // No element is open yet, so the writer keeps these declarations and puts them on the next
    // start tag, the definitions element. The binding attributes below depend on the tns prefix
    // declared this way.
    w.writeNamespace(wsdl, u"wsdl"_s);
    w.writeNamespace(soap, u"soap"_s);
    w.writeNamespace(m_ns, u"tns"_s);
    w.writeStartElement(wsdl, u"definitions"_s);
    w.writeAttribute(u"targetNamespace"_s, m_ns);
    w.writeStartElement(wsdl, u"service"_s);
    w.writeAttribute(u"name"_s, u"FaturaService"_s);
    // The SOAP port comes second and the first one has a different address. A client has to choose
    // by port name or binding, as taking the first port gives it the wrong location.
    for (const QString &port : { u"FaturaServiceHttpGet"_s, u"FaturaServiceSoap"_s }) {
        w.writeStartElement(wsdl, u"port"_s);
        w.writeAttribute(u"name"_s, port);
        w.writeAttribute(u"binding"_s, u"tns:"_s + port);
        w.writeEmptyElement(soap, u"address"_s);
        w.writeAttribute(u"location"_s,
            m_http.url(QString::fromLatin1(Path))
                + (port == u"FaturaServiceSoap"_s ? QString() : u"/yanlis"_s));
        w.writeEndElement();
    }
    // Closes the service and definitions elements, which are still open.
    w.writeEndDocument();
    return reply;
}

// Tests from the outside in and returns the first problem, or an empty string for a good request.
// The call is filled on the way, so a refused one still shows the operation and values read so
// far. A wrong password is not a problem here; it just leaves authenticated false, and answer()
// decides what follows.
QString EdokSisServer::check(const QByteArray &body, Call &call) const
{
    QDomDocument doc;
    // The second argument turns on namespace processing, without which localName() and
    // namespaceURI() would be empty and the checks below could not work.
    if (!doc.setContent(body, true))
        return u"İstek bir XML belgesi değil"_s;
    const QDomElement envelope = doc.documentElement();
    if (envelope.namespaceURI() != kSoapNs || envelope.localName() != u"Envelope"_s)
        return u"İstek bir SOAP 1.1 zarfı değil"_s;
    const QDomElement bodyElement = envelope.firstChildElement(u"Body"_s);
    const QList<QDomElement> parts = childElements(bodyElement);
    // Covers a missing Body too, since a null element has no children and the count is then 0.
    if (parts.size() != 1)
        return u"SOAP gövdesinde tam bir öğe olmalı"_s;
    const QDomElement op = parts.first();
    // Set before the tests that follow, so a call refused for its namespace or action is still
    // recorded under its operation.
    call.operation = op.localName();
    if (op.namespaceURI() != m_ns)
        return call.operation + u" öğesinin namespace'i yanlış: "_s + op.namespaceURI();
    if (!operations().contains(call.operation))
        return u"Bu serviste böyle bir işlem yok: "_s + call.operation;
    // The action has to repeat the operation in the body: the service namespace, a slash and the
    // element's name. The quotes around the header were already removed in answer().
    if (call.soapAction != m_ns + u'/' + call.operation)
        return u"SOAPAction yanlış: "_s + call.soapAction;
    const QList<QDomElement> inputs = childElements(op);
    if (inputs.size() != 1 || inputs.first().localName() != u"Girdi"_s
        || inputs.first().namespaceURI() != m_ns)
        return call.operation + u" tek bir Girdi öğesi taşımalı"_s;
    // Starts with an empty path, so the stored keys are relative to Girdi.
    const QString reason
        = checkRecord(inputs.first(), operations().value(call.operation), m_ns, QString(), call);
    if (!reason.isEmpty())
        return reason;
    // Reached only after the whole record has been accepted, so a refused call keeps the initial
    // value of authenticated.
    call.authenticated = call.value(u"Kimlik/Kullanici"_s) == m_user
        && call.value(u"Kimlik/Sifre"_s) == m_password;
    return {};
}

// Lists where the amounts of a sent invoice differ from the expected UBL document. The result is
// recorded with the call and does not change the answer. It reads m_expected without locking, so
// the caller must hold the mutex, as answer() does. Since paths carry no index, the comparison
// fits a call with one invoice.
QStringList EdokSisServer::compareMoney(const Call &call) const
{
    QStringList differences;
    QDomDocument doc;
    if (m_expected.isEmpty() || call.operation != u"ZarfGonder"_s)
        return differences;
    if (!doc.setContent(m_expected, true))
        return { u"UBL-TR belgesi okunamadı"_s };
    const QDomElement root = doc.documentElement();
    // An element missing from the document counts as 0, so the request is expected to send a zero
    // for it and not to leave it out.
    const auto amount = [](const QDomElement &e) { return e.isNull() ? 0.0 : e.text().toDouble(); };
    const auto compare = [&](const QString &what, const QString &sent, double expected) {
        // Half a hundredth is allowed for rounding: 100.00 against 100.004 passes, and 100.00
        // against 100.01 is reported. The test for an empty text is needed because that converts
        // to 0 and would otherwise match an expected 0 even though nothing was sent.
        if (std::abs(sent.toDouble() - expected) > 0.005 || sent.isEmpty())
            differences << u"%1: gönderilen %2, belgede %3"_s.arg(what, sent, number(expected));
    };
    const QString f = u"Faturalar/GidenFaturaComplex/Fatura/"_s;
    const QDomElement total = ubl(root, { u"cac:LegalMonetaryTotal"_s });
    compare(u"ToplamTutar"_s, call.value(f + u"ToplamTutar"_s),
        amount(ubl(total, { u"cbc:LineExtensionAmount"_s })));
    compare(u"VergiMatrahi"_s, call.value(f + u"VergiMatrahi"_s),
        amount(ubl(total, { u"cbc:TaxExclusiveAmount"_s })));
    compare(u"ToplamTutarVergiDahil"_s, call.value(f + u"ToplamTutarVergiDahil"_s),
        amount(ubl(total, { u"cbc:TaxInclusiveAmount"_s })));
    compare(u"OdenecekTutar"_s, call.value(f + u"OdenecekTutar"_s),
        amount(ubl(total, { u"cbc:PayableAmount"_s })));
    compare(u"YuvarlamaTutari"_s, call.value(f + u"YuvarlamaTutari"_s),
        amount(ubl(total, { u"cbc:PayableRoundingAmount"_s })));
    // IskontoArtirim is optional for checkRecord(), but a call without it is reported here even
    // when the document has no allowance, because the value sent is then empty.
    compare(u"IskontoArtirim/Tutar"_s, call.value(f + u"IskontoArtirim/Tutar"_s),
        amount(ubl(total, { u"cbc:AllowanceTotalAmount"_s })));
    // Takes the first TaxTotal directly below the root. The ones inside invoice lines are not
    // reached, as each step looks at direct children.
    compare(u"ToplamVergiTutari"_s, call.value(f + u"ToplamVergiTutari"_s),
        amount(ubl(root, { u"cac:TaxTotal"_s, u"cbc:TaxAmount"_s })));
    const QString currency = ubl(root, { u"cbc:DocumentCurrencyCode"_s }).text();
    if (call.value(f + u"BelgeParaBirimiKodu"_s) != currency)
        differences << u"BelgeParaBirimiKodu: gönderilen %1, belgede %2"_s.arg(
            call.value(f + u"BelgeParaBirimiKodu"_s), currency);
    // The tax per rate, in the document's order.
    const QString sub = f + u"VergiToplamlari/VergiToplami/VergiAraToplamlari/Vergi/"_s;
    const QDomElement taxTotal = ubl(root, { u"cac:TaxTotal"_s });
    int i = 0;
    for (const QDomElement &s : childElements(taxTotal)) {
        if (s.localName() != u"TaxSubtotal"_s)
            continue;
        const QString n = QString::number(i + 1);
        // The index is zero-based while the label counts from 1. If fewer taxes were sent than the
        // document holds, value(i) yields an empty string, which compare() reports.
        compare(u"Matrah "_s + n, call.values.value(sub + u"Matrah"_s).value(i),
            amount(ubl(s, { u"cbc:TaxableAmount"_s })));
        compare(u"HesaplananVergiTutari "_s + n,
            call.values.value(sub + u"HesaplananVergiTutari"_s).value(i),
            amount(ubl(s, { u"cbc:TaxAmount"_s })));
        compare(u"VergiOrani "_s + n, call.values.value(sub + u"VergiOrani"_s).value(i),
            amount(ubl(s, { u"cbc:Percent"_s })));
        ++i;
    }
    // The loop stops at the document's last subtotal, so surplus taxes show up only in this count.
    // With two in the document and three sent, the loop compares two and this line reports 3
    // against 2.
    if (call.values.value(sub + u"Matrah"_s).size() != i)
        differences << u"vergi oranı sayısı: gönderilen %1, belgede %2"_s
                           .arg(call.values.value(sub + u"Matrah"_s).size())
                           .arg(i);
    // The lines' amounts without VAT and their VAT.
    const QString line = u"Faturalar/GidenFaturaComplex/Kalemler/GidenFaturaKalemi/"_s;
    int l = 0;
    for (const QDomElement &e : childElements(root)) {
        if (e.localName() != u"InvoiceLine"_s)
            continue;
        // Works like the tax loop: the n-th line sent is compared with the n-th InvoiceLine, so
        // the lines must be sent in the document's order.
        const QString n = QString::number(l + 1);
        compare(u"Kalem Tutar "_s + n, call.values.value(line + u"Tutar"_s).value(l),
            amount(ubl(e, { u"cbc:LineExtensionAmount"_s })));
        compare(u"Kalem ToplamVergiTutari "_s + n,
            call.values.value(line + u"ToplamVergiTutari"_s).value(l),
            amount(ubl(e, { u"cac:TaxTotal"_s, u"cbc:TaxAmount"_s })));
        ++l;
    }
    // KalemID is required in each line, so the number of its values is the number of lines sent.
    if (call.values.value(line + u"KalemID"_s).size() != l)
        differences << u"kalem sayısı farklı"_s;
    return differences;
}

// Decides in a fixed order: an unknown path, a description, a fault for a malformed request, a
// refusal for wrong credentials, then the configured mode. Requests that reach the SOAP checks are
// recorded whatever their outcome, so a test can look at what was sent even when the client got an
// error.
HttpReply EdokSisServer::answer(const HttpRequest &request)
{
    if (!request.path.startsWith(Path)) {
        HttpReply reply;
        reply.status = 404;
        return reply;
    }
    // Answered before a Call is made, so fetching the description does not appear among the
    // recorded calls.
    if (request.method == "GET")
        return description();
    Call call;
    call.envelope = request.body;
    call.soapAction = unquoted(request.header("soapaction"));
    // SOAP 1.1 is sent as text/xml, whereas SOAP 1.2 uses application/soap+xml and is refused
    // here. The test is for containment, because the header usually carries a charset as well.
    if (request.method != "POST" || !request.header("content-type").contains("text/xml"))
        call.refusal = u"SOAP 1.1 isteği değil"_s;
    else
        call.refusal = check(request.body, call);
    Mode mode = Mode::Answer;
    QString text;
    {
        // Held for the comparison, the recording and the reading of the mode, and released at the
        // end of the block, before reply() takes the same mutex itself.
        QMutexLocker lock(&m_mutex);
        // Done before the call is appended, because the list keeps a copy and a later change to
        // the local call would not reach it. Only a request that passed the checks has complete
        // values to compare.
        if (call.refusal.isEmpty())
            call.moneyMismatches = compareMoney(call);
        m_calls << call;
        const auto it = m_modes.find(call.operation);
        if (it != m_modes.end()) {
            mode = it->first;
            text = it->second;
        }
    }
    // The problem becomes the fault text, so the client's error message names the exact element.
    // This comes before the configured mode, so a test that asks for an empty answer or silence
    // cannot hide a malformed request.
    if (!call.refusal.isEmpty())
        return reply(call, Mode::Fault, call.refusal);
    // Wrong credentials matter only when a normal answer was due. A configured failure is given
    // regardless of them.
    if (!call.authenticated && mode == Mode::Answer)
        return reply(call, Mode::Refusal, u"Kullanıcı adı veya şifre hatalı"_s);
    return reply(call, mode, text);
}

// Builds the answer in stages: plain HTTP failures first, then the envelope, a fault or a refusal,
// and last the data of the operation. The early returns come before the mutex is taken, since they
// use nothing the test can change.
HttpReply EdokSisServer::reply(const Call &call, Mode mode, const QString &text)
{
    HttpReply r;
    // An HTML body with status 500 is no SOAP fault, so the client must cope with an error that it
    // cannot parse as an envelope.
    if (mode == Mode::Http500) {
        r.status = 500;
        r.contentType = "text/html";
        r.body = "<html><body>Internal Server Error</body></html>";
        return r;
    }
    // Returned before anything is written, so the body stays empty.
    if (mode == Mode::Empty)
        return r;
    if (mode == Mode::Silence) {
        r.never = true;
        return r;
    }
    QXmlStreamWriter w(&r.body);
    w.writeStartDocument();
    w.writeNamespace(kSoapNs, u"soap"_s);
    w.writeStartElement(kSoapNs, u"Envelope"_s);
    w.writeStartElement(kSoapNs, u"Body"_s);
    if (mode == Mode::Fault) {
        // The SOAP 1.1 binding to HTTP requires status 500 for a fault.
        r.status = 500;
        w.writeStartElement(kSoapNs, u"Fault"_s);
        // In SOAP 1.1 faultcode and faultstring belong to no namespace. That is why the service's
        // default namespace is declared only after this branch; above it, these two elements would
        // fall into it.
        w.writeTextElement(u"faultcode"_s, u"soap:Server"_s);
        w.writeTextElement(u"faultstring"_s, text);
        // Closes Fault, Body and Envelope together, so returning early still leaves a complete
        // document. The refusal below depends on the same effect.
        w.writeEndDocument();
        return r;
    }
    // The Body start tag is still open at this point, so the declaration lands on Body and the
    // service's elements beneath it are written without a prefix.
    w.writeDefaultNamespace(m_ns);
    w.writeStartElement(m_ns, call.operation + u"Response"_s);
    w.writeStartElement(m_ns, call.operation + u"Result"_s);
    const auto t = [&w, this](const QString &name, const QString &value) {
        w.writeTextElement(m_ns, name, value);
    };
    // A refusal is an ordinary SOAP answer whose Sonuc is 0. The status is not changed, so the
    // client has to read Sonuc and cannot rely on the HTTP layer to notice it.
    if (mode == Mode::Refusal) {
        t(u"Sonuc"_s, u"0"_s);
        t(u"Mesaj"_s, text);
        w.writeEndDocument();
        return r;
    }
    // Every normal answer starts with these two elements. Operations without a branch below, such
    // as FaturaAlindi, UygulamaYanitiAlindi and EFaturaFirmalari2, return nothing more.
    t(u"Sonuc"_s, u"1"_s);
    t(u"Mesaj"_s, u"İşlem başarılı"_s);
    // Held until the function returns, because the branches read the status and go through the
    // lists in place. Nothing called from here on may take the mutex again, so the lambdas below
    // don't.
    QMutexLocker lock(&m_mutex);
    // Writes the fields in the order of the Mukellef layout, though just a part of them. A missing
    // soyadi leaves its element out, while the other fields are written even when empty. With
    // taraf set, an Etiket derived from kimlikNo is added last.
    const auto party = [&](const QString &name, const Party &p, bool taraf) {
        w.writeStartElement(m_ns, name);
        t(u"KimlikNO"_s, p.kimlikNo);
        t(u"Tipi"_s, p.tipi);
        t(u"Adi"_s, p.adi);
        if (!p.soyadi.isEmpty())
            t(u"Soyadi"_s, p.soyadi);
        t(u"Sehir"_s, p.sehir);
        t(u"VergiDairesi"_s, p.vergiDairesi);
        if (taraf)
            t(u"Etiket"_s, u"urn:mail:defaultgb@"_s + p.kimlikNo + u".example"_s);
        w.writeEndElement();
    };
    const QString &op = call.operation;
    if (op == u"ZarfGonder"_s) {
        w.writeStartElement(m_ns, u"SistemTarafindanVerilenFaturaNumaralari"_s);
        w.writeStartElement(m_ns, u"OlusanFaturaNumarasi"_s);
        // Echoes the identifier and number of the invoice that was sent, as if the service had
        // kept the client's numbering.
        t(u"FaturaETTN"_s, call.value(u"Faturalar/GidenFaturaComplex/Fatura/FaturaETTN"_s));
        t(u"FaturaNo"_s, call.value(u"Faturalar/GidenFaturaComplex/Fatura/FaturaNo"_s));
        w.writeEndElement();
        w.writeEndElement();
    } else if (op == u"CevapVer"_s) {
        // A new identifier for each answer, without braces so that it has the same form that
        // leafProblem() accepts for a guid.
        t(u"ZarfETTN"_s, QUuid::createUuid().toString(QUuid::WithoutBraces));
    } else if (op == u"FaturaSorgulama"_s) {
        t(u"Durum"_s, m_durum);
        t(u"Aciklama"_s, m_aciklama);
    } else if (op == u"GelenFaturaListeleme"_s && !m_incoming.isEmpty()) {
        w.writeStartElement(m_ns, u"Faturalar"_s);
        for (const Incoming &in : std::as_const(m_incoming)) {
            w.writeStartElement(m_ns, u"GelenFaturaListelemeYapisi"_s);
            w.writeStartElement(m_ns, u"Fatura"_s);
            t(u"Senaryo"_s, in.senaryo);
            t(u"FaturaNo"_s, in.faturaNo);
            t(u"FaturaETTN"_s, in.ettn);
            // An invalid date, written as the first day of year 1: the invoice is not a return,
            // yet the element is still there.
            t(u"IadeEdilenFaturaOlusturmaZamani"_s, dateTimeText({}));
            t(u"FaturaDuzenlemeZamani"_s, dateTimeText(in.issued));
            t(u"FaturaTipi"_s, in.tipi);
            t(u"BelgeParaBirimiKodu"_s, in.currency);
            t(u"BelgeParaBirimiKoduDonusmus"_s, in.currency);
            // The pair holds the rate first and its date second. The rate gets six decimals, so
            // 32.5 is written as "32.500000", because two would lose precision in a conversion.
            if (in.rate) {
                w.writeStartElement(m_ns, u"OdemeKuru"_s);
                t(u"KurTarihi"_s, dateTimeText(in.rate->second));
                t(u"DovizKuru"_s, QString::number(in.rate->first, 'f', 6));
                w.writeEndElement();
            }
            w.writeStartElement(m_ns, u"VergiToplamlari"_s);
            w.writeStartElement(m_ns, u"VergiToplami"_s);
            t(u"ToplamVergiTutari"_s, number(in.vat));
            w.writeEndElement();
            w.writeEndElement();
            t(u"ToplamVergiTutari"_s, number(in.vat));
            t(u"ToplamTutar"_s, number(in.total));
            // Derived from the total with VAT and not from in.total, so the two can differ: with
            // total 1000, vat 180 and withVat 1080 this gives "900.00" while ToplamTutar stays
            // "1000.00".
            t(u"VergiMatrahi"_s, number(in.withVat - in.vat));
            t(u"ToplamTutarVergiDahil"_s, number(in.withVat));
            t(u"YuvarlamaTutari"_s, u"0"_s);
            // Equal to the total with VAT, because the rounding amount written just before is 0.
            t(u"OdenecekTutar"_s, number(in.withVat));
            if (!in.xslt.isEmpty()) {
                w.writeStartElement(m_ns, u"Dokumanlar"_s);
                w.writeStartElement(m_ns, u"FaturaDokumanlari"_s);
                t(u"DokumanTipiID"_s, u"1"_s);
                t(u"BelgeTipi"_s, u"xslt"_s);
                t(u"DuzenlemeTarihi"_s, dateTimeText(in.issued));
                // Base64 text is plain ASCII, so the conversion from Latin-1 loses nothing.
                t(u"DokumanBASE64"_s, QString::fromLatin1(in.xslt.toBase64()));
                w.writeEndElement();
                w.writeEndElement();
            }
            if (!in.notes.isEmpty()) {
                // The same list form that requests use: a wrapper with one element per item, named
                // after the item's type.
                w.writeStartElement(m_ns, u"Notlar"_s);
                for (const QString &n : in.notes)
                    t(u"string"_s, n);
                w.writeEndElement();
            }
            // The seller gets the Etiket and the buyer does not, the reverse of an outgoing
            // invoice, where Alici is the Taraf. In both directions it is the other side that
            // carries it.
            party(u"Alici"_s, in.buyer, false);
            party(u"Satici"_s, in.seller, true);
            w.writeStartElement(m_ns, u"Sertifika"_s);
            // Adding years to an invalid date gives an invalid one again, so an invoice without an
            // issue date still gets a well-formed value here.
            t(u"GecerlilikTarihi"_s, dateTimeText(in.issued.addYears(1)));
            t(u"Numarasi"_s, u"MS-"_s + in.seller.kimlikNo);
            w.writeEndElement();
            t(u"IadeEdilecek"_s, u"false"_s);
            // Closes Fatura. Kalemler is its sibling within GelenFaturaListelemeYapisi and not a
            // part of it.
            w.writeEndElement();
            w.writeStartElement(m_ns, u"Kalemler"_s);
            // Counts from 1 and starts again for each invoice.
            int id = 0;
            for (const Line &l : in.lines) {
                w.writeStartElement(m_ns, u"GelenFaturaKalemi"_s);
                t(u"KalemID"_s, QString::number(++id));
                t(u"IadeFaturaSiraNo"_s, u"0"_s);
                t(u"Miktar"_s, QString::number(l.quantity));
                t(u"OlcuBirimiKoduDonusmus"_s, l.unit);
                t(u"ToplamVergiTutari"_s, number(l.vat));
                t(u"BirimFiyat"_s, QString::number(l.price));
                t(u"Tutar"_s, number(l.amount));
                t(u"VergiMatrahi"_s, number(l.amount));
                // The flag goes into Artirim and the second value into Oran. Both amounts are
                // written as 0, so the rate is the only figure a client gets for the discount or
                // surcharge.
                if (l.discount) {
                    w.writeStartElement(m_ns, u"IskontoArtirim"_s);
                    t(u"Artirim"_s, l.discount->first ? u"true"_s : u"false"_s);
                    t(u"Tutar"_s, u"0"_s);
                    t(u"Oran"_s, QString::number(l.discount->second));
                    t(u"UygulananTutar"_s, u"0"_s);
                    w.writeEndElement();
                }
                t(u"Aciklama"_s, l.note);
                t(u"MalHizmetAdi"_s, l.name);
                w.writeStartElement(m_ns, u"Vergiler"_s);
                // One Vergi per rate, with zeros in the required number fields. A client learns
                // the line's VAT from ToplamVergiTutari, since the amount per rate is not given.
                for (double rate : l.rates) {
                    w.writeStartElement(m_ns, u"Vergi"_s);
                    for (const QString &n : { u"Matrah"_s, u"HesaplananVergiTutari"_s,
                             u"HesaplamaSiraNo"_s, u"HesaplananVergiTutariBPB"_s })
                        t(n, u"0"_s);
                    // The default number format drops trailing zeros and keeps six significant
                    // digits, so a rate of 20 is written as "20" and 0.5 as "0.5".
                    t(u"VergiOrani"_s, QString::number(rate));
                    t(u"VergilemeOlcuTarifesi"_s, u"0"_s);
                    t(u"VergilemeTutarTarifesi"_s, u"0"_s);
                    w.writeEndElement();
                }
                w.writeEndElement();
                w.writeEndElement();
            }
            w.writeEndElement();
            t(u"ZarfETTN"_s, in.zarfEttn);
            t(u"OlusturmaZamani"_s, dateTimeText(in.issued));
            t(u"Durum"_s, u"YENI"_s);
            w.writeEndElement();
        }
        w.writeEndElement();
    } else if (op == u"UygulamaYanitiListeleme"_s && !m_responses.isEmpty()) {
        w.writeStartElement(m_ns, u"UygulamaYanitlari"_s);
        for (const Response &resp : std::as_const(m_responses)) {
            w.writeStartElement(m_ns, u"UygulamaYaniti"_s);
            w.writeStartElement(m_ns, u"Alici"_s);
            t(u"Adi"_s, resp.receiverName);
            w.writeEndElement();
            t(u"BelgeETTN"_s, resp.ettn);
            t(u"OlusturmaZamani"_s, dateTimeText(resp.created));
            w.writeStartElement(m_ns, u"BelgeYanitlari"_s);
            for (const ResponseItem &item : resp.items) {
                w.writeStartElement(m_ns, u"BelgeYaniti"_s);
                t(u"ReferansBelgeNo"_s, item.reference);
                t(u"ReferansBelgeTarihi"_s, dateTimeText(item.referenceDate));
                w.writeStartElement(m_ns, u"TekilYanit"_s);
                t(u"YanitKodu"_s, item.code);
                w.writeStartElement(m_ns, u"Aciklamalar"_s);
                for (const QString &text : item.texts)
                    t(u"string"_s, text);
                w.writeEndElement();
                w.writeEndElement();
                // The answer to a single line is nested two levels deeper than the one for the
                // whole document and is written only when a code was set. A client that looks for
                // YanitKodu anywhere below BelgeYaniti would find both.
                if (!item.lineCode.isEmpty()) {
                    w.writeStartElement(m_ns, u"YanitSatirlari"_s);
                    w.writeStartElement(m_ns, u"SatirYaniti"_s);
                    t(u"SatirReferansi"_s, u"1"_s);
                    w.writeStartElement(m_ns, u"Yanitlar"_s);
                    w.writeStartElement(m_ns, u"Yanit"_s);
                    t(u"YanitKodu"_s, item.lineCode);
                    w.writeEndElement();
                    w.writeEndElement();
                    w.writeEndElement();
                    w.writeEndElement();
                }
                w.writeEndElement();
            }
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
    } else if (op == u"EFaturaFirmalari"_s) {
        w.writeStartElement(m_ns, u"Firmalar"_s);
        for (const Firm &f : std::as_const(m_firms)) {
            w.writeStartElement(m_ns, u"EFaturaFirma"_s);
            t(u"Identifier"_s, f.identifier);
            t(u"Alias"_s, f.alias);
            t(u"Title"_s, f.title);
            t(u"Type"_s, f.type);
            t(u"RegisterTime"_s, dateTimeText(f.registered));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    // Closes the Result, Response, Body and Envelope elements that every branch leaves open, so a
    // new branch must close just the elements it has opened itself.
    w.writeEndDocument();
    return r;
}

} // namespace vp::test
