/*
 * Puts the filter and its settings in place, supplies its questions and makes it forget the open
 * ones by timer. The timer starts in the constructor, while the filter exists only after
 * setupInterconnections(). getTask() draws from the stored list and falls back on the sum made by
 * defTask(). Stored tasks stay JSON texts, which the methods parse anew through makeTask() at each
 * call, and the random choices come from m_random.
 */
#include "antispamplugin.h"

#include "antispamfilter.h"
#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimerEvent>

namespace NAntiSpam {

namespace {

QString const kAntiSpamAuthor = QStringLiteral("Zyl developers");
constexpr int kDefaultMaxAttemps = 5;
// The draws one look-up spends on the stored tasks before it gives up.
constexpr int kTaskDraws = 5;

quint32 drawFromGlobalGenerator()
{
    return QRandomGenerator::global()->generate();
}

} // namespace

CAntiSpamPlugin::CAntiSpamPlugin(Ptr<IPluginManager> const& a_manager)
    : CPlugin(a_manager)
    , m_random(drawFromGlobalGenerator)
{
    tags()->set_tag(L"plugin", L"anti spam");
    LOG_INFO << L"[CONSTUCTOR] ";
    // The interval is scaled once, here: 1200000 ms is 20 minutes, or 1200 ms at a scale of 0.001.
    // A later change of the scale leaves the running timer as it is.
    m_clearTimerId = startTimer(int(timeSeam::scaled(kClearInterval).count()));
}

CAntiSpamPlugin::~CAntiSpamPlugin()
{
    LOG_TRACE << L"[DESTUCTOR] ";
    m_filter = nullptr;
}

bool CAntiSpamPlugin::init()
{
    LOG_INFO << L"[begin] " << L"[INIT] ";
    if (!CPlugin::init())
        return false;
    QString const info = QString::fromLatin1(pluginInfoProperties);
    setPropertyValue(Value_Author, kAntiSpamAuthor, info);
    setPropertyValue(Value_Name, NPluginNames::antiSpam, info);
    LOG_INFO << L"[end] " << L"[INIT] ";
    return true;
}

void CAntiSpamPlugin::setupInterconnections()
{
    LOG_TRACE << L"register settings";
    Ptr<ISettingsPlugin> const store = settings();
    ZYL_ASSERT(store);
    // The settings are registered before the filter enters the pool, because its reject() reads
    // all three.
    store->registerSetting(NSettings::NSecurity::useSecurityQuestion, true, NSettings::NSecurity::groupName);
    store->registerSetting(
        NSettings::NSecurity::acceptMessagesFromMyContactsOnly, false, NSettings::NSecurity::groupName);
    store->registerSetting(
        NSettings::NAntiSpamPlugin::maxAttemps, kDefaultMaxAttemps, NSettings::NAntiSpamPlugin::groupName);

    LOG_TRACE << L"register filters";
    Ptr<IMessagePool> const pool = messageManager();
    ZYL_ASSERT(pool);
    Ptr<CAntiSpamFilter> const filter = _new_ptr(new CAntiSpamFilter(_this_ptr<CAntiSpamPlugin>(this)));
    pool->addIncomingFilter(filter);
    m_filter = filter;
}

void CAntiSpamPlugin::timerEvent(QTimerEvent* a_event)
{
    // The timer can fire before setupInterconnections() has made the filter; there is nothing to
    // clear then.
    if (a_event->timerId() != m_clearTimerId || !m_filter)
        return;
    m_filter->clear();
}

QString CAntiSpamPlugin::description(QString const& a_task) const
{
    Task const task = makeTask(a_task);
    return task.description.isEmpty() ? task.question : task.description;
}

QString CAntiSpamPlugin::answer(QString const& a_task) const
{
    Task const task = makeTask(a_task);
    // Goes together with description(): a task with question "2+2" and answer "4" shows both, but
    // once it has the description "sum" it shows "sum" and an empty answer.
    return task.description.isEmpty() ? task.answer : QString();
}

QString CAntiSpamPlugin::makeSimpleQuestion(QString const& a_question, QString const& a_answer) const
{
    return simpleTaskText(a_question, a_answer);
}

bool CAntiSpamPlugin::isEditable(QString const& a_task) const
{
    Task const task = makeTask(a_task);
    // A text that doesn't parse gives an invalid task and so isn't editable either.
    return task.valid && !task.script;
}

QList<Ptr<IContact>> CAntiSpamPlugin::spamContacts(Ptr<IZylAccount> const&) const
{
    LOG_ERROR << L"[NOT IMPLEMENT] ";
    return {};
}

QList<Ptr<IContact>> CAntiSpamPlugin::checkContacts(Ptr<IZylAccount> const&) const
{
    LOG_ERROR << L"[NOT IMPLEMENT] ";
    return {};
}

Ptr<ISettingsPlugin> CAntiSpamPlugin::settings() const
{
    Ptr<IPluginManager> const manager = pluginManager();
    return manager ? manager->settings() : Ptr<ISettingsPlugin>();
}

QuestionAndAnswer CAntiSpamPlugin::getTask() const
{
    Ptr<ISettingsPlugin> const store = settings();
    QVariantList const tasks = store
        ? store->setting(NSettings::NSecurity::zylQuestionsList, NSettings::NSecurity::groupName).toList()
        : QVariantList();
    // Covers a missing store as well as an empty list, and keeps the remainder below from dividing
    // by zero.
    if (tasks.isEmpty())
        return defTask();
    // The draws are independent and may hit the same task twice, so valid tasks can be missed.
    // With one valid task among four, even draws miss it five times in about 24% of the calls.
    for (int draw = 0; draw < kTaskDraws; ++draw) {
        // The remainder is taken unsigned, which keeps the index within the list: 4294967295 with
        // 3 tasks gives 0, while a signed -1 would give a negative index.
        int const index = int(m_random() % quint32(tasks.size()));
        Task const task = makeTask(tasks.at(index).toString());
        if (task.valid)
            return { task.question, task.answer };
    }
    LOG_ERROR << L"valid task for antispam not found";
    return defTask();
}

QuestionAndAnswer CAntiSpamPlugin::defTask() const
{
    // The sum lies between 0 and 22. One draw per statement fixes the order in which a set source
    // is used: one that returns 13 each time gives 3, 5, 3 and 1, so the answer is "12".
    quint32 const a = m_random() % 10;
    quint32 const b = m_random() % 8;
    quint32 const c = m_random() % 5;
    quint32 const d = m_random() % 3;
    QString const question = QCoreApplication::translate(
        "NAntiSpam::CAntiSpamPlugin", "Вычислить %1 + %2 + %3 + %4 (в ответе должно получиться число)")
                                 .arg(a)
                                 .arg(b)
                                 .arg(c)
                                 .arg(d);
    return { question, QString::number(a + b + c + d) };
}

Task CAntiSpamPlugin::makeTask(QString const& a_text)
{
    // The qualified name reaches the free function; without it this member would call itself
    // without end.
    return NAntiSpam::makeTask(a_text);
}

void CAntiSpamPlugin::setRandomSource(RandomSource a_random)
{
    // Must not be empty: calling an empty std::function throws std::bad_function_call at the next
    // draw.
    m_random = std::move(a_random);
}

} // namespace NAntiSpam
