/*
 * Builds SOAP requests for an invoice service from plain structs and turns the answers back into
 * structs, field by field. A request starts in girdi, which puts the credentials first; the
 * operation appends its own fields with the write helpers, call sends the tree through the client,
 * and the read helpers pick the result apart by element name. Elements leave in the order in which
 * they are added, so the order of statements matters when writing but not when reading. A client
 * has to be set before the first operation. The outcome texts of an answer are handed on unjudged,
 * so the caller has to look at them.
 */
#include "einvoice/integrators/edoksis/faturaservicesoap.h"

using namespace Qt::StringLiterals;

namespace vp::edoksis {

namespace {

    using soap::SoapElement;

    // Decimal values travel at double precision: at most 15 significant digits, "." as the
    // separator, no exponent.
    QString decimalText(double value)
    {
        // Formatting to 15 digits and parsing back drops the binary noise of a computed amount
        // before the final text is made: 0.1 + 0.2 is held as 0.30000000000000004, becomes "0.3"
        // and goes on as 0.3. The intermediate text may itself carry an exponent, as "1e+20" does,
        // which is why it is parsed again and not sent as it is.
        return soap::xsdDecimal(QString::number(value, 'g', 15).toDouble());
    }

    // Adds the element whatever the value is, so an empty identifier still goes out as an empty
    // element. It serves the plain string fields, such as FaturaETTN, that have no "not given"
    // state.
    void text(SoapElement &e, const QString &name, const QString &value) { e.add(name, value); }
    void opt(SoapElement &e, const QString &name, const OptText &value)
    {
        // Keeps "not given" apart from "given as empty": none adds no element, while an empty text
        // adds an empty one. Setting a field to an empty string is therefore not a way to leave it
        // out of the request.
        if (value)
            e.add(name, *value);
    }
    // A double has no unset state, so an amount that nobody filled goes out with the value it
    // holds, 0 for example, and not as a missing element. Going through decimalText gives amounts,
    // rates and quantities the same rounding.
    void dec(SoapElement &e, const QString &name, double value) { e.add(name, decimalText(value)); }
    void integer(SoapElement &e, const QString &name, int value)
    {
        e.add(name, QString::number(value));
    }
    void boolean(SoapElement &e, const QString &name, bool value)
    {
        e.add(name, soap::xsdBoolean(value));
    }
    // The element is written even for a null date-time, which dateTimeText turns into a year 1
    // placeholder. A date can therefore not be left out of a request by leaving it null.
    void dateTime(SoapElement &e, const QString &name, const QDateTime &value)
    {
        e.add(name, dateTimeText(value));
    }

    // Writes the login of a request. It is used by girdi for the request as a whole and again by
    // ZarfGonder for each answer in an envelope; none adds nothing at either place.
    void writeKimlik(SoapElement &parent, const std::optional<Kimlik> &k)
    {
        if (!k)
            return;
        // The child is held by reference because it is filled in place inside the parent's tree. A
        // copy would take the fields instead and leave an empty element in the request. The other
        // writers work the same way.
        SoapElement &e = parent.add(u"Kimlik"_s);
        opt(e, u"Sistem"_s, k->Sistem);
        opt(e, u"Kullanici"_s, k->Kullanici);
        opt(e, u"Sifre"_s, k->Sifre);
    }

    // Writes the party fields into an element that the caller has already opened, so that the same
    // code serves a plain Mukellef and the Mukellef part of a Taraf, whatever the element is
    // called.
    void writeMukellefFields(SoapElement &e, const Mukellef &m)
    {
        // Pairs each element name with the address of its field, so one loop can write them with
        // the rule of opt. The order of the table is the order on the wire: moving a row moves the
        // element. The pointers lead into m and are used only within this call.
        const QList<QPair<QString, const OptText *>> fields { { u"KimlikNO"_s, &m.KimlikNO },
            { u"Tipi"_s, &m.Tipi }, { u"Adi"_s, &m.Adi }, { u"Soyadi"_s, &m.Soyadi },
            { u"WebSitesi"_s, &m.WebSitesi }, { u"BinaNo"_s, &m.BinaNo },
            { u"BinaAdi"_s, &m.BinaAdi }, { u"Sokak"_s, &m.Sokak }, { u"Ilce"_s, &m.Ilce },
            { u"Sehir"_s, &m.Sehir }, { u"Ulke"_s, &m.Ulke }, { u"PostaKodu"_s, &m.PostaKodu },
            { u"VergiDairesi"_s, &m.VergiDairesi }, { u"Telefon"_s, &m.Telefon },
            { u"FaxNo"_s, &m.FaxNo }, { u"EMail"_s, &m.EMail }, { u"Sube"_s, &m.Sube },
            { u"Mahalle"_s, &m.Mahalle }, { u"IcKapiNo"_s, &m.IcKapiNo },
            { u"SabitTanimlamaNo"_s, &m.SabitTanimlamaNo } };
        for (const auto &[name, value] : fields)
            opt(e, name, *value);
        if (m.TarafKimlikleri) {
            // The list and its items carry the same element name, so the result is a
            // TarafKimlikleri element holding further TarafKimlikleri elements. The reader looks
            // for the same nesting.
            SoapElement &list = e.add(u"TarafKimlikleri"_s);
            for (const TarafKimlikleri &k : *m.TarafKimlikleri) {
                SoapElement &item = list.add(u"TarafKimlikleri"_s);
                opt(item, u"KimlikTipi"_s, k.KimlikTipi);
                opt(item, u"KimlikNo"_s, k.KimlikNo);
            }
        }
        // These three stand outside the table because they follow the identity list on the wire.
        // Adding them to the table would send them before TarafKimlikleri.
        opt(e, u"NACEKodu"_s, m.NACEKodu);
        opt(e, u"BlokAdi"_s, m.BlokAdi);
        opt(e, u"Kasaba"_s, m.Kasaba);
    }

    // A party that is none adds no element, but one that is present with no field set still adds
    // an empty element under the given name.
    void writeMukellef(SoapElement &parent, const QString &name, const std::optional<Mukellef> &m)
    {
        if (m)
            writeMukellefFields(parent.add(name), *m);
    }

    // A Taraf is written as a Mukellef with one more field: the shared fields go first and Etiket
    // closes the element.
    void writeTaraf(SoapElement &parent, const QString &name, const std::optional<Taraf> &t)
    {
        if (!t)
            return;
        SoapElement &e = parent.add(name);
        writeMukellefFields(e, *t);
        opt(e, u"Etiket"_s, t->Etiket);
    }

    // Fills the fields common to a single price revision and to a list entry, and returns the new
    // element so that the caller can append to it. writeIskontolar needs that for its two extra
    // fields; writeFiyatRevizyon ignores the result.
    SoapElement &writeRevizyon(SoapElement &parent, const QString &name, const FiyatRevizyon &r)
    {
        SoapElement &e = parent.add(name);
        boolean(e, u"Artirim"_s, r.Artirim);
        dec(e, u"Tutar"_s, r.Tutar);
        opt(e, u"Nedeni"_s, r.Nedeni);
        dec(e, u"Oran"_s, r.Oran);
        dec(e, u"UygulananTutar"_s, r.UygulananTutar);
        opt(e, u"Tutar_ParaBirimi"_s, r.Tutar_ParaBirimi);
        opt(e, u"UygulananTutar_ParaBirimi"_s, r.UygulananTutar_ParaBirimi);
        return e;
    }

    // Writes the single revision of an invoice or a line. Its element is spelled IskontoArtirim
    // with one "t", unlike the entries of the list, which are IskontoArttirim; the spellings are
    // wire names and are not interchangeable.
    void writeFiyatRevizyon(SoapElement &parent, const std::optional<FiyatRevizyon> &r)
    {
        if (r)
            writeRevizyon(parent, u"IskontoArtirim"_s, *r);
    }

    // Writes one tax entry. Its numbers go out even at 0, HesaplamaSiraNo among them, which is
    // held as a double and so takes the decimal path. The currency codes come after the tax type,
    // apart from the amounts they belong to.
    void writeVergi(SoapElement &parent, const Vergi &v)
    {
        SoapElement &e = parent.add(u"Vergi"_s);
        dec(e, u"Matrah"_s, v.Matrah);
        dec(e, u"HesaplananVergiTutari"_s, v.HesaplananVergiTutari);
        dec(e, u"HesaplamaSiraNo"_s, v.HesaplamaSiraNo);
        dec(e, u"HesaplananVergiTutariBPB"_s, v.HesaplananVergiTutariBPB);
        dec(e, u"VergiOrani"_s, v.VergiOrani);
        dec(e, u"VergilemeOlcuTarifesi"_s, v.VergilemeOlcuTarifesi);
        opt(e, u"VergilemeOlcuBirimi"_s, v.VergilemeOlcuBirimi);
        dec(e, u"VergilemeTutarTarifesi"_s, v.VergilemeTutarTarifesi);
        opt(e, u"VergiMuafiyetIstisnaAciklamasi"_s, v.VergiMuafiyetIstisnaAciklamasi);
        // The type is a nested element of its own. With no type set the whole element is missing,
        // while a type that is set sends its code even when that is 0.
        if (v.VergiTipi) {
            SoapElement &t = e.add(u"VergiTipi"_s);
            integer(t, u"Kodu"_s, v.VergiTipi->Kodu);
            opt(t, u"VergiAdi"_s, v.VergiTipi->VergiAdi);
            opt(t, u"Kisaltma"_s, v.VergiTipi->Kisaltma);
        }
        opt(e, u"Matrah_ParaBirimi"_s, v.Matrah_ParaBirimi);
        opt(e, u"HesaplananVergiTutari_ParaBirimi"_s, v.HesaplananVergiTutari_ParaBirimi);
        opt(e, u"VergilemeTutarTarifesi_ParaBirimi"_s, v.VergilemeTutarTarifesi_ParaBirimi);
        opt(e, u"VergiMuafiyetIstisnaKodu"_s, v.VergiMuafiyetIstisnaKodu);
    }

