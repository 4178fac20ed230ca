// The stand-in's search over the world's users and its mail notices.
#include "mrimstandin.h"

#include <QTcpSocket>

#include <initializer_list>
#include <utility>

namespace NSandbox::NMrim {

namespace {

constexpr quint32 kServicesAnketa = 0x1028;
constexpr quint32 kServicesMailKey = 0x1025;
constexpr quint32 kServicesMailboxStatus = 0x1033;
constexpr quint32 kServicesNewMail = 0x1048;
constexpr quint32 kServicesUserInfo = 0x1015;

// The search answer's status: the server names 0 "no user".
constexpr quint32 kServicesNoUser = 0;
constexpr quint32 kServicesRecordsFollow = 1;

constexpr quint32 kServicesUser = 0;
constexpr quint32 kServicesDomain = 1;
constexpr quint32 kServicesNickname = 2;
constexpr quint32 kServicesLastName = 4;
constexpr quint32 kServicesOnline = 9;

// The names go out in this order and search writes the values of each record in the same order. A
// name added here needs its value there, since the column count sent comes from this array.
constexpr char const* kServicesFields[]
    = { "Username", "Domain", "Nickname", "FirstName", "LastName", "Sex", "Birthday", "mrim_status" };

// What a search asks for; an empty text matches anything.
struct ServicesCriteria
{
    QString user;
    QString domain;
    QString nickname;
    QString lastName;
    bool onlineOnly = false;
};

// False for a body that is no search.
bool servicesCriteria(QByteArray const& a_body, ServicesCriteria& a_criteria)
{
    // The reader does not tell its position, so offset counts the same bytes alongside it to find
    // the end of the body. A nickname of 6 bytes advances it by 4 + 4 + 6 = 14.
    WireReader reader(a_body);
    int offset = 0;
    while (offset < a_body.size()) {
        quint32 code = 0;
        if (!reader.ul(code))
            return false;
        offset += 4;
        // The online criterion carries a plain number where the others carry a length and bytes,
        // so it has to be handled before the string is read.
        if (code == kServicesOnline) {
            quint32 flag = 0;
            if (!reader.ul(flag))
                return false;
            a_criteria.onlineOnly = flag != 0;
            offset += 4;
            continue;
        }
        QByteArray bytes;
        if (!reader.lps(bytes))
            return false;
        offset += 4 + bytes.size();
        // Nickname and last name arrive as UTF-16LE, the rest as Windows-1251. A string under an
        // unknown code is read and ignored, which keeps the reader in step for the next code.
        bool const unicode = code == kServicesNickname || code == kServicesLastName;
        QString const text = decoded(bytes, unicode);
        if (code == kServicesUser)
            a_criteria.user = text;
        else if (code == kServicesDomain)
            a_criteria.domain = text;
        else if (code == kServicesNickname)
            a_criteria.nickname = text;
        else if (code == kServicesLastName)
            a_criteria.lastName = text;
    }
    // An empty body gets here without one pass of the loop and is a search that matches every
    // user.
    return true;
}

bool servicesMatches(QString const& a_wanted, QString const& a_value)
{
    // The whole value has to match, apart from case: "ann" finds "Ann" but not "Anna".
    return a_wanted.isEmpty() || a_wanted.compare(a_value, Qt::CaseInsensitive) == 0;
}

} // namespace

void CMrimStandIn::search(int a_index, WirePacket const& a_packet)
{
    ServicesCriteria criteria;
    QByteArray records;
    int found = 0;
    // A body that cannot be read leaves found at 0 and is answered like a search without matches.
    if (servicesCriteria(a_packet.body, criteria)) {
        for (MrimUser const& user : m_world.users) {
            // The address is split at its first @; the two halves are compared and sent as
            // separate fields.
            QString const local = user.address.section(QLatin1Char('@'), 0, 0);
            QString const domain = user.address.section(QLatin1Char('@'), 1);
            bool const online = onlineClient(user.address);
            if (!servicesMatches(criteria.user, local) || !servicesMatches(criteria.domain, domain)
                || !servicesMatches(criteria.nickname, user.nickname)
                || !servicesMatches(criteria.lastName, user.lastName) || (criteria.onlineOnly && !online))
                continue;
            records += lps(local, false) + lps(domain, false) + lps(user.nickname, true) + lps(user.firstName, true)
                + lps(user.lastName, true) + lps(QStringLiteral("1"), false) + lps(QString(), false)
                + lps(online ? QStringLiteral("1") : QStringLiteral("0"), false);
            ++found;
        }
    }
    QByteArray body;
    // A set failure status replaces the answer whatever was found, and goes out alone, without
    // columns or records.
    if (m_searchFailure) {
        body = ul(*m_searchFailure);
    } else if (found == 0) {
        body = ul(kServicesNoUser);
    } else {
        // Four numbers come before the column names: status, columns, records and a zero. Two
        // matches give 1, 8, 2, 0, then the eight names, then sixteen values.
        body = ul(kServicesRecordsFollow) + ul(quint32(std::size(kServicesFields))) + ul(quint32(found)) + ul(0);
        for (char const* name : kServicesFields)
            body += lps(QByteArray(name));
        body += records;
    }
    m_clients.at(a_index).socket->write(packet(a_packet.seq, kServicesAnketa, body));
}

QString CMrimStandIn::mailKey()
{
    // The characters &, + and = have a meaning of their own in a URL query, so the key survives
    // there only when it is escaped.
    return QStringLiteral("k&e+y/1=2");
}

void CMrimStandIn::setMailKeyRefused(bool a_refused)
{
    m_mailKeyRefused = a_refused;
}

void CMrimStandIn::sendMailKey(int a_index, WirePacket const& a_packet)
{
    // The leading number tells the two answers apart: 0 ends the body, 1 is followed by the key.
    QByteArray const body = m_mailKeyRefused ? ul(0) : ul(1) + lps(mailKey(), false);
    m_clients.at(a_index).socket->write(packet(a_packet.seq, kServicesMailKey, body));
}

void CMrimStandIn::sendMailboxStatus(int a_index)
{
    Client const& client = m_clients.at(a_index);
    // The count is the one stored for the user in the world; an address without a user reports 0.
    MrimUser const* const user = m_world.user(client.address);
    client.socket->write(packet(0, kServicesMailboxStatus, ul(user ? user->unreadMail : 0)));
}

void CMrimStandIn::sendUserInfo(int a_index)
{
    Client const& client = m_clients.at(a_index);
    MrimUser const* const user = m_world.user(client.address);
    // The peer of this socket is the client, so the endpoint is the client's own address and port
    // as seen from this side.
    QString const endpoint
        = client.socket->peerAddress().toString() + QLatin1Char(':') + QString::number(client.socket->peerPort());
    QByteArray body;
    // Each pair is a name in plain bytes and a value in UTF-16LE. The two MESSAGES values are
    // fixed at 0 and do not follow the user's unread count.
    for (auto const& [key, value] :
        std::initializer_list<std::pair<char const*, QString>> { { "MRIM.NICKNAME", user ? user->nickname : QString() },
            { "MESSAGES.TOTAL", QStringLiteral("0") }, { "MESSAGES.UNREAD", QStringLiteral("0") },
            { "client.endpoint", endpoint }, { "micblog.status.id", QStringLiteral("0") },
            { "micblog.status.time", QStringLiteral("0") }, { "micblog.status.text", QString() } })
        body += lps(QByteArray(key)) + lps(value, true);
    // One more empty string, four zero bytes, stands after the last pair where the next name would
    // be.
    client.socket->write(packet(0, kServicesUserInfo, body + lps(QByteArray())));
}

void CMrimStandIn::pushNewMail(QString const& a_to, quint32 a_unread, QString const& a_sender, QString const& a_subject)
{
    // The count goes only into this notice and is not stored, so a later sendMailboxStatus still
    // reports the world's number. Each signed-on client of the user gets the notice.
    QByteArray const body = ul(a_unread) + lps(a_sender, false) + lps(a_subject, true);
    for (Client const& client : m_clients) {
        if (client.signedOn && client.address == a_to)
            client.socket->write(packet(0, kServicesNewMail, body));
    }
}

} // namespace NSandbox::NMrim
