#pragma once

#include "popup_fakes.h"
#include "popup_host.h"
#include <zyl/kernel/irequest.h>
#include <zyl/popup/ipopuphost.h>
#include <zyl/protocol/iconnectionrequest.h>

#include <QObject>
#include <QPointer>
#include <QStringList>

// The protocol side of a request: the type and parameters the test gives,
// the file transfer's signals for the test to emit, and the answers it got
// ("accept:<text>", "reject:<text>", "ignore").
class CScriptedConnectionRequest : public QObject, public IConnectionRequest
{
    Q_OBJECT
public:
    explicit CScriptedConnectionRequest(RequestType a_type, QHash<QString, QVariant> a_params = {});

    QObject* getQObject() override { return this; }
    void accept(QString const& a_text) override;
    void reject(QString const& a_text) override;
    void ignore() override;
    RequestType type() const override { return m_type; }
    QHash<QString, QVariant> params() const override { return m_params; }
    void setParams(QHash<QString, QVariant> const& a_params) override { m_params = a_params; }
    QVariant parameterValue(QString const& a_key) const override { return m_params.value(a_key); }
    void setParameterValue(QString const& a_key, QVariant const& a_value) override;

    QStringList answers;

signals:
    void started();
    void progress(
        QString const& a_fileName, quint64 a_partSize, quint64 a_fileSize, quint64 a_progress, quint64 a_commonSize);
    void complete();
    void failed();

private:
    RequestType m_type;
    QHash<QString, QVariant> m_params;
};

// The kernel's request message from a talker over a protocol side the test
// owns; answers reach that side while it exists.
class CFakeRequest : public CFakeMessage, public virtual IRequest
{
public:
    CFakeRequest(Ptr<ITalker> a_from, CScriptedConnectionRequest* a_request);

    void accept(QString const& a_text) override;
    void reject(QString const& a_text) override;
    void ignore() override;
    IConnectionRequest* request() const override { return m_request.data(); }

private:
    QPointer<CScriptedConnectionRequest> m_request;
};

// A recording GUI core that shows the pop-ups other pop-ups make through
// one pool, as the GUI core does.
class CPopupHostGuiCore : public CRecordingGuiCore, public IPopupHost
{
public:
    using CRecordingGuiCore::CRecordingGuiCore;

    void showPopup(CPopupWindow* a_popup) override;

    CPopupHost host;
    QList<QPointer<CPopupWindow>> shown;
};
