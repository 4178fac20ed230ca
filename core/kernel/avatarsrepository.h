#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

namespace NKernel {

class CAvatarsRepository;
class CZylAccountNode;

// A counted handle on one stored avatar picture: while it has a repository
// it holds one use of its id there. An empty id is no avatar.
struct AvatarId
{
    AvatarId() = default;
    AvatarId(QString const& a_id, std::shared_ptr<CAvatarsRepository> const& a_repository);
    AvatarId(AvatarId const& a_other);
    // The new id's use is taken after the old one's is given back.
    AvatarId& operator=(AvatarId const& a_other);
    ~AvatarId();

    QString id;
    std::shared_ptr<CAvatarsRepository> repository;
};

// The avatar pictures of one Zyl account, stored as files named by the MD5
// of the bytes they came in, so that one picture is one file. Each is
// stored as the judge of pictures from outside passed it: its pixels
// written anew as a PNG.
class CAvatarsRepository : public std::enable_shared_from_this<CAvatarsRepository>
{
public:
    // The node makes the repository and outlives every path() and reset().
    explicit CAvatarsRepository(CZylAccountNode* a_zylAccount);
    virtual ~CAvatarsRepository();

    // Non-empty bytes that load as an image.
    bool checkImage(QByteArray const& a_image) const;
    // The lower-case hexadecimal MD5 of the bytes.
    QString hash(QByteArray const& a_image) const;
    // Raises the resolver's check exception when the folder cannot be made.
    QString path(QString const& a_name) const;
    // An empty id when nothing was stored: the bytes are no picture the
    // judge passes, or the file cannot be written.
    AvatarId save(QByteArray const& a_image);
    // The resolver resolves the id's name anew next time.
    void reset(AvatarId const& a_id);
    void use(AvatarId const* a_id);
    void unuse(AvatarId const* a_id);
    // Uses minus unuses of the name; 0 for a name never used.
    qint32 useCount(QString const& a_name) const;

private:
    QHash<QString, qint32> m_useCounts;
    CZylAccountNode* m_zylAccount;
};

} // namespace NKernel