    // The container name varies, VergiAraToplamlari under a total and Vergiler under a line, but
    // the entries are named Vergi in both. None writes nothing; a list that is present but empty
    // writes an empty container.
    void writeVergiler(
        SoapElement &parent, const QString &name, const std::optional<QList<Vergi>> &list)
    {
        if (!list)
            return;
        SoapElement &e = parent.add(name);
        for (const Vergi &v : *list)
            writeVergi(e, v);
    }

    // Writes a tax total with its breakdown under the name given. Withholdings have the same
    // shape, so writeTevkifatlar uses it too, with Tevkifat as the name.
    void writeVergiToplami(SoapElement &parent, const QString &name, const VergiToplami &t)
    {
        SoapElement &v = parent.add(name);
        dec(v, u"ToplamVergiTutari"_s, t.ToplamVergiTutari);
        writeVergiler(v, u"VergiAraToplamlari"_s, t.VergiAraToplamlari);
        opt(v, u"ToplamVergiTutari_ParaBirimi"_s, t.ToplamVergiTutari_ParaBirimi);
    }

    // Serves the four exchange rates of an invoice, which differ only in element name. Once a rate
    // is present, its date and value are written even if they were never set, so a rate that does
    // not apply has to be none and not a blank Kur.
    void writeKur(SoapElement &parent, const QString &name, const std::optional<Kur> &kur)
    {
        if (!kur)
            return;
        SoapElement &k = parent.add(name);
        opt(k, u"ParaBirimiKodu"_s, kur->ParaBirimiKodu);
        opt(k, u"ParaBirimiKoduDonusmus"_s, kur->ParaBirimiKoduDonusmus);
        dateTime(k, u"KurTarihi"_s, kur->KurTarihi);
        dec(k, u"DovizKuru"_s, kur->DovizKuru);
        opt(k, u"HedefParaBirimiKoduDonusmus"_s, kur->HedefParaBirimiKoduDonusmus);
    }

    // Both ends of the period are written whenever the period exists; an open end goes out as the
    // year 1 placeholder. Suresi is a decimal but SureBirimi a whole number.
    void writeDonem(SoapElement &parent, const QString &name, const std::optional<Donem> &d)
    {
        if (!d)
            return;
        SoapElement &e = parent.add(name);
        dateTime(e, u"BaslangicTarihi"_s, d->BaslangicTarihi);
        dateTime(e, u"BitisTarihi"_s, d->BitisTarihi);
        dec(e, u"Suresi"_s, d->Suresi);
        integer(e, u"SureBirimi"_s, d->SureBirimi);
        opt(e, u"Aciklamasi"_s, d->Aciklamasi);
    }

    // Writes the key and value pairs of an invoice or a line in list order. Nothing here merges or
    // refuses repeated keys, so duplicates are sent as they stand.
    void writeGenisletmeler(SoapElement &parent, const std::optional<QList<Genisletme>> &list)
    {
        if (!list)
            return;
        SoapElement &e = parent.add(u"Genisletmeler"_s);
        for (const Genisletme &g : *list) {
            SoapElement &item = e.add(u"Genisletme"_s);
            opt(item, u"Anahtar"_s, g.Anahtar);
            opt(item, u"Deger"_s, g.Deger);
        }
    }

    void writeAdres(SoapElement &parent, const QString &name, const std::optional<Adres> &a)
    {
        if (!a)
            return;
        SoapElement &e = parent.add(name);
        // This table cannot be shared with the address part of writeMukellefFields, because the
        // order differs: here SabitTanimlamaNo comes before IcKapiNo and Mahalle, there the three
        // run the other way round.
        const QList<QPair<QString, const OptText *>> fields { { u"BinaNo"_s, &a->BinaNo },
            { u"BinaAdi"_s, &a->BinaAdi }, { u"Sokak"_s, &a->Sokak }, { u"Ilce"_s, &a->Ilce },
            { u"Sehir"_s, &a->Sehir }, { u"Ulke"_s, &a->Ulke }, { u"PostaKodu"_s, &a->PostaKodu },
            { u"SabitTanimlamaNo"_s, &a->SabitTanimlamaNo }, { u"IcKapiNo"_s, &a->IcKapiNo },
            { u"Mahalle"_s, &a->Mahalle }, { u"BlokAdi"_s, &a->BlokAdi },
            { u"Kasaba"_s, &a->Kasaba } };
        for (const auto &[field, value] : fields)
            opt(e, field, *value);
    }

    // Writes the list form of the revisions, used by an invoice's extra fields and by each line.
    // The container is IskontoArtirimlar with one "t" and its entries are IskontoArttirim with
    // two.
    void writeIskontolar(SoapElement &parent, const std::optional<QList<IskontoArttirim>> &list)
    {
        if (!list)
            return;
        SoapElement &e = parent.add(u"IskontoArtirimlar"_s);
        for (const IskontoArttirim &i : *list) {
            // The entry's shared fields come from writeRevizyon; the returned element then takes
            // the two fields that only list entries have, which places them after the currency
            // codes.
            SoapElement &item = writeRevizyon(e, u"IskontoArttirim"_s, i);
            dec(item, u"SiraNumarasi"_s, i.SiraNumarasi);
            dec(item, u"IskontoAdedi"_s, i.IskontoAdedi);
        }
    }

    // Shared by the invoice's extra fields and the invoice line. Each withholding is written as a
    // tax total, so a change in writeVergiToplami alters withholdings as well.
    void writeTevkifatlar(SoapElement &parent, const std::optional<QList<Tevkifat>> &list)
    {
        if (!list)
            return;
        SoapElement &e = parent.add(u"Tevkifatlar"_s);
        for (const Tevkifat &t : *list)
            writeVergiToplami(e, u"Tevkifat"_s, t);
    }

    // Writes one shipment with its optional parts in a fixed order: addresses, period and parties
    // first, then the despatch note, the goods and the delivery terms. A part that is none
    // disappears whole, but the shipment's own quantity and two dates are sent in any case.
    void writeSevkiyat(SoapElement &parent, const Sevkiyat &v)
    {
        SoapElement &e = parent.add(u"Sevkiyat"_s);
        opt(e, u"SevkiyatID"_s, v.SevkiyatID);
        dec(e, u"Miktar"_s, v.Miktar);
        dateTime(e, u"TeslimTarihi"_s, v.TeslimTarihi);
        dateTime(e, u"SonTeslimTarihi"_s, v.SonTeslimTarihi);
        opt(e, u"TakipNumarasi"_s, v.TakipNumarasi);
        writeAdres(e, u"DigerTeslimatAdresi"_s, v.DigerTeslimatAdresi);
        writeDonem(e, u"TahminiTeslimDonemi"_s, v.TahminiTeslimDonemi);
        writeMukellef(e, u"TasiyiciTaraf"_s, v.TasiyiciTaraf);
        writeAdres(e, u"TeslimatAdresi"_s, v.TeslimatAdresi);
        writeMukellef(e, u"AliciTaraf"_s, v.AliciTaraf);
        // The despatch note holds further optional parts of its own, so the contact, the address
        // and the period can each be missing while the note is present. Its GonderimTarihi is
        // written regardless.
        if (v.Irsaliye) {
            const Irsaliye &i = *v.Irsaliye;
            SoapElement &r = e.add(u"Irsaliye"_s);
            opt(r, u"ID"_s, i.ID);
            dateTime(r, u"GonderimTarihi"_s, i.GonderimTarihi);
            opt(r, u"Aciklama"_s, i.Aciklama);
            writeMukellef(r, u"GonderiTarafi"_s, i.GonderiTarafi);
            writeAdres(r, u"GonderiTarafiAdresi"_s, i.GonderiTarafiAdresi);
            if (i.Iletisim) {
                SoapElement &c = r.add(u"Iletisim"_s);
                opt(c, u"Telefon"_s, i.Iletisim->Telefon);
                opt(c, u"FaksNo"_s, i.Iletisim->FaksNo);
                opt(c, u"EPosta"_s, i.Iletisim->EPosta);
            }
            writeDonem(r, u"TeslimAlisDonemi"_s, i.TeslimAlisDonemi);
        }
        if (v.Gonderi) {
            const SevkiyatGonderi &g = *v.Gonderi;
            SoapElement &c = e.add(u"Gonderi"_s);
            opt(c, u"ID"_s, g.ID);
            opt(c, u"Kodu"_s, g.Kodu);
            opt(c, u"Aciklamalari"_s, g.Aciklamalari);
            // The eleven figures are copied by value into the table and all are sent, 0 included.
            // Their units follow later, after the three addresses, so a weight and its unit are
            // not neighbours in the request.
            const QList<QPair<QString, double>> amounts { { u"BrutAgirlik"_s, g.BrutAgirlik },
                { u"NetAgirlik"_s, g.NetAgirlik }, { u"BrutHacim"_s, g.BrutHacim },
                { u"NetHacim"_s, g.NetHacim }, { u"Miktar"_s, g.Miktar },
                { u"ToplamTasimaUnitesi"_s, g.ToplamTasimaUnitesi },
                { u"SigortaTutari"_s, g.SigortaTutari }, { u"GumrukTutari"_s, g.GumrukTutari },
                { u"NavlunTutari"_s, g.NavlunTutari }, { u"GTIPDegeri"_s, g.GTIPDegeri },
                { u"FOBDegeri"_s, g.FOBDegeri } };
            for (const auto &[field, value] : amounts)
                dec(c, field, value);
            opt(c, u"OzelTalimatlar"_s, g.OzelTalimatlar);
            opt(c, u"UniteBilgisi"_s, g.UniteBilgisi);
            writeAdres(c, u"IadeAdresi"_s, g.IadeAdresi);
            writeAdres(c, u"IlkUlasimLimani"_s, g.IlkUlasimLimani);
            writeAdres(c, u"SonCikisLimani"_s, g.SonCikisLimani);
            opt(c, u"BrutAgirlikBirimi"_s, g.BrutAgirlikBirimi);
            opt(c, u"NetAgirlikBirimi"_s, g.NetAgirlikBirimi);
            opt(c, u"BrutHacimBirimi"_s, g.BrutHacimBirimi);
            opt(c, u"NetHacimBirimi"_s, g.NetHacimBirimi);
        }
        if (v.TeslimatKosullari) {
            SoapElement &list = e.add(u"TeslimatKosullari"_s);
            for (const TeslimatKosulu &k : *v.TeslimatKosullari) {
                SoapElement &item = list.add(u"TeslimatKosulu"_s);
                opt(item, u"KosulID"_s, k.KosulID);
                opt(item, u"Kosullar"_s, k.Kosullar);
                dec(item, u"Tutar"_s, k.Tutar);
            }
        }
    }

