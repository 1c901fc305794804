/*
 * Builds fixed e-invoice objects for the tests, each chosen by a name from efSampleNames.
 * makeEfSample picks a branch by name, lets header and one of the buyer helpers fill the common
 * fields, adds lines made by efSampleLine, and finishes with efSampleTotal, which derives the
 * invoice totals from those lines. makeEfAnsweredSample starts from one of these invoices and
 * turns it into an incoming one with a reply attached. Dates, numbers and identifiers are
 * constants or come from the name's position in the list, so the same name gives the same content
 * on every run.
 */
#include "efsamples.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp::test {

namespace {

    // Rounds to two decimals; std::round takes halves away from zero, for negative amounts too.
    double round2(double v) { return std::round(v * 100.0) / 100.0; }

    void fillSupplier(TEFFirmaBilgi &s)
    {
        s.Unvani = u"Dalga Su Parkı Turizm A.Ş."_s;
        s.Sube = u"Merkez Şube"_s;
        s.VergiDairesi = u"Konak"_s;
        // Passed with spaces, unlike the buyers' numbers, which are plain digits.
        s.setVergiNosu(u"123 456 7890"_s);
        s.KapiNo = u"12"_s;
        s.Cadde = u"Sahil Cad."_s;
        s.Bina = u"Dalga Plaza"_s;
        s.BinaNo = u"4"_s;
        s.Ilce = u"Konak"_s;
        s.Sehir = u"İzmir"_s;
        s.PostaKodu = u"35250"_s;
        s.Bolge = u"Alsancak Mah."_s;
        s.Ulke = u"Türkiye"_s;
        s.Telefon = u"0232 000 00 00"_s;
        s.Faks = u"0232 000 00 01"_s;
        s.EMail = u"fatura@dalgapark.example"_s;
        s.WebAdres = u"https://dalgapark.example"_s;
        s.MersisNo = u"0123456789000015"_s;
        s.TicaretSicilNo = u"123456"_s;
    }

    void fillCompanyBuyer(TEFFirmaBilgi &b)
    {
        b.Unvani = u"Ege Tur Seyahat Acentası Ltd. Şti."_s;
        b.VergiDairesi = u"Karşıyaka"_s;
        b.setVergiNosu(u"9876543210"_s);
        b.Cadde = u"Cumhuriyet Bulvarı No: 7"_s;
        b.Ilce = u"Karşıyaka"_s;
        b.Sehir = u"İzmir"_s;
        b.Ulke = u"Türkiye"_s;
        b.EMail = u"muhasebe@egetur.example"_s;
        b.PostaKutusu = u"urn:mail:defaultpk@egetur.example"_s;
    }

    // Only title varies between callers. The number has 11 digits, as a personal identity number
    // does, against 10 for the company's tax number. VergiDairesi and PostaKutusu are not touched,
    // so values already in b stay.
    void fillPersonBuyer(TEFFirmaBilgi &b, const QString &title)
    {
        b.Unvani = title;
        b.setVergiNosu(u"12345678901"_s);
        b.Cadde = u"Atatürk Cad. 15/3"_s;
        b.Ilce = u"Bornova"_s;
        b.Sehir = u"İzmir"_s;
        b.Ulke = u"Türkiye"_s;
        b.EMail = u"ayse@example.org"_s;
    }

} // namespace

// Overwrites the totals from the current lines, so it can be run again after lines change. Sums
// stay unrounded until the end, which keeps rounding steps from piling up. For temel-satis-tl,
// gross is 4*250 + 2*50 = 1100 and net is 1000 + 90 = 1090, giving a discount of 10, VAT of 200 +
// 18 = 218 and a grand total of 1308.
void efSampleTotal(TEFFatura &inv)
{
    double net = 0, gross = 0, vat = 0, withheld = 0;
    for (const TEFFaturaDetay &l : inv.FaturaDetaylari()) {
        net += l.AraToplam;
        gross += l.Adet * l.BirimFiyat;
        vat += l.KdvTutar;
        withheld += l.TevkifatTutar;
    }
    inv.Toplam = round2(net);
    inv.Indirim = round2(gross - net);
    inv.KdvTutar = round2(vat);
    inv.TevkifatTutar = round2(withheld);
    inv.NetToplam = round2(net);
    // Withheld VAT lowers the payable amount: ticari-tevkifat gives 10000 + 2000 - 1800 = 10200.
    inv.GenelToplam = round2(net + vat - withheld);
}

