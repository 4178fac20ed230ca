/*
 * Checks how the conversion step between two history database versions is chosen, and what a
 * failed conversion leaves in the file. Errors arrive as thrown pointers, which thrownUserError
 * catches and owns. The first test runs a table of version pairs; the second makes an update fail
 * by means of an SQL trigger and then reads the file again.
 */
#include "convertor.h"
#include "fakes/history_files.h"
#include <weftline/sequence/notify.h>
#include <zyl/db_backend/dberrors.h>

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QTemporaryDir>

#include <memory>
#include <typeinfo>

namespace {

using namespace NHistory::db;

// The user error a call throws as a pointer, owned; null when none.
template <class Call> std::unique_ptr<BaseLogicError> thrownUserError(Call&& a_call)
{
    try {
        a_call();
    } catch (BaseLogicError* error) {
        return std::unique_ptr<BaseLogicError>(error);
    }
    return nullptr;
}

TEST(Convertor, StepIsChosenByTheRangeOfTheSourceFirst)
{
    struct Case
    {
        Verstion from;
        Verstion to;
        char const* error; // empty: a step is returned
    };
    // A source that is Invalide or outside the known versions decides the error whatever the
    // target is, so even equal ends fail there. Equal usable ends still return a step. The pair
    // from WithNetwork to WithProtocol has a usable source but no step, as there is no way back.
    Case const cases[] = {
        { WithNetwork, WithNetwork, "" },
        { WithProtocol, WithProtocol, "" },
        { WithProtocol, WithNetwork, "" },
        { WithNetwork, WithProtocol, "dbConvertorNotFoundError" },
        { Invalide, Invalide, "dbInvalideError" },
        { Invalide, WithNetwork, "dbInvalideError" },
        { Unknown, Unknown, "dbUnknownError" },
        { Unknown, WithNetwork, "dbUnknownError" },
        { Verstion(3), WithNetwork, "dbUnknownError" },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(testing::Message() << item.from << " -> " << item.to);
        Convertor step;
        // The assignment is inside the call, so step stays empty when buildConvertor throws.
        std::unique_ptr<BaseLogicError> const error
            = thrownUserError([&] { step = buildConvertor(item.from, item.to); });
        if (*item.error == '\0') {
            EXPECT_EQ(error, nullptr);
            EXPECT_TRUE(bool(step));
            continue;
        }
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(error->what(), item.error);
        // what() gives the error's code name, while the texts for the user come from the
        // notification interface of the same object.
        auto const* shown = dynamic_cast<INotification const*>(error.get());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->caption(), QStringLiteral("@error@"));
        EXPECT_TRUE(shown->icon().isEmpty());
        EXPECT_FALSE(shown->message().isEmpty());
    }
}

// A failed rewrite leaves a complete version-1 file.
TEST(Convertor, FailedRewriteLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("history.sqlite"));
    historyFiles::createSchema(path, { 1 });
    // The trigger refuses only the aim row. SQLite's ABORT undoes just the failing statement, so
    // rows rewritten by earlier statements return to their old values only if the whole conversion
    // is rolled back.
    historyFiles::exec(path,
        {
            QStringLiteral("INSERT INTO Talkers (Id, Uin, Protocol) VALUES (1, '1', 'mailru://')"),
            QStringLiteral("INSERT INTO Talkers (Id, Uin, Protocol) VALUES (2, '2', 'icq://')"),
            QStringLiteral("INSERT INTO Talkers (Id, Uin, Protocol) VALUES (3, '3', 'aim://')"),
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Talkers WHEN OLD.Protocol = 'aim://' BEGIN SELECT "
                           "RAISE(ABORT, 'refused'); END"),
        });
    std::unique_ptr<BaseLogicError> error;
    {
        // The handle lives in an inner block because it has to be gone before removeDatabase is
        // called with its name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("convert"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        error = thrownUserError([&] { convertFromProtocolToNetwork(db); });
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("convert"));
    ASSERT_NE(error, nullptr);
    ASSERT_NE(dynamic_cast<notify<dbUpdateError> const*>(error.get()), nullptr);
    QString const message = dynamic_cast<INotification const*>(error.get())->message();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Ошибка обновления базы истории (")));
    // The message includes the database's own text, here the one raised by the trigger.
    EXPECT_TRUE(message.contains(QStringLiteral("refused")));
    EXPECT_EQ(historyFiles::rows(path, QStringLiteral("SELECT Protocol FROM Talkers ORDER BY Id")),
        (QList<QVariantList> {
            { QStringLiteral("mailru://") }, { QStringLiteral("icq://") }, { QStringLiteral("aim://") } }));
    // The version must stay together with the rows: a new number over old Protocol values would
    // make the file look converted.
    EXPECT_EQ(historyFiles::value(path, QStringLiteral("SELECT version FROM Version")).toInt(), 1);
}

} // namespace
