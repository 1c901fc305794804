/*
 * Fills the table of registered e-invoice users from an XML file, a web service or an integrator's
 * adapter. The last two read their list into memory, turn it into one row type with firmaRecords
 * and hand the rows to replaceFirmalar, while the XML file goes straight to loadFirmalarXmlFile.
 * Each refresh creates a ReopenAfter once its early exits are passed, so the list is reopened on
 * return and on an exception alike. Progress goes to the shared progress form, or to the module's
 * wait form for the integrator.
 */
#include "park/gui/efaturafirmascreens.h"

#include "core/actionlog.h"
#include "core/gui/filedialogs.h"
#include "core/setupdatabase.h"
#include "core/tfsdm.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/cybersoft/tefaturacybersoft.h"
#include "forms/gui/formopener.h"
#include "remote/nemraservissoap.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
/// Reopens the list when a refresh ends, also when it failed (its error is the one shown).
struct ReopenAfter
{
    TFEFaturaFirma &form;
    explicit ReopenAfter(TFEFaturaFirma &f)
        : form(f)
    {
    }
    ~ReopenAfter()
    {
        // An exception leaving a destructor would end the program, so a failed reopen stops here.
        try {
            TDDSet::ReopenDataSet(form.tDBG);
        } catch (const std::exception &) {
        }
    }
};
} // namespace

TFXMLFirmaAktar::TFXMLFirmaAktar(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"FXMLFirmaAktar"_s);
    setWindowTitle(u"E-Fatura Firma Güncelleme"_s);
    auto *layout = new QVBoxLayout(this);
    LDurum = new QLabel(this);
    LDurum->setObjectName(u"LDurum"_s);
    LDurum->setMinimumWidth(420);
    layout->addWidget(LDurum);
}

void TFXMLFirmaAktar::DurumYaz(const QString &text)
{
    shown << text;
    LDurum->setText(text);
    // The refresh keeps the window's thread busy, so without this the label would not be repainted
    // until it ends. Waiting clicks are delivered too, so other handlers can run inside this call.
    QApplication::processEvents();
}

QList<vp::park::EFaturaFirmaRecord> firmaRecords(const QList<vp::remote::EFaturaFirmalar> &users)
{
    QList<vp::park::EFaturaFirmaRecord> out;
    out.reserve(users.size());
    // The braces fill the record by position, so the values must keep the order of the fields in
    // EFaturaFirmaRecord.
    for (const vp::remote::EFaturaFirmalar &u : users)
        out << vp::park::EFaturaFirmaRecord { u.VDNO, u.KODU, u.UNVANI, u.TIPI,
            u.KAYITTARIHI.date() };
    return out;
}

QList<vp::park::EFaturaFirmaRecord> firmaRecords(const TEFKayitliKullaniciListesi &users)
{
    QList<vp::park::EFaturaFirmaRecord> out;
    out.reserve(users.size());
    // The same positional order as in the overload above, so both sources fill the same columns.
    for (const TEFKayitliKullanici &u : users)
        out << vp::park::EFaturaFirmaRecord { u.VergiTcKimlikNo, u.Etiket, u.Unvani,
            u.KamuKurulusu ? u"kamu"_s : u"ozel"_s, u.KayitZamani.date() };
    return out;
}

TFEFaturaFirma::TFEFaturaFirma(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFStdDev(module, dictionary, parent)
{
    setObjectName(u"FEFaturaFirma"_s);
    setWindowTitle(u"E-Fatura Firmaları"_s);
    // The refreshes write through the module's DBSetup, so the list must read from that connection
    // to show their rows.
    tDBG.setConnection(&module.DBSetup);
    tDBG.eTableName = u"EFATURA_FIRMA"_s;
    tDBG.eOrder = u"ID"_s;
    tDBG.addFields(vp::tables::setup::efaturaFirma());
    setFieldLabel(u"VDNO"_s, u"Vergi No"_s);
    setFieldLabel(u"KODU"_s, u"Etiket"_s);
    setFieldLabel(u"UNVANI"_s, u"Ünvanı"_s);
    setFieldLabel(u"TIPI"_s, u"Tipi"_s);
    setFieldLabel(u"KAYITTARIHI"_s, u"Kayıt Tarihi"_s);

    menu = new QMenuBar(this);
    menu->setObjectName(u"MainMenu"_s);
    // The body is copied into the slot, because this helper's arguments are gone by the time the
    // entry is clicked.
    auto add = [this](const QString &name, const QString &caption, std::function<void()> body) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, body] { runAction(body); });
        return a;
    };
    MXml = add(
        u"MXml"_s, u"GİB'den Alınan XML den Güncelle"_s, [this] { FirmalarXmlDosyasindanYukle(); });
    MTumu = add(u"MTumu"_s, u"NEMRA Sunucudan Güncelle"_s, [this] { FirmalarTumunuIndir(); });
    // The date is worked out at the click: a program date of 20 March asks for the users from 5
    // March on.
    MTarihli = add(u"MTarihli"_s, u"Nemra Sunucudan Güncelle Tarihli"_s,
        [this] { FirmalarYenileriIndir(sdm().ProgramDate().addDays(-15)); });
    MTest = add(u"MTest"_s, u"Test"_s, [this] { EntegratordenGuncelle(); });
    // Only the menu entry is hidden; the action stays connected, so triggering it from code still
    // runs the refresh.
    MTest->setVisible(false);
    layout()->setMenuBar(menu);
}

