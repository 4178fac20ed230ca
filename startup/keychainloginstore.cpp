/*
 * Keeps login and password together as one small JSON object under a fixed service and key, so a
 * write replaces both at once. Each operation builds a job, runs it with the time limit and
 * reduces the library's error to three answers.
 */
#include "keychainloginstore.h"

#include <zyl/settings/keychainjob.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString const kLoginStoreService = QStringLiteral("weftline-zyl");
QString const kLoginStoreKey = QStringLiteral("startup-login");

// Errors other than a plain "not found" count as Unreachable: the entry may still exist.
ILoginSecretStore::Answer loginStoreAnswer(QKeychain::Error a_error)
{
    switch (a_error) {
    case QKeychain::NoError:
        return ILoginSecretStore::Answer::Done;
    case QKeychain::EntryNotFound:
        return ILoginSecretStore::Answer::NotFound;
    default:
        return ILoginSecretStore::Answer::Unreachable;
    }
}

} // namespace

CKeychainLoginStore::CKeychainLoginStore(int a_timeoutMs)
    : m_timeoutMs(a_timeoutMs)
{
}

ILoginSecretStore::Answer CKeychainLoginStore::read(Entry& a_entry)
{
    QKeychain::ReadPasswordJob job(kLoginStoreService);
    job.setKey(kLoginStoreKey);
    Answer const answer = loginStoreAnswer(NSettings::runKeychainJob(job, m_timeoutMs));
    if (answer != Answer::Done)
        return answer;
    // Broken JSON gives an empty object here, so it fails the type test below and ends as
    // NotFound.
    QJsonObject const entry = QJsonDocument::fromJson(job.binaryData()).object();
    // An entry that is not ours is no saved password.
    if (!entry.value(QStringLiteral("login")).isString() || !entry.value(QStringLiteral("password")).isString())
        return Answer::NotFound;
    // The caller's entry is changed only on success.
    a_entry = { entry.value(QStringLiteral("login")).toString(), entry.value(QStringLiteral("password")).toString() };
    return Answer::Done;
}

ILoginSecretStore::Answer CKeychainLoginStore::write(Entry const& a_entry)
{
    QKeychain::WritePasswordJob job(kLoginStoreService);
    job.setKey(kLoginStoreKey);
    QJsonObject const entry { { QStringLiteral("login"), a_entry.login },
        { QStringLiteral("password"), a_entry.password } };
    job.setBinaryData(QJsonDocument(entry).toJson(QJsonDocument::Compact));
    return loginStoreAnswer(NSettings::runKeychainJob(job, m_timeoutMs));
}

ILoginSecretStore::Answer CKeychainLoginStore::remove()
{
    QKeychain::DeletePasswordJob job(kLoginStoreService);
    job.setKey(kLoginStoreKey);
    Answer const answer = loginStoreAnswer(NSettings::runKeychainJob(job, m_timeoutMs));
    // Nothing to remove is the wished state already. Passing NotFound on would make the caller
    // keep retrying.
    return answer == Answer::NotFound ? Answer::Done : answer;
}