    // Gathers the additional invoice fields in an element of their own. ToplamIskonto is a plain
    // double, so it is sent whenever the group exists, even if the discount list beside it is
    // none.
    void writeUblTr12(SoapElement &parent, const std::optional<FaturaUBLTR12> &u)
    {
        if (!u)
            return;
        SoapElement &e = parent.add(u"UBLTR12YeniAlanlar"_s);
        opt(e, u"FaturaTipiOzel"_s, u->FaturaTipiOzel);
        writeMukellef(e, u"VergiTarafi"_s, u->VergiTarafi);
        writeMukellef(e, u"HizmetVerenTaraf"_s, u->HizmetVerenTaraf);
        writeMukellef(e, u"HizmetAlanTaraf"_s, u->HizmetAlanTaraf);
        writeTevkifatlar(e, u->Tevkifatlar);
        if (u->Sevkiyatlar) {
            SoapElement &list = e.add(u"Sevkiyatlar"_s);
            for (const Sevkiyat &v : *u->Sevkiyatlar)
                writeSevkiyat(list, v);
        }
        writeIskontolar(e, u->IskontoArtirimlar);
        dec(e, u"ToplamIskonto"_s, u->ToplamIskonto);
    }

    // Writes the header of an outgoing invoice; the lines are added beside it by ZarfGonder, not
    // inside it. Totals are copied as the caller gives them: nothing here adds up lines or checks
    // that the amounts agree.
    void writeGidenFatura(SoapElement &parent, const GidenFatura &f)
    {
        SoapElement &e = parent.add(u"Fatura"_s);
        opt(e, u"Senaryo"_s, f.Senaryo);
        opt(e, u"FaturaNo"_s, f.FaturaNo);
        // The invoice's identifier is a plain string and is sent even when empty, unlike the
        // optional invoice number above it. ZarfGonder gets this identifier back next to each
        // number that the service assigns.
        text(e, u"FaturaETTN"_s, f.FaturaETTN);
        opt(e, u"IadeEdilenFaturaNo"_s, f.IadeEdilenFaturaNo);
        dateTime(e, u"IadeEdilenFaturaOlusturmaZamani"_s, f.IadeEdilenFaturaOlusturmaZamani);
        dateTime(e, u"FaturaDuzenlemeZamani"_s, f.FaturaDuzenlemeZamani);
        opt(e, u"FaturaTipi"_s, f.FaturaTipi);
        opt(e, u"BelgeParaBirimiKodu"_s, f.BelgeParaBirimiKodu);
        opt(e, u"BelgeParaBirimiKoduDonusmus"_s, f.BelgeParaBirimiKoduDonusmus);
        writeKur(e, u"VergiKuru"_s, f.VergiKuru);
        writeKur(e, u"OdemeKuru"_s, f.OdemeKuru);
        writeKur(e, u"AlternatifOdemeKuru"_s, f.AlternatifOdemeKuru);
        writeKur(e, u"FiyatlandirmaKuru"_s, f.FiyatlandirmaKuru);
        writeDonem(e, u"FaturaDonemi"_s, f.FaturaDonemi);
        // Terms that are none leave the element out. Terms that are present send the penalty rate,
        // both amounts and the due date even if only the description was filled.
        if (f.OdemeKosulu) {
            SoapElement &k = e.add(u"OdemeKosulu"_s);
            opt(k, u"Aciklamasi"_s, f.OdemeKosulu->Aciklamasi);
            dec(k, u"GecikmeCezaOrani"_s, f.OdemeKosulu->GecikmeCezaOrani);
            dec(k, u"GecikmeCezaTutari"_s, f.OdemeKosulu->GecikmeCezaTutari);
            dec(k, u"Tutar"_s, f.OdemeKosulu->Tutar);
            dateTime(k, u"SonOdemeTarihi"_s, f.OdemeKosulu->SonOdemeTarihi);
        }
        if (f.OdemeSekilleri) {
            SoapElement &list = e.add(u"OdemeSekilleri"_s);
            for (const FaturaOdemeSekli &o : *f.OdemeSekilleri) {
                SoapElement &item = list.add(u"FaturaOdemeSekli"_s);
                opt(item, u"OdemeSekliKodu"_s, o.OdemeSekliKodu);
                opt(item, u"OdemeSekliKoduDonusmus"_s, o.OdemeSekliKoduDonusmus);
                dateTime(item, u"SonOdemeGunu"_s, o.SonOdemeGunu);
                opt(item, u"Aciklamasi"_s, o.Aciklamasi);
                opt(item, u"HesapNumarasi"_s, o.HesapNumarasi);
                opt(item, u"HesapAciklamasi"_s, o.HesapAciklamasi);
                opt(item, u"HesapParaBirimiKodu"_s, o.HesapParaBirimiKodu);
                opt(item, u"HesapParaBirimiKoduDonusmus"_s, o.HesapParaBirimiKoduDonusmus);
            }
        }
        // An invoice may carry several tax totals, each with its own breakdown. The separate
        // ToplamVergiTutari further down is not derived from them, so the caller has to keep the
        // two in agreement.
        if (f.VergiToplamlari) {
            SoapElement &list = e.add(u"VergiToplamlari"_s);
            for (const VergiToplami &t : *f.VergiToplamlari)
                writeVergiToplami(list, u"VergiToplami"_s, t);
        }
        writeFiyatRevizyon(e, f.IskontoArtirim);
        dec(e, u"ToplamVergiTutari"_s, f.ToplamVergiTutari);
        dec(e, u"ToplamTutar"_s, f.ToplamTutar);
        dec(e, u"VergiMatrahi"_s, f.VergiMatrahi);
        dec(e, u"ToplamTutarVergiDahil"_s, f.ToplamTutarVergiDahil);
        dec(e, u"YuvarlamaTutari"_s, f.YuvarlamaTutari);
        dec(e, u"OdenecekTutar"_s, f.OdenecekTutar);
        if (f.Dokumanlar) {
            SoapElement &list = e.add(u"Dokumanlar"_s);
            // DokumanBASE64 is sent as the text it holds: the caller supplies content that is
            // already encoded, since no encoding takes place here.
            for (const FaturaDokumanlari &d : *f.Dokumanlar) {
                SoapElement &item = list.add(u"FaturaDokumanlari"_s);
                opt(item, u"DokumanID"_s, d.DokumanID);
                integer(item, u"DokumanTipiID"_s, d.DokumanTipiID);
                opt(item, u"BelgeTipi"_s, d.BelgeTipi);
                dateTime(item, u"DuzenlemeTarihi"_s, d.DuzenlemeTarihi);
                opt(item, u"DosyaAdi"_s, d.DosyaAdi);
                opt(item, u"DokumanBASE64"_s, d.DokumanBASE64);
                writeDonem(item, u"GecerlilikDonemi"_s, d.GecerlilikDonemi);
                writeMukellef(item, u"Yayinlayan"_s, d.Yayinlayan);
            }
        }
        writeGenisletmeler(e, f.Genisletmeler);
        if (f.Notlar) {
            SoapElement &n = e.add(u"Notlar"_s);
            // Note lines are elements named "string", the item name that the constructor registers
            // for ArrayOfString and that the strings helper looks for when reading.
            for (const QString &note : *f.Notlar)
                n.add(u"string"_s, note);
        }
        // The currency codes of the totals are collected here, well after the amounts. None leaves
        // the code out while the amount itself has been sent.
        opt(e, u"ToplamVergiTutari_ParaBirimi"_s, f.ToplamVergiTutari_ParaBirimi);
        opt(e, u"ToplamTutar_ParaBirimi"_s, f.ToplamTutar_ParaBirimi);
        opt(e, u"VergiMatrahi_ParaBirimi"_s, f.VergiMatrahi_ParaBirimi);
        opt(e, u"ToplamTutarVergiDahil_ParaBirimi"_s, f.ToplamTutarVergiDahil_ParaBirimi);
        opt(e, u"YuvarlamaTutari_ParaBirimi"_s, f.YuvarlamaTutari_ParaBirimi);
        opt(e, u"OdenecekTutar_ParaBirimi"_s, f.OdenecekTutar_ParaBirimi);
        writeUblTr12(e, f.UBLTR12YeniAlanlar);
        writeMukellef(e, u"Satici"_s, f.Satici);
        // In an outgoing invoice the buyer is the Taraf, the party with an Etiket, and the seller
        // a plain Mukellef. An incoming invoice has it the other way round, so the two calls
        // cannot be copied from one direction to the other.
        writeTaraf(e, u"Alici"_s, f.Alici);
        opt(e, u"ERPReferansi"_s, f.ERPReferansi);
        opt(e, u"ERPFaturaReferansi"_s, f.ERPFaturaReferansi);
        opt(e, u"XSLTRumuzu"_s, f.XSLTRumuzu);
        opt(e, u"TersKayitFaturaNo"_s, f.TersKayitFaturaNo);
        opt(e, u"YaziIleFaturaTutari"_s, f.YaziIleFaturaTutari);
    }

