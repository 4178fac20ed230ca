#pragma once

#include "requests/mrimdefaulthandler.h"

#include <QString>

namespace NZylNetwork::NMailRu {

// Announces the own status and extended status (0x1022) and completes at
// once: the server answers nothing.
class CSetStatusRequest : public CMrimDefaultHandler
{
    Q_OBJECT
public:
    explicit CSetStatusRequest(CMailRuConnection* a_session);

    void setTargetStatus(quint32 a_status);
    void setExtendedStatus(QString const& a_id, QString const& a_title, QString const& a_description);

public slots:
    void start() override;

private:
    quint32 m_targetStatus = 0xFFFFFFFF;
    QString m_xStatusId;
    QString m_xStatusTitle;
    QString m_xStatusDescription;
};

} // namespace NZylNetwork::NMailRu
