#pragma once

#include <zyl/protocol/iconnectionrequest.h>

#include <QObject>

class CFakeProtocolPlugin;

// An offer of the fake network; it reports its answer to the plug-in and
// deletes itself later from the event loop.
class CFakeRequest : public QObject, public IConnectionRequest
{
    Q_OBJECT
public:
    CFakeRequest(CFakeProtocolPlugin* a_plugin, RequestType a_type, QHash<QString, QVariant> a_params);

    QObject* getQObject() override;
    void accept(QString const& a_text) override;
    void reject(QString const& a_text) override;
    void ignore() override;
    RequestType type() const override;
    QHash<QString, QVariant> params() const override;
    void setParams(QHash<QString, QVariant> const& a_params) override;
    QVariant parameterValue(QString const& a_key) const override;
    void setParameterValue(QString const& a_key, QVariant const& a_value) override;

private:
    void answered(QString const& a_answer);

    CFakeProtocolPlugin* m_plugin;
    RequestType m_type;
    QHash<QString, QVariant> m_params;
    bool m_answered = false;
};
