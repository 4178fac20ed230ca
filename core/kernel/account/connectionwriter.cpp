#include "account/connectionwriter.h"

#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcore.h"
#include <weftline/logger/log.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>

namespace NKernel {

CConnectionWriter::CConnectionWriter(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount,
    AccountUin const& a_uin, Protocol const& a_protocol, Network const& a_network)
    : CConnectionReader(a_core, a_zylAccount)
    , m_iprotocol(nullptr)
    , m_uin(a_uin)
    , m_protocol(a_protocol)
    , m_network(a_network)
{
}

CConnectionWriter::~CConnectionWriter() = default;

QString CConnectionWriter::_uin() const
{
    return m_uin.text();
}

bool CConnectionWriter::isTemplate() const
{
    return m_uin.isEmpty();
}

int CConnectionWriter::state() const
{
    ZYL_NOT_BUILT();
}

void CConnectionWriter::onLoading()
{
    ZYL_NOT_BUILT();
}

void CConnectionWriter::onConnected()
{
    ZYL_NOT_BUILT();
}

bool CConnectionWriter::isConnected() const
{
    ZYL_NOT_BUILT();
}

Uin CConnectionWriter::normalizeUin(QString const& a_uin) const
{
    QString normal;
    if (IProtocolPlugin* const plugin = m_iprotocol ? m_iprotocol->plugin() : nullptr) {
        QList<IProtocol*> const protocols = plugin->protocolsFor(a_uin);
        if (!protocols.isEmpty())
            normal = protocols.first()->normalizeUIN(a_uin);
    }
    Uin const result(normal.isEmpty() ? a_uin : normal);
    LOG_TRACE << L"get " << a_uin.toStdWString() << L" notrmal: " << result;
    return result;
}

sequence::deferred_result<void> CConnectionWriter::requestAvatar(Ptr<CTalker> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CConnectionWriter::changeXStatus()
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CConnectionWriter::_beginSearch(QHash<QString, QVariant> const&, bool)
{
    ZYL_NOT_BUILT();
}

void CConnectionWriter::init(IProtocol* a_protocol)
{
    Scope const scope(*this);
    CAccountNode::init();
    m_iprotocol = a_protocol;
}

void CConnectionWriter::createConnection()
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
