#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/reference/ref_counter.h>
#include <weftline/sequence/deferred_result.h>

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>

class IAccount;

namespace zyl {

// The client as the update query names it: a platform code and a version.
struct ClientVersion
{
    int platform = 0;
    QString version;
};

// One installed file: its path and the MD5 digest of its contents (raw).
struct FileInfo
{
    QString path;
    QByteArray md5;

    bool operator==(FileInfo const& a_other) const { return path == a_other.path && md5 == a_other.md5; }
};

inline uint qHash(FileInfo const& a_file, uint a_seed = 0)
{
    return ::qHash(a_file.path, a_seed) ^ ::qHash(a_file.md5, a_seed + 1);
}

} // namespace zyl

// One Zyl account's connection to the Zyl service, as the plug-in and the
// other subsystems see it.
class IZylServerConnection : public virtual NReference::IRefCounter
{
public:
    ~IZylServerConnection() override = default;

    // Succeeds once the stream is streaming; fails when the attempt ends.
    virtual sequence::deferred_result<void> connectToServer() = 0;
    virtual void disconnectFromServer() = 0;
    // A new client id from the service.
    virtual sequence::deferred_result<int> getClientId() = 0;
    // The service's update script for this client, as XML text.
    virtual sequence::deferred_result<QString> autoupdate(
        QSet<zyl::FileInfo> const& a_files, zyl::ClientVersion const& a_version)
        = 0;
    // On a connection that is not logged in: has the service's bots send a
    // cookie to the accounts and gives the account it came through with the
    // cookie.
    virtual sequence::deferred_result<QPair<Ptr<IAccount>, QString>> chatbackAuthorize(
        QSet<Ptr<IAccount>> const& a_accounts)
        = 0;
};