    // Writes one invoice line. The element name is that of an outgoing line; an incoming one
    // arrives as GelenFaturaKalemi but is read into the same FaturaKalemi struct, so a field added
    // to the struct concerns both readKalem and this method.
    void writeKalem(SoapElement &parent, const FaturaKalemi &k)
    {
        SoapElement &e = parent.add(u"GidenFaturaKalemi"_s);
        integer(e, u"KalemID"_s, k.KalemID);
        integer(e, u"IadeFaturaSiraNo"_s, k.IadeFaturaSiraNo);
        dec(e, u"Miktar"_s, k.Miktar);
        opt(e, u"OlcuBirimiKodu"_s, k.OlcuBirimiKodu);
        opt(e, u"OlcuBirimiKoduDonusmus"_s, k.OlcuBirimiKoduDonusmus);
        dec(e, u"ToplamVergiTutari"_s, k.ToplamVergiTutari);
        dec(e, u"BirimFiyat"_s, k.BirimFiyat);
        dec(e, u"Tutar"_s, k.Tutar);
        dec(e, u"VergiMatrahi"_s, k.VergiMatrahi);
        writeFiyatRevizyon(e, k.IskontoArtirim);
        // The member ends in an underscore but the element does not. The wire name is given by
        // hand here, and the constructor registers the same pair with the type information.
        opt(e, u"Not"_s, k.Not_);
        opt(e, u"Aciklama"_s, k.Aciklama);
        opt(e, u"MalHizmetAdi"_s, k.MalHizmetAdi);
        opt(e, u"Marka"_s, k.Marka);
        opt(e, u"Model"_s, k.Model);
        opt(e, u"AliciTanimlama"_s, k.AliciTanimlama);
        opt(e, u"SaticiTanimlama"_s, k.SaticiTanimlama);
        opt(e, u"UreticiTanimlama"_s, k.UreticiTanimlama);
        opt(e, u"EmtiaSiniflandirmaBilgisi"_s, k.EmtiaSiniflandirmaBilgisi);
        writeVergiler(e, u"Vergiler"_s, k.Vergiler);
        writeGenisletmeler(e, k.Genisletmeler);
        opt(e, u"ToplamVergiTutari_ParaBirimi"_s, k.ToplamVergiTutari_ParaBirimi);
        opt(e, u"BirimFiyat_ParaBirimi"_s, k.BirimFiyat_ParaBirimi);
        opt(e, u"Tutar_ParaBirimi"_s, k.Tutar_ParaBirimi);
        opt(e, u"VergiMatrahi_ParaBirimi"_s, k.VergiMatrahi_ParaBirimi);
        if (k.AltKalemler) {
            SoapElement &list = e.add(u"AltKalemler"_s);
            // A sub-item's KalemID is an optional text, while the line's own KalemID is an integer
            // that is always sent. The two totals of a sub-item are taken over and not calculated
            // from its quantity.
            for (const AltKalem &a : *k.AltKalemler) {
                SoapElement &item = list.add(u"AltKalem"_s);
                dec(item, u"Miktar"_s, a.Miktar);
                opt(item, u"OlcuBirimiKodu"_s, a.OlcuBirimiKodu);
                opt(item, u"KalemID"_s, a.KalemID);
                opt(item, u"UrunAdi"_s, a.UrunAdi);
                dec(item, u"BirimTutar"_s, a.BirimTutar);
                dec(item, u"ToplamTutar"_s, a.ToplamTutar);
            }
        }
        writeIskontolar(e, k.IskontoArtirimlar);
        writeTevkifatlar(e, k.Tevkifatlar);
    }

    // Reading: a missing optional field reads as none, a missing list as an empty list.
    OptText optText(const SoapElement &e, QStringView name)
    {
        // An element that is present but empty gives an empty text, not none, which mirrors opt.
        // The text is returned untrimmed, so white space sent by the service stays in it.
        if (const SoapElement *c = e.child(name))
            return c->text;
        return std::nullopt;
    }
    double decimal(const SoapElement &e, QStringView name)
    {
        // A missing element and a text that is no decimal both give 0, so the caller cannot tell
        // either from a real zero. White space around the number is removed first, so " 12.5 "
        // still reads as 12.5.
        const SoapElement *c = e.child(name);
        return c ? soap::parseXsdDecimal(c->text.trimmed()).value_or(0) : 0;
    }
    QDateTime readDateTime(const SoapElement &e, QStringView name)
    {
        // Gives the null date-time both for a missing element and for a text that does not parse.
        // Callers should test isValid before they use such a date.
        const SoapElement *c = e.child(name);
        return c ? soap::parseXsdDateTime(c->text.trimmed()).value_or(QDateTime()) : QDateTime();
    }
    bool readBoolean(const SoapElement &e, QStringView name)
    {
        // Anything but a readable true counts as false, a missing element included; a damaged flag
        // raises nothing.
        const SoapElement *c = e.child(name);
        return c && soap::parseXsdBoolean(c->text.trimmed()).value_or(false);
    }
    // Finds the entries of a list without copying them. The pointers lead into the tree of e, so
    // that tree has to outlive their use: the operations keep the result of call in a local
    // variable while they walk its lists.
    QList<const SoapElement *> items(const SoapElement &e, QStringView list, QStringView item)
    {
        const SoapElement *c = e.child(list);
        return c ? c->childrenNamed(item) : QList<const SoapElement *>();
    }
    // Returns an empty list when the container is missing. Where "no list" has to stay distinct
    // from "empty list", as with the notes of an incoming invoice, the caller checks for the
    // container first.
    QStringList strings(const SoapElement &e, QStringView list)
    {
        QStringList result;
        for (const SoapElement *s : items(e, list, u"string"))
            result << s->text;
        return result;
    }

    void readMukellefFields(const SoapElement &e, Mukellef &m)
    {
        // The readers look elements up by name, so order does not matter here and NACEKodu,
        // BlokAdi and Kasaba can stand in the table, unlike in the writer. A field added to one
        // table has to be added to the other as well.
        const QList<QPair<QStringView, OptText *>> fields { { u"KimlikNO", &m.KimlikNO },
            { u"Tipi", &m.Tipi }, { u"Adi", &m.Adi }, { u"Soyadi", &m.Soyadi },
            { u"WebSitesi", &m.WebSitesi }, { u"BinaNo", &m.BinaNo }, { u"BinaAdi", &m.BinaAdi },
            { u"Sokak", &m.Sokak }, { u"Ilce", &m.Ilce }, { u"Sehir", &m.Sehir },
            { u"Ulke", &m.Ulke }, { u"PostaKodu", &m.PostaKodu },
            { u"VergiDairesi", &m.VergiDairesi }, { u"Telefon", &m.Telefon },
            { u"FaxNo", &m.FaxNo }, { u"EMail", &m.EMail }, { u"Sube", &m.Sube },
            { u"Mahalle", &m.Mahalle }, { u"IcKapiNo", &m.IcKapiNo },
            { u"SabitTanimlamaNo", &m.SabitTanimlamaNo }, { u"NACEKodu", &m.NACEKodu },
            { u"BlokAdi", &m.BlokAdi }, { u"Kasaba", &m.Kasaba } };
        // Every field is assigned, so one without an element becomes none even if m held a value
        // before. The identity list below is touched only when its container exists.
        for (const auto &[name, value] : fields)
            *value = optText(e, name);
        if (e.child(u"TarafKimlikleri")) {
            QList<TarafKimlikleri> ids;
            for (const SoapElement *k : items(e, u"TarafKimlikleri", u"TarafKimlikleri"))
                ids << TarafKimlikleri { optText(*k, u"KimlikTipi"), optText(*k, u"KimlikNo") };
            m.TarafKimlikleri = ids;
        }
    }

    std::optional<Mukellef> readMukellef(const SoapElement &parent, QStringView name)
    {
        const SoapElement *e = parent.child(name);
        if (!e)
            return std::nullopt;
        Mukellef m;
        readMukellefFields(*e, m);
        return m;
    }

    // The shared reader fills t through its Mukellef part, and Etiket is then set on the same
    // object. Reading a Mukellef first and converting it would need an additional copy.
    std::optional<Taraf> readTaraf(const SoapElement &parent, QStringView name)
    {
        const SoapElement *e = parent.child(name);
        if (!e)
            return std::nullopt;
        Taraf t;
        readMukellefFields(*e, t);
        t.Etiket = optText(*e, u"Etiket");
        return t;
    }

    // Fills an object of the caller instead of returning one, so that it can also fill the shared
    // part of an IskontoArttirim, which readIskontolar then completes.
    void readRevizyon(const SoapElement &e, FiyatRevizyon &r)
    {
        r.Artirim = readBoolean(e, u"Artirim");
        r.Tutar = decimal(e, u"Tutar");
        r.Nedeni = optText(e, u"Nedeni");
        r.Oran = decimal(e, u"Oran");
        r.UygulananTutar = decimal(e, u"UygulananTutar");
        r.Tutar_ParaBirimi = optText(e, u"Tutar_ParaBirimi");
        r.UygulananTutar_ParaBirimi = optText(e, u"UygulananTutar_ParaBirimi");
    }

    std::optional<FiyatRevizyon> readFiyatRevizyon(const SoapElement &parent)
    {
        const SoapElement *e = parent.child(u"IskontoArtirim");
        if (!e)
            return std::nullopt;
        FiyatRevizyon r;
        readRevizyon(*e, r);
        return r;
    }

