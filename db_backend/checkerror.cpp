/*
 * Turns SQL errors into exceptions. raiseDbError logs and throws the error it is handed, while
 * checkError lets an invalid QSqlError, meaning no error, pass and throws a translated
 * notification for the rest.
 */
#include "checkerror.h"

#include <weftline/logger/log.h>
#include <weftline/sequence/notify.h>
#include <zyl/db_backend/dberrors.h>

#include <QCoreApplication>

namespace NHistory {

dbError::dbError()
    : BaseLogicError("history db error", QStringLiteral("history db error"))
{
}

namespace db {

void raiseDbError(std::exception const* a_error)
{
    LOG_ERROR << L"error in db";
    throw_exception(a_error);
}

void checkError(QSqlError const& a_error)
{
    if (!a_error.isValid())
        return;
    QString const message = QCoreApplication::translate("QObject", "Ошибка обновления базы истории (%1).");
    throw new notify<dbUpdateError>(message.arg(a_error.text()), QStringLiteral("@error@"), QString());
}

QString transactionErrorText(QSqlError const& a_error)
{
    // Text of only spaces counts as none, so the fallback covers it too.
    QString const text = a_error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("transaction failed") : text;
}

} // namespace db
} // namespace NHistory
