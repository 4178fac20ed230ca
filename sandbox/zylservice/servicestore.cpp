/*
 * Carries the service's state from one run to the next in a single JSON file: identities,
 * settings, the next client id and the history. load fills a ServiceOptions from it and save
 * writes the same shape back; both return an empty string on success and a message otherwise.
 * Cookies and the options that steer behaviour are not stored. Since load replaces the identities,
 * which sessions refer to by index, it belongs before the first login.
 */
#include "servicestore.h"

#include "servicesession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

namespace NSandbox {

namespace {

QString const kFileName = QStringLiteral("service.json");
// A store that cannot be read is moved aside under its time, so that the
// next save does not write over what it held, nor a later damage over it.
QString const kDamagedSuffix = QStringLiteral(".damaged-");

// The parser keeps non-negative integers as unsigned, so negative, fractional and text ids fail
// here and the later get cannot wrap around.
bool isId(nlohmann::json const& a_value, char const* a_name)
{
    return a_value.is_object() && a_value.contains(a_name) && a_value[a_name].is_number_unsigned();
}

nlohmann::json historyOf(CServiceHistory const& a_history)
{
    // Arrays of entries rather than an object keyed by id, because JSON keys are text and isId
    // wants numbers. The maps give them in ascending order of id.
    nlohmann::json conversations = nlohmann::json::array();
    for (auto const& [id, conversation] : a_history.conversations)
        conversations.push_back({ { "id", id }, { "conversation", conversation } });
    nlohmann::json messages = nlohmann::json::array();
    for (auto const& [id, stored] : a_history.messages)
        messages.push_back({ { "id", id }, { "conversation", stored.conversation }, { "content", stored.content } });
    return { { "nextId", a_history.nextId() }, { "conversations", conversations }, { "messages", messages } };
}

// Entries that are not as written are left out.
void readHistory(nlohmann::json const& a_stored, CServiceHistory& a_history)
{
    if (!a_stored.is_object())
        return;
    if (a_stored.contains("conversations") && a_stored["conversations"].is_array()) {
        for (nlohmann::json const& entry : a_stored["conversations"]) {
            if (isId(entry, "id") && entry.contains("conversation") && entry["conversation"].is_object())
                a_history.conversations[entry["id"].get<unsigned long long>()] = entry["conversation"];
        }
    }
    if (a_stored.contains("messages") && a_stored["messages"].is_array()) {
        for (nlohmann::json const& entry : a_stored["messages"]) {
            if (isId(entry, "id") && isId(entry, "conversation") && entry.contains("content")
                && entry["content"].is_object())
                a_history.messages[entry["id"].get<unsigned long long>()]
                    = CServiceHistory::StoredMessage { entry["conversation"].get<unsigned long long>(),
                          entry["content"] };
        }
    }
    // A real service never hands out an id twice.
    if (isId(a_stored, "nextId"))
        a_history.startIdsAt(std::max(a_history.nextId(), a_stored["nextId"].get<unsigned long long>()));
}

} // namespace

CServiceStore::CServiceStore(QString const& a_folder)
    : m_folder(a_folder)
{
}

QString CServiceStore::filePath() const
{
    return QDir(m_folder).filePath(kFileName);
}

QString CServiceStore::keptAside(QString const& a_fault) const
{
    // The time goes down to milliseconds to keep names apart, and QFile::rename does not overwrite
    // an existing file. If the rename fails, the file stays where it is and the message says so.
    QString const aside
        = filePath() + kDamagedSuffix + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (!QFile::rename(filePath(), aside))
        return filePath() + QLatin1Char(' ') + a_fault + QStringLiteral(" and cannot be moved aside");
    return filePath() + QLatin1Char(' ') + a_fault + QStringLiteral("; kept as ") + aside;
}

QString CServiceStore::load(ServiceOptions& a_options) const
{
    QFile file(filePath());
    // No file yet is no fault: the options keep what they had.
    if (!file.exists())
        return QString();
    if (file.size() > kMaxFileBytes)
        return keptAside(QStringLiteral("is larger than %1 bytes").arg(kMaxFileBytes));
    if (!file.open(QIODevice::ReadOnly))
        return filePath() + QStringLiteral(": ") + file.errorString();
    // A file of exactly kMaxFileBytes passes the check above and is read whole. Broken JSON does
    // not throw but gives a value that is no object, and so is moved aside below.
    nlohmann::json const stored = nlohmann::json::parse(file.read(kMaxFileBytes).toStdString(), nullptr, false);
    // Closed before keptAside may rename it, as Windows refuses to rename a file held open this
    // way.
    file.close();
    if (!stored.is_object())
        return keptAside(QStringLiteral("holds no JSON object"));
    if (stored.contains("identities") && stored["identities"].is_array()) {
        a_options.identities.clear();
        for (nlohmann::json const& identity : stored["identities"]) {
            if (identity.is_array())
                a_options.identities.append(identity);
        }
    }
    if (stored.contains("settings") && stored["settings"].is_array()) {
        for (nlohmann::json const& setting : stored["settings"]) {
            // A missing member reads as null and fails its type test, so the entry is skipped.
            // Settings already in the options stay unless the file has the same name.
            if (setting.is_object() && setting.value("name", nlohmann::json()).is_string()
                && setting.value("value", nlohmann::json()).is_string()
                && setting.value("version", nlohmann::json()).is_number_integer())
                a_options.settings.insert(QString::fromStdString(setting["name"].get<std::string>()),
                    { setting["value"].get<std::string>(), setting["version"].get<int>() });
        }
    }
    // Only ever raised, so that no client id is given out again: 17 with 25 stored becomes 25,
    // with 3 stored it stays 17.
    if (stored.contains("clientId") && stored["clientId"].is_number_integer())
        a_options.nextClientId = std::max(a_options.nextClientId, stored["clientId"].get<int>());
    if (stored.contains("history"))
        readHistory(stored["history"], a_options.history);
    return QString();
}

QString CServiceStore::save(ServiceOptions const& a_options) const
{
    nlohmann::json identities = nlohmann::json::array();
    for (nlohmann::json const& identity : a_options.identities)
        identities.push_back(identity);
    // By name, so that the file reads the same for the same settings.
    QStringList names = a_options.settings.keys();
    names.sort();
    nlohmann::json settings = nlohmann::json::array();
    for (QString const& name : names) {
        // value() returns a temporary pair; binding it to a const reference keeps it alive for the
        // loop's body.
        auto const& [value, version] = a_options.settings.value(name);
        settings.push_back({ { "name", name.toStdString() }, { "value", value }, { "version", version } });
    }
    nlohmann::json const stored { { "identities", identities }, { "settings", settings },
        { "clientId", a_options.nextClientId }, { "history", historyOf(a_options.history) } };
    if (!QDir().mkpath(m_folder))
        return QStringLiteral("cannot make ") + m_folder;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a save that fails
    // halfway leaves the old file whole. A failed write makes commit return false, which is why
    // write's own result is not looked at.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return filePath() + QStringLiteral(": ") + file.errorString();
    file.write(QByteArray::fromStdString(stored.dump(1)));
    if (!file.commit())
        return filePath() + QStringLiteral(": ") + file.errorString();
    return QString();
}

} // namespace NSandbox