    // A rate whose element is present is returned even if its contents cannot be read; its value
    // is then 0 and its date null. Code that divides or multiplies by DovizKuru has to reckon with
    // that.
    std::optional<Kur> readKur(const SoapElement &parent, QStringView name)
    {
        const SoapElement *k = parent.child(name);
        if (!k)
            return std::nullopt;
        Kur kur;
        kur.ParaBirimiKodu = optText(*k, u"ParaBirimiKodu");
        kur.ParaBirimiKoduDonusmus = optText(*k, u"ParaBirimiKoduDonusmus");
        kur.KurTarihi = readDateTime(*k, u"KurTarihi");
        kur.DovizKuru = decimal(*k, u"DovizKuru");
        kur.HedefParaBirimiKoduDonusmus = optText(*k, u"HedefParaBirimiKoduDonusmus");
        return kur;
    }

    std::optional<Donem> readDonem(const SoapElement &parent, QStringView name)
    {
        const SoapElement *d = parent.child(name);
        if (!d)
            return std::nullopt;
        // The values are matched to the members by position. The two dates have the same type, so
        // exchanging them would compile and silently turn the period around. SureBirimi has to be
        // a whole number: a text like "3.0" makes toInt give 0.
        return Donem { readDateTime(*d, u"BaslangicTarihi"), readDateTime(*d, u"BitisTarihi"),
            decimal(*d, u"Suresi"), d->childText(u"SureBirimi").trimmed().toInt(),
            optText(*d, u"Aciklamasi") };
    }

    // Checks for the container before reading, because items gives the same empty list for a
    // missing container and for an empty one. The other readers of optional lists follow the same
    // pattern.
    std::optional<QList<Genisletme>> readGenisletmeler(const SoapElement &e)
    {
        if (!e.child(u"Genisletmeler"))
            return std::nullopt;
        QList<Genisletme> list;
        for (const SoapElement *g : items(e, u"Genisletmeler", u"Genisletme"))
            list << Genisletme { optText(*g, u"Anahtar"), optText(*g, u"Deger") };
        return list;
    }

    Vergi readVergi(const SoapElement &e)
    {
        Vergi v;
        v.Matrah = decimal(e, u"Matrah");
        v.HesaplananVergiTutari = decimal(e, u"HesaplananVergiTutari");
        v.HesaplamaSiraNo = decimal(e, u"HesaplamaSiraNo");
        v.HesaplananVergiTutariBPB = decimal(e, u"HesaplananVergiTutariBPB");
        v.VergiOrani = decimal(e, u"VergiOrani");
        v.VergilemeOlcuTarifesi = decimal(e, u"VergilemeOlcuTarifesi");
        v.VergilemeOlcuBirimi = optText(e, u"VergilemeOlcuBirimi");
        v.VergilemeTutarTarifesi = decimal(e, u"VergilemeTutarTarifesi");
        v.VergiMuafiyetIstisnaAciklamasi = optText(e, u"VergiMuafiyetIstisnaAciklamasi");
        // The type stays none without its element. With the element present, a code that is not a
        // whole number reads as 0 and the two names are still kept.
        if (const SoapElement *t = e.child(u"VergiTipi"))
            v.VergiTipi = VergiTipi { t->childText(u"Kodu").trimmed().toInt(),
                optText(*t, u"VergiAdi"), optText(*t, u"Kisaltma") };
        v.Matrah_ParaBirimi = optText(e, u"Matrah_ParaBirimi");
        v.HesaplananVergiTutari_ParaBirimi = optText(e, u"HesaplananVergiTutari_ParaBirimi");
        v.VergilemeTutarTarifesi_ParaBirimi = optText(e, u"VergilemeTutarTarifesi_ParaBirimi");
        v.VergiMuafiyetIstisnaKodu = optText(e, u"VergiMuafiyetIstisnaKodu");
        return v;
    }

    // Returns a plain list and so loses the difference between missing and empty. readVergiToplami
    // and readKalem therefore test for the container themselves and leave their member none
    // without it.
    QList<Vergi> readVergiler(const SoapElement &e, QStringView list)
    {
        QList<Vergi> taxes;
        for (const SoapElement *v : items(e, list, u"Vergi"))
            taxes << readVergi(*v);
        return taxes;
    }

    // Also reads withholdings for readTevkifatlar, just as its writing counterpart serves both.
    // The total is the figure the service sent; it is not compared with the sum of the breakdown.
    VergiToplami readVergiToplami(const SoapElement &e)
    {
        VergiToplami t;
        t.ToplamVergiTutari = decimal(e, u"ToplamVergiTutari");
        if (e.child(u"VergiAraToplamlari"))
            t.VergiAraToplamlari = readVergiler(e, u"VergiAraToplamlari");
        t.ToplamVergiTutari_ParaBirimi = optText(e, u"ToplamVergiTutari_ParaBirimi");
        return t;
    }

    std::optional<Adres> readAdres(const SoapElement &parent, QStringView name)
    {
        const SoapElement *e = parent.child(name);
        if (!e)
            return std::nullopt;
        Adres a;
        // Here the table holds pointers to the fields of the local address, which the loop fills.
        // It has to name the same fields as the table in writeAdres, though the order is free.
        const QList<QPair<QStringView, OptText *>> fields { { u"BinaNo", &a.BinaNo },
            { u"BinaAdi", &a.BinaAdi }, { u"Sokak", &a.Sokak }, { u"Ilce", &a.Ilce },
            { u"Sehir", &a.Sehir }, { u"Ulke", &a.Ulke }, { u"PostaKodu", &a.PostaKodu },
            { u"SabitTanimlamaNo", &a.SabitTanimlamaNo }, { u"IcKapiNo", &a.IcKapiNo },
            { u"Mahalle", &a.Mahalle }, { u"BlokAdi", &a.BlokAdi }, { u"Kasaba", &a.Kasaba } };
        for (const auto &[field, value] : fields)
            *value = optText(*e, field);
        return a;
    }

    std::optional<QList<IskontoArttirim>> readIskontolar(const SoapElement &e)
    {
        if (!e.child(u"IskontoArtirimlar"))
            return std::nullopt;
        QList<IskontoArttirim> list;
        // Two element names that differ by one letter meet in this lookup: the container has one
        // "t", the entry two. A misspelled name would raise nothing and simply give an empty list.
        for (const SoapElement *i : items(e, u"IskontoArtirimlar", u"IskontoArttirim")) {
            IskontoArttirim d;
            readRevizyon(*i, d);
            d.SiraNumarasi = decimal(*i, u"SiraNumarasi");
            d.IskontoAdedi = decimal(*i, u"IskontoAdedi");
            list << d;
        }
        return list;
    }

    std::optional<QList<Tevkifat>> readTevkifatlar(const SoapElement &e)
    {
        if (!e.child(u"Tevkifatlar"))
            return std::nullopt;
        QList<Tevkifat> list;
        for (const SoapElement *t : items(e, u"Tevkifatlar", u"Tevkifat"))
            list << readVergiToplami(*t);
        return list;
    }

    // The counterpart of writeSevkiyat. Nested parts are built in a local object and stored only
    // when their element exists, so a part that was not sent stays none and is not mistaken for a
    // blank one.
    Sevkiyat readSevkiyat(const SoapElement &e)
    {
        Sevkiyat v;
        v.SevkiyatID = optText(e, u"SevkiyatID");
        v.Miktar = decimal(e, u"Miktar");
        v.TeslimTarihi = readDateTime(e, u"TeslimTarihi");
        v.SonTeslimTarihi = readDateTime(e, u"SonTeslimTarihi");
        v.TakipNumarasi = optText(e, u"TakipNumarasi");
        v.DigerTeslimatAdresi = readAdres(e, u"DigerTeslimatAdresi");
        v.TahminiTeslimDonemi = readDonem(e, u"TahminiTeslimDonemi");
        v.TasiyiciTaraf = readMukellef(e, u"TasiyiciTaraf");
        v.TeslimatAdresi = readAdres(e, u"TeslimatAdresi");
        v.AliciTaraf = readMukellef(e, u"AliciTaraf");
        if (const SoapElement *r = e.child(u"Irsaliye")) {
            Irsaliye i;
            i.ID = optText(*r, u"ID");
            i.GonderimTarihi = readDateTime(*r, u"GonderimTarihi");
            i.Aciklama = optText(*r, u"Aciklama");
            i.GonderiTarafi = readMukellef(*r, u"GonderiTarafi");
            i.GonderiTarafiAdresi = readAdres(*r, u"GonderiTarafiAdresi");
            if (const SoapElement *c = r->child(u"Iletisim"))
                i.Iletisim = Iletisim { optText(*c, u"Telefon"), optText(*c, u"FaksNo"),
                    optText(*c, u"EPosta") };
            i.TeslimAlisDonemi = readDonem(*r, u"TeslimAlisDonemi");
            v.Irsaliye = i;
        }
        if (const SoapElement *c = e.child(u"Gonderi")) {
            SevkiyatGonderi g;
            g.ID = optText(*c, u"ID");
            g.Kodu = optText(*c, u"Kodu");
            g.Aciklamalari = optText(*c, u"Aciklamalari");
            // The table points at the members of the local g, so the loop fills it before it is
            // copied into the shipment below. A figure that was not sent reads as 0.
            const QList<QPair<QStringView, double *>> amounts { { u"BrutAgirlik", &g.BrutAgirlik },
                { u"NetAgirlik", &g.NetAgirlik }, { u"BrutHacim", &g.BrutHacim },
                { u"NetHacim", &g.NetHacim }, { u"Miktar", &g.Miktar },
                { u"ToplamTasimaUnitesi", &g.ToplamTasimaUnitesi },
                { u"SigortaTutari", &g.SigortaTutari }, { u"GumrukTutari", &g.GumrukTutari },
                { u"NavlunTutari", &g.NavlunTutari }, { u"GTIPDegeri", &g.GTIPDegeri },
                { u"FOBDegeri", &g.FOBDegeri } };
            for (const auto &[field, value] : amounts)
                *value = decimal(*c, field);
            g.OzelTalimatlar = optText(*c, u"OzelTalimatlar");
            g.UniteBilgisi = optText(*c, u"UniteBilgisi");
            g.IadeAdresi = readAdres(*c, u"IadeAdresi");
            g.IlkUlasimLimani = readAdres(*c, u"IlkUlasimLimani");
            g.SonCikisLimani = readAdres(*c, u"SonCikisLimani");
            g.BrutAgirlikBirimi = optText(*c, u"BrutAgirlikBirimi");
            g.NetAgirlikBirimi = optText(*c, u"NetAgirlikBirimi");
            g.BrutHacimBirimi = optText(*c, u"BrutHacimBirimi");
            g.NetHacimBirimi = optText(*c, u"NetHacimBirimi");
            v.Gonderi = g;
        }
        if (e.child(u"TeslimatKosullari")) {
            QList<TeslimatKosulu> list;
            for (const SoapElement *k : items(e, u"TeslimatKosullari", u"TeslimatKosulu"))
                list << TeslimatKosulu { optText(*k, u"KosulID"), optText(*k, u"Kosullar"),
                    decimal(*k, u"Tutar") };
            v.TeslimatKosullari = list;
        }
        return v;
    }

