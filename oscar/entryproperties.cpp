/*
 * Translates a list item into named properties by walking one table that pairs TLV numbers with
 * keys and value kinds.
 */
#include "entryproperties.h"

#include "oscarconstants.h"

namespace NZylNetwork::NOscar {

namespace {

enum class ValueKind
{
    Flag,
    Bytes,
    Text,
};

struct TlvProperty
{
    unsigned short tlv;
    // Bound to the constant, not copied, so the constant must outlive the table.
    QString const& key;
    ValueKind kind;
};

TlvProperty const kTlvProperties[] = {
    { 0x0066, PROPERTIES::WaitAutorize, ValueKind::Flag },
    { 0x00D5, PROPERTIES::IconHash, ValueKind::Bytes },
    { 0x0131, PROPERTIES::Caption, ValueKind::Text },
    { 0x0137, PROPERTIES::Email, ValueKind::Text },
    { 0x013A, PROPERTIES::PhoneNumber, ValueKind::Text },
    { 0x013C, PROPERTIES::Comment, ValueKind::Text },
    { 0x015C, PROPERTIES::UnknownProperty015C, ValueKind::Bytes },
    { 0x015D, PROPERTIES::UnknownProperty015D, ValueKind::Bytes },
};

QVariant valueOf(QByteArray const& a_value, ValueKind a_kind)
{
    switch (a_kind) {
    case ValueKind::Flag:
        // Presence alone counts: a TLV whose value is a zero byte still gives true.
        return true;
    case ValueKind::Bytes:
        return a_value;
    case ValueKind::Text:
        return QString::fromUtf8(a_value);
    }
    return QVariant();
}

} // namespace

QHash<QString, QVariant> entryProperties(_LIST_ENTRY const& a_entry)
{
    QHash<QString, QVariant> properties;
    // A group's TLVs are never looked at.
    if (a_entry.itemType == kGroupItemType) {
        properties.insert(PROPERTIES::Caption, a_entry.name);
        return properties;
    }
    properties.insert(PROPERTIES::Uin, a_entry.name);
    for (TlvProperty const& row : kTlvProperties) {
        // An absent TLV leaves its key out, while an empty Text or Bytes TLV inserts an empty
        // value.
        if (a_entry.tlvs.contains(row.tlv))
            properties.insert(row.key, valueOf(a_entry.tlvs.value(row.tlv), row.kind));
    }
    return properties;
}

} // namespace NZylNetwork::NOscar
