/*
 * Lets a test decide how each request of a connection ends. The base class calls a hook, which
 * logs itself through note(), and a hook that answers a query goes on through make() to build one
 * from the script stored under its name. That query does nothing until start() is called, and then
 * ends by its script. Scripts, null answers and throws must therefore be set before the hook is
 * called.
 */
#include "scripted_connection.h"

#include <zyl/network/baseprotocol.h>
#include <zyl/network/baserequest.h>
#include <zyl/network/protocolexceptions.h>

#include <QRegularExpression>

using namespace NZylNetwork;

CScriptedQuery::CScriptedQuery(QObject* a_parent, QueryScript a_script)
    : CMessageSendQuery(a_parent)
    , m_script(a_script)
{
}

void CScriptedQuery::start()
{
    // Counted before the outcome is played, so a start that throws counts too.
    ++starts;
    switch (m_script.outcome) {
    case QueryScript::Hold:
        break;
    case QueryScript::Complete:
        // The signal goes out inside start(), so whoever starts the query must be connected to it
        // already and be ready for the slots to run before start() returns.
        finish();
        break;
    case QueryScript::Fail:
        fail(m_script.code);
        break;
    case QueryScript::Throw:
        // Leaves start() without complete() or failed() having been emitted.
        throw CInvalidImplementationException();
    }
}

void CScriptedQuery::finish()
{
    emit complete();
}

void CScriptedQuery::fail(NErrors::ProtocolErrors a_code)
{
    // The error is added before failed() goes out, so that slots can already read it. With NoError
    // the query fails without an error of its own.
    if (a_code != NErrors::NoError)
        addError(a_code);
    emit failed();
}

CScriptedConnection::CScriptedConnection(IAccountInternal* a_account, CBaseProtocol* a_protocol)
    : CBaseConnection(a_account, a_protocol)
{
}

CScriptedConnection::~CScriptedConnection()
{
    // Done here while the members of this class still exist; by the time the base destructor runs
    // they are gone.
    detachQueries();
}

// Holds for each later query of that hook until replaced. A query copies its script when made, so
// a change here does not reach one that already exists. The name must match the hook's exactly, or
// the script is never looked up.
void CScriptedConnection::script(QString const& a_hook, QueryScript a_script)
{
    m_scripts.insert(a_hook, a_script);
}

// Takes precedence over a script for the same hook. It has an effect only on hooks that answer
// through make().
void CScriptedConnection::scriptNull(QString const& a_hook)
{
    m_nullHooks << a_hook;
}

// Works for hooks with and without a query, and takes precedence over a null answer, since note()
// runs first.
void CScriptedConnection::scriptThrow(QString const& a_hook)
{
    m_throwingHooks << a_hook;
}

CScriptedQuery* CScriptedConnection::lastQuery() const
{
    return m_lastQuery;
}

QStringList CScriptedConnection::hooks() const
{
    QStringList result;
    for (HookCall const& call : calls)
        result << call.hook;
    return result;
}

bool CScriptedConnection::isValidUin(QString const& a_uin) const
{
    static QRegularExpression const digits(QStringLiteral("^[0-9]+$"));
    // An empty uin is refused, as at least one digit is needed.
    return digits.match(a_uin).hasMatch();
}

void CScriptedConnection::requestAutorization(QString const& a_uin, QString const& a_text)
{
    note(QStringLiteral("requestAutorization"), { a_uin, a_text });
}

// Hides QObject::connect inside this class, so signal connections here must name QObject
// explicitly.
CQuery* CScriptedConnection::connect()
{
    return make(QStringLiteral("connect"), {});
}

void CScriptedConnection::disconnect(quint64 a_cookie)
{
    note(QStringLiteral("disconnect"), { a_cookie });
}

CQuery* CScriptedConnection::createChangeStatusRequest()
{
    // The target status is not a parameter of the hook, so it is read from the base and recorded
    // as it stands at this moment.
    return make(QStringLiteral("createChangeStatusRequest"), { targetStatus().value() });
}

CQuery* CScriptedConnection::createChangeExStatusRequest()
{
    return make(QStringLiteral("createChangeExStatusRequest"), {});
}

CQuery* CScriptedConnection::createAddGroupRequest(QString const& a_name)
{
    return make(QStringLiteral("createAddGroupRequest"), { a_name });
}