    // Reads the additional fields as one group. When the group is missing the result is none, so
    // code that wants the shipments or withholdings of an incoming invoice has to test the group
    // before its lists.
    std::optional<FaturaUBLTR12> readUblTr12(const SoapElement &parent)
    {
        const SoapElement *e = parent.child(u"UBLTR12YeniAlanlar");
        if (!e)
            return std::nullopt;
        FaturaUBLTR12 u;
        u.FaturaTipiOzel = optText(*e, u"FaturaTipiOzel");
        u.VergiTarafi = readMukellef(*e, u"VergiTarafi");
        u.HizmetVerenTaraf = readMukellef(*e, u"HizmetVerenTaraf");
        u.HizmetAlanTaraf = readMukellef(*e, u"HizmetAlanTaraf");
        u.Tevkifatlar = readTevkifatlar(*e);
        if (e->child(u"Sevkiyatlar")) {
            QList<Sevkiyat> list;
            for (const SoapElement *v : items(*e, u"Sevkiyatlar", u"Sevkiyat"))
                list << readSevkiyat(*v);
            u.Sevkiyatlar = list;
        }
        u.IskontoArtirimlar = readIskontolar(*e);
        u.ToplamIskonto = decimal(*e, u"ToplamIskonto");
        return u;
    }

    // Reads the header of an incoming invoice; its lines arrive beside this element and are read
    // by GelenFaturaListeleme. No field is required: whatever is missing becomes none, 0, false or
    // a null date, so an incomplete invoice is returned and not refused.
    GelenFatura readGelenFatura(const SoapElement &e)
    {
        GelenFatura f;
        f.Senaryo = optText(e, u"Senaryo");
        f.FaturaNo = optText(e, u"FaturaNo");
        // Identifiers are trimmed because callers compare them or send them back, where a stray
        // line break would make them differ. Optional texts such as the invoice number are kept as
        // they came.
        f.FaturaETTN = e.childText(u"FaturaETTN").trimmed();
        f.IadeEdilenFaturaNo = optText(e, u"IadeEdilenFaturaNo");
        f.IadeEdilenFaturaOlusturmaZamani = readDateTime(e, u"IadeEdilenFaturaOlusturmaZamani");
        f.FaturaDuzenlemeZamani = readDateTime(e, u"FaturaDuzenlemeZamani");
        f.FaturaTipi = optText(e, u"FaturaTipi");
        f.BelgeParaBirimiKodu = optText(e, u"BelgeParaBirimiKodu");
        f.BelgeParaBirimiKoduDonusmus = optText(e, u"BelgeParaBirimiKoduDonusmus");
        f.VergiKuru = readKur(e, u"VergiKuru");
        f.OdemeKuru = readKur(e, u"OdemeKuru");
        f.AlternatifOdemeKuru = readKur(e, u"AlternatifOdemeKuru");
        f.FiyatlandirmaKuru = readKur(e, u"FiyatlandirmaKuru");
        f.FaturaDonemi = readDonem(e, u"FaturaDonemi");
        // The initialiser is positional and holds three decimals in a row: penalty rate, penalty
        // amount and amount. Exchanging them would compile and put the figures into the wrong
        // members.
        if (const SoapElement *k = e.child(u"OdemeKosulu"))
            f.OdemeKosulu = OdemeKosulu { optText(*k, u"Aciklamasi"),
                decimal(*k, u"GecikmeCezaOrani"), decimal(*k, u"GecikmeCezaTutari"),
                decimal(*k, u"Tutar"), readDateTime(*k, u"SonOdemeTarihi") };
        if (e.child(u"OdemeSekilleri")) {
            QList<FaturaOdemeSekli> list;
            for (const SoapElement *o : items(e, u"OdemeSekilleri", u"FaturaOdemeSekli"))
                list << FaturaOdemeSekli { optText(*o, u"OdemeSekliKodu"),
                    optText(*o, u"OdemeSekliKoduDonusmus"), readDateTime(*o, u"SonOdemeGunu"),
                    optText(*o, u"Aciklamasi"), optText(*o, u"HesapNumarasi"),
                    optText(*o, u"HesapAciklamasi"), optText(*o, u"HesapParaBirimiKodu"),
                    optText(*o, u"HesapParaBirimiKoduDonusmus") };
            f.OdemeSekilleri = list;
        }
        if (e.child(u"VergiToplamlari")) {
            QList<VergiToplami> list;
            for (const SoapElement *t : items(e, u"VergiToplamlari", u"VergiToplami"))
                list << readVergiToplami(*t);
            f.VergiToplamlari = list;
        }
        f.IskontoArtirim = readFiyatRevizyon(e);
        f.ToplamVergiTutari = decimal(e, u"ToplamVergiTutari");
        f.ToplamTutar = decimal(e, u"ToplamTutar");
        f.VergiMatrahi = decimal(e, u"VergiMatrahi");
        f.ToplamTutarVergiDahil = decimal(e, u"ToplamTutarVergiDahil");
        f.YuvarlamaTutari = decimal(e, u"YuvarlamaTutari");
        f.OdenecekTutar = decimal(e, u"OdenecekTutar");
        if (e.child(u"Dokumanlar")) {
            QList<FaturaDokumanlari> documents;
            for (const SoapElement *d : items(e, u"Dokumanlar", u"FaturaDokumanlari")) {
                FaturaDokumanlari doc;
                doc.DokumanID = optText(*d, u"DokumanID");
                // A document type that is missing or is not a whole number comes out as 0, since
                // the result of toInt is taken without its success flag.
                doc.DokumanTipiID = d->childText(u"DokumanTipiID").trimmed().toInt();
                doc.BelgeTipi = optText(*d, u"BelgeTipi");
                doc.DuzenlemeTarihi = readDateTime(*d, u"DuzenlemeTarihi");
                doc.DosyaAdi = optText(*d, u"DosyaAdi");
                doc.DokumanBASE64 = optText(*d, u"DokumanBASE64");
                doc.GecerlilikDonemi = readDonem(*d, u"GecerlilikDonemi");
                doc.Yayinlayan = readMukellef(*d, u"Yayinlayan");
                documents << doc;
            }
            f.Dokumanlar = documents;
        }
        f.Genisletmeler = readGenisletmeler(e);
        // The test keeps the difference between an invoice without notes and one with an empty
        // note list, which strings alone would not show.
        if (e.child(u"Notlar"))
            f.Notlar = strings(e, u"Notlar");
        f.ToplamVergiTutari_ParaBirimi = optText(e, u"ToplamVergiTutari_ParaBirimi");
        f.ToplamTutar_ParaBirimi = optText(e, u"ToplamTutar_ParaBirimi");
        f.VergiMatrahi_ParaBirimi = optText(e, u"VergiMatrahi_ParaBirimi");
        f.ToplamTutarVergiDahil_ParaBirimi = optText(e, u"ToplamTutarVergiDahil_ParaBirimi");
        f.YuvarlamaTutari_ParaBirimi = optText(e, u"YuvarlamaTutari_ParaBirimi");
        f.OdenecekTutar_ParaBirimi = optText(e, u"OdenecekTutar_ParaBirimi");
        f.UBLTR12YeniAlanlar = readUblTr12(e);
        // The roles are the reverse of the outgoing invoice: the seller is the Taraf here, and the
        // buyer has no Etiket. Reading the seller with readMukellef would lose the seller's
        // Etiket.
        f.Alici = readMukellef(e, u"Alici");
        f.Satici = readTaraf(e, u"Satici");
        // The certificate, the IadeEdilecek flag and PKEtiketi have no counterpart in
        // writeGidenFatura; they exist for incoming invoices.
        if (const SoapElement *c = e.child(u"Sertifika"))
            f.Sertifika = SertifikaBilgisi { readDateTime(*c, u"GecerlilikTarihi"),
                optText(*c, u"Numarasi"), optText(*c, u"Ismi") };
        f.IadeEdilecek = readBoolean(e, u"IadeEdilecek");
        f.PKEtiketi = optText(e, u"PKEtiketi");
        return f;
    }