namespace {

    // Sets what the samples share, with sequence making the identifiers differ. Branches that need
    // another currency must set Doviz after this call, because it resets it to TRL.
    void header(TEFFatura &inv, TEFFaturaTur tur, TEFFaturaTip tip, int sequence)
    {
        inv.Yon = TEFaturaYon::GIDEN;
        inv.FatId = 1000 + sequence;
        inv.SubeId = 3;
        inv.FaturaNo = u"F%1"_s.arg(sequence, 6, 10, QChar(u'0'));
        // Nine padded digits bring the number to 16 characters: sequence 1 becomes
        // DLG2024000000001.
        inv.EFaturaNo = u"DLG2024%1"_s.arg(sequence, 9, 10, QChar(u'0'));
        // Four padded digits complete the 12-character last group of the UUID.
        inv.setUUID(u"{3F2504E0-4F89-11D3-9A0C-0305E82C%1}"_s.arg(sequence, 4, 10, QChar(u'0')));
        inv.FaturaTuru = tur;
        inv.FaturaTipi = tip;
        inv.Tarih = QDateTime(QDate(2024, 3, 15), QTime(0, 0));
        inv.Saat = QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9));
        inv.Doviz = TEFDovizCins::TRL;
        inv.EDevletDurum = tur == TEFFaturaTur::EARSIVFATURA ? 2 : 1;
        fillSupplier(inv.GonderenFirma);
    }

} // namespace

// net is given by the caller rather than computed, so a value below quantity * price stands for a
// discount. vatRate is a percentage: net 90 at 20 gives VAT of 18.
TEFFaturaDetay efSampleLine(const QString &name, double quantity, double price, double net,
    double vatRate, const QString &unit)
{
    TEFFaturaDetay l;
    l.UrunAdi = name;
    l.Adet = quantity;
    l.Birim = static_cast<TEFBirimCins>(TEFFaturaDetay::BirimFromText(unit));
    l.BirimFiyat = price;
    l.AraToplam = net;
    l.KdvOran = vatRate;
    l.KdvTutar = round2(net * vatRate / 100.0);
    TEFKdvDetay vat;
    vat.Kodu = u"0015"_s;
    vat.Adi = u"KDV GERCEK"_s;
    vat.KdvOran = vatRate;
    // Takes the already rounded amount, so the line and its VAT entry agree.
    vat.KdvTutar = l.KdvTutar;
    vat.Tutar = net;
    l.AddKdvDetay(vat);
    return l;
}

std::unique_ptr<TEFFatura> makeEfAnsweredSample(TEFUygulamaYaniti code, bool personBuyer)
{
    auto inv = makeEfSample(u"ticari-satis-usd"_s);
    inv->Yon = TEFaturaYon::GELEN;
    // Runs over the company buyer already filled in, so that buyer's VergiDairesi and PostaKutusu
    // remain. Totals do not depend on the buyer and need no new calculation.
    if (personBuyer)
        fillPersonBuyer(inv->AliciFirma, u"Ayşe Nur Yılmaz"_s);
    TEFUygulamaYanit &answer = inv->UygulamaYaniti();
    answer.UygulamaYanitiNo = u"DLG2024000000042"_s;
    answer.UygulamaYanitiUUID = u"5B0C9D2E-6A4F-4E0B-8C7D-1F2E3A4B5C6D"_s;
    answer.YanitTarihi = QDateTime(QDate(2024, 4, 2), QTime(10, 11, 12));
    answer.YanitKodu = code;
    answer.UygulamaYanitiAciklama = u"Miktar hatalı"_s;
    answer.UygulamaYanitiNotu = u"Lütfen yeni fatura kesiniz"_s;
    return inv;
}

