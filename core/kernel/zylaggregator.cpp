#include "zylaggregator.h"

#include "notbuilt.h"
#include "talker.h"

namespace NKernel {

CZylAggregator::CZylAggregator()
    : m_state(0)
{
}

CZylAggregator::~CZylAggregator() = default;

QString CZylAggregator::caption() const
{
    ZYL_NOT_BUILT();
}

QString CZylAggregator::firstName() const
{
    ZYL_NOT_BUILT();
}

QString CZylAggregator::secondName() const
{
    ZYL_NOT_BUILT();
}

QString CZylAggregator::middleName() const
{
    ZYL_NOT_BUILT();
}

QString CZylAggregator::nickName() const
{
    ZYL_NOT_BUILT();
}

QString CZylAggregator::avatar() const
{
    ZYL_NOT_BUILT();
}

ContactStatus CZylAggregator::status() const
{
    ZYL_NOT_BUILT();
}

int CZylAggregator::statusIcon() const
{
    ZYL_NOT_BUILT();
}

QString CZylAggregator::statusTextHeader() const
{
    ZYL_NOT_BUILT();
}

QString CZylAggregator::statusText() const
{
    ZYL_NOT_BUILT();
}

bool CZylAggregator::saveVCard(NSerialize::CNodePtr const&) const
{
    ZYL_NOT_BUILT();
}

void CZylAggregator::loadVCard(NSerialize::CNodePtr const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylAggregator::setFirstName(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylAggregator::setSecondName(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylAggregator::setMiddleName(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylAggregator::setNickName(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IIterator<ITalker>> CZylAggregator::talkersIterator()
{
    ZYL_NOT_BUILT();
}

Ptr<IConstIterator<ITalker>> CZylAggregator::talkersIterator() const
{
    ZYL_NOT_BUILT();
}

Ptr<ITalker const> CZylAggregator::defaultChild(bool) const
{
    ZYL_NOT_BUILT();
}

Ptr<ITalker> CZylAggregator::defaultChild(bool)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylAggregator::setCaption(QString const&)
{
    ZYL_NOT_BUILT();
}

QString CZylAggregator::get(VCardKey) const
{
    ZYL_NOT_BUILT();
}

double CZylAggregator::activity() const
{
    ZYL_NOT_BUILT();
}

int CZylAggregator::currentState() const
{
    ZYL_NOT_BUILT();
}

bool CZylAggregator::hasAggregatedInfo() const
{
    ZYL_NOT_BUILT();
}

bool CZylAggregator::isEmpty() const
{
    ZYL_NOT_BUILT();
}

Ptr<CTalker> CZylAggregator::_sourceChild() const
{
    ZYL_NOT_BUILT();
}

Ptr<CTalker> CZylAggregator::_defaultChild() const
{
    ZYL_NOT_BUILT();
}

void CZylAggregator::_setDefaultTalker(Ptr<CTalker> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAggregator::_unsetDefaultTalker()
{
    ZYL_NOT_BUILT();
}

void CZylAggregator::aggregateData(bool)
{
    ZYL_NOT_BUILT();
}

void CZylAggregator::signChildUpdateProperties(Ptr<CTalker> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAggregator::unsignChildUpdateProperties(Ptr<CTalker> const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
