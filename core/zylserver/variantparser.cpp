/*
 * Reads typed values out of QVariants, with one convert per wanted type. For plain values null
 * gives the caller's default, and a value that cannot be taken raises a parser error. Numbers pass
 * a range check and then Qt's own conversion, strings and dates accept strings alone, and buddies
 * are read member by member. requiredMember and requiredList take no default and throw when the
 * value has another shape.
 */
#include "variantparser.h"

#include "commands/membernames.h"
#include "dateform.h"
#include "parsererrors.h"

#include <limits>

namespace NParser {

namespace {

[[noreturn]] void throwConvertError(QVariant const& a_value, int a_wantedType)
{
    auto* error = new ConvertParserError;
    error->source(QString::fromLatin1(QMetaType::typeName(a_value.userType())));
    error->type(QString::fromLatin1(QMetaType::typeName(a_wantedType)));
    throw_exception(error);
}

bool isSigned(int a_type)
{
    return a_type == QMetaType::Int || a_type == QMetaType::LongLong || a_type == QMetaType::Long
        || a_type == QMetaType::Short || a_type == QMetaType::Char || a_type == QMetaType::SChar;
}

bool isUnsigned(int a_type)
{
    return a_type == QMetaType::UInt || a_type == QMetaType::ULongLong || a_type == QMetaType::ULong
        || a_type == QMetaType::UShort || a_type == QMetaType::UChar;
}

// Bool is in none of these three groups, so fits lets it through and Qt turns true into 1.
bool isFloating(int a_type)
{
    return a_type == QMetaType::Double || a_type == QMetaType::Float;
}

// Whether a number fits T; values that are not numbers are left to Qt's
// conversion, which cuts a number that does not fit.
template <class T> bool fits(QVariant const& a_value)
{
    using limits = std::numeric_limits<T>;
    int const type = a_value.userType();
    if (isSigned(type)) {
        qlonglong const value = a_value.toLongLong();
        // A negative value never fits an unsigned T. Past this test the cast to qulonglong keeps
        // the value: 3000000000 for an int is compared with 2147483647 and refused.
        if (value < 0)
            return limits::is_signed && value >= qlonglong(limits::min());
        return qulonglong(value) <= qulonglong(limits::max());
    }
    if (isUnsigned(type))
        return a_value.toULongLong() <= qulonglong(limits::max());
    if (isFloating(type)) {
        double const value = a_value.toDouble();
        // For qulonglong the maximum as a double is already 2^64 and adding 1.0 leaves it there,
        // so the strict < is what refuses 2^64. NaN fails both comparisons.
        return value >= double(limits::min()) && value < double(limits::max()) + 1.0;
    }
    return true;
}

template <class T> T converted(QVariant const& a_value, T const& a_default)
{
    if (a_value.isNull())
        return a_default;
    // convert changes the variant in place, even when it fails, so the error is made from the
    // untouched a_value.
    QVariant copy = a_value;
    if (!copy.convert(qMetaTypeId<T>()))
        throwConvertError(a_value, qMetaTypeId<T>());
    return copy.value<T>();
}

template <class T> T convertedNumber(QVariant const& a_value, T const& a_default)
{
    if (!a_value.isNull() && !fits<T>(a_value))
        throwConvertError(a_value, qMetaTypeId<T>());
    return converted<T>(a_value, a_default);
}

bool isString(QVariant const& a_value)
{
    return a_value.userType() == QMetaType::QString;
}

} // namespace

template <> int convert<int>(QVariant const& a_value, int const& a_default)
{
    return convertedNumber<int>(a_value, a_default);
}

template <> qulonglong convert<qulonglong>(QVariant const& a_value, qulonglong const& a_default)
{
    return convertedNumber<qulonglong>(a_value, a_default);
}

template <> QStringList convert<QStringList>(QVariant const& a_value, QStringList const& a_default)
{
    return converted<QStringList>(a_value, a_default);
}

template <> QVariantMap convert<QVariantMap>(QVariant const& a_value, QVariantMap const& a_default)
{
    return converted<QVariantMap>(a_value, a_default);
}

template <> QString convert<QString>(QVariant const& a_value, QString const& a_default)
{
    if (a_value.isNull())
        return a_default;
    // Nothing is converted here: the number 5 throws and does not become "5".
    if (!isString(a_value))
        throwConvertError(a_value, QMetaType::QString);
    return a_value.toString();
}

template <> QDateTime convert<QDateTime>(QVariant const& a_value, QDateTime const& a_default)
{
    if (a_value.isNull())
        return a_default;
    // A variant that already holds a QDateTime is refused too; the date has to come as text.
    if (!isString(a_value))
        throwConvertError(a_value, QMetaType::QDateTime);
    return NZylServer::readDate(a_value.toString());
}

template <> QVariant convert<QVariant>(QVariant const& a_value, QVariant const& a_default)
{
    return a_value.isNull() ? a_default : a_value;
}

template <> Buddy convert<Buddy>(QVariant const& a_value, Buddy const& a_default)
{
    QString const net = member<QString, true>(NZylServer::NMembers::network, a_default.net).from(a_value);
    QString const uin = member<QString, true>(NZylServer::NMembers::login, a_default.uin).from(a_value);
    // uin comes first here though it was read second; both are strings, so a swap would still
    // compile.
    return Buddy { uin, net };
}

template <> AccountBuddy convert<AccountBuddy>(QVariant const& a_value, AccountBuddy const& a_default)
{
    QString const net = member<QString, true>(NZylServer::NMembers::network, a_default.net).from(a_value);
    QString const uin = member<QString, true>(NZylServer::NMembers::login, a_default.uin.text()).from(a_value);
    return AccountBuddy { AccountUin(uin), net };
}

QVariant requiredMember(QVariant const& a_object, QString const& a_name)
{
    // Checked first because toMap gives an empty map for a number or a string, which would then be
    // reported as a missing member.
    if (a_object.userType() != QMetaType::QVariantMap)
        throw_exception(new NotStructParserError);
    QVariantMap const members = a_object.toMap();
    auto const found = members.constFind(a_name);
    if (found == members.constEnd()) {
        auto* error = new NoMemberParserError;
        error->name(a_name);
        throw_exception(error);
    }
    // A member that is present but null is returned, not treated as missing.
    return *found;
}

QVariantList requiredList(QVariant const& a_value)
{
    // toList would also accept a QStringList; this check does not. An empty list passes.
    if (a_value.userType() != QMetaType::QVariantList)
        throw_exception(new NotListParserError);
    return a_value.toList();
}

} // namespace NParser