TEFZarfBilgi efEnvelopeParty(const TEFFirmaBilgi &party)
{
    TEFZarfBilgi info;
    // fillSupplier sets no PostaKutusu, so the supplier gets the fallback here, while the company
    // buyer keeps its own.
    info.PostaKutusu = party.PostaKutusu.isEmpty() ? u"urn:mail:defaultgb@dalgapark.example"_s
                                                   : party.PostaKutusu;
    info.Unvani = party.Unvani;
    info.VergiNosu = party.VergiNosu();
    return info;
}

QStringList efSampleNames()
{
    // Order matters: the position gives the sequence number behind FatId, FaturaNo, EFaturaNo and
    // the UUID. Add new names at the end, or existing samples change their numbers.
    return { u"temel-satis-tl"_s, u"ticari-satis-usd"_s, u"earsiv-satis-kisi"_s,
        u"earsiv-tek-isim"_s, u"temel-iade"_s, u"earsiv-iade"_s, u"temel-istisna"_s,
        u"ticari-tevkifat"_s, u"temel-ihrackayitli"_s };
}

EfSampleOptions efSampleOptions(const QString &name)
{
    // Decided by prefix alone, so a new e-archive sample must have a name starting with earsiv.
    if (name.startsWith(u"earsiv"))
        return { true, u"earchive"_s };
    return {};
}

