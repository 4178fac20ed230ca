#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/reference/ptr.h>
#include <weftline/reference/ref_counter.h>

#include <QByteArray>

// What protocol accounts and Zyl accounts share.
class IAccountBase : public virtual NReference::IRefCounter
{
public:
    virtual bool IsConnected() const = 0;
    virtual void enable(bool a_enabled) = 0;
    virtual bool isEnabled() const = 0;
    // The bytes of an image file of any format.
    virtual Ptr<defer::defer_base> setAvatar(QByteArray const& a_image) = 0;
};
