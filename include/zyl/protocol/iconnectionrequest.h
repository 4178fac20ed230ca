#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class QObject;

// An offer from the network that the user answers. It stays the plug-in's
// and deletes itself, later, once answered. The slot order is part of the
// contract with the plug-ins.
class IConnectionRequest
{
public:
    enum RequestType
    {
        // "from", "reason"
        Authorization = 1,
        // "from", "files", "size"
        IncomingFiles = 3,
        OutgoingFiles = 4,
        // "from", "mailCount"
        NewMail = 5,
    };

    virtual ~IConnectionRequest() = default;

    virtual QObject* getQObject() = 0;
    virtual void accept(QString const& a_text) = 0;
    virtual void reject(QString const& a_text) = 0;
    // Drops the request without an answer to the peer.
    virtual void ignore() = 0;
    virtual RequestType type() const = 0;
    virtual QHash<QString, QVariant> params() const = 0;
    virtual void setParams(QHash<QString, QVariant> const& a_params) = 0;
    // Null when absent.
    virtual QVariant parameterValue(QString const& a_key) const = 0;
    virtual void setParameterValue(QString const& a_key, QVariant const& a_value) = 0;
};
