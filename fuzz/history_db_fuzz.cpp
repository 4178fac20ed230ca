// The history file as the disk gives it back, damaged or not: it opens (or
// is kept aside and rebuilt) or the opening fails with a sequence::exception;
// the reads and hand-outs of a worker batch then run on whatever it holds.
#include "support/input.h"

#include <zyl/db_backend/backend.h>
#include <zyl/db_backend/transaction.h>

#include <weftline/sequence/exception.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int* a_argc, char*** a_argv)
{
    // Never destroyed: what Qt leaves behind at shutdown is no finding.
    static QCoreApplication* const application = new QCoreApplication(*a_argc, *a_argv);
    Q_UNUSED(application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("history.sqlite"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(fuzz::bytes(a_data, a_size));
    }
    CopyLogger owner;
    NHistory::db::CBackEnd backEnd(&owner);
    backEnd.setBusyTimeout(0);
    try {
        backEnd.open(path);
    } catch (sequence::exception const&) {
        return 0;
    }
    try {
        NHistory::db::Trasaction batch(&backEnd);
        batch.begin();
        for (zyl::Conversation const& conversation :
            backEnd.searchConversation({ Buddy { QStringLiteral("1"), QStringLiteral("icq") } }, {}, 5))
            backEnd.fetchConversation(conversation.localId);
        backEnd.getConversation({ 1, 1 });
        backEnd.getMessages({ 1, 1 });
        backEnd.getConversationsForSync(5);
        backEnd.getMessagesForSync(5);
    } catch (sequence::exception const&) {
    }
    backEnd.close();
    return 0;
}
