#pragma once

#include <zyl/protocol/protocolrecords.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Builders of the values that the commands send.
namespace NParser {

// a_extra holds members that the builders of records add to the object
// they build; the builders here only hand it on.
template <class T> QVariant _build(T const& a_value, QVariantMap const& a_extra);

// Dates take the service's date form, also inside arrays; objects are sent
// as they are.
template <> QVariant _build<QVariant>(QVariant const& a_value, QVariantMap const& a_extra);
template <> QVariant _build<QVariantList>(QVariantList const& a_value, QVariantMap const& a_extra);
template <> QVariant _build<QDateTime>(QDateTime const& a_value, QVariantMap const& a_extra);
// {"login": uin, "network": net}.
template <> QVariant _build<Buddy>(Buddy const& a_value, QVariantMap const& a_extra);
template <> QVariant _build<QList<Buddy>>(QList<Buddy> const& a_value, QVariantMap const& a_extra);

template <class T> QVariant build(T const& a_value, QVariantMap const& a_extra = QVariantMap())
{
    return _build<T>(a_value, a_extra);
}

// An object of the one member a_name. Parameters are written as sums of
// elements.
template <class T> QVariantMap element(QString const& a_name, T const& a_value, QVariantMap const& a_extra);

template <> QVariantMap element<QString>(QString const& a_name, QString const& a_value, QVariantMap const& a_extra);
template <> QVariantMap element<int>(QString const& a_name, int const& a_value, QVariantMap const& a_extra);
template <>
QVariantMap element<qulonglong>(QString const& a_name, qulonglong const& a_value, QVariantMap const& a_extra);
template <> QVariantMap element<bool>(QString const& a_name, bool const& a_value, QVariantMap const& a_extra);
template <>
QVariantMap element<QVariantMap>(QString const& a_name, QVariantMap const& a_value, QVariantMap const& a_extra);
template <> QVariantMap element<QDateTime>(QString const& a_name, QDateTime const& a_value, QVariantMap const& a_extra);
template <> QVariantMap element<Buddy>(QString const& a_name, Buddy const& a_value, QVariantMap const& a_extra);
template <>
QVariantMap element<QList<Buddy>>(QString const& a_name, QList<Buddy> const& a_value, QVariantMap const& a_extra);
template <>
QVariantMap element<QVariantList>(QString const& a_name, QVariantList const& a_value, QVariantMap const& a_extra);

template <class T> QVariantMap element(QString const& a_name, T const& a_value)
{
    return element<T>(a_name, a_value, QVariantMap());
}

} // namespace NParser

// The members of both objects. No command sums two objects that share a
// member, so plain inserts do (QMap::insertMulti is deprecated in Qt 5.15);
// for a shared name b's value wins.
QVariantMap operator+(QVariantMap const& a_a, QVariantMap const& a_b);
