#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The secret file "ss.scs": the byte 0x00, then the Base64 of an XML list of
// records ("secrect", "record", "key", "value") in name order.
namespace NSecretPlugin {

// Each name with the text its value has in the file.
using StoredSecrets = QMap<QString, QString>;

// The document's UTF-8 bytes, indented by one blank; empty for no secrets.
QByteArray writeXml(StoredSecrets const& a_secrets);
// Empty for empty input; else 0x00 and the Base64 of the input.
QByteArray code(QByteArray const& a_xml);
// The Base64 after the leading 0x00; empty when the input does not start so.
QByteArray decode(QByteArray const& a_file);
// The records of the document. A document that is not one of records logs
// "Неверный формат секретов" and gives none; a record with an empty name or
// value, or a repeated name, logs "Ошибочкая запись секретов" and is skipped.
StoredSecrets readXml(QByteArray const& a_xml);

// The warning of a record that is skipped.
void logBadRecord();

} // namespace NSecretPlugin
