#pragma once

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

// Process-wide tables of short texts, so that equal texts held by many
// objects share one QString instance. A look-up that finds nothing falls back
// to the text in hand: callers see the same texts with or without sharing.
// The tables are shared with worker threads and guarded by one lock.
struct GlobalStrings
{
};

namespace optim {

struct KernelObjectIdHash
{
};

namespace detail {
QMutex& tablesLock();

// Never destroyed: the ids of a large list's objects stay in it to the
// process's end, which takes them with its pages, where freeing each entry
// after the last file was written took tens of milliseconds at 100,000
// contacts.
template <class Tag> QHash<QString, QString>& textTable()
{
    static auto* const table = new QHash<QString, QString>();
    return *table;
}

inline QHash<char const*, QString>& addressTable()
{
    static QHash<char const*, QString> table;
    return table;
}

template <class Tag> QString findLocked(QString const& a_text)
{
    return textTable<Tag>().value(a_text);
}
} // namespace detail

// A copy of a table, for diagnostics and tests.
template <class Tag> QHash<QString, QString> stingHashByValue()
{
    QMutexLocker locker(&detail::tablesLock());
    return detail::textTable<Tag>();
}

inline QHash<char const*, QString> stingHashByPointer()
{
    QMutexLocker locker(&detail::tablesLock());
    return detail::addressTable();
}

template <class Tag> void hashStringByValue(QString const& a_value, QString const& a_key)
{
    QMutexLocker locker(&detail::tablesLock());
    detail::textTable<Tag>().insert(a_key, a_value);
}

inline void hashStringByPoint(QString const& a_value, char const* a_key)
{
    QMutexLocker locker(&detail::tablesLock());
    detail::addressTable().insert(a_key, a_value);
}

template <class Tag = GlobalStrings> QString getStringByValue(QString const& a_text)
{
    QMutexLocker locker(&detail::tablesLock());
    return detail::findLocked<Tag>(a_text);
}

template <class Tag> void removeStringByValue(QString const& a_key)
{
    QMutexLocker locker(&detail::tablesLock());
    detail::textTable<Tag>().remove(a_key);
}

// The shared instance of a text: the constant strings first, then the
// table of Tag, which takes the text when neither has it. An empty value
// found counts as not found.
template <class Tag> QString intern(QString const& a_text)
{
    QMutexLocker locker(&detail::tablesLock());
    QString shared = detail::findLocked<GlobalStrings>(a_text);
    if (shared.isEmpty())
        shared = detail::findLocked<Tag>(a_text);
    if (shared.isEmpty()) {
        detail::textTable<Tag>().insert(a_text, a_text);
        shared = a_text;
    }
    return shared;
}

template <class Table, bool, bool> class CString;

// A kernel object id; the table entry goes with the holder.
template <> class CString<KernelObjectIdHash, true, false>
{
public:
    explicit CString(QString const& a_text)
        : m_string(intern<KernelObjectIdHash>(a_text))
    {
    }
    CString(CString const&) = default;
    CString& operator=(CString const&) = default;
    ~CString() { removeStringByValue<KernelObjectIdHash>(m_string); }

    QString const& string() const { return m_string; }
    operator QString const&() const { return m_string; }

private:
    QString m_string;
};

template <class Table> class CStaticString;

// A constant string made from a literal, found again by the literal's address.
template <> class CStaticString<GlobalStrings>
{
public:
    explicit CStaticString(char const* a_literal);

    QString const& string() const { return m_string; }
    operator QString const&() const { return m_string; }

private:
    QString m_string;
};

} // namespace optim
