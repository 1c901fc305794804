// Fields that take user codes and passwords: what is typed becomes capitals as it is typed.
#pragma once

class QLineEdit;

namespace vp::gui {

/// Typed letters in `edit` become capitals as the system writes them (UpperCaseAsTyped), so a
/// password typed here matches the one typed at the login.
void upperCaseAsTyped(QLineEdit *edit);

} // namespace vp::gui
