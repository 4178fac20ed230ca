#pragma once

#include "requests/oscarquery.h"

#include <QString>
#include <QTimer>

namespace NZylNetwork::NOscar {

// The status SNAC 01/1E with the parts its callers chose; it ends with the
// reply to its own request id: the server's own-information reply, or the
// family's error SNAC, which fails it. Servers exist that answer under an
// id of their own: an own-information update that shows the asked status
// is then the reply. Servers exist that apply the status and never answer:
// a SNAC written without an error counts as applied when no reply has come
// kReplyTimeoutMs after it.
class CSetStatusRequest : public COscarQuery
{
    Q_OBJECT
public:
    // Writes to a_socket; the target status starts as the session's.
    CSetStatusRequest(COscarConnection* a_session, OscarSocket* a_socket);

    void setTargetStatus(unsigned int a_word);
    void addDcInfo();
    void setExtendedStatus(QString const& a_icon, QString const& a_text);

    void start() override;
    void onResponse(OscarPacket* a_packet) override;
    // Whether an own-information update shows the status this one asks for.
    bool isShownBy(OscarPacket const& a_selfInfo) const;

    static constexpr int kReplyTimeoutMs = 15000;

private:
    void onUnanswered();

    enum Part : unsigned int
    {
        StatusWord = 0x01,
        ExtendedStatus = 0x02,
        DirectConnection = 0x08,
    };

    unsigned int m_targetStatus;
    unsigned int m_parts = 0;
    QString m_text;
    QString m_icon;
    QTimer m_timeout;
};

} // namespace NZylNetwork::NOscar
