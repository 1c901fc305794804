// The member cards: a card of the member range given to an active member with the member's day
// card row and season-folio person, the card printer started on it, a reprint on a new number,
// the member's photo, and the member check at the gate.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class TFDM;
class TFSDM;

namespace vp::park {

/// The card-printer program and its arguments: a program path (relative to the program's
/// folder unless absolute) and an argument list in which "%KARTNO%" stands for the card.
inline const QString KartBasimBolumu = QStringLiteral("Uye");
inline const QString KartBasimProgramiAnahtari = QStringLiteral("Kart Basim Programi");
inline const QString KartBasimProgramiVarsayilan = QStringLiteral("ZoroDad/ZoroDad.Exe");
inline const QString KartBasimParametreleriAnahtari = QStringLiteral("Kart Basim Parametreleri");
inline const QString KartBasimParametreleriVarsayilan = QStringLiteral("%KARTNO%");

/// What the member check shows of a member.
struct UyeKartBilgisi
{
    int PUYENO = 0;
    QString ADI = {};
    QString SOYADI = {};
    QString CINSIYETI = {};
    QString MESLEK = {};
    QString MHALI = {};
    QString EVLILIKYILDONUMU = {};
    QString DTARIHI = {};
    QString KANGRUBU = {};
    QString EMAIL1 = {};
    QString EMAIL2 = {};
    QString EVADRES = {};
    QString EVTEL = {};
    QByteArray resim = {};
};

/// The member-card dialog's rules on one member line.
class UyeKarti
{
public:
    explicit UyeKarti(TFDM &dm);

    /// Starts the card printer with its program and arguments (no shell); true when it started.
    /// The program's own starter by default.
    std::function<bool(const QString &program, const QStringList &arguments)> baslat;

    /// The card printer's program and arguments for the card, from the settings.
    QString yaziciProgrami() const;
    QStringList yaziciParametreleri(const QString &kartNo) const;

    /// "Kart Bas": the card read at the prompt given to the member `puyeNo` with its day card
    /// row, its season-folio person and park record, in one transaction, then the card printer
    /// started. False after the reason when the line is printed, not active, or the card is
    /// refused (the card check, the member range, a card another member holds); nothing is
    /// written then.
    bool KartBas(int puyeNo, const QString &kartNo);
    /// "Tekrar Kart Basımı": with `yeniKart` the member's card, person and today's day card row
    /// move to `kartNo` (the old number kept as IPTALKARTNO) in one transaction; then the card
    /// printer is started on the member's card.
    bool TekrarKartBas(int puyeNo, bool yeniKart, const QString &kartNo);

    /// The member's photo written (a new PRESIM row, or the member's own edited) and the line's
    /// PRESIMID set, in one transaction; the PRESIMID.
    int ResimKaydet(int puyeNo, const QByteArray &resim);
    /// The member's photo; empty when none.
    QByteArray Resim(int puyeNo);

private:
    bool kartOku(int puyeNo, const QString &kartNo);
    bool yaziciyaGonder(const QString &kartNo);
    TFDM &m_dm;
    TFSDM &m_sdm;
};

/// The member check at the gate: the card read; the member and photo when the card is a
/// member card of an active member. The member's day card row of today is marked as entered,
/// unless the member has passed the gate already ("Üye Giriş Yapmış. Giriş Saati:" and the
/// time). False with the message when the card is not a member card or no active member has it.
bool UyeKartKontrol(TFDM &dm, const QString &kartNo, UyeKartBilgisi &out);

} // namespace vp::park
