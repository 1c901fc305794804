// The pictures of a camera as the camera form needs them: the sources, live frames on and off,
// the current frame; Qt Multimedia's cameras give the program's.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

namespace vp::camera {

class CameraSource
{
public:
    virtual ~CameraSource() = default;
    /// The names of the capture sources.
    virtual QStringList sources() = 0;
    /// Chooses the source of that index; false when it cannot be used.
    virtual bool select(int index) = 0;
    /// Starts or stops the live frames of the chosen source; start is false when it fails.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    /// The latest frame; a null image before the first.
    virtual QImage frame() const = 0;
};

/// The cameras of the machine through Qt Multimedia.
std::unique_ptr<CameraSource> multimediaCameraSource();

} // namespace vp::camera
