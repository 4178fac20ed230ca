#include "avatarsrepository.h"

#include "notbuilt.h"
#include <weftline/reference/asserter.h>

namespace NKernel {

CAvatarsRepository::CAvatarsRepository(CZylAccountNode* a_zylAccount)
    : m_zylAccount(a_zylAccount)
{
    ZYL_ASSERT(a_zylAccount);
}

CAvatarsRepository::~CAvatarsRepository() = default;

bool CAvatarsRepository::checkImage(QByteArray const&) const
{
    ZYL_NOT_BUILT();
}

QString CAvatarsRepository::hash(QByteArray const&) const
{
    ZYL_NOT_BUILT();
}

QString CAvatarsRepository::path(QString const&) const
{
    ZYL_NOT_BUILT();
}

AvatarId CAvatarsRepository::save(QByteArray const&)
{
    ZYL_NOT_BUILT();
}

void CAvatarsRepository::reset(AvatarId const&)
{
    ZYL_NOT_BUILT();
}

void CAvatarsRepository::use(AvatarId const*)
{
    ZYL_NOT_BUILT();
}

void CAvatarsRepository::unuse(AvatarId const*)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
