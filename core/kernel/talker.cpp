#include "talker.h"

#include "notbuilt.h"

namespace NKernel {

CTalker::CTalker() = default;

CTalker::~CTalker() = default;

QString CTalker::caption() const
{
    ZYL_NOT_BUILT();
}

bool CTalker::savePCard(NSerialize::CNodePtr const&) const
{
    ZYL_NOT_BUILT();
}

void CTalker::loadPCard(NSerialize::CNodePtr const&)
{
    ZYL_NOT_BUILT();
}

void CTalker::updateProtocolInfo(QHash<QString, QVariant>)
{
    ZYL_NOT_BUILT();
}

void CTalker::receiveAvatarKey(QVariant const&)
{
    ZYL_NOT_BUILT();
}

void CTalker::setAvatarKey(QVariant const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
