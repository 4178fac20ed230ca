#pragma once

#include <QString>

namespace NSandbox {

struct ServiceOptions;

// What the service keeps for its profiles (identities, settings, client
// ids and the history) in a folder of its own, so that a run of the
// sandbox knows what an earlier one was given, as a real service does. The
// world's own data (users, contact lists) is not kept here.
class CServiceStore
{
public:
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    explicit CServiceStore(QString const& a_folder);

    // Fills the options from the folder; what the folder holds replaces
    // the world's identities. An error text, empty when the file was read
    // or is not there yet. A file that is too large or holds no JSON object
    // is moved aside (kept beside it as "service.json.damaged-<time>").
    QString load(ServiceOptions& a_options) const;
    // Writes the options' kept parts whole; an error text, empty when done.
    QString save(ServiceOptions const& a_options) const;

    QString filePath() const;

private:
    QString keptAside(QString const& a_fault) const;

    QString m_folder;
};

} // namespace NSandbox
