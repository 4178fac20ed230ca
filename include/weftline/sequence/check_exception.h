#pragma once

#include <weftline/sequence/notification_interfaces.h>

#include <stdexcept>

// An error of the kernel's checks that knows whether it should be shown;
// thrown as a bare pointer.
class ICheckException : public IError, public std::logic_error
{
public:
    explicit ICheckException(char const* a_what)
        : std::logic_error(a_what)
    {
    }

    QString caption() const override { return QStringLiteral("error"); }
    virtual bool needShow() const = 0;
    virtual bool mayDisable() const = 0;
    virtual void disable(bool a_disable) = 0;
    virtual void Delete() = 0;
};

class CCheckException : public virtual ICheckException
{
public:
    explicit CCheckException(QString const& a_message);

    QString message() const override;
    QString icon() const override;
    bool needShow() const override;
    bool mayDisable() const override;
    void disable(bool a_disable) override;
    void Delete() override;

private:
    QString m_message;
};
