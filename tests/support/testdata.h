// Where the tests' golden files are: one root, tests/data/<folder>/<case>/ in the checkout.
#pragma once

#include <QString>

namespace vp::test {

/// A path below tests/data ("report/engine", "einvoice/temel-satis-tl"); every test program is
/// built with VP_TEST_DATA naming that folder.
inline QString testDataPath(const QString &relative)
{
    return QStringLiteral(VP_TEST_DATA) + u'/' + relative;
}

} // namespace vp::test
