#pragma once

#include <QCoreApplication>
#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <ostream>

// The small value records that name accounts, contacts, protocols, networks,
// groups and presence. Header-only: the protocol plug-ins compile them too.

namespace NRecordLog {

// A text field as it stands: no quotes and no blank around it, so that the
// fixed pieces of each form below are the only punctuation in a log line.
inline std::wostream& writeText(std::wostream& a_stream, QString const& a_text)
{
    return a_stream << a_text.toStdWString();
}

} // namespace NRecordLog

// A text with a meaning of its own, so that a network name, a protocol
// signature and an account uin cannot be passed one for another. Records
// keep their text unchanged and compare and sort as it.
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

    // "net{ icq}": the tag's log name, then the text.
    friend std::wostream& operator<<(std::wostream& a_stream, CTextRecord const& a_record)
    {
        a_stream << Tag::kLogName << L"{ ";
        return NRecordLog::writeText(a_stream, a_record.m_text) << L"}";
    }

private:
    QString m_text;
};

struct UinTag
{
    static constexpr wchar_t const* kLogName = L"uin";
};
struct AccountUinTag
{
    static constexpr wchar_t const* kLogName = L"uin[a]";
};
struct ProtocolTag
{
    static constexpr wchar_t const* kLogName = L"prot";
};
struct NetworkTag
{
    static constexpr wchar_t const* kLogName = L"net";
};

// The uin of a contact, as its protocol reports it.
using Uin = CTextRecord<UinTag>;
// The uin of one of the user's protocol accounts, in its protocol's normal form.
using AccountUin = CTextRecord<AccountUinTag>;
// A protocol signature, ending in "://" ("icq://").
using Protocol = CTextRecord<ProtocolTag>;
// A network name ("icq").
using Network = CTextRecord<NetworkTag>;

// The address of a participant: who on which network.
struct Buddy
{
    QString uin;
    QString net;

    friend bool operator==(Buddy const& a_left, Buddy const& a_right)
    {
        return a_left.uin == a_right.uin && a_left.net == a_right.net;
    }
    friend bool operator!=(Buddy const& a_left, Buddy const& a_right) { return !(a_left == a_right); }
    friend uint qHash(Buddy const& a_buddy, uint a_seed = 0) { return ::qHash(a_buddy.uin, a_seed); }

    friend std::wostream& operator<<(std::wostream& a_stream, Buddy const& a_buddy)
    {
        a_stream << L"buddy{ uin{ ";
        NRecordLog::writeText(a_stream, a_buddy.uin) << L" }, net{ ";
        return NRecordLog::writeText(a_stream, a_buddy.net) << L"}}";
    }
};

// The address of one of the user's protocol accounts.
struct AccountBuddy
{
    AccountUin uin;
    QString net;

    friend bool operator==(AccountBuddy const& a_left, AccountBuddy const& a_right)
    {
        return a_left.uin == a_right.uin && a_left.net == a_right.net;
    }
    friend bool operator!=(AccountBuddy const& a_left, AccountBuddy const& a_right) { return !(a_left == a_right); }
    friend bool operator<(AccountBuddy const& a_left, AccountBuddy const& a_right)
    {
        if (a_left.uin != a_right.uin)
            return a_left.uin < a_right.uin;
        return a_left.net < a_right.net;
    }
    friend uint qHash(AccountBuddy const& a_buddy, uint a_seed = 0) { return qHash(a_buddy.uin, a_seed); }

    friend std::wostream& operator<<(std::wostream& a_stream, AccountBuddy const& a_buddy)
    {
        a_stream << L"buddy[a]{ " << a_buddy.uin << L", net{ ";
        return NRecordLog::writeText(a_stream, a_buddy.net) << L"} }";
    }
};

// A presence value, 0 to 8; 2 and above are the connected statuses.
class ContactStatus
{
public:
    enum EValue
    {
        Unknown = 0,
        Offline = 1,
        Invisible = 2,
        NotAvailable = 3,
        DoNotDisturb = 4,
        Occupied = 5,
        Away = 6,
        Online = 7,
        FreeForChat = 8,
    };

    constexpr ContactStatus(int a_value = Unknown)
        : m_value(a_value)
    {
    }

    constexpr int value() const { return m_value; }
    constexpr bool isConnected() const { return m_value >= Invisible; }

