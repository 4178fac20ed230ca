/*
 * Answers the kernel interfaces from public fields that a test fills in, so a test can change an
 * answer at any time. The account differs: its folder and id are fixed at construction.
 */
#include "fake_kernel.h"

#include <weftline/reference/check_cast.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/plugin/ipluginmanager.h>

CFakeZylCore::CFakeZylCore(Ptr<IZylApplication> const& a_application)
    : CNullZylCore(a_application)
{
}
Ptr<IAccountManager> CFakeZylCore::accountManager()
{
    return accounts;
}
Ptr<IPluginManager> CFakeZylCore::pluginManager()
{
    // The core's link is weak, so whoever sets the manager must keep it alive while this is
    // called.
    return *manager;
}
Ptr<IMessagePool> CFakeZylCore::messagePool()
{
    return pool;
}
QString CFakeZylCore::zylStoragePath() const
{
    return storage;
}
Ptr<IZylApplication> CFakeZylCore::application()
{
    // Not a field of its own: this is the constructor's argument, kept as the parent and cast back
    // to its interface.
    return check_cast<IZylApplication>(parent());
}

Ptr<IZylAccount> CFakeAccountManager::activeZylAccount()
{
    return active;
}

CFakeZylAccount::CFakeZylAccount(QString a_folder, QString a_id)
    : m_folder(std::move(a_folder))
    , m_id(std::move(a_id))
{
}
QString CFakeZylAccount::id() const
{
    return m_id;
}
QString CFakeZylAccount::storagePath() const
{
    return m_folder;
}
