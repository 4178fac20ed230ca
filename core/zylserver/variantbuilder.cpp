/*
 * Turns typed values into the QVariant trees that commands send. element puts a value under its
 * name, going through build for dates, buddies and lists, while strings, numbers, flags and maps
 * go in unchanged; operator+ then merges such one-member objects. The _build for QVariant picks a
 * builder by the type held at run time and recurses through lists.
 */
#include "variantbuilder.h"

#include "commands/membernames.h"
#include "dateform.h"

namespace NParser {

namespace {

QVariantMap single(QString const& a_name, QVariant const& a_value)
{
    QVariantMap result;
    result.insert(a_name, a_value);
    return result;
}

} // namespace

template <> QVariant _build<QVariant>(QVariant const& a_value, QVariantMap const& a_extra)
{
    // A map takes the default branch, so a date inside it stays a QDateTime; a Buddy held in a
    // QVariant is not expanded here either.
    switch (a_value.userType()) {
    case QMetaType::QDateTime:
        return _build<QDateTime>(a_value.toDateTime(), a_extra);
    case QMetaType::QVariantList:
        return _build<QVariantList>(a_value.toList(), a_extra);
    default:
        return a_value;
    }
}

template <> QVariant _build<QVariantList>(QVariantList const& a_value, QVariantMap const& a_extra)
{
    // Each item is appended as one QVariant, so nesting is kept: [[date], 5] becomes [[written
    // date], 5].
    QVariantList result;
    result.reserve(a_value.size());
    for (QVariant const& item : a_value)
        result.append(_build<QVariant>(item, a_extra));
    return result;
}

template <> QVariant _build<QDateTime>(QDateTime const& a_value, QVariantMap const&)
{
    return NZylServer::writeDate(a_value);
}

template <> QVariant _build<Buddy>(Buddy const& a_value, QVariantMap const&)
{
    // The two names must differ, or the sum would keep the network alone.
    return single(NZylServer::NMembers::login, a_value.uin) + single(NZylServer::NMembers::network, a_value.net);
}

template <> QVariant _build<QList<Buddy>>(QList<Buddy> const& a_value, QVariantMap const& a_extra)
{
    QVariantList result;
    result.reserve(a_value.size());
    for (Buddy const& buddy : a_value)
        result.append(_build<Buddy>(buddy, a_extra));
    return result;
}

template <> QVariantMap element<QString>(QString const& a_name, QString const& a_value, QVariantMap const&)
{
    return single(a_name, a_value);
}

template <> QVariantMap element<int>(QString const& a_name, int const& a_value, QVariantMap const&)
{
    return single(a_name, a_value);
}

template <> QVariantMap element<qulonglong>(QString const& a_name, qulonglong const& a_value, QVariantMap const&)
{
    return single(a_name, a_value);
}

template <> QVariantMap element<bool>(QString const& a_name, bool const& a_value, QVariantMap const&)
{
    return single(a_name, a_value);
}

template <> QVariantMap element<QVariantMap>(QString const& a_name, QVariantMap const& a_value, QVariantMap const&)
{
    // Does not go through build, so dates inside the map stay as they are.
    return single(a_name, a_value);
}

template <> QVariantMap element<QDateTime>(QString const& a_name, QDateTime const& a_value, QVariantMap const& a_extra)
{
    return single(a_name, build(a_value, a_extra));
}

template <> QVariantMap element<Buddy>(QString const& a_name, Buddy const& a_value, QVariantMap const& a_extra)
{
    return single(a_name, build(a_value, a_extra));
}

template <>
QVariantMap element<QList<Buddy>>(QString const& a_name, QList<Buddy> const& a_value, QVariantMap const& a_extra)
{
    return single(a_name, build(a_value, a_extra));
}

template <>
QVariantMap element<QVariantList>(QString const& a_name, QVariantList const& a_value, QVariantMap const& a_extra)
{
    return single(a_name, build(a_value, a_extra));
}

} // namespace NParser

QVariantMap operator+(QVariantMap const& a_a, QVariantMap const& a_b)
{
    // Starts as a copy of a_a, so neither operand changes; insert replaces a value already there:
    // {x: 1, y: 2} + {y: 3} gives {x: 1, y: 3}.
    QVariantMap result = a_a;
    for (auto it = a_b.constBegin(); it != a_b.constEnd(); ++it)
        result.insert(it.key(), it.value());
    return result;
}
