// Registered-user lists in the revenue administration's format (the package's user-list schema:
// UserList/User with Identifier, Title, Type, FirstCreationTime, AccountType and the Documents
// with their aliases), and the transformation file that reads them.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

namespace vp::test {

struct UserListEntry
{
    QString identifier;
    QString title;
    QString type; // "OZEL" or "KAMU"
    QString firstCreationTime;
    QStringList aliases; // of the invoice document
    QStringList despatchAliases = {}; // of the despatch advice: not invoice post boxes
};

inline void writeUserListEntry(QXmlStreamWriter &w, const UserListEntry &u)
{
    w.writeStartElement(QStringLiteral("User"));
    w.writeTextElement(QStringLiteral("Identifier"), u.identifier);
    w.writeTextElement(QStringLiteral("Title"), u.title);
    w.writeTextElement(QStringLiteral("Type"), u.type);
    w.writeTextElement(QStringLiteral("FirstCreationTime"), u.firstCreationTime);
    w.writeTextElement(QStringLiteral("AccountType"), QStringLiteral("OZELENTEGRASYON"));
    w.writeStartElement(QStringLiteral("Documents"));
    auto document = [&](const QString &type, const QStringList &aliases) {
        w.writeStartElement(QStringLiteral("Document"));
        w.writeAttribute(QStringLiteral("type"), type);
        for (const QString &a : aliases) {
            w.writeStartElement(QStringLiteral("Alias"));
            w.writeTextElement(QStringLiteral("Name"), a);
            w.writeTextElement(QStringLiteral("CreationTime"), u.firstCreationTime);
            w.writeEndElement();
        }
        w.writeEndElement();
    };
    if (!u.despatchAliases.isEmpty())
        document(QStringLiteral("DespatchAdvice"), u.despatchAliases);
    document(QStringLiteral("Invoice"), u.aliases);
    w.writeEndElement();
    w.writeEndElement();
}

inline QByteArray userListXml(const QList<UserListEntry> &users)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("UserList"));
    for (const UserListEntry &u : users)
        writeUserListEntry(w, u);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

/// The i-th user of a generated list: ten-digit tax numbers and eleven-digit personal numbers,
/// one to three invoice aliases, now and then a despatch-advice alias and a long title.
inline UserListEntry generatedUser(int i)
{
    UserListEntry u;
    u.identifier = i % 3 == 0
        ? QStringLiteral("%1").arg(10000000000LL + i, 11, 10, QLatin1Char('0'))
        : QStringLiteral("%1").arg(1000000000LL + i, 10, 10, QLatin1Char('0'));
    u.title = QStringLiteral("Çağlayan Su Ürünleri %1 Ltd. Şti.").arg(i);
    if (i % 50 == 0)
        u.title += QString(200, QChar(u'İ'));
    u.type = i % 10 == 0 ? QStringLiteral("KAMU") : QStringLiteral("OZEL");
    u.firstCreationTime = QStringLiteral("20%1-%2-%3T10:21:36")
                              .arg(14 + i % 10)
                              .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                              .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    for (int a = 0; a <= i % 3; ++a)
        u.aliases << QStringLiteral("urn:mail:defaultpk%1@firma%2.com.tr").arg(a).arg(i);
    if (i % 7 == 0)
        u.despatchAliases << QStringLiteral("urn:mail:irsaliyepk@firma%1.com.tr").arg(i);
    return u;
}

inline QList<UserListEntry> manyUsers(int count)
{
    QList<UserListEntry> users;
    for (int i = 0; i < count; ++i)
        users << generatedUser(i);
    return users;
}

/// The transformation file "Firmalar.xtr" for the revenue administration's list.
inline QByteArray firmalarXtr()
{
    return "; the revenue administration's registered-user list\n"
           "row=User\n"
           "Identifier=Identifier\n"
           "Alias=Documents/Document[@type=Invoice]/Alias/Name\n"
           "Title=Title\n"
           "Type=Type\n"
           "RegisterTime=FirstCreationTime\n";
}

inline void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

} // namespace vp::test
