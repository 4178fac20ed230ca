#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/reference/ptr.h>
#include <zyl/kernel/iperson.h>

#include <QString>

// The write side of a person's card. Changes made between beginSetInfo()
// and endSetInfo() are committed together.
class IMutablePerson : public virtual IPerson
{
public:
    virtual void beginSetInfo() = 0;
    virtual Ptr<defer::defer_base> endSetInfo() = 0;
    virtual Ptr<defer::defer_base> setFirstName(QString const& a_name) = 0;
    virtual Ptr<defer::defer_base> setSecondName(QString const& a_name) = 0;
    virtual Ptr<defer::defer_base> setMiddleName(QString const& a_name) = 0;
    virtual Ptr<defer::defer_base> setNickName(QString const& a_name) = 0;
};
