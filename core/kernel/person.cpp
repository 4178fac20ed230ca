#include "person.h"

#include "avatarsrepository.h"
#include "notbuilt.h"

namespace NKernel {

CPerson::CPerson() = default;

CPerson::~CPerson() = default;

QString CPerson::caption() const
{
    ZYL_NOT_BUILT();
}

QString CPerson::firstName() const
{
    ZYL_NOT_BUILT();
}

QString CPerson::secondName() const
{
    ZYL_NOT_BUILT();
}

QString CPerson::middleName() const
{
    ZYL_NOT_BUILT();
}

QString CPerson::nickName() const
{
    ZYL_NOT_BUILT();
}

int CPerson::sex() const
{
    ZYL_NOT_BUILT();
}

QString CPerson::email() const
{
    ZYL_NOT_BUILT();
}

QStringList CPerson::emails() const
{
    ZYL_NOT_BUILT();
}

PersonCardPair CPerson::phoneNumber() const
{
    ZYL_NOT_BUILT();
}

PersonCardPair CPerson::address() const
{
    ZYL_NOT_BUILT();
}

QString CPerson::avatar() const
{
    ZYL_NOT_BUILT();
}

ContactStatus CPerson::status() const
{
    ZYL_NOT_BUILT();
}

int CPerson::statusIcon() const
{
    ZYL_NOT_BUILT();
}

QString CPerson::statusTextHeader() const
{
    ZYL_NOT_BUILT();
}

QString CPerson::statusText() const
{
    ZYL_NOT_BUILT();
}

bool CPerson::saveVCard(NSerialize::CNodePtr const&) const
{
    ZYL_NOT_BUILT();
}

void CPerson::loadVCard(NSerialize::CNodePtr const&)
{
    ZYL_NOT_BUILT();
}

QString CPerson::pureCaption() const
{
    ZYL_NOT_BUILT();
}

void CPerson::setPureCaption(QString const&)
{
    ZYL_NOT_BUILT();
}

QString CPerson::get(VCardKey) const
{
    ZYL_NOT_BUILT();
}

QHash<QString, QVariant> CPerson::info() const
{
    ZYL_NOT_BUILT();
}

void CPerson::updateProtocolStatus(ContactStatus const&)
{
    ZYL_NOT_BUILT();
}

void CPerson::updateProtocolInfo(QHash<QString, QVariant> const&)
{
    ZYL_NOT_BUILT();
}

void CPerson::cleanProtocolInfo()
{
    ZYL_NOT_BUILT();
}

void CPerson::copyAll(CPerson const&)
{
    ZYL_NOT_BUILT();
}

void CPerson::_setCaption(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CPerson::setInfo(QHash<VCardKey, QVariant> const&, bool)
{
    ZYL_NOT_BUILT();
}

CMutablePerson::CMutablePerson() = default;

CMutablePerson::~CMutablePerson() = default;

void CMutablePerson::beginSetInfo()
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CMutablePerson::endSetInfo()
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CMutablePerson::setFirstName(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CMutablePerson::setSecondName(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CMutablePerson::setMiddleName(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CMutablePerson::setNickName(QString const&)
{
    ZYL_NOT_BUILT();
}

bool CMutablePerson::isInTransaction() const
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CMutablePerson::setSomeInfo(VCardKey, QVariant const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
