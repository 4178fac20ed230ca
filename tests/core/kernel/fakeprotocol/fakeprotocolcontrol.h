#pragma once

#include <zyl/protocol/iconnectionrequest.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtPlugin>

class IAccountInternal;
class IConnection;

// One call of the kernel into a fake connection.
struct FakeCall
{
    QString operation;
    QVariantList arguments;
    quint64 cookie = 0;
};

// How a fake connection answers an operation that takes a cookie: with
// success (code 0) or onError(code), from inside the call, when the test
// releases it, or not at all.
struct FakeAnswer
{
    enum EWhen
    {
        AtOnce,
        OnRelease,
        Never,
    };
    EWhen when = AtOnce;
    int code = 0;
};

// The test's hold on one fake connection.
class IFakeConnectionControl
{
public:
    virtual ~IFakeConnectionControl() = default;

    virtual IAccountInternal* account() const = 0;
    // Every call so far, in order.
    virtual QList<FakeCall> calls() const = 0;
    // The script of an operation, by its name ("addGroup", "setStatus" for a
    // presence change while connected, ...); operations without one answer
    // success at once.
    virtual void script(QString const& a_operation, FakeAnswer const& a_answer) = 0;
    // Answers held for release, oldest first.
    virtual int heldCount() const = 0;
    // Answers the oldest held operation; false when none is held.
    virtual bool releaseNext() = 0;
    // The network finishes what it was doing: a sign-on becomes ready, a
    // sign-off closes. False when nothing was under way.
    virtual bool completeNetwork() = 0;
    // The server refuses the running sign-on with a network code.
    virtual bool failSignOn(int a_code) = 0;
    // The connection drops without a request; code 0 reports no code.
    virtual void loseConnection(int a_code) = 0;
    // Enters the state and announces it, as a connection that skips or
    // repeats stages does; the status stays.
    virtual void reportState(int a_state) = 0;
    // Whether a connect can be started at all.
    virtual void setConnectRefused(bool a_refused) = 0;
    // Offers a request through onRequest and answers it.
    virtual IConnectionRequest* offerRequest(
        IConnectionRequest::RequestType a_type, QHash<QString, QVariant> const& a_params)
        = 0;
};

// The test's hold on the fake protocol plug-in, found with qobject_cast on
// its root object.
class IFakeProtocolControl
{
public:
    virtual ~IFakeProtocolControl() = default;

    virtual QString imagesPath() const = 0;
    // init() answers false while refused; the plug-in stays loaded between
    // tests, so a test that refuses must allow again.
    virtual void setInitRefused(bool a_refused) = 0;
    // Both protocols' mimeTypes() and those of new connections.
    virtual void setMimeTypes(QHash<QString, QByteArray> const& a_types) = 0;
    // While shown, each protocol has an icon of its own colour ("fake://"
    // red, "fakemail://" blue); none by default.
    virtual void setIconsShown(bool a_shown) = 0;
    // Live connections, in creation order.
    virtual int connectionCount() const = 0;
    virtual IFakeConnectionControl* connection(int a_index) const = 0;
    virtual IFakeConnectionControl* controlOf(IConnection* a_connection) const = 0;
    virtual int destroyedCount() const = 0;
    // The answers given to offered requests: "accept:text", "reject:text",
    // "ignore".
    virtual QStringList requestAnswers() const = 0;
};

#define ZYL_FAKE_PROTOCOL_CONTROL_IID "ru.weftline.zyl.test.FakeProtocolControl/1"

Q_DECLARE_INTERFACE(IFakeProtocolControl, ZYL_FAKE_PROTOCOL_CONTROL_IID)
