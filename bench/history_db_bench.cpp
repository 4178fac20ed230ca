// The history back end against raw QtSql doing the same work in the same run.
//   Burst: 10,000 new messages of one conversation with two talkers stored
//   in one transaction, as one worker batch does (aim: within 3x of the
//   baseline, and under 1 s).
//   Listing over 100,000 stored messages (1,000 conversations of 100): the
//   conversations of one talker in a period, then the messages of the 10
//   newest found (aim: within 2x). BM_PlainLike is a LIKE over SearchData on
//   the same file, for reference only: the store has no text search.
// Each pair runs kRepetitions times; the end prints the ratios of the
// medians with their goals and the load average.

#include "support/loadaverage.h"

#include <zyl/db_backend/backend.h>
#include <zyl/db_backend/transaction.h>

#include <QDateTime>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

int const kBurst = 10000;
int const kConversations = 1000;
int const kMessagesEach = 100;
int const kPeers = 20;
int const kFetched = 10;
int const kRepetitions = 5;
double const kBurstRatioGoal = 3;
double const kBurstGoalMs = 1000;
double const kListingRatioGoal = 2;
// Seconds since the epoch. All stored times count up from here, so each run writes the same data.
qint64 const kT = 1000000000;
// The one connection name that the raw code shares. Each user must remove it when done, or the
// next addDatabase would replace a connection still in use.
QString const kRaw = QStringLiteral("raw");

Buddy const kMe { QStringLiteral("100000"), QStringLiteral("icq") };
// In the listing file this is peer number 7, stored as talker 9.
Buddy const kPeer { QStringLiteral("200007"), QStringLiteral("icq") };

// The file of one benchmark and the back end that made its tables.
struct HistoryFile
{
    // The order of the members matters: the path is taken from the directory, and the back end
    // gets a pointer to the logger. Destruction runs the other way, so the back end goes before
    // its logger and the directory with the file goes last.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("history.sqlite"));
    CopyLogger owner;
    NHistory::db::CBackEnd backEnd { &owner };
};

// Even indexes go from kMe to kPeer, odd ones back, one second apart: index 3 is from kPeer at kT
// + 3. BM_BurstRaw repeats the parity rule for its talker ids, so change both together.
zyl::Message burstMessage(quint64 a_conversation, int a_index)
{
    zyl::Message msg;
    bool const mine = a_index % 2 == 0;
    msg.from = mine ? kMe : kPeer;
    msg.to = mine ? kPeer : kMe;
    msg.text = QStringLiteral("Сообщение номер %1 в длинной переписке").arg(a_index);
    msg.formattedText = msg.text;
    msg.time = kT + a_index;
    msg.fill = true;
    msg.conversation.localId = a_conversation;
    return msg;
}

// A fresh file holding one conversation of the two talkers.
quint64 prepareBurst(HistoryFile& a_file)
{
    // The back end is left open on return. The id handed back goes into each message of the burst,
    // and the raw benchmark binds it as ConversationId.
    a_file.backEnd.open(a_file.path);
    zyl::Conversation conversation;
    conversation.dateStart = QDateTime::fromSecsSinceEpoch(kT);
    conversation.talkers = { kMe, kPeer };
    conversation.fill = true;
    return a_file.backEnd.insertConversation(conversation);
}

