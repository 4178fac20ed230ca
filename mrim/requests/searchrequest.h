#pragma once

#include "requests/mrimdefaulthandler.h"

#include <QHash>
#include <QVariant>

namespace NZylNetwork::NMailRu {

// One search (0x1029): each record of the answer (0x1028) reaches the
// account as found; the search completes after them, also when the server
// found nobody, and fails when the server could not search.
class CSearchRequest : public CMrimDefaultHandler
{
    Q_OBJECT
public:
    explicit CSearchRequest(CMailRuConnection* a_session);

    void setSearchParams(QHash<QString, QVariant> const& a_params);

    // Fails with 9 without a socket.
    void start() override;
    void onResponse(XPacket<CMailRuParser>* a_packet) override;

private:
    QHash<QString, QVariant> m_params;
};

} // namespace NZylNetwork::NMailRu