    // The display word, translated in the context of QObject; "default"
    // outside 0 to 8.
    QString toString() const
    {
        return isKnown() ? QCoreApplication::translate("QObject", kNames[m_value].display)
                         : QString::fromLatin1(kDefaultName);
    }
    // The name the kernel's log prints.
    char const* logName() const { return isKnown() ? kNames[m_value].log : kDefaultName; }

    friend constexpr bool operator==(ContactStatus a_left, ContactStatus a_right)
    {
        return a_left.m_value == a_right.m_value;
    }
    friend constexpr bool operator!=(ContactStatus a_left, ContactStatus a_right)
    {
        return a_left.m_value != a_right.m_value;
    }
    friend std::wostream& operator<<(std::wostream& a_stream, ContactStatus a_status)
    {
        return a_stream << a_status.logName();
    }

private:
    struct Names
    {
        char const* log;
        char const* display;
    };
    static constexpr Names kNames[] = {
        { "unknown", "Не известно" },
        { "offline", "Не в сети" },
        { "invisible", "Невидимый" },
        { "na", "Недоступен" },
        { "dnd", "Не беспокоить" },
        { "occupied", "Занят" },
        { "away", "Отошел" },
        { "online", "В сети" },
        { "free4chat", "Свободен для общения" },
    };
    static constexpr char const* kDefaultName = "default";

    constexpr bool isKnown() const { return m_value >= Unknown && m_value <= FreeForChat; }

    int m_value;
};

namespace NKernel {

// The key of a contact within one protocol account: the contact's uin text.
class CContactId
{
public:
    CContactId() = default;
    explicit CContactId(QString a_uin)
        : m_uin(std::move(a_uin))
    {
    }

    QString const& text() const { return m_uin; }

    friend bool operator==(CContactId const& a_left, CContactId const& a_right)
    {
        return a_left.m_uin == a_right.m_uin;
    }
    friend bool operator!=(CContactId const& a_left, CContactId const& a_right)
    {
        return a_left.m_uin != a_right.m_uin;
    }
    friend bool operator<(CContactId const& a_left, CContactId const& a_right) { return a_left.m_uin < a_right.m_uin; }
    friend uint qHash(CContactId const& a_id, uint a_seed = 0) { return ::qHash(a_id.m_uin, a_seed); }

private:
    QString m_uin;
};

// A protocol group id, of whatever type the protocol uses, stored and handed
// back exactly as reported; the null id names the absence of a group.
//
// Equality agrees with the hash: numbers, characters and booleans compare by
// toInt(), other values by type and text. QVariant's own equality would call
// 5 and "5" equal while they hash apart.
class CGroupId
{
public:
    CGroupId() = default;
    CGroupId(QVariant a_value)
        : m_value(std::move(a_value))
    {
    }

    QVariant const& value() const { return m_value; }
    bool isValid() const { return !m_value.isNull(); }

    friend bool operator==(CGroupId const& a_left, CGroupId const& a_right)
    {
        QVariant const& left = a_left.m_value;
        QVariant const& right = a_right.m_value;
        if (isIntegral(left) || isIntegral(right))
            return isIntegral(left) && isIntegral(right) && left.toInt() == right.toInt();
        if (left.userType() != right.userType())
            return false;
        if (left.canConvert<QString>())
            return left.toString() == right.toString();
        return left == right;
    }
    friend bool operator!=(CGroupId const& a_left, CGroupId const& a_right) { return !(a_left == a_right); }

    friend uint qHash(CGroupId const& a_id, uint a_seed = 0)
    {
        QVariant const& value = a_id.m_value;
        if (value.type() == QVariant::Invalid)
            return ::qHash(0, a_seed);
        if (isIntegral(value))
            return ::qHash(value.toInt(), a_seed);
        return ::qHash(value.toString(), a_seed);
    }

private:
    // Bool and the numeric and character types, QVariant types 1 to 7.
    static bool isIntegral(QVariant const& a_value)
    {
        return a_value.type() >= QVariant::Bool && a_value.type() <= QVariant::Char;
    }

    QVariant m_value;
};

} // namespace NKernel

Q_DECLARE_METATYPE(Uin)
Q_DECLARE_METATYPE(AccountUin)
Q_DECLARE_METATYPE(Protocol)
Q_DECLARE_METATYPE(Network)
Q_DECLARE_METATYPE(Buddy)
Q_DECLARE_METATYPE(AccountBuddy)
Q_DECLARE_METATYPE(ContactStatus)
Q_DECLARE_METATYPE(NKernel::CContactId)
Q_DECLARE_METATYPE(NKernel::CGroupId)