// Each iteration gets a new file, made while the clock is paused, so no burst is slowed by rows
// from an earlier one. The timed part runs from the start of the transaction to the end of its
// commit.
void BM_BurstBackEnd(benchmark::State& a_state)
{
    for (auto _ : a_state) {
        a_state.PauseTiming();
        auto file = std::make_unique<HistoryFile>();
        quint64 const conversation = prepareBurst(*file);
        a_state.ResumeTiming();
        NHistory::db::Trasaction batch(&file->backEnd);
        batch.begin();
        // Making the message is timed here and in the raw loop alike, so its cost falls on both
        // sides of the ratio.
        for (int index = 0; index < kBurst; ++index)
            file->backEnd.insertMessage(burstMessage(conversation, index));
        batch.commit();
        a_state.PauseTiming();
        file->backEnd.close();
        file.reset();
        // The clock must be running when the body ends: the next iteration begins by pausing it,
        // and the library stops it after the last.
        a_state.ResumeTiming();
    }
    a_state.SetItemsProcessed(a_state.iterations() * kBurst);
}
BENCHMARK(BM_BurstBackEnd)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// The same statements on a connection of its own, each prepared once.
void BM_BurstRaw(benchmark::State& a_state)
{
    for (auto _ : a_state) {
        a_state.PauseTiming();
        auto file = std::make_unique<HistoryFile>();
        quint64 const conversation = prepareBurst(*file);
        // The tables and the conversation are in the file by now; closing the back end leaves the
        // raw connection as the file's one user.
        file->backEnd.close();
        {
            // The connection and its queries live in this inner block, because removeDatabase
            // below needs them all destroyed first; Qt warns about a connection still in use
            // otherwise.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kRaw);
            db.setDatabaseName(file->path);
            db.open();
            QSqlQuery ids(db);
            // Sorted by Uin, 100000 comes before 200007, so the first row is kMe and the second
            // kPeer.
            ids.exec(QStringLiteral("SELECT Id FROM Talkers ORDER BY Uin"));
            ids.next();
            qlonglong const me = ids.value(0).toLongLong();
            ids.next();
            qlonglong const peer = ids.value(0).toLongLong();
            // Opening the file and looking up the ids stay out of the figure; preparing the four
            // statements is part of it.
            a_state.ResumeTiming();

            db.transaction();
            QSqlQuery insert(db);
            // The null id lets SQLite assign the key, which is read back after the insert to fill
            // in the sender and receiver.
            insert.prepare(QStringLiteral("INSERT INTO Messages(id, sent, conversationId, type, plainText, content, "
                                          "SearchData) VALUES(null, :time, :convId, :type, :text, :formatText, :sd)"));
            QSqlQuery talkers(db);
            talkers.prepare(QStringLiteral("UPDATE Messages SET sender=:from, receiver=:to WHERE id=:id"));
            QSqlQuery finish(db);
            // Both :t and :f take the message's time, so Finish can only move forward: a message
            // no later than the stored Finish matches no row.
            finish.prepare(QStringLiteral("UPDATE Conversations SET Finish=:t, Sync=0 WHERE id=:id AND Finish<:f"));
            QSqlQuery member(db);
            // Run for both talkers with each message, which makes 20,000 member inserts in a
            // burst. The result of exec is not looked at, so a row that the table refuses does not
            // end the loop.
            member.prepare(
                QStringLiteral("INSERT INTO ConversationMemebers( ConvId, TalkerId ) VALUES (:convId, :talkerId);"));
            for (int index = 0; index < kBurst; ++index) {
                zyl::Message const msg = burstMessage(conversation, index);
                insert.bindValue(QStringLiteral(":time"), msg.time);
                insert.bindValue(QStringLiteral(":convId"), qlonglong(conversation));
                insert.bindValue(QStringLiteral(":type"), QStringLiteral("text"));
                insert.bindValue(QStringLiteral(":text"), msg.text);
                insert.bindValue(QStringLiteral(":formatText"), msg.formattedText);
                // QString::toUpper also folds Cyrillic, which SQLite's built-in case folding
                // leaves alone.
                insert.bindValue(QStringLiteral(":sd"), msg.text.toUpper());
                insert.exec();
                // Has to be read before the next insert on this connection, which would replace
                // it.
                qlonglong const id = insert.lastInsertId().toLongLong();
                bool const mine = index % 2 == 0;
                talkers.bindValue(QStringLiteral(":id"), id);
                talkers.bindValue(QStringLiteral(":from"), mine ? me : peer);
                talkers.bindValue(QStringLiteral(":to"), mine ? peer : me);
                talkers.exec();
                finish.bindValue(QStringLiteral(":t"), msg.time);
                finish.bindValue(QStringLiteral(":f"), msg.time);
                finish.bindValue(QStringLiteral(":id"), qlonglong(conversation));
                finish.exec();
                for (qlonglong talker : { me, peer }) {
                    member.bindValue(QStringLiteral(":convId"), qlonglong(conversation));
                    member.bindValue(QStringLiteral(":talkerId"), talker);
                    member.exec();
                }
            }
            db.commit();

            a_state.PauseTiming();
            db.close();
        }
        // Frees the name for the next iteration, and does so before the directory with the file is
        // deleted.
        QSqlDatabase::removeDatabase(kRaw);
        file.reset();
        a_state.ResumeTiming();
    }
    a_state.SetItemsProcessed(a_state.iterations() * kBurst);
}
BENCHMARK(BM_BurstRaw)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// 1,000 conversations of kMe with one of 20 peers each, 100 messages each,
// one hour apart.
HistoryFile& listingFile()
{
    // Filled on the first call and then shared by the listing benchmarks and BM_PlainLike. Each of
    // them calls this ahead of its timed loop, so the filling is not measured. They only read the
    // file, so the order in which they run does not change its contents.
    static HistoryFile* const file = [] {
        auto* made = new HistoryFile;
        // Opening and closing the back end creates the tables that the raw inserts below rely on.
        made->backEnd.open(made->path);
        made->backEnd.close();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kRaw);
        db.setDatabaseName(made->path);
        db.open();
        // One transaction around all the inserts: without it SQLite would commit each of the
        // 100,000 messages on its own.
        db.transaction();
        QSqlQuery query(db);
        query.exec(QStringLiteral("INSERT INTO Talkers (Id, Uin, Protocol) VALUES (1, '100000', 'icq')"));
        // Talker 1 is kMe; the peers take ids 2 to 21 with Uin 200000 to 200019.
        for (int peer = 0; peer < kPeers; ++peer)
            query.exec(QStringLiteral("INSERT INTO Talkers (Id, Uin, Protocol) VALUES (%1, '%2', 'icq')")
                           .arg(peer + 2)
                           .arg(200000 + peer));
        QSqlQuery message(db);
        message.prepare(QStringLiteral("INSERT INTO Messages (Sender, Receiver, Sent, ConversationId, PlainText, "
                                       "Content, SearchData) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int conversation = 1; conversation <= kConversations; ++conversation) {
            qint64 const start = kT + qint64(conversation) * 3600;
            // Deals the conversations out in turn, 50 to a peer. Conversations 7, 27, 47 and so on
            // go to talker 9, which is kPeer.
            int const peer = 2 + conversation % kPeers;
            // Finish lies one second past the last message, which is sent at start + 99.
            query.exec(QStringLiteral("INSERT INTO Conversations (Id, Start, Finish) VALUES (%1, %2, %3)")
                           .arg(conversation)
                           .arg(start)
                           .arg(start + kMessagesEach));
            query.exec(QStringLiteral("INSERT INTO ConversationMemebers VALUES (%1, 1)").arg(conversation));
            query.exec(QStringLiteral("INSERT INTO ConversationMemebers VALUES (%1, %2)").arg(conversation).arg(peer));
            for (int index = 0; index < kMessagesEach; ++index) {
                QString const text = QStringLiteral("Сообщение %1 беседы %2").arg(index).arg(conversation);
                // Positional values follow the column list of the prepared statement, sender
                // first. After exec, binding starts again at the first placeholder.
                message.addBindValue(index % 2 ? 1 : peer);
                message.addBindValue(index % 2 ? peer : 1);
                message.addBindValue(start + index);
                message.addBindValue(conversation);
                message.addBindValue(text);
                message.addBindValue(text);
                message.addBindValue(text.toUpper());
                message.exec();
            }
        }
        db.commit();
        db.close();
        // This handle is in the same scope as the removal, so it is emptied first to let go of the
        // connection.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kRaw);
        return made;
    }();
    return *file;
}