TFXMLFirmaAktar *TFEFaturaFirma::showProgress()
{
    // Created at the first refresh and reused as a child of this form, which deletes it. The kept
    // texts are cleared each time, and show() returns at once so that the refresh can go on.
    if (!m_progress)
        m_progress = new TFXMLFirmaAktar(this);
    m_progress->shown.clear();
    m_progress->show();
    return m_progress;
}

void TFEFaturaFirma::FirmalarXmlDosyasindanYukle()
{
    const QString file = SelectOpenFile(
        u"Kayıtlı Kullanıcı Listesi (*.xml)|*.xml"_s, u"GİB'den Alınan XML Dosyasını Seç"_s, this);
    // An empty name means no file was chosen; the list is then neither changed nor reopened.
    if (file.isEmpty())
        return;
    TFXMLFirmaAktar *progress = showProgress();
    const ReopenAfter reopen(*this);
    // Counts only the texts that begin with the title prefix, since that test comes first: the
    // 1st, 21st and 41st title are shown, and other texts are never skipped.
    int shownAt = 0;
    vp::park::loadFirmalarXmlFile(sdm().DBSetup, file, [&](const QString &text) {
        // A long list shows every twentieth title.
        if (!text.startsWith(u"Aktarılan : "_s) || shownAt++ % 20 == 0)
            progress->DurumYaz(text);
    });
}

void TFEFaturaFirma::FirmalarTumunuIndir() { indir(std::nullopt); }

void TFEFaturaFirma::FirmalarYenileriIndir(const QDate &from) { indir(from); }

// The optional day steers both the request and the replacement, so the two cover the same span;
// without a day both mean the whole list.
void TFEFaturaFirma::indir(const std::optional<QDate> &from)
{
    const QString address = sdm().ReadConfigValue(u"Nemra Servis"_s, u"Adres"_s, QString());
    if (address.isEmpty()) {
        sdm().ShowMessageForm(u"Nemra web servis adresi tanımlı değil."_s);
        return;
    }
    TFXMLFirmaAktar *progress = showProgress();
    const ReopenAfter reopen(*this);
    progress->DurumYaz(u"Nemra Web Servise Bağlanılıyor "_s);
    QList<vp::remote::EFaturaFirmalar> users;
    {
        // The guard pairs the override with its restore even when the service throws. The block
        // ends before the table is written, so the wait cursor covers only the download.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        auto service = vp::remote::GetNemraServisSoap(false, address);
        users = from ? service->GetEFaturaFirmaTarihli(from->year(), from->month(), from->day())
                     : service->GetEFaturaFirma();
    }
    // Reached only after the whole list has arrived, so a failed download leaves the table
    // untouched.
    vp::park::replaceFirmalar(sdm().DBSetup, firmaRecords(users), from,
        [progress](const QString &text) { progress->DurumYaz(text); });
}

void TFEFaturaFirma::EntegratordenGuncelle()
{
    if (!sdm().AskOperationPassword(u"Firma Nemra"_s, QString()))
        return;
    const QString section = u"EFaturaEnt"_s;
    TEFaturaCyberSoft adapter;
    adapter.OnReadSetting = [this, section](const QString &key, const QString &defaultValue) {
        return sdm().ReadConfigValue(section, key, defaultValue);
    };
    adapter.ShowProgressDialog = false;
    adapter.WsdlAdres
        = sdm().ReadConfigValue(section, u"Kayitli Kullanici Wsdl Adresi"_s, QString()).trimmed();
    adapter.UserName
        = sdm().ReadConfigValue(section, u"Kayitli Kullanici VKN"_s, QString()).trimmed();
    // A missing account ends the refresh before the wait form appears; an empty service address is
    // passed on to the adapter.
    if (adapter.UserName.isEmpty()) {
        sdm().ShowMessageForm(u"Entegratörün kayıtlı kullanıcı listesi için hesap tanımlı değil "
                              "(EFaturaEnt / Kayitli Kullanici VKN)."_s);
        return;
    }
    adapter.Password
        = vp::efUnprotect(sdm().ReadConfigValue(section, u"Kayitli Kullanici Parola"_s, QString()));
    sdm().ShowWaitForm(u"EFatura Sunucuya Bağlanılıyor"_s);
    // Guards end in reverse order: the list is reopened first and the wait form is hidden last,
    // also after an exception.
    const auto hide = qScopeGuard([this] { sdm().HideWaitForm(); });
    const ReopenAfter reopen(*this);
    // A list that could not be read leaves the table as it was.
    const TEFKayitliKullaniciListesi users
        = adapter.KayitliKullaniciListesi(QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    WriteActionLog(u"Aktarim"_s, u"Kayit Sayisi Okundu :%1"_s.arg(users.size()));
    sdm().SetWaitFormText(u"EFatura Firmaları Güncelleniyor(Bağlı)"_s);
    // No lower day is given although the request had one: 1990 serves as the beginning, so the
    // list counts as complete.
    vp::park::replaceFirmalar(sdm().DBSetup, firmaRecords(users), std::nullopt,
        [this](const QString &text) { sdm().SetWaitFormText(text); });
}

namespace vp::gui {

void registerEInvoiceUserScreens(FormRegistry &registry)
{
    addModuleForm<TFEFaturaFirma>(registry, u"TFEFaturaFirma"_s);
}

} // namespace vp::gui
