// The error that e-invoice operations raise, carrying a message for the user.
#pragma once

#include <QString>

#include <stdexcept>

namespace vp {

class EfError : public std::runtime_error
{
public:
    explicit EfError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vp
