// The BOS server's redirect to the icon server, the icon changes it passes
// on to watchers, and the directory.
#include "bosserver.h"

#include "iconserver.h"

namespace sandbox::oscar {

namespace {

constexpr quint16 kServicesGenericFamily = 0x0001;
constexpr quint16 kServicesRequest = 0x0004;
constexpr quint16 kServicesRedirect = 0x0005;
constexpr quint16 kServicesDirectoryFamily = 0x0015;
constexpr quint16 kServicesPresenceFamily = 0x0003;
constexpr quint16 kServicesArrived = 0x000B;
constexpr quint16 kServicesIconFamily = 0x0010;
constexpr quint16 kServicesAddressTlv = 0x0005;
constexpr quint16 kServicesStatusTlv = 0x0006;
constexpr quint16 kServicesIconTlv = 0x001D;
// The list item type that makes its owner a watcher of the uin it names.
constexpr quint16 kServicesContactType = 0;

} // namespace

void BosServer::setIconServer(IconServer* a_icons)
{
    // Until this is set, 01/04 is answered with an error.
    m_icons = a_icons;
    connect(a_icons, &IconServer::pictureChanged, this, &BosServer::onPictureChanged);
}

bool BosServer::onServiceSnac(Client& a_client, Snac const& a_snac)
{
    // The whole family is claimed here, even when the directory returns no answer; the client then
    // simply hears nothing.
    if (a_snac.family == kServicesDirectoryFamily) {
        for (Snac const& answer : m_directory.answer(a_client.uin, a_snac))
            sendSnac(a_client, answer);
        return true;
    }
    if (a_snac.family != kServicesGenericFamily || a_snac.subtype != kServicesRequest)
        return false;
    // The body must be exactly the two bytes 00 10. A request for another service, or one with
    // more bytes, gets the error SNAC 01/01 with code 1.
    if (!m_icons || a_snac.body != u16(kServicesIconFamily)) {
        reply(a_client, a_snac, kServicesGenericFamily, 0x0001, u16(0x0001));
        return true;
    }
    // Only the faulty form takes address(); the others name the bare host.
    QString const host = m_serviceReply == ServiceReply::HostWithPort ? m_icons->address() : m_icons->host();
    QByteArray body
        = m_serviceReply == ServiceReply::NoAddress ? QByteArray() : tlv(kServicesAddressTlv, host.toLatin1());
    // The cookie is issued for this uin just as the reply is built, so the NoCookie form issues
    // none.
    if (m_serviceReply != ServiceReply::NoCookie)
        body += tlv(kCookieTlv, m_icons->issueCookie(a_client.uin));
    reply(a_client, a_snac, kServicesGenericFamily, kServicesRedirect, body);
    return true;
}

void BosServer::onPictureChanged(QString const& a_uin, QByteArray const& a_hash)
{
    User const* const owner = m_world.user(a_uin);
    QByteArray const uin = a_uin.toUtf8();
    // The icon item is an id, a flags byte, a length byte and the hash: a 16-byte hash gives 2 + 1
    // + 1 + 16 = 20 bytes.
    QByteArray const icon = u16(0x0001) + QByteArray(1, '\1') + QByteArray(1, char(a_hash.size())) + a_hash;
    // The 2 counts the status and icon TLVs that follow it.
    QByteArray const body = QByteArray(1, char(uin.size())) + uin + u16(0) + u16(2)
        + tlv(kServicesStatusTlv, u32(owner ? owner->status : 0)) + tlv(kServicesIconTlv, icon);
    for (User const& watcher : m_world.users()) {
        for (ListItem const& item : watcher.list) {
            // The first match is enough: a watcher who lists the uin in several groups is told
            // once. For a watcher with no connection sendTo sends nothing.
            if (item.type == kServicesContactType && item.name == a_uin) {
                sendTo(watcher.uin, { kServicesPresenceFamily, kServicesArrived, 0, 0, body });
                break;
            }
        }
    }
}

} // namespace sandbox::oscar