    // Reads an incoming line into the struct that outgoing lines use as well. Numbers that cannot
    // be read become 0, so a line with a KalemID of 0 may have had none at all.
    FaturaKalemi readKalem(const SoapElement &e)
    {
        FaturaKalemi k;
        k.KalemID = e.childText(u"KalemID").trimmed().toInt();
        k.IadeFaturaSiraNo = e.childText(u"IadeFaturaSiraNo").trimmed().toInt();
        k.Miktar = decimal(e, u"Miktar");
        k.OlcuBirimiKodu = optText(e, u"OlcuBirimiKodu");
        k.OlcuBirimiKoduDonusmus = optText(e, u"OlcuBirimiKoduDonusmus");
        k.ToplamVergiTutari = decimal(e, u"ToplamVergiTutari");
        k.BirimFiyat = decimal(e, u"BirimFiyat");
        k.Tutar = decimal(e, u"Tutar");
        k.VergiMatrahi = decimal(e, u"VergiMatrahi");
        k.IskontoArtirim = readFiyatRevizyon(e);
        k.Not_ = optText(e, u"Not");
        k.Aciklama = optText(e, u"Aciklama");
        k.MalHizmetAdi = optText(e, u"MalHizmetAdi");
        k.Marka = optText(e, u"Marka");
        k.Model = optText(e, u"Model");
        k.AliciTanimlama = optText(e, u"AliciTanimlama");
        k.SaticiTanimlama = optText(e, u"SaticiTanimlama");
        k.UreticiTanimlama = optText(e, u"UreticiTanimlama");
        k.EmtiaSiniflandirmaBilgisi = optText(e, u"EmtiaSiniflandirmaBilgisi");
        if (e.child(u"Vergiler"))
            k.Vergiler = readVergiler(e, u"Vergiler");
        k.Genisletmeler = readGenisletmeler(e);
        k.ToplamVergiTutari_ParaBirimi = optText(e, u"ToplamVergiTutari_ParaBirimi");
        k.BirimFiyat_ParaBirimi = optText(e, u"BirimFiyat_ParaBirimi");
        k.Tutar_ParaBirimi = optText(e, u"Tutar_ParaBirimi");
        k.VergiMatrahi_ParaBirimi = optText(e, u"VergiMatrahi_ParaBirimi");
        if (e.child(u"AltKalemler")) {
            QList<AltKalem> list;
            // The positional initialiser follows the member order of AltKalem. Three texts stand
            // in a row between the decimals, so an exchanged pair would go unnoticed by the
            // compiler.
            for (const SoapElement *a : items(e, u"AltKalemler", u"AltKalem"))
                list << AltKalem { decimal(*a, u"Miktar"), optText(*a, u"OlcuBirimiKodu"),
                    optText(*a, u"KalemID"), optText(*a, u"UrunAdi"), decimal(*a, u"BirimTutar"),
                    decimal(*a, u"ToplamTutar") };
            k.AltKalemler = list;
        }
        k.IskontoArtirimlar = readIskontolar(e);
        k.Tevkifatlar = readTevkifatlar(e);
        return k;
    }

    // Reads one answer, either the one for a whole document or one of those for a line.
    // Explanations are a plain list here: a missing container gives an empty list.
    Yanit readYanit(const SoapElement &e)
    {
        return Yanit { optText(e, u"YanitETTN"), optText(e, u"YanitKodu"),
            strings(e, u"Aciklamalar") };
    }

