/*
 * Turns single DOM elements of the old contact list into plain records. Each reader checks the
 * element's tag, takes its texts through childValue and attributeValue, and returns a default
 * record, whose isNull is true, when the element does not fit. The two helpers keep a missing text
 * (null) apart from an empty one, and the readers rely on that difference.
 */
#include "oldformat.h"

#include <weftline/logger/log.h>

#include <iterator>

namespace NAccountsPlugins {

namespace {

struct Scheme
{
    char const* protocol;
    char const* network;
    char const* written;
};

// Compared whole and exactly; only "jabber://" is written otherwise.
Scheme const kSchemes[] = {
    { "mailru://", "mailru", "mailru://" },
    { "icq://", "icq", "icq://" },
    { "aim://", "icq", "aim://" },
    { "jabber://", "jabber", "xmpp://" },
    { "xmpp://", "jabber", "xmpp://" },
    { "ya://", "jabber", "ya://" },
    { "gtalk://", "jabber", "gtalk://" },
};

// The text of the first child element of the name; null when there is none,
// empty when it is empty.
QString childValue(QDomElement const& a_element, QString const& a_name)
{
    QDomElement const child = a_element.firstChildElement(a_name);
    if (child.isNull())
        return QString();
    QString const text = child.text();
    // A null text is made empty here, so that isNull() in the readers means a missing element and
    // nothing else.
    return text.isNull() ? QString("") : text;
}

QString attributeValue(QDomElement const& a_element, QString const& a_name)
{
    // attribute() would give a null default for a missing name, so presence is asked first; null
    // again means missing.
    if (!a_element.hasAttribute(a_name))
        return QString();
    QString const text = a_element.attribute(a_name);
    return text.isNull() ? QString("") : text;
}

// The result points into the static table and so stays valid; null for an unknown protocol, which
// makes the reader reject the account.
Scheme const* findScheme(QString const& a_protocol)
{
    for (Scheme const& scheme : kSchemes) {
        if (a_protocol == QLatin1String(scheme.protocol))
            return &scheme;
    }
    return nullptr;
}

} // namespace

QMultiMap<QString, QDomElement> domElementList(QDomElement const& a_element)
{
    QMultiMap<QString, QDomElement> result;
    for (QDomElement child = a_element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        result.insert(child.tagName(), child);
    return result;
}

OldAccount accountFromOldFormat(QDomElement const& a_element)
{
    if (a_element.tagName() != QLatin1String("account"))
        return OldAccount();
    QString const uin = childValue(a_element, QStringLiteral("uin"));
    QString const protocol = childValue(a_element, QStringLiteral("protocol"));
    QString const id = childValue(a_element, QStringLiteral("id"));
    // Only a missing child rejects the account; an empty one passes.
    if (uin.isNull() || protocol.isNull() || id.isNull()) {
        LOG_TRACE << L"Try get contact" << L" protocol " << protocol.toStdWString() << L" uin " << uin.toStdWString()
                  << L" id " << id.toStdWString();
        return OldAccount();
    }
    Scheme const* const scheme = findScheme(protocol);
    if (!scheme) {
        LOG_ERROR << L"Не удалось определить сеть для протокола " << protocol.toStdWString();
        return OldAccount();
    }
    return OldAccount { false, uin, QString::fromLatin1(scheme->written), id, QString::fromLatin1(scheme->network) };
}

OldGroup groupFromOldFormat(QDomElement const& a_element)
{
    if (a_element.tagName() != QLatin1String("zyl_group"))
        return OldGroup();
    QString const caption = childValue(a_element, QStringLiteral("caption"));
    if (caption.isNull())
        return OldGroup();
    return OldGroup { false, caption, caption };
}

OldZylContact zylContactFromOldFormat(QDomElement const& a_element)
{
    if (a_element.tagName() != QLatin1String("zyl_contact"))
        return OldZylContact();
    // A missing attribute and a malformed id both give a null QUuid, so one test covers the two.
    QUuid const id(attributeValue(a_element, QStringLiteral("id")));
    if (id.isNull())
        return OldZylContact();
    return OldZylContact { false, childValue(a_element, QStringLiteral("caption")), id };
}

OldContact contactFromOldFormat(QDomElement const& a_element)
{
    if (a_element.tagName() != QLatin1String("contact"))
        return OldContact();
    QString const uin = childValue(a_element, QStringLiteral("uin"));
    QString const accountId = attributeValue(a_element, QStringLiteral("account"));
    if (uin.isNull() || accountId.isNull())
        return OldContact();
    return OldContact { false, uin, accountId, QString(), QUuid() };
}

} // namespace NAccountsPlugins
