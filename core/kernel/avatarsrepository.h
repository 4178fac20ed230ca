#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace NKernel {

class CAvatarsRepository;
class CZylAccountNode;

// A counted handle on one stored avatar picture; an empty id is no avatar.
struct AvatarId
{
    QString id;
    std::shared_ptr<CAvatarsRepository> repository;
};

// The avatar pictures of one Zyl account, stored as files named by their
// digest.
class CAvatarsRepository : public std::enable_shared_from_this<CAvatarsRepository>
{
public:
    explicit CAvatarsRepository(CZylAccountNode* a_zylAccount);
    virtual ~CAvatarsRepository();

    bool checkImage(QByteArray const& a_image) const;
    QString hash(QByteArray const& a_image) const;
    QString path(QString const& a_name) const;
    AvatarId save(QByteArray const& a_image);
    void reset(AvatarId const& a_id);
    void use(AvatarId const* a_id);
    void unuse(AvatarId const* a_id);

private:
    CZylAccountNode* m_zylAccount;
};

} // namespace NKernel
