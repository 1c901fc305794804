/*
 * Implements the camera interface on Qt Multimedia: a capture session feeds a video sink, and each
 * frame the sink reports is converted to an image and kept for frame(). Call sources() before
 * select(), whose index counts in the list sources() stored, and select() before start().
 */
#include "park/gui/camerasource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace vp::camera {

namespace {

    class MultimediaCameraSource : public CameraSource
    {
    public:
        MultimediaCameraSource()
        {
            m_session.setVideoSink(&m_sink);
            QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &m_sink,
                [this](const QVideoFrame &f) { m_frame = f.toImage(); });
        }
        QStringList sources() override
        {
            m_devices = QMediaDevices::videoInputs();
            QStringList names;
            for (const QCameraDevice &d : m_devices)
                names << d.description();
            return names;
        }
        bool select(int index) override
        {
            // Before the first sources() the list is empty and no index passes; with two cameras 0
            // and 1 pass and 2 is refused.
            if (index < 0 || index >= m_devices.size())
                return false;
            // The old camera is stopped before the new one replaces it; the new one stays off
            // until start().
            stop();
            m_camera = std::make_unique<QCamera>(m_devices.at(index));
            m_session.setCamera(m_camera.get());
            return true;
        }
        bool start() override
        {
            if (!m_camera)
                return false;
            m_camera->start();
            return m_camera->error() == QCamera::NoError;
        }
        void stop() override
        {
            if (m_camera)
                m_camera->stop();
        }
        bool isActive() const override { return m_camera && m_camera->isActive(); }
        QImage frame() const override { return m_frame; }

    private:
        QList<QCameraDevice> m_devices;
        std::unique_ptr<QCamera> m_camera;
        QMediaCaptureSession m_session;
        QVideoSink m_sink;
        QImage m_frame;
    };

} // namespace

std::unique_ptr<CameraSource> multimediaCameraSource()
{
    return std::make_unique<MultimediaCameraSource>();
}

} // namespace vp::camera