std::unique_ptr<TEFFatura> makeEfSample(const QString &name)
{
    auto inv = std::make_unique<TEFFatura>();
    const int sequence = int(efSampleNames().indexOf(name)) + 1;
    // indexOf gives -1 for an unlisted name, which makes sequence 0 and trips the assert.
    Q_ASSERT(sequence > 0);

    if (name == u"temel-satis-tl") {
        header(*inv, TEFFaturaTur::TEMELFATURA, TEFFaturaTip::SATIS, sequence);
        fillCompanyBuyer(inv->AliciFirma);
        inv->SubeKodu = u"01"_s;
        // Holds CRLF breaks and an empty middle line, so the note spans several lines.
        inv->Aciklama = u"Grup girişi: 4 kişi\r\n\r\nRezervasyon 2024/117"_s;
        inv->SiparisNo = u"SP-2024-117"_s;
        inv->SiparisTarih = QDateTime(QDate(2024, 3, 10), QTime(0, 0));
        inv->IrsaliyeNo = u"IRS-55"_s;
        inv->Vade = QDateTime(QDate(2024, 4, 15), QTime(0, 0));
        inv->AddFaturaDetay(efSampleLine(u"Tam gün giriş"_s, 4, 250, 1000, 20));
        // The only sample line with a discount: 2 * 50 is 100, but net is 90.
        inv->AddFaturaDetay(efSampleLine(u"Havlu kiralama"_s, 2, 50, 90, 20));
    } else if (name == u"ticari-satis-usd") {
        header(*inv, TEFFaturaTur::TICARIFATURA, TEFFaturaTip::SATIS, sequence);
        fillCompanyBuyer(inv->AliciFirma);
        inv->Doviz = TEFDovizCins::USD;
        inv->DovizKuru = 30.8765432;
        inv->KurTarihi = QDateTime(QDate(2024, 3, 14), QTime(0, 0));
        inv->AddFaturaDetay(efSampleLine(u"Acenta grup girişi"_s, 40, 12.5, 500, 20));
        inv->AddFaturaDetay(efSampleLine(u"Dolap kiralama"_s, 40, 1.25, 50, 20));
    } else if (name == u"earsiv-satis-kisi" || name == u"earsiv-tek-isim") {
        header(*inv, TEFFaturaTur::EARSIVFATURA, TEFFaturaTip::SATIS, sequence);
        fillPersonBuyer(
            inv->AliciFirma, name == u"earsiv-tek-isim" ? u"Mehmet"_s : u"Ayşe Nur Yılmaz"_s);
        inv->IletimYontemi = name == u"earsiv-tek-isim" ? u"KAGIT"_s : u"MAIL"_s;
        inv->AddFaturaDetay(efSampleLine(u"Çocuk girişi"_s, 3, 180, 540, 10));
        inv->AddFaturaDetay(efSampleLine(u"Yiyecek"_s, 1, 99.9, 99.9, 10));
    } else if (name == u"temel-iade" || name == u"earsiv-iade") {
        const bool arsiv = name == u"earsiv-iade";
        header(*inv, arsiv ? TEFFaturaTur::EARSIVFATURA : TEFFaturaTur::TEMELFATURA,
            TEFFaturaTip::IADE, sequence);
        if (arsiv)
            fillPersonBuyer(inv->AliciFirma, u"Ayşe Nur Yılmaz"_s);
        else
            fillCompanyBuyer(inv->AliciFirma);
        inv->IletimYontemi = u"MAIL"_s;
        // Names the number that temel-satis-tl gets as first in the list, so moving that sample
        // breaks the reference.
        inv->Aciklama = u"İade: DLG2024000000001 numaralı fatura"_s;
        inv->AddFaturaDetay(efSampleLine(u"Tam gün giriş iadesi"_s, 1, 250, 250, 20));
    } else if (name == u"temel-istisna") {
        header(*inv, TEFFaturaTur::TEMELFATURA, TEFFaturaTip::ISTISNA, sequence);
        fillCompanyBuyer(inv->AliciFirma);
        inv->KdvsizlikKodu = u"350"_s;
        inv->KdvsizlikNedeni = u"Diğer İstisnalar"_s;
        // Rate 0 gives zero VAT, so the grand total equals the net 3000. The line repeats the
        // invoice's exemption code and reason, and is completed before it is added.
        TEFFaturaDetay l = efSampleLine(u"Okul grubu girişi"_s, 30, 100, 3000, 0);
        l.KdvsizlikKodu = inv->KdvsizlikKodu;
        l.KdvsizlikNedeni = inv->KdvsizlikNedeni;
        inv->AddFaturaDetay(l);
    } else if (name == u"temel-ihrackayitli") {
        header(*inv, TEFFaturaTur::TEMELFATURA, TEFFaturaTip::IHRACKAYITLI, sequence);
        fillCompanyBuyer(inv->AliciFirma);
        inv->KdvsizlikKodu = u"701"_s;
        inv->KdvsizlikNedeni
            = u"3065 s. KDV Kanununun 11/1-c md. Kapsamındaki İhraç Kayıtlı Satış"_s;
        TEFFaturaDetay l = efSampleLine(u"Havlu (ihraç kayıtlı)"_s, 250, 12.5, 3125, 0);
        l.KdvsizlikKodu = inv->KdvsizlikKodu;
        l.KdvsizlikNedeni = inv->KdvsizlikNedeni;
        inv->AddFaturaDetay(l);
    } else if (name == u"ticari-tevkifat") {
        header(*inv, TEFFaturaTur::TICARIFATURA, TEFFaturaTip::TEVKIFAT, sequence);
        fillCompanyBuyer(inv->AliciFirma);
        TEFFaturaDetay l = efSampleLine(u"Temizlik hizmeti"_s, 1, 10000, 10000, 20);
        l.TevkifatOran = 90;
        // Typed in by hand as 90 percent of the 2000 VAT; change it together with the price or
        // either rate.
        l.TevkifatTutar = 1800;
        l.TevkifatKodu = u"602"_s;
        l.TevkifatAciklama = u"Etüt, plan-proje, danışmanlık"_s;
        // Second tax entry, next to the VAT entry from efSampleLine. Here KdvOran is the withheld
        // share and Tutar is the VAT it applies to, 2000, not the line's net of 10000.
        TEFKdvDetay w;
        w.Kodu = u"602"_s;
        w.Adi = u"KDV TEVKIFAT"_s;
        w.Tevkifat = 1;
        w.KdvOran = 90;
        w.KdvTutar = 1800;
        w.Tutar = 2000;
        l.AddKdvDetay(w);
        inv->AddFaturaDetay(l);
    }
    // Must come after all lines are added, since totals are read from them.
    efSampleTotal(*inv);
    return inv;
}

} // namespace vp::test
