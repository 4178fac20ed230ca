/*
 * Owns the connection of one account and sends commands through it. init stores the protocol and
 * creates the connection; an account with an empty uin is a template and gets none. Operations on
 * the protocol are lined up in one queue per type, and a queue has to be opened before
 * addOperation can use it: onLoading opens the one for avatars, behind a gate, and onConnected
 * opens the others and arranges for the gate to be released. Checks for readiness either throw a
 * notice, return an error object or quietly do nothing, depending on the method.
 */
#include "account/connectionwriter.h"

#include "account.h"
#include "account/writererrors.h"
#include "accountmanager.h"
#include "actionmanager.h"
#include "contact.h"
#include "factory/contactfactory.h"
#include "factory/zylcontacfactory.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/application/first_show.h>
#include <weftline/logger/log.h>
#include <weftline/logger/log_qt.h>
#include <weftline/sequence/notify.h>
#include <zyl/kernel/kernelerrors.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>
#include <zyl/protocol/protocolproperties.h>

namespace NKernel {

namespace {

QString const kWriterNoticeCaption = QStringLiteral("@error@");

// The context is spelled out because a free function has no tr() of the class; it has to match the
// context in the translation files.
QString writerText(char const* a_text)
{
    return QCoreApplication::translate("NKernel::CConnectionWriter", a_text);
}

// Being noreturn, it lets actionManager() and queue() end with this call and no return value. The
// notice is thrown as a pointer, so a handler must catch a pointer type.
[[noreturn]] void writerThrowNotReady(QString const& a_caption)
{
    throw new notify<kernel::accountNotReadyError>(
        writerText("Аккаунт \"%1\" не готов для выполнения данной операции.").arg(a_caption), kWriterNoticeCaption,
        QString());
}

} // namespace

// Leaves the object without protocol or connection; until init has run, state() gives 0 and
// status() gives Unknown.
CConnectionWriter::CConnectionWriter(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount,
    AccountUin const& a_uin, Protocol const& a_protocol, Network const& a_network)
    : CConnectionReader(a_core, a_zylAccount)
    , m_iprotocol(nullptr)
    , m_uin(a_uin)
    , m_protocol(a_protocol)
    , m_network(a_network)
    , m_settingStatus(-1)
    , m_planedStatus(-1)
{
    tags()->set_tag(L"uin", a_uin.isEmpty() ? std::wstring(L"no uin") : a_uin.text().toStdWString());
    tags()->set_tag(L"protocol", a_protocol.text().toStdWString());
}

CConnectionWriter::~CConnectionWriter() noexcept = default;

// Meant to run once per object: the assertion below fails if a connection already exists. Default
// settings are applied before the connection is created, so they are in place when the protocol
// receives this object.
void CConnectionWriter::init(IProtocol* a_protocol)
{
    Scope const scope(*this);
    LOG_TRACE << L"Инициализация протокольной части с протоколом "
              << (a_protocol ? a_protocol->name().toStdWString() : std::wstring(L"null"));
    CAccountNode::init();
    if (a_protocol) {
        for (auto const& [key, value] : NZylNetwork::defaultAccountSettings())
            setSetting(key, value, true);
    }
    ZYL_ASSERT(!m_connection.ptr());
    m_iprotocol = a_protocol;
    // A template keeps its protocol, which normalizeUin can still use, but never gets a connection
    // here.
    if (a_protocol && !isTemplate())
        m_connection.reset(a_protocol->createNewConnection(this));
}

QString CConnectionWriter::_uin() const
{
    return m_uin.text();
}

AccountUin CConnectionWriter::_auin() const
{
    return m_uin;
}

QString CConnectionWriter::password() const
{
    return m_password;
}

int CConnectionWriter::state() const
{
    return hasConnection() ? int(m_connection->state()) : 0;
}

ContactStatus CConnectionWriter::status() const
{
    return hasConnection() ? m_connection->status() : ContactStatus(ContactStatus::Unknown);
}

bool CConnectionWriter::isTemplate() const
{
    return m_uin.isEmpty();
}

bool CConnectionWriter::isConnected() const
{
    return state() == csConnected;
}

bool CConnectionWriter::isConnectionReady() const
{
    return hasConnection() && isConnected() && isContactListLoaded();
}

// Throws where isConnected() would only return false, for operations that cannot go on without a
// connection.
void CConnectionWriter::checkAccountConnected() const
{
    if (isConnected())
        return;
    LOG_ERROR << L"[exception] аккаунт отключен";
    throw new notify<kernel::accountDisconnectedError>(
        writerText("Операция не может быть выполнена, потому что учетной записи \"%1\" не подключена.").arg(caption()),
        kWriterNoticeCaption, QString());
}

void CConnectionWriter::checkContactListLoaded() const
{
    if (isContactListLoaded())
        return;
    LOG_ERROR << L"[exception] аккаунт не получил контакт лист";
    throw new notify<kernel::contactListNotLoadedError>(
        writerText("Операция не может быть выполнена, потому что контакт лист учетной записи \"%1\" не загружен.")
            .arg(caption()),
        kWriterNoticeCaption, QString());
}

// Call it only once the account is known not to be ready: the last return is reached by
// elimination and does not check the contact list, so a ready account would get that error too.
notification::CError CConnectionWriter::accountNotReadyError() const
{
    // The first reason that holds, from the most lasting one.
    if (isTemplate())
        return notification::CError(::accountTemplateError, caption());
    if (!_account()->isEnabled())
        return notification::CError(::accountDisabledError, caption());
    if (!isConnected())
        return notification::CError(::accountNotConnectedError, caption());
    return notification::CError(::accountClNotLoadError, caption());
}

notification::CError CConnectionWriter::groupInActionError(Ptr<CZylContactGroup> const& a_group) const
{
    return notification::CError(::groupInActionError, caption(), a_group->caption());
}

notification::CError CConnectionWriter::contactInActionError(Ptr<CContact> const& a_contact) const
{
    return notification::CError(::contactInActionError, caption(), a_contact->caption());
}

// An unchanged password returns early, so updateProperties is emitted only on a real change.
void CConnectionWriter::setPassword(QString const& a_password)
{
    if (m_password == a_password)
        return;
    m_password = a_password;
    emit updateProperties();
}

// Returns null, with a log entry, for an account outside a Zyl account. actionManager() turns that
// null into an exception, so use it where the command cannot be skipped.
CActionManager* CConnectionWriter::_actionManager() const
{
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        return zylAccount->_actionManager();
    LOG_ERROR << L"Аккаунт вне Zyl аккаунта не может отправлять команды";
    return nullptr;
}

CActionManager& CConnectionWriter::actionManager() const
{
    if (CActionManager* const actions = _actionManager())
        return *actions;
    writerThrowNotReady(caption());
}

// Takes the first protocol the plug-in offers for this uin, which need not be the account's own.
// Without a protocol, a plug-in, a match or a non-empty normal form, the uin is returned as it was
// given.
Uin CConnectionWriter::normalizeUin(QString const& a_uin) const
{
    QString normal;
    if (IProtocolPlugin* const plugin = m_iprotocol ? m_iprotocol->plugin() : nullptr) {
        QList<IProtocol*> const protocols = plugin->protocolsFor(a_uin);
        if (!protocols.isEmpty())
            normal = protocols.first()->normalizeUIN(a_uin);
    }
    Uin const result(normal.isEmpty() ? a_uin : normal);
    LOG_TRACE << L"get " << a_uin.toStdWString() << L" notrmal: " << normal.toStdWString();
    return result;
}

// Throws the not-ready notice until openQueue has been called for this type. The reference points
// into m_queues, so use it at once and don't keep it across a later openQueue.
COperationQueue const& CConnectionWriter::queue(EOperationType a_type) const
{
    LOG_TRACE << L"Запрос последней операции типа " << toString(a_type).toStdWString();
    auto const found = m_queues.constFind(a_type);
    if (found != m_queues.constEnd())
        return *found;
    LOG_ERROR << L"Не установлена последняя операция типа " << toString(a_type).toStdWString()
              << L". Аккаунт не готов к выполнению операций над протоколом";
    writerThrowNotReady(caption());
}

// Operations of the type line up behind a_start: a finished result lets them go at once, a pending
// one holds them back. Opening a type again replaces its earlier queue.
void CConnectionWriter::openQueue(EOperationType a_type, sequence::deferred_result<void> const& a_start)
{
    LOG_TRACE << L"Установить последнюю операцию типа " << toString(a_type).toStdWString();
    m_queues.insert(a_type, COperationQueue(a_start, &absorbOperationError));
}

// Turns an exception, such as the one for a queue that was never opened, into a failed deferred
// result, so the caller has a single way to learn of failure.
sequence::deferred_result<void> CConnectionWriter::addOperation(Operation const& a_operation, EOperationType a_type)
{
    LOG_TRACE << L"Добавить операцию типа " << toString(a_type).toStdWString();
    try {
        return queue(a_type).add(a_operation);
    } catch (...) {
        return sequence::makeException<void>(sequence::capture_exception());
    }
}

void CConnectionWriter::prepareQueries()
{
    LOG_TRACE << L"Подготовить все очереди к исполнению";
    // otGetAvatar is left out because onLoading opens it behind the gate; opening it here would
    // replace that queue and let the pictures go too early.
    for (EOperationType const type : { otRoasterEdit, otRequestAuthorization, otGetInfo, otSetAvatar })
        openQueue(type, sequence::makeResult());
}

// Each loading gets a new gate, and it must exist before onConnected, which copies the gate in
// order to release it.
void CConnectionWriter::onLoading()
{
    m_avatarGate = sequence::deferred_result_controller<void>();
    openQueue(otGetAvatar, m_avatarGate);
}

void CConnectionWriter::onConnected()
{
    connection()->requestOfflineMessages();
    prepareQueries();
    // A list of thousands asks for as many pictures: the list is shown
    // before they go.
    firstShow::afterwards([gate = m_avatarGate] {
        // Keeps a gate that is already completed from being completed a second time.
        if (!gate.is_complited())
            gate.toResult();
    });
}

// True means that the files were handed to the connection, not that they have arrived.
bool CConnectionWriter::requestSendFiles(Uin const& a_uin, QStringList const& a_files)
{
    if (!isConnected())
        return false;
    connection()->sendFiles(a_uin.text(), a_files);
    return true;
}

// Readiness includes a loaded contact list, so this serves to ask for the list again; before the
// first load it does nothing.
void CConnectionWriter::requestContactList()
{
    if (isConnectionReady())
        connection()->requestContactList();
}

void CConnectionWriter::finishAddGroup(Ptr<CZylContactGroup> const& a_group)
{
    m_groupsInAction.remove(a_group);
}

// The key is the pair, so a contact being added to two groups has two entries, and finishing one
// leaves the other.
void CConnectionWriter::finishAddContact(Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_group)
{
    m_contactsInAction.remove(qMakePair(a_contact, a_group));
}

void CConnectionWriter::_restoreZylContact(Ptr<CContact> const& a_contact, Ptr<CZylContact> const& a_zylContact)
{
    if (!a_zylContact)
        return;
    // Read before anything is attached, since attaching below may change the answer.
    bool const wasInZylAccount = a_contact->isInZylAccount();
    Ptr<CAccountManager> const manager = _accountManager();
    if (a_contact->_zylContact() != a_zylContact) {
        LOG_INFO << L"Вернуть контакт " << a_contact->uin().toStdWString() << L" в зыл контакт"
                 << a_zylContact->id().toStdWString() << L", из котороого он пропал при перемещении";
        manager->_contactFactory()->_attache(a_contact, a_zylContact);
    }
    // The Zyl contact is put back only if the contact was in the Zyl account beforehand; otherwise
    // it stays outside.
    if (wasInZylAccount && !a_zylContact->isInZylAccount())
        manager->_zylContactFactory()->_attache(a_zylContact);
}

bool CConnectionWriter::hasConnection() const
{
    return m_connection.ptr() != nullptr;
}

// The pointer stays owned by m_connection. Nothing is checked here, so make sure of
// hasConnection() or isConnected() before using it.
IConnection* CConnectionWriter::connection() const
{
    return m_connection.operator->();
}

} // namespace NKernel