// A period over the middle of the history.
QPair<QDateTime, QDateTime> listingPeriod()
{
    // Conversation n starts n hours after kT and ends 100 seconds later, so 250 to 750 overlap the
    // period: 249 ends 3,500 seconds too early, and 750 starts exactly at its end. Of these, 25
    // belong to kPeer: 267, 287 and so on up to 747.
    return { QDateTime::fromSecsSinceEpoch(kT + 250 * 3600), QDateTime::fromSecsSinceEpoch(kT + 750 * 3600) };
}

// The file is opened once before the loop and closed after it, as in the raw benchmark, so neither
// figure includes opening it.
void BM_ListingBackEnd(benchmark::State& a_state)
{
    HistoryFile& file = listingFile();
    file.backEnd.open(file.path);
    qint64 messages = 0;
    for (auto _ : a_state) {
        QList<zyl::Conversation> const found = file.backEnd.searchConversation({ kPeer }, listingPeriod(), 0);
        // Stops early if the search finds fewer than ten conversations.
        for (int index = 0; index < kFetched && index < found.size(); ++index)
            messages += file.backEnd.fetchConversation(found.at(index).localId).size();
    }
    file.backEnd.close();
    benchmark::DoNotOptimize(messages);
    // The average per iteration. Set against the same counter of BM_ListingRaw, it shows whether
    // both sides read the same number of messages.
    a_state.counters["messages"] = double(messages) / double(a_state.iterations());
}
BENCHMARK(BM_ListingBackEnd)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// The same statements and bound values, the same columns into plain
// variables, the members of each conversation found included.
void BM_ListingRaw(benchmark::State& a_state)
{
    HistoryFile& file = listingFile();
    qint64 messages = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kRaw);
        db.setDatabaseName(file.path);
        db.open();
        QPair<QDateTime, QDateTime> const period = listingPeriod();
        uint const from = uint(period.first.toSecsSinceEpoch());
        uint const to = uint(period.second.toSecsSinceEpoch());
        for (auto _ : a_state) {
            // The queries are created and prepared afresh in each iteration, unlike those of
            // BM_BurstRaw, which are prepared once for a whole burst.
            QSqlQuery talker(db);
            talker.prepare(QStringLiteral("SELECT Id FROM Talkers WHERE uin=? AND protocol=?"));
            talker.addBindValue(kPeer.uin);
            talker.addBindValue(kPeer.net);
            talker.exec();
            talker.next();
            QString const id = talker.value(0).toString();
            QSqlQuery search(db);
            // Tells Qt that the rows are read once in order, so it need not cache them; this must
            // be set before the query runs.
            search.setForwardOnly(true);
            // A conversation whose Finish is 0 is judged by its start alone; the others must
            // overlap the period. The talker id goes into the text through arg, while the times
            // are bound, and one bindValue for :to serves both places where it stands.
            search.prepare(QStringLiteral(
                " SELECT C.Id, C.ServerId, C.Start, C.Finish  FROM Conversations C  INNER JOIN ConversationMemebers "
                "CM ON ( (C.Id=CM.ConvId) AND ( CM.talkerId IN (%1) ) AND ( (C.Finish = 0 AND C.Start<=:to) OR "
                "(C.Finish != 0 AND C.Start<=:to AND C.Finish>=:from) ) ) ORDER BY C.Start DESC")
                               .arg(id));
            search.bindValue(QStringLiteral(":from"), from);
            search.bindValue(QStringLiteral(":to"), to);
            search.exec();
            QList<qlonglong> found;
            while (search.next()) {
                qlonglong const conversation = search.value(0).toLongLong();
                // The values are not used further; passing them on keeps the cost of reading and
                // converting each column in the figure.
                benchmark::DoNotOptimize(search.value(1).toLongLong());
                benchmark::DoNotOptimize(search.value(2).toLongLong());
                benchmark::DoNotOptimize(search.value(3).toLongLong());
                // One more query for each conversation found, run while the outer search is still
                // being stepped through: 25 of them for this period.
                QSqlQuery members(db);
                members.prepare(QStringLiteral("SELECT T.Uin, T.Protocol FROM Talkers T INNER JOIN "
                                               "ConversationMemebers CM ON ( T.Id = CM.TalkerId AND CM.ConvId = ? )"));
                members.addBindValue(conversation);
                members.exec();
                while (members.next()) {
                    benchmark::DoNotOptimize(members.value(0).toString());
                    benchmark::DoNotOptimize(members.value(1).toString());
                }
                found.append(conversation);
            }
            // The search sorts by Start descending, so these are the newest: 747 back to 567,
            // which gives 1,000 messages an iteration.
            for (int index = 0; index < kFetched && index < found.size(); ++index) {
                QSqlQuery fetch(db);
                fetch.prepare(
                    QStringLiteral("SELECT Id, ServerId, Sender, Receiver, Sent, Delivered, Type, Content, "
                                   "PlainText FROM Messages WHERE ConversationId=:convId ORDER BY Sent DESC"));
                fetch.bindValue(QStringLiteral(":convId"), found.at(index));
                fetch.exec();
                while (fetch.next()) {
                    // Columns 0 to 5 are read as integers, and 6 to 8, the type and the two texts,
                    // as strings.
                    for (int column : { 0, 1, 2, 3, 4, 5 })
                        benchmark::DoNotOptimize(fetch.value(column).toLongLong());
                    for (int column : { 6, 7, 8 })
                        benchmark::DoNotOptimize(fetch.value(column).toString());
                    ++messages;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kRaw);
    a_state.counters["messages"] = double(messages) / double(a_state.iterations());
}
BENCHMARK(BM_ListingRaw)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// The pattern starts with a wildcard, so an ordinary index cannot narrow the search and SQLite has
// to go through the messages.
void BM_PlainLike(benchmark::State& a_state)
{
    HistoryFile& file = listingFile();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kRaw);
        db.setDatabaseName(file.path);
        db.open();
        for (auto _ : a_state) {
            QSqlQuery like(db);
            like.prepare(QStringLiteral("SELECT Id FROM Messages WHERE SearchData LIKE ?"));
            // In capitals because SearchData was stored through toUpper. It matches the 100
            // messages of conversation 777 and no others, as the numbers end at 1000.
            like.addBindValue(QStringLiteral("%БЕСЕДЫ 777%"));
            like.exec();
            int rows = 0;
            while (like.next())
                ++rows;
            benchmark::DoNotOptimize(rows);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kRaw);
}
// Registered without repetitions of its own, and main prints no ratio from it.
BENCHMARK(BM_PlainLike)->Unit(benchmark::kMillisecond);

