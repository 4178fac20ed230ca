#pragma once

#include <QDomElement>
#include <QMultiMap>
#include <QString>
#include <QUuid>

// The elements of the old, nested contact-list layout, which is only ever
// read: each reader turns one element into a plain record, or rejects it.
namespace NAccountsPlugins {

struct OldAccount
{
    bool isNull = true;
    QString uin;
    // The scheme, "jabber://" rewritten as "xmpp://".
    QString protocol;
    // The old identifier, by which contacts name their account.
    QString id;
    // "icq", "mailru" or "jabber".
    QString network;
};

struct OldGroup
{
    bool isNull = true;
    QString caption;
    // Always the caption.
    QString id;
};

struct OldZylContact
{
    bool isNull = true;
    // Null when the element had no caption.
    QString caption;
    QUuid id;
};

struct OldContact
{
    bool isNull = true;
    QString uin;
    QString accountId;
    // Filled by the converter from the enclosing group and Zyl contact.
    QString groupId;
    QUuid zylContactId;
};

// The element's child elements by tag, every one kept. Filled with insert,
// so that Qt 5 keeps the newest of equal keys first: a run of equal tags is
// visited in reverse document order, and value() gives the last in the
// document. The converter relies on both.
QMultiMap<QString, QDomElement> domElementList(QDomElement const& a_element);

OldAccount accountFromOldFormat(QDomElement const& a_element);
OldGroup groupFromOldFormat(QDomElement const& a_element);
OldZylContact zylContactFromOldFormat(QDomElement const& a_element);
OldContact contactFromOldFormat(QDomElement const& a_element);

} // namespace NAccountsPlugins
