// UyumSoft's public service description as a schema of the request bodies: where the description
// and the contract the program speaks differ, the schema is made to follow the contract.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vp::test {

/// Writes the description's schemas into the folder (xsd0.xsd to xsd8.xsd, by the namespace each
/// declares) and gives the path of the one that takes the operations' elements. The changes: the
/// query's invoice ids as one wrapped list, the invoice's creation date optional, the invoice
/// parameter of the validation by its element, and the signature left unchecked. Empty, with the
/// reason, when the description is not beside the checkout or cannot be written.
QString writeUyumSoftRequestSchema(const QString &folder, QString *why);

/// Checks each body (an operation's element) against the schema; empty when all pass, else the
/// checker's output with the failing body.
QString checkUyumSoftRequests(
    const QString &folder, const QString &schema, const QList<QByteArray> &bodies);

} // namespace vp::test
