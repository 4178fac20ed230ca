#pragma once

#include <zyl/kernel/imessage.h>

class IConnectionRequest;

// A request a protocol plug-in offered, seen as a message; the user's answer
// goes back to the plug-in's request while that still exists.
class IRequest : public virtual IMessage
{
public:
    virtual void accept(QString const& a_text) = 0;
    virtual void reject(QString const& a_text) = 0;
    virtual void ignore() = 0;
    // The plug-in's; null once it is gone.
    virtual IConnectionRequest* request() const = 0;
};

// Marks an authorisation request.
class IAuthorizeRequest : public virtual IRequest
{
};

// Marks a file request.
class IFilesRequest : public virtual IRequest
{
};
