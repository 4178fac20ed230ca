#pragma once

#include <zyl/db_backend/backend.h>

#include <QSqlDatabase>
#include <QString>

#include <functional>

// Brings a file of an older schema version to the current one.
namespace NHistory::db {

using Convertor = std::function<void(QSqlDatabase)>;

// The step from one version to another; raises notify<dbInvalideError>,
// notify<dbUnknownError> or notify<dbConvertorNotFoundError> (thrown
// pointers) when none fits. Touches no database.
Convertor buildConvertor(Verstion a_from, Verstion a_to);

void voidConvert(QSqlDatabase& a_db);
// Version 1 kept protocol signatures in Talkers.Protocol, version 2 keeps
// network names. One transaction: either the file ends at version 2 or it
// is left as it was.
void convertFromProtocolToNetwork(QSqlDatabase& a_db);
void updateProtocolToNetwork(QSqlDatabase& a_db, QString const& a_protocol, QString const& a_network);

} // namespace NHistory::db