// Keeps the time of each repetition per benchmark, in milliseconds.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    // With repetitions the library also reports aggregates such as the mean; these are skipped
    // here, or they would count as extra samples in the median. The base class still prints them
    // all.
    void ReportRuns(std::vector<Run> const& a_runs) override
    {
        for (Run const& run : a_runs) {
            // The key is the bare function name, without the suffix for repetitions, so that main
            // can look it up by the name of the function. Dividing by the run's own unit and
            // multiplying by that of milliseconds converts the time: 2,500 microseconds become
            // 2.5.
            if (run.run_type == Run::RT_Iteration)
                times[QString::fromStdString(run.run_name.function_name)].push_back(run.GetAdjustedRealTime()
                    * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond)
                    / benchmark::GetTimeUnitMultiplier(run.time_unit));
        }
        ConsoleReporter::ReportRuns(a_runs);
    }

    // Gives -1 if the benchmark did not run, for instance because a filter left it out. Five
    // values yield the third smallest; an even count yields the upper of the middle two. Sorting
    // works on a copy, so the stored order stays.
    double median(char const* a_name) const
    {
        std::vector<double> values = times.value(QString::fromLatin1(a_name));
        if (values.empty())
            return -1;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    double slowest(char const* a_name) const
    {
        std::vector<double> const values = times.value(QString::fromLatin1(a_name));
        return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
    }

    QMap<QString, std::vector<double>> times;
};