CQuery* CScriptedConnection::createRenameGroupRequest(
    QVariant const& a_gid, QString const& a_name, QString const& a_oldName)
{
    return make(QStringLiteral("createRenameGroupRequest"), { a_gid, a_name, a_oldName });
}

CQuery* CScriptedConnection::createRemoveGroupRequest(QVariant const& a_gid)
{
    return make(QStringLiteral("createRemoveGroupRequest"), { a_gid });
}

CQuery* CScriptedConnection::createAddContactRequest(
    QString const& a_uin, QVariant const& a_gid, QString const& a_caption)
{
    return make(QStringLiteral("createAddContactRequest"), { a_uin, a_gid, a_caption });
}

CQuery* CScriptedConnection::createModifyContactRequest(QString const& a_uin, QHash<QString, QVariant> const& a_props)
{
    return make(QStringLiteral("createModifyContactRequest"), { a_uin, a_props });
}

CQuery* CScriptedConnection::createMoveContactRequest(
    QString const& a_uin, QVariant const& a_toGid, QVariant const& a_fromGid)
{
    return make(QStringLiteral("createMoveContactRequest"), { a_uin, a_toGid, a_fromGid });
}

CQuery* CScriptedConnection::createRemoveContactRequest(QString const& a_uin, QVariant const& a_gid)
{
    return make(QStringLiteral("createRemoveContactRequest"), { a_uin, a_gid });
}

CMessageSendQuery* CScriptedConnection::createSendMessageRequest(
    QString const& a_uin, QHash<QString, QVariant> const& a_record)
{
    CScriptedQuery* const query = make(QStringLiteral("createSendMessageRequest"), { a_uin, a_record });
    // A null answer uses up no id: with the counter at 1, a null answer followed by a real query
    // gives that query id 1 and leaves the counter at 2.
    if (query)
        query->setId(nextMessageId++);
    return query;
}

// Does not go through make(): no script or null answer applies, and lastQuery() keeps its value.
// When the offer is accepted, an "accepted" entry with the reason joins calls, in order with the
// hooks.
CBaseRequest* CScriptedConnection::createSendFilesRequest(QString const& a_uin, QStringList const& a_files)
{
    note(QStringLiteral("createSendFilesRequest"), { a_uin, a_files });
    auto* const offer = new CBaseRequest(this, IConnectionRequest::OutgoingFiles);
    QObject::connect(offer, &CBaseRequest::accepted, this,
        [this](QString const& a_reason) { note(QStringLiteral("accepted"), { a_reason }); });
    return offer;
}

CQuery* CScriptedConnection::createSearchRequest(QHash<QString, QVariant> const& a_criteria, quint16 a_page)
{
    return make(QStringLiteral("createSearchRequest"), { a_criteria, a_page });
}

CQuery* CScriptedConnection::createAvatarRequest(QString const& a_uin)
{
    return make(QStringLiteral("createAvatarRequest"), { a_uin });
}

CQuery* CScriptedConnection::createUploadAvatarRequest(QByteArray const& a_image)
{
    return make(QStringLiteral("createUploadAvatarRequest"), { a_image });
}

CQuery* CScriptedConnection::createSetInfoRequest(QHash<QString, QVariant> const& a_info)
{
    return make(QStringLiteral("createSetInfoRequest"), { a_info });
}

void CScriptedConnection::authorizeContact(QString const& a_uin, bool a_grant, QString const& a_reason)
{
    note(QStringLiteral("authorizeContact"), { a_uin, a_grant, a_reason });
}

// The call is logged first, so it appears in calls even when the hook then answers null.
CScriptedQuery* CScriptedConnection::make(QString const& a_hook, QVariantList const& a_arguments)
{
    note(a_hook, a_arguments);
    // Cleared first, so that after a null answer lastQuery() does not return the query of an
    // earlier hook.
    m_lastQuery = nullptr;
    if (m_nullHooks.contains(a_hook))
        return nullptr;
    // A hook without a script gets a default QueryScript, which is Hold.
    m_lastQuery = new CScriptedQuery(this, m_scripts.value(a_hook));
    return m_lastQuery;
}

void CScriptedConnection::note(QString const& a_hook, QVariantList const& a_arguments)
{
    // Logged before the throw, so a test can see that the hook was reached.
    calls << HookCall { a_hook, a_arguments };
    if (m_throwingHooks.contains(a_hook))
        throw CInvalidValueException();
}