    // Fills the part that the results of all the operations share. Sonuc is copied and not
    // examined, and no operation here raises on a refusal, so a caller that ignores it would take
    // a rejected request for a successful one.
    void readCikti(const SoapElement &e, Cikti &c)
    {
        c.Sonuc = optText(e, u"Sonuc");
        c.Mesaj = optText(e, u"Mesaj");
    }

} // namespace

QString dateTimeText(const QDateTime &value)
{
    // An xsd:dateTime cannot be empty, so a null or invalid moment is sent as the first moment of
    // year 1, which is also the default value of a .NET DateTime. A valid value is formatted by
    // xsdDateTime.
    return value.isValid() ? soap::xsdDateTime(value) : u"0001-01-01T00:00:00"_s;
}

FaturaServiceSoap::FaturaServiceSoap(const QString &serviceNamespace)
    : m_ns(serviceNamespace)
    , m_description(kFaturaServiceSoap)
{
    // Works on the member through a reference, so the changes below land in m_description itself.
    // They replace the namespace, charset, style and action pattern that the copy of
    // kFaturaServiceSoap brought along.
    soap::ServiceDescription &d = m_description;
    d.targetNamespace = m_ns;
    d.charset = u"utf-8"_s;
    d.style = soap::SoapStyle::DocumentWrapped;
    // The placeholder stands for the operation's name. With "urn:demo" as the namespace,
    // ZarfGonder would get the action "urn:demo/ZarfGonder"; a namespace that already ends in a
    // slash would give two of them.
    d.soapActionPattern = m_ns + u"/%operationName%"_s;
    // Each operation that a method below passes to call is named here with the same spelling. A
    // new method needs its operation in this list too.
    for (const QString &op : { u"FaturaPDFGoruntule"_s, u"EFaturaFirmalari"_s,
             u"EFaturaFirmalari2"_s, u"ZarfGonder"_s, u"CevapVer"_s, u"GelenFaturaListeleme"_s,
             u"UygulamaYanitiListeleme"_s, u"FaturaAlindi"_s, u"UygulamaYanitiAlindi"_s,
             u"FaturaSorgulama"_s, u"FaturaGoruntule"_s, u"FaturaOnayla"_s, u"EksikReferans"_s,
             u"GidenFaturaListeleme"_s, u"AdresDefteriKaydi"_s }) {
        soap::OperationInfo info;
        info.name = op;
        // The element that holds the answer is named after the operation, so ZarfGonder is
        // answered in ZarfGonderResult.
        info.resultElement = op + u"Result"_s;
        d.addOperation(info);
    }
    // Members whose C++ name differs from the element name are registered with both. The
    // hand-written helpers do not consult this table and use the element names Not and Type
    // directly, so a renaming has to be made in both places.
    d.types.registerMember(u"FaturaKalemi"_s, u"Not_"_s, u"Not"_s);
    d.types.registerMember(u"EFaturaFirma"_s, u"Type_"_s, u"Type"_s);
    d.types.registerListItem(u"ArrayOfString"_s, u"string"_s);
}

FaturaServiceSoap::~FaturaServiceSoap() = default;

// Takes over ownership of the client. This has to happen before the first operation, because call
// uses m_client without testing it. Setting another client later replaces the earlier one for the
// calls that follow.
void FaturaServiceSoap::setClient(std::unique_ptr<soap::SoapClient> client)
{
    m_client = std::move(client);
}

// Opens the single argument that each operation sends, in the service namespace and with the login
// as its first child. It is returned by value, so every operation appends to a tree of its own.
soap::SoapElement FaturaServiceSoap::girdi(const std::optional<Kimlik> &kimlik) const
{
    SoapElement e(m_ns, u"Girdi"_s);
    writeKimlik(e, kimlik);
    return e;
}

// The one place where a request leaves. It catches nothing, so whatever the client raises reaches
// the caller of the operation.
soap::SoapElement FaturaServiceSoap::call(const QString &operation, const soap::SoapElement &girdi)
{
    const soap::SoapAnswer answer = m_client->call(operation, { girdi });
    // Returns a copy of the result element, because the answer that holds it is destroyed when
    // this method ends. A reference or pointer to it would dangle.
    return *answer.result();
}

// Asks for the registered companies with SorgulamaZamani as the query's moment; a null one goes
// out as year 1. The companies are returned in the order of the answer, and one Identifier may
// appear more than once, as nothing here removes repeats.
EFaturaFirmalariCikti FaturaServiceSoap::EFaturaFirmalari(const EFaturaFirmalariGirdi &g)
{
    SoapElement e = girdi(g.Kimlik);
    dateTime(e, u"SorgulamaZamani"_s, g.SorgulamaZamani);
    const SoapElement r = call(u"EFaturaFirmalari"_s, e);
    EFaturaFirmalariCikti c;
    readCikti(r, c);
    // Four optional texts stand in a row in the initialiser and are told apart by position alone,
    // so their order has to follow the members of EFaturaFirma.
    for (const SoapElement *f : items(r, u"Firmalar", u"EFaturaFirma"))
        c.Firmalar << EFaturaFirma { optText(*f, u"Identifier"), optText(*f, u"Alias"),
            optText(*f, u"Title"), optText(*f, u"Type"), readDateTime(*f, u"RegisterTime") };
    return c;
}

// Sends an envelope with invoices, answers or both. The three parts are independent optionals
// written in a fixed order, and nothing here checks that the envelope has any content.
ZarfGonderCikti FaturaServiceSoap::ZarfGonder(const ZarfGonderGirdi &g)
{
    SoapElement e = girdi(g.Kimlik);
    if (g.Zarf) {
        SoapElement &z = e.add(u"Zarf"_s);
        text(z, u"ZarfETTN"_s, g.Zarf->ZarfETTN);
        writeMukellef(z, u"Gonderen"_s, g.Zarf->Gonderen);
        writeTaraf(z, u"Alici"_s, g.Zarf->Alici);
    }
    if (g.Faturalar) {
        SoapElement &list = e.add(u"Faturalar"_s);
        // Each entry keeps the header and its lines as neighbours: Fatura first, then Kalemler. A
        // header that is none is skipped while the lines of the same entry are still written.
        for (const GidenFaturaComplex &c : *g.Faturalar) {
            SoapElement &item = list.add(u"GidenFaturaComplex"_s);
            if (c.Fatura)
                writeGidenFatura(item, *c.Fatura);
            if (c.Kalemler) {
                SoapElement &lines = item.add(u"Kalemler"_s);
                for (const FaturaKalemi &k : *c.Kalemler)
                    writeKalem(lines, k);
            }
        }
    }
    if (g.Cevaplar) {
        SoapElement &list = e.add(u"Cevaplar"_s);
        for (const CevapGirdi &c : *g.Cevaplar) {
            SoapElement &item = list.add(u"CevapGirdi"_s);
            // Every answer can carry a login of its own besides the one at the top of the request.
            // The outer one is not copied down, so an answer without a login is sent without one.
            writeKimlik(item, c.Kimlik);
            // An answer travels back to the seller, so here the seller is the Taraf with an Etiket
            // and the buyer a plain Mukellef, the reverse of the parties in an outgoing invoice.
            writeTaraf(item, u"Satici"_s, c.Satici);
            writeMukellef(item, u"Alici"_s, c.Alici);
            opt(item, u"FaturaNo"_s, c.FaturaNo);
            dateTime(item, u"FaturaDuzenlemeTarihi"_s, c.FaturaDuzenlemeTarihi);
            opt(item, u"Cevap"_s, c.Cevap);
            opt(item, u"Aciklama"_s, c.Aciklama);
        }
    }
    const SoapElement r = call(u"ZarfGonder"_s, e);
    ZarfGonderCikti c;
    readCikti(r, c);
    // When the service assigns invoice numbers, each comes paired with the identifier of its
    // invoice. Callers should match by FaturaETTN and not by position, since the order is taken
    // from the answer and not from the request.
    for (const SoapElement *n :
        items(r, u"SistemTarafindanVerilenFaturaNumaralari", u"OlusanFaturaNumarasi"))
        c.SistemTarafindanVerilenFaturaNumaralari
            << OlusanFaturaNumarasi { n->childText(u"FaturaETTN").trimmed(),
                   optText(*n, u"FaturaNo") };
    c.ImzaliFaturaBelgesi = optText(r, u"ImzaliFaturaBelgesi");
    c.URL = optText(r, u"URL");
    return c;
}

// Answers one invoice, named by its identifier, without building an envelope. The identifier of
// the resulting envelope comes back in ZarfETTN, the kind of value that FaturaSorgulama takes to
// ask for the state.
CevapCikti FaturaServiceSoap::CevapVer(const TekilCevapGirdi &g)
{
    SoapElement e = girdi(g.Kimlik);
    text(e, u"FaturaETTN"_s, g.FaturaETTN);
    opt(e, u"Cevap"_s, g.Cevap);
    opt(e, u"Aciklama"_s, g.Aciklama);
    const SoapElement r = call(u"CevapVer"_s, e);
    CevapCikti c;
    readCikti(r, c);
    c.ZarfETTN = r.childText(u"ZarfETTN").trimmed();
    return c;
}

// Lists incoming invoices. Both date limits are sent even when the query names a single
// FaturaETTN; a limit left null goes out as year 1 and not as "no limit".
GelenFaturaListelemeCikti FaturaServiceSoap::GelenFaturaListeleme(
    const GelenFaturaListelemeGirdi &g)
{
    SoapElement e = girdi(g.Kimlik);
    writeMukellef(e, u"Mukellef"_s, g.Mukellef);
    dateTime(e, u"FaturaDuzenlemeTarihiBaslangic"_s, g.FaturaDuzenlemeTarihiBaslangic);
    dateTime(e, u"FaturaDuzenlemeTarihiBitis"_s, g.FaturaDuzenlemeTarihiBitis);
    boolean(e, u"SubelerideIslemle"_s, g.SubelerideIslemle);
    opt(e, u"KullaniciGrubu"_s, g.KullaniciGrubu);
    opt(e, u"FaturaETTN"_s, g.FaturaETTN);
    opt(e, u"TarihFormati"_s, g.TarihFormati);
    const SoapElement r = call(u"GelenFaturaListeleme"_s, e);
    GelenFaturaListelemeCikti c;
    readCikti(r, c);
    for (const SoapElement *item : items(r, u"Faturalar", u"GelenFaturaListelemeYapisi")) {
        GelenFaturaListelemeYapisi y;
        // An entry without its Fatura element keeps a default invoice and is still added to the
        // result, together with its lines and envelope identifier.
        if (const SoapElement *f = item->child(u"Fatura"))
            y.Fatura = readGelenFatura(*f);
        for (const SoapElement *k : items(*item, u"Kalemler", u"GelenFaturaKalemi"))
            y.Kalemler << readKalem(*k);
        y.ZarfETTN = item->childText(u"ZarfETTN").trimmed();
        y.OlusturmaZamani = readDateTime(*item, u"OlusturmaZamani");
        y.Durum = optText(*item, u"Durum");
        c.Faturalar << y;
    }
    return c;
}

// Lists the answers received to invoices. The result is nested four deep: the response, the
// documents it refers to, their lines, and the answers for each line.
UygulamaYanitiListelemeCikti FaturaServiceSoap::UygulamaYanitiListeleme(
    const UygulamaYanitiListelemeGirdi &g)
{
    SoapElement e = girdi(g.Kimlik);
    writeMukellef(e, u"Mukellef"_s, g.Mukellef);
    // The flag goes before the two dates here but after them in GelenFaturaListeleme. The orders
    // belong to two different requests and should not be brought into line with each other.
    boolean(e, u"SubelerideIslemle"_s, g.SubelerideIslemle);
    dateTime(
        e, u"UygulamaYanitiDuzenlemeTarihiBaslangic"_s, g.UygulamaYanitiDuzenlemeTarihiBaslangic);
    dateTime(e, u"UygulamaYanitiDuzenlemeTarihiBitis"_s, g.UygulamaYanitiDuzenlemeTarihiBitis);
    opt(e, u"TarihFormati"_s, g.TarihFormati);
    const SoapElement r = call(u"UygulamaYanitiListeleme"_s, e);
    UygulamaYanitiListelemeCikti c;
    readCikti(r, c);
    for (const SoapElement *item : items(r, u"UygulamaYanitlari", u"UygulamaYaniti")) {
        UygulamaYaniti y;
        y.Alici = readTaraf(*item, u"Alici");
        y.BelgeETTN = item->childText(u"BelgeETTN").trimmed();
        y.Notlar = strings(*item, u"Notlar");
        y.OlusturmaZamani = readDateTime(*item, u"OlusturmaZamani");
        for (const SoapElement *b : items(*item, u"BelgeYanitlari", u"BelgeYaniti")) {
            BelgeYaniti by;
            by.ReferansBelgeNo = optText(*b, u"ReferansBelgeNo");
            by.ReferansBelgeTarihi = readDateTime(*b, u"ReferansBelgeTarihi");
            // A document can be answered as a whole in TekilYanit, line by line in YanitSatirlari,
            // or both ways. The two are read independently and neither replaces the other.
            if (const SoapElement *t = b->child(u"TekilYanit"))
                by.TekilYanit = readYanit(*t);
            for (const SoapElement *s : items(*b, u"YanitSatirlari", u"SatirYaniti")) {
                SatirYaniti sy;
                // The line reference is read as a whole number; a text that is not one gives 0,
                // and the answers for that line are kept.
                sy.SatirReferansi = s->childText(u"SatirReferansi").trimmed().toInt();
                for (const SoapElement *yy : items(*s, u"Yanitlar", u"Yanit"))
                    sy.Yanitlar << readYanit(*yy);
                by.YanitSatirlari << sy;
            }
            y.BelgeYanitlari << by;
        }
        y.PKEtiketi = optText(*item, u"PKEtiketi");
        c.UygulamaYanitlari << y;
    }
    return c;
}

// Reports an invoice as received. TersIslem is a plain flag and is sent in any case, while Giden
// is left out when it is none.
FaturaAlindiCikti FaturaServiceSoap::FaturaAlindi(const FaturaAlindiGirdi &g)
{
    SoapElement e = girdi(g.Kimlik);
    writeMukellef(e, u"Satici"_s, g.Satici);
    text(e, u"FaturaETTN"_s, g.FaturaETTN);
    boolean(e, u"TersIslem"_s, g.TersIslem);
    opt(e, u"Giden"_s, g.Giden);
    FaturaAlindiCikti c;
    // The result is used as a temporary, which lives until the end of the statement. That is
    // enough because readCikti copies its two texts; an operation that walks lists has to keep the
    // result in a variable.
    readCikti(call(u"FaturaAlindi"_s, e), c);
    return c;
}

// The counterpart of FaturaAlindi for answers: the response is named by its own identifier, not by
// that of the invoice it answers, and it has no flag for the reverse.
UygulamaYanitiAlindiCikti FaturaServiceSoap::UygulamaYanitiAlindi(
    const UygulamaYanitiAlindiGirdi &g)
{
    SoapElement e = girdi(g.Kimlik);
    writeMukellef(e, u"Alici"_s, g.Alici);
    text(e, u"UygulamaYanitiETTN"_s, g.UygulamaYanitiETTN);
    UygulamaYanitiAlindiCikti c;
    readCikti(call(u"UygulamaYanitiAlindi"_s, e), c);
    return c;
}

// Asks for the state by the identifier of the envelope, not of an invoice. Passing a FaturaETTN
// would compile, as both are plain strings.
FaturaSorgulamaCikti FaturaServiceSoap::FaturaSorgulama(const FaturaSorgulamaGirdi &g)
{
    SoapElement e = girdi(g.Kimlik);
    text(e, u"ZarfETTN"_s, g.ZarfETTN);
    const SoapElement r = call(u"FaturaSorgulama"_s, e);
    FaturaSorgulamaCikti c;
    readCikti(r, c);
    // Durum and Aciklama describe the envelope asked about, whereas Sonuc and Mesaj, read above,
    // belong to the query itself. A query can therefore succeed and still report a failed
    // envelope.
    c.Durum = optText(r, u"Durum");
    c.Aciklama = optText(r, u"Aciklama");
    return c;
}

} // namespace vp::edoksis
