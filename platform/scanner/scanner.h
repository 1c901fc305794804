// Scanning a page: the scanners the machine offers and one page scanned from one of them, behind
// a small interface so that screens need not know the scanner library; SANE gives the program's.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vp::scanner {

/// A scanned page as 8-bit red, green and blue, row after row.
struct ScannedPage
{
    int width = 0;
    int height = 0;
    QByteArray rgb;
};

/// The smallest rectangle that holds every pixel that is not pure white (each channel 255), as
/// a page of its own; a page all white stays as it is.
ScannedPage cropWhiteMargins(const ScannedPage &page);

class Scanner
{
public:
    virtual ~Scanner() = default;
    /// The names of the scanners (and cameras) that can be scanned from.
    virtual QStringList sources() = 0;
    /// One page from the source at the resolution, without the source's own dialog; nothing,
    /// with the reason in `error`, when it fails.
    virtual std::optional<ScannedPage> scan(const QString &source, int dpi, QString &error) = 0;
};

/// The scanners of SANE (the configuration SANE finds, SANE_CONFIG_DIR included).
std::unique_ptr<Scanner> saneScanner();

} // namespace vp::scanner
