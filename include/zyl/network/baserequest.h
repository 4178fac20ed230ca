#pragma once

#include <zyl/protocol/iconnectionrequest.h>

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

namespace NZylNetwork {

class CBaseConnection;

// The plug-in side of something the server asks of the user. The answer
// only emits a signal: the connection that made the request decides, and
// releases it.
class CBaseRequest : public QObject, public virtual IConnectionRequest
{
    Q_OBJECT
public:
    // A Qt child of the connection.
    CBaseRequest(CBaseConnection* a_connection, RequestType a_type);

    QObject* getQObject() override;
    void accept(QString const& a_reason) override;
    void reject(QString const& a_reason) override;
    void ignore() override;
    RequestType type() const override;
    QHash<QString, QVariant> params() const override;
    void setParams(QHash<QString, QVariant> const& a_params) override;
    QVariant parameterValue(QString const& a_key) const override;
    void setParameterValue(QString const& a_key, QVariant const& a_value) override;

    // Null when the parent is no connection.
    CBaseConnection* parentConnection() const;

signals:
    void accepted(QString a_reason);
    void rejected(QString a_reason);
    void ignored();
    void complete();

public slots:
    // Emits complete(), then deletes the request from the event loop.
    void release();

private:
    QHash<QString, QVariant> m_params;
    RequestType m_type;
};

} // namespace NZylNetwork
