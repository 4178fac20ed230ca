#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/popup/questionpopup.h>

#include <QVariant>

class IConnectionRequest;
class IContact;
class IRequest;
class IZylContact;

// Asks the user about a kernel request and passes the answer back to it:
// Yes accepts, No rejects, each with the kind's text, Ignore ignores; each
// answer closes the pop-up. The request is marked read when the pop-up
// goes.
class CRequestPopup : public CQuestionPopup
{
    Q_OBJECT
public:
    CRequestPopup(Ptr<IRequest> const& a_request, Ptr<IGuiCore> const& a_guiCore);
    ~CRequestPopup() override;

    // The pop-up of the request's kind, its question set; null for a
    // request without its protocol side and for a kind nobody answers.
    static CQuestionPopup* create(Ptr<IRequest> const& a_request, Ptr<IGuiCore> const& a_guiCore);

    // The protocol side; null once it is gone.
    IConnectionRequest* request() const;
    Ptr<IRequest> const& requestPtr() const { return m_request; }
    // The sender when it is a protocol contact.
    Ptr<IContact> contact() const;
    Ptr<IZylContact> zylContact() const;

public slots:
    virtual void onRequestAccept();
    virtual void onRequestReject();
    virtual void onRequestIgnored();

public:
    virtual QString title() const = 0;
    virtual QString message() const = 0;
    virtual QString confirmMessage() const = 0;
    virtual QString rejectMessage() const = 0;

protected:
    // Rich text unless a kind says otherwise; the kinds escape what they
    // insert.
    virtual Qt::TextFormat messageFormat() const { return Qt::RichText; }
    void showMessage();
    // A parameter of the protocol side; null once it is gone.
    QVariant parameter(QString const& a_key) const;
    // The sender's Zyl contact's caption, else the "from" parameter.
    QString senderName() const;
    void openSenderInfo() const;

private:
    Ptr<IRequest> m_request;
};
