#pragma once

#include <zyl/protocol/protocolrecords.h>

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// Readers of the values in the service's answers. A null value gives the
// default; a value of another kind raises a parser error (parsererrors.h)
// through throw_exception.
namespace NParser {

template <class T> T convert(QVariant const& a_value, T const& a_default);

// Numbers, string lists and maps as far as Qt converts the value; an integer
// out of the wanted type's range is refused rather than cut.
template <> int convert<int>(QVariant const& a_value, int const& a_default);
template <> qulonglong convert<qulonglong>(QVariant const& a_value, qulonglong const& a_default);
template <> QStringList convert<QStringList>(QVariant const& a_value, QStringList const& a_default);
template <> QVariantMap convert<QVariantMap>(QVariant const& a_value, QVariantMap const& a_default);
// Strings only: a number is not taken for a text.
template <> QString convert<QString>(QVariant const& a_value, QString const& a_default);
// A string in the service's date form; text that does not parse gives an
// invalid date-time, not an error.
template <> QDateTime convert<QDateTime>(QVariant const& a_value, QDateTime const& a_default);
// Any value as it is.
template <> QVariant convert<QVariant>(QVariant const& a_value, QVariant const& a_default);
// Objects with "login" and "network"; the default fills only null members.
template <> Buddy convert<Buddy>(QVariant const& a_value, Buddy const& a_default);
template <> AccountBuddy convert<AccountBuddy>(QVariant const& a_value, AccountBuddy const& a_default);

// The value of a member that must be present; raises NotStructParserError
// for a value that is not an object and NoMemberParserError without it.
QVariant requiredMember(QVariant const& a_object, QString const& a_name);
// Raises NotListParserError unless the value is an array.
QVariantList requiredList(QVariant const& a_value);

template <class T> QList<T> list(QVariantList const& a_items, T const& a_default)
{
    QList<T> result;
    result.reserve(a_items.size());
    for (QVariant const& item : a_items)
        result.append(convert<T>(item, a_default));
    return result;
}

template <class T> QList<T> list(QVariant const& a_value, T const& a_default)
{
    return list<T>(requiredList(a_value), a_default);
}

template <class T, bool Required> struct member;

// A member that must be present; a null value takes the default.
template <class T> struct member<T, true>
{
    member(QString a_name, T a_default)
        : name(std::move(a_name))
        , defaultValue(std::move(a_default))
    {
    }

    T from(QVariant const& a_value) const { return convert<T>(requiredMember(a_value, name), defaultValue); }

    QString name;
    T defaultValue;
};

} // namespace NParser
