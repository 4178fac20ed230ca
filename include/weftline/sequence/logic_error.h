#pragma once

#include <stdexcept>

#include <QMap>
#include <QString>
#include <QVariant>

namespace sequence {
class exception;
}

class ILogicError
{
public:
    virtual ~ILogicError() = default;
    virtual QString info() const = 0;
    virtual void setProperty(QString const& a_name, QVariant const& a_value) = 0;
    virtual QVariant property(QString const& a_name) const = 0;
};

// The base of every logic error kind: a text for the user and named details.
// what() is a short phrase naming the kind.
class BaseLogicError : public ILogicError, public std::logic_error
{
public:
    BaseLogicError(char const* a_what, QString const& a_text);

    // The text (what() when the text is empty), then the details.
    QString info() const override;
    // A null value removes the name.
    void setProperty(QString const& a_name, QVariant const& a_value) override;
    QVariant property(QString const& a_name) const override;

private:
    QString m_text;
    QMap<QString, QVariant> m_properties;
};

class undefineError : public BaseLogicError
{
public:
    undefineError();
};

// Raises a new error object as a sequence::exception that owns it; defined
// beside the notification centre (notification/).
[[noreturn]] void throw_exception(std::exception const* a_exception);

namespace sequence {

// The text for the user of any exception: info() of a logic error, else
// what(). Empty for an empty exception.
QString info(exception const& a_exception);

} // namespace sequence
