/*
 * Tests how the anti-spam plug-in reads, describes and draws its tasks, without a real kernel. The
 * fixture puts the plug-in on a manager whose settings live in memory; storeTasks() fills the list
 * and scriptDraws() replaces chance with fixed numbers, so each drawn task is known in advance.
 * The captured log tells an empty list, which is normal, from a list without a valid task, which
 * is an error.
 */
#include "antispamplugin.h"
#include "support/fakes/memory_settings.h"
#include "support/fakes/null_kernel.h"
#include "support/fakes/null_services.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A plug-in manager whose settings plug-in keeps its values in memory.
class CTaskPluginManager : public CNullPluginManager
{
public:
    using CNullPluginManager::CNullPluginManager;
    Ptr<ISettingsPlugin> settings() override { return store; }

    // Set after the manager exists, because the settings plug-in is itself made with the manager.
    Ptr<ISettingsPlugin> store;
};

// The anti-spam plug-in under a null kernel, its "questions" and its random
// draws set by each test.
class AntiSpamTasksTest : public testing::Test
{
protected:
    AntiSpamTasksTest()
    {
        manager->store = _new_ptr<ISettingsPlugin>(new CMemorySettingsPlugin(manager));
        // Drops records left by earlier tests, which would upset the exact comparisons of the log.
        logRecords().take();
    }
    // The plug-in goes first, since its random source points into this fixture. Then the manager
    // lets go of the settings, and the posted deletions are carried out before the next test
    // starts.
    ~AntiSpamTasksTest() override
    {
        plugin = nullptr;
        manager->store = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void storeTasks(QStringList const& a_tasks)
    {
        QVariantList list;
        for (QString const& task : a_tasks)
            list.append(task);
        manager->store->setSetting(NSettings::NSecurity::zylQuestionsList, list, NSettings::NSecurity::groupName);
    }
    // The draws answer these, in order, and fail the test when they run out.
    void scriptDraws(std::deque<quint32> a_draws)
    {
        m_draws = std::move(a_draws);
        // The source reads m_draws through the fixture, so a later scriptDraws() call starts a
        // fresh row of numbers.
        plugin->setRandomSource([this]() -> quint32 {
            if (m_draws.empty()) {
                ADD_FAILURE() << "one draw too many";
                // ADD_FAILURE() does not stop the test, so a number must still be returned.
                return 0;
            }
            quint32 const draw = m_draws.front();
            m_draws.pop_front();
            return draw;
        });
    }
    std::size_t drawsLeft() const { return m_draws.size(); }

    // Members are built in this order, and each of these three needs the one before it.
    Ptr<CNullZylCore> core = _new_ptr(new CNullZylCore);
    Ptr<CTaskPluginManager> manager = _new_ptr(new CTaskPluginManager(core));
    Ptr<NAntiSpam::CAntiSpamPlugin> plugin = _new_ptr(new NAntiSpam::CAntiSpamPlugin(manager));

private:
    std::deque<quint32> m_draws;
};

QString const kTwoPlusTwo = QStringLiteral(R"({"question": "2+2", "answer": "четыре два"})");

TEST_F(AntiSpamTasksTest, ASimpleQuestionIsAnEditableTaskWithItsKeysInOrder)
{
    QString const text = plugin->makeSimpleQuestion(QStringLiteral("2+2"), QStringLiteral("4"));
    EXPECT_EQ(R"({"answer":"4","question":"2+2","script":false})", text);
    EXPECT_TRUE(plugin->isEditable(text));
    EXPECT_EQ("2+2", plugin->description(text));
    EXPECT_EQ("4", plugin->answer(text));
}

TEST_F(AntiSpamTasksTest, TheTableShowsEachTaskAsItsKeysSay)
{
    struct Case
    {
        char const* task;
        char const* description;
        char const* answer;
        bool editable;
    };
    // A description replaces the question in the table and leaves the answer column empty. A task
    // is editable when it has a question that is not empty and is no script; a number as answer is
    // shown as text, 7 as "7", and an unknown key does no harm.
    Case const cases[] = {
        { R"({"question":"q","answer":"a","description":"d"})", "d", "", true },
        { R"({"question":"q","answer":"a","script":true})", "q", "a", false },
        { R"({"question":"","answer":"a","description":"d"})", "d", "", false },
        { R"({"answer":"a"})", "", "a", false },
        { R"({"question":"q","answer":7,"extra":[1]})", "q", "7", true },
        // Texts that are no task: nothing is thrown into the table.
        { "not json", "", "", false },
        { "", "", "", false },
        { R"(["question","answer"])", "", "", false },
        { R"({"question":"q")", "", "", false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.task);
        QString const task = QString::fromUtf8(c.task);
        EXPECT_NO_THROW({
            EXPECT_EQ(QString::fromUtf8(c.description), plugin->description(task));
            EXPECT_EQ(QString::fromUtf8(c.answer), plugin->answer(task));
            EXPECT_EQ(c.editable, plugin->isEditable(task));
        });
    }
}

TEST_F(AntiSpamTasksTest, TheBuiltInTaskTakesFourDrawsInOrder)
{
    // Four equal draws give different terms: the results fit remainders by 10, 8, 5 and 3, so 17
    // becomes 7, 1, 2 and 2, with the sum 12.
    scriptDraws({ 17, 17, 17, 17 });
    NAntiSpam::QuestionAndAnswer const task = plugin->getTask();
    EXPECT_EQ("Вычислить 7 + 1 + 2 + 2 (в ответе должно получиться число)", task.first);
    EXPECT_EQ("12", task.second);

    // Different numbers show which draw feeds which term: 9, 15, 4 and 5 give 9, 7, 4 and 2.
    scriptDraws({ 9, 15, 4, 5 });
    EXPECT_EQ("Вычислить 9 + 7 + 4 + 2 (в ответе должно получиться число)", plugin->defTask().first);
    // Set again because each call of defTask() uses up four draws; the sum is 22.
    scriptDraws({ 9, 15, 4, 5 });
    EXPECT_EQ("22", plugin->defTask().second);
    EXPECT_TRUE(logRecords().take(mlog::LL_ERROR).empty()) << "an empty list is no error";
}

TEST_F(AntiSpamTasksTest, AStoredTaskIsDrawnByIndexAndInvalidOnesAreSkipped)
{
    // With three entries the index is the draw's remainder by 3.
    storeTasks({ QStringLiteral("not json"), QStringLiteral(R"({"question":"no answer"})"), kTwoPlusTwo });
    // 3 and 4 hit the invalid entries 0 and 1, 5 the valid entry 2.
    scriptDraws({ 3, 4, 5 });
    EXPECT_EQ((NAntiSpam::QuestionAndAnswer { "2+2", "четыре два" }), plugin->getTask());
    // The search stops at the first valid task.
    EXPECT_EQ(0u, drawsLeft());
}

TEST_F(AntiSpamTasksTest, FiveInvalidDrawsFallBackToTheBuiltInTaskWithAnError)
{
    storeTasks({ QStringLiteral(R"({"question":"no answer"})") });
    // Five zeros pick the single invalid entry five times; the next four draws make the built-in
    // task, 7 + 1 + 2 + 2. Nine in all, so a sixth try would run out of numbers.
    scriptDraws({ 0, 0, 0, 0, 0, 17, 17, 17, 17 });
    EXPECT_EQ("12", plugin->getTask().second);
    EXPECT_EQ(0u, drawsLeft());
    std::vector<std::wstring> const errors = logRecords().take(mlog::LL_ERROR);
    EXPECT_EQ(std::vector<std::wstring> { L"valid task for antispam not found" }, errors);
}

TEST_F(AntiSpamTasksTest, TheContactListsAreNotProvided)
{
    // Both calls give an empty list even for a null account, and each logs one error.
    EXPECT_TRUE(plugin->spamContacts(Ptr<IZylAccount>()).isEmpty());
    EXPECT_TRUE(plugin->checkContacts(Ptr<IZylAccount>()).isEmpty());
    EXPECT_EQ(
        (std::vector<std::wstring> { L"[NOT IMPLEMENT] ", L"[NOT IMPLEMENT] " }), logRecords().take(mlog::LL_ERROR));
}

} // namespace
