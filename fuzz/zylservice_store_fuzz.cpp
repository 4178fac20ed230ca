// The Zyl service stand-in's store file, as a damaged or edited one may
// be: read into the service's options, then searched, fetched and saved
// again, as the next run of the sandbox does.
#include "support/input.h"

#include "servicesession.h"
#include "servicestore.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    // A folder of its own each time: a damaged store is moved aside, and
    // what was moved must not pile up over a run.
    QTemporaryDir const folder;
    NSandbox::CServiceStore const store(folder.path());
    QFile file(store.filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(fuzz::bytes(a_data, a_size));
    file.close();

    NSandbox::ServiceOptions options;
    if (!store.load(options).isEmpty())
        return 0;
    NSandbox::CServiceHistory& history = options.history;
    history.answer(QStringLiteral("zyl.history.search"), { { "subject", "a" } });
    for (auto const& [id, conversation] : history.conversations) {
        history.answer(QStringLiteral("zyl.history.history.browse"),
            { { "buddies", conversation.value("buddies", nlohmann::json()) } });
        history.answer(QStringLiteral("zyl.history.fetch"), { { "server_conversation_id", id } });
    }
    store.save(options);
    return 0;
}
