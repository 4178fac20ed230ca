#include "account/connectionreader.h"

#include "contact.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcore.h"
#include <weftline/logger/log.h>

namespace NKernel {

CConnectionReader::CConnectionReader(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount)
    : CAccountNode(a_core, a_zylAccount)
    , m_previousState(0)
    , m_contactListLoaded(false)
{
}

CConnectionReader::~CConnectionReader() = default;

QList<QString> CConnectionReader::settings(bool) const
{
    ZYL_NOT_BUILT();
}

AccountSettings CConnectionReader::settingsHash() const
{
    ZYL_NOT_BUILT();
}

QVariant CConnectionReader::setting(QString const&) const
{
    ZYL_NOT_BUILT();
}

void CConnectionReader::setSetting(QString const&, QVariant const&, bool)
{
    ZYL_NOT_BUILT();
}

void CConnectionReader::setSettingsHash(AccountSettings const&)
{
    ZYL_NOT_BUILT();
}

void CConnectionReader::onStateChanged()
{
    ZYL_NOT_BUILT();
}

void CConnectionReader::onStatusChanged(quint64)
{
    ZYL_NOT_BUILT();
}

void CConnectionReader::onContactListLoaded()
{
    if (m_contactListLoaded) {
        LOG_ERROR << L"Протокол более чем один раз сообщает, что контакт лист загружен";
        return;
    }
    LOG_INFO << L"[notify] " << L"контакт лист загружен";
    m_contactListLoaded = true;
    for (Ptr<CContact> const& contact : _allContacts())
        contact->syncGroupIds();
}

int CConnectionReader::xStatusIcon() const
{
    ZYL_NOT_BUILT();
}

QString CConnectionReader::xStatusText() const
{
    ZYL_NOT_BUILT();
}

QString CConnectionReader::xStatusHeader() const
{
    ZYL_NOT_BUILT();
}

void CConnectionReader::onMessageSended(quint64)
{
    ZYL_NOT_BUILT();
}

void CConnectionReader::onSearchEnded(quint64, int)
{
    ZYL_NOT_BUILT();
}

void CConnectionReader::onSuccess(quint64)
{
    ZYL_NOT_BUILT();
}

void CConnectionReader::onError(quint64, NZylNetwork::NErrors::ProtocolErrors)
{
    ZYL_NOT_BUILT();
}

void CConnectionReader::onSettingsChanged() { }

bool CConnectionReader::isContactListLoaded() const
{
    return m_contactListLoaded;
}

void CConnectionReader::onContactListUnloaded()
{
    ZYL_ASSERT(m_contactListLoaded);
    m_contactListLoaded = false;
}

} // namespace NKernel