// Prints nothing unless both benchmarks have results, so a filtered run stays quiet; the test on
// the baseline also prevents a division by zero.
void printRatio(CRatioReporter const& a_reporter, char const* a_figure, char const* a_ours, char const* a_baseline,
    double a_goal, QByteArray const& a_load)
{
    double const ours = a_reporter.median(a_ours);
    double const baseline = a_reporter.median(a_baseline);
    if (ours < 0 || baseline <= 0)
        return;
    std::printf("%s: back end %.1f ms, raw %.1f ms, ratio %.2f (goal at most %.0f); load %s\n", a_figure, ours,
        baseline, ours / baseline, a_goal, a_load.constData());
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows; anything left over ends the program before a
    // benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Taken before the runs, since the benchmarks themselves raise the load; the printed line
    // shows it from before to after.
    QByteArray const load = loadAverages().toLatin1();
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    QByteArray const loadAfter = load + " to " + loadAverages().toLatin1();
    printRatio(reporter, "burst of 10,000, medians", "BM_BurstBackEnd", "BM_BurstRaw", kBurstRatioGoal, loadAfter);
    // The time goal is set against the slowest repetition, not the median, so one slow burst
    // shows.
    if (double const slowest = reporter.slowest("BM_BurstBackEnd"); slowest >= 0)
        std::printf("burst of 10,000, slowest of the back end: %.1f ms (goal under %.0f ms)\n", slowest, kBurstGoalMs);
    printRatio(reporter, "listing, medians", "BM_ListingBackEnd", "BM_ListingRaw", kListingRatioGoal, loadAfter);
    // The goals are printed for the reader and not enforced: a missed one does not change the exit
    // code.
    return 0;
}
