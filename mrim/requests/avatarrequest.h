#pragma once

#include "downloadpool.h"
#include "requests/mrimquery.h"

namespace NZylNetwork::NMailRu {

// Fetches an address's picture from the service's picture server into the
// per-user avatar cache and keeps its bytes. It completes once with a
// picture, or fails once: a malformed address (1, before any traffic), an
// HTTP failure, or an empty or unreadable file.
class CAvatarRequest : public CMrimQuery
{
    Q_OBJECT
public:
    // a_host: "host[:port]" of the picture server.
    CAvatarRequest(CMailRuConnection* a_session, QString const& a_uin, QString const& a_host);

    QString uin() const;
    QByteArray imageData() const;

    void start() override;
    // A packet with the picture (value 8) completes the request; null or
    // one without the picture fails it unless a picture came before.
    void onResponse(XPacket<CMailRuParser>* a_packet) override;

    // The picture server's link for an address with exactly one "@": the
    // domain without ".ru", then the local part, each percent-encoded as one
    // path segment. Empty for any other address, and for a part that is "."
    // or "..", which would climb the server's path.
    static QString avatarLink(QString const& a_uin, QString const& a_host);
    // The cache folder, owner-only, in the home folder.
    static QString cacheFolder();
    // The hex SHA-1 of the lower-cased address.
    static QString cacheFileName(QString const& a_uin);

private:
    static void onReady(void* a_context);
    static void onFileComplete(QString const& a_path, void* a_context);

    CDownloadPool m_pool;
    QString m_uin;
    QString m_host;
    QByteArray m_imageData;
};

} // namespace NZylNetwork::NMailRu
