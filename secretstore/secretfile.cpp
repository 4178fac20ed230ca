/*
 * Converts a map of names and texts to the bytes of the secret file and back, in two layers.
 * Writing goes through writeXml and then code, reading through decode and then readXml. Emptiness
 * passes through the layers: no secrets give no XML and so a file of zero bytes, not one with a
 * lone marker.
 */
#include "secretfile.h"

#include <weftline/logger/log.h>
#include <weftline/serialize/xml.h>

#include <QDomDocument>
#include <QDomElement>

namespace NSecretPlugin {

namespace {

// The spelling belongs to the file format: readXml refuses a document whose root tag differs.
QString const kRootTag = QStringLiteral("secrect");
QString const kRecordTag = QStringLiteral("record");
QString const kKeyTag = QStringLiteral("key");
QString const kValueTag = QStringLiteral("value");
char const kMarker = '\0';
int const kIndent = 1;

QString childText(QDomElement const& a_record, QString const& a_tag)
{
    // A missing child is a null element whose text is empty, so readXml treats it like an empty
    // one.
    return a_record.firstChildElement(a_tag).text();
}

} // namespace

void logBadRecord()
{
    LOG_WARN << L"Ошибочкая запись секретов";
}

QByteArray writeXml(StoredSecrets const& a_secrets)
{
    if (a_secrets.isEmpty())
        return QByteArray();
    QDomDocument document;
    QDomElement root = document.createElement(kRootTag);
    document.appendChild(root);
    for (auto it = a_secrets.begin(); it != a_secrets.end(); ++it) {
        QDomElement record = document.createElement(kRecordTag);
        QDomElement key = document.createElement(kKeyTag);
        key.appendChild(document.createTextNode(it.key()));
        QDomElement value = document.createElement(kValueTag);
        value.appendChild(document.createTextNode(it.value()));
        record.appendChild(key);
        record.appendChild(value);
        root.appendChild(record);
    }
    return document.toByteArray(kIndent);
}

QByteArray code(QByteArray const& a_xml)
{
    if (a_xml.isEmpty())
        return QByteArray();
    // The three bytes "abc", for example, become 0x00 and "YWJj", five bytes in all.
    return QByteArray(1, kMarker) + a_xml.toBase64();
}

QByteArray decode(QByteArray const& a_file)
{
    if (a_file.isEmpty() || a_file.at(0) != kMarker)
        return QByteArray();
    // Characters outside the alphabet (line breaks, blanks) are skipped.
    return QByteArray::fromBase64(a_file.mid(1));
}

StoredSecrets readXml(QByteArray const& a_xml)
{
    StoredSecrets result;
    QDomDocument document;
    if (!NSerialize::setBoundedContent(document, a_xml) || document.documentElement().tagName() != kRootTag) {
        LOG_WARN << L"Неверный формат секретов";
        return result;
    }
    QDomNodeList const records = document.documentElement().elementsByTagName(kRecordTag);
    for (int i = 0; i < records.size(); ++i) {
        QDomElement const record = records.at(i).toElement();
        QString const name = childText(record, kKeyTag);
        QString const value = childText(record, kValueTag);
        // The first record of a name wins; a later one with the same name is skipped, whatever its
        // value.
        if (name.isEmpty() || value.isEmpty() || result.contains(name)) {
            logBadRecord();
            continue;
        }
        result.insert(name, value);
    }
    return result;
}

} // namespace NSecretPlugin
