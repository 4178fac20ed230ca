#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

// A text with a meaning of its own, so that a network name, a protocol
// signature and an account uin cannot be passed one for another. Records
// compare and sort as their text.
template <class Tag> class CTextRecord
{
public:
    CTextRecord() = default;
    explicit CTextRecord(QString a_text)
        : m_text(std::move(a_text))
    {
    }

    QString const& text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    friend bool operator==(CTextRecord const& a_left, CTextRecord const& a_right)
    {
        return a_left.m_text == a_right.m_text;
    }
    friend bool operator!=(CTextRecord const& a_left, CTextRecord const& a_right)
    {
        return a_left.m_text != a_right.m_text;
    }
    friend bool operator<(CTextRecord const& a_left, CTextRecord const& a_right)
    {
        return a_left.m_text < a_right.m_text;
    }
    friend uint qHash(CTextRecord const& a_record, uint a_seed = 0) { return ::qHash(a_record.m_text, a_seed); }

private:
    QString m_text;
};

struct NetworkTag;
struct ProtocolTag;
struct AccountUinTag;

// A network name ("icq").
using Network = CTextRecord<NetworkTag>;
// A protocol signature, ending in "://" ("icq://").
using Protocol = CTextRecord<ProtocolTag>;
// An account's uin on its network.
using AccountUin = CTextRecord<AccountUinTag>;

Q_DECLARE_METATYPE(Network)
Q_DECLARE_METATYPE(Protocol)
Q_DECLARE_METATYPE(AccountUin)
