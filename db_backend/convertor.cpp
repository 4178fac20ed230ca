/*
 * Picks and runs the step that moves a history file between schema versions. buildConvertor only
 * chooses, returning a callable that does the work when given a connection. The real step rewrites
 * the talkers' protocol signatures and then the version number in one transaction, so a failure on
 * the way undoes both.
 */
#include "convertor.h"

#include "checkerror.h"
#include "sqltransaction.h"

#include <weftline/sequence/notify.h>
#include <zyl/db_backend/dberrors.h>

#include <QCoreApplication>
#include <QSqlQuery>

namespace NHistory::db {

namespace {

struct Rewrite
{
    char const* protocol;
    char const* network;
};

// AIM shares the network of ICQ; the XMPP family is all "jabber".
Rewrite const kRewrites[] = {
    { "mailru://", "mailru" },
    { "icq://", "icq" },
    { "aim://", "icq" },
    { "jabber://", "jabber" },
    { "xmpp://", "jabber" },
    { "ya://", "jabber" },
    { "gtalk://", "jabber" },
};

template <class E> [[noreturn]] void raiseUserError(char const* a_message)
{
    throw new notify<E>(QCoreApplication::translate("QObject", a_message), QStringLiteral("@error@"), QString());
}

// A failed begin or commit is a failed update of the file.
void checkTransactionStep(bool a_done, QSqlDatabase const& a_db)
{
    // The driver's error is wrapped with an explicit TransactionError type, since checkError
    // ignores an error of type NoError and a failed step could then go unnoticed.
    if (!a_done)
        checkError(QSqlError(QString(), transactionErrorText(a_db.lastError()), QSqlError::TransactionError));
}

} // namespace

Convertor buildConvertor(Verstion a_from, Verstion a_to)
{
    if (a_from <= Invalide)
        raiseUserError<dbInvalideError>("Версия базы истории переписки не определена. Возможно, база повреждена.");
    if (a_from > WithNetwork)
        raiseUserError<dbUnknownError>(
            "Похоже, что история была создана в более новой версии ZYL. Попробуйте обновить программу.");
    if (a_from == a_to)
        return [](QSqlDatabase a_db) { voidConvert(a_db); };
    if (a_from == WithProtocol && a_to == WithNetwork)
        return [](QSqlDatabase a_db) { convertFromProtocolToNetwork(a_db); };
    // Reached by pairs without a step, such as going back from WithNetwork to WithProtocol.
    raiseUserError<dbConvertorNotFoundError>("Не удалось найти способ преобрзования базы истории в текущий формат.");
}

void voidConvert(QSqlDatabase&) { }

void convertFromProtocolToNetwork(QSqlDatabase& a_db)
{
    // Stays outside the try: when the begin fails there is no transaction to roll back.
    checkTransactionStep(a_db.transaction(), a_db);
    try {
        // No network name is itself a signature in the table, so no pass picks up rows an earlier
        // one rewrote.
        for (Rewrite const& rewrite : kRewrites)
            updateProtocolToNetwork(a_db, QString::fromLatin1(rewrite.protocol), QString::fromLatin1(rewrite.network));
        QSqlQuery version(a_db);
        version.exec(QStringLiteral("UPDATE Version SET version=2"));
        checkError(version.lastError());
        // Inside the try, so a failed commit is rolled back as well.
        checkTransactionStep(a_db.commit(), a_db);
    } catch (...) {
        rollbackLogged(a_db);
        throw;
    }
}

void updateProtocolToNetwork(QSqlDatabase& a_db, QString const& a_protocol, QString const& a_network)
{
    QSqlQuery query(a_db);
    query.prepare(QStringLiteral("UPDATE Talkers SET Protocol=:network WHERE Protocol=:protocol"));
    query.bindValue(QStringLiteral(":protocol"), a_protocol);
    query.bindValue(QStringLiteral(":network"), a_network);
    query.exec();
    // Without a matching row the update changes nothing and reports no error.
    checkError(query.lastError());
}

} // namespace NHistory::db
