#pragma once

#include "message.h"
#include <zyl/kernel/irequest.h>

#include <QPointer>

namespace NKernel {

class CContact;

// A plug-in's request as a message of its sender; the plug-in's object stays
// the plug-in's and is watched, not owned. The plug-in's request gets one
// answer at most: the user's, or an ignore when the last holder lets go
// of an unanswered one.
class CRequest : public CMessage, public virtual IRequest
{
public:
    CRequest(Ptr<CMessagePool> const& a_pool, QString const& a_text, Ptr<CContact> const& a_contact, bool a_delivered,
        IConnectionRequest* a_request, bool a_immediately, QDateTime const& a_created,
        QDateTime const& a_deliveredDate);
    ~CRequest() override;

    void accept(QString const& a_text) override;
    void reject(QString const& a_text) override;
    void ignore() override;
    IConnectionRequest* request() const override;

private:
    // The plug-in's request while it lives and has no answer yet.
    IConnectionRequest* unanswered() const;

    QPointer<QObject> m_watched;
    IConnectionRequest* m_request;
    bool m_answered = false;
};

// An authorisation request.
class CAuthorizeRequest : public CRequest, public virtual IAuthorizeRequest
{
public:
    using CRequest::CRequest;
};

// A file request.
class CFilesRequest : public CRequest, public virtual IFilesRequest
{
public:
    using CRequest::CRequest;
};

} // namespace NKernel
