/*
 * Decides in reject() whether a message is kept back. Outgoing messages, contact list members and
 * the user's own account pass first, then the contact-list-only setting applies, then the
 * question. A sender's first message triggers the question and each later one is taken as an
 * answer, until the sender is accepted into m_notSpam or reaches the limit. Settings, tasks and
 * the message factory are fetched through the weak plug-in link at each use.
 */
#include "antispamfilter.h"

#include <weftline/logger/log.h>
#include <weftline/reference/check_cast.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/imessagefactory.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>

namespace NAntiSpam {

namespace {

char const kFilterTextContext[] = "NAntiSpam::CAntiSpamFilter";

// Only U+0020 goes; other white space counts.
QString normalizedAnswer(QString a_text)
{
    return a_text.remove(QLatin1Char(' ')).toLower();
}

} // namespace

CAntiSpamFilter::CAntiSpamFilter(Ptr<CAntiSpamPlugin> const& a_plugin)
    : m_plugin(a_plugin)
{
}

CAntiSpamFilter::~CAntiSpamFilter() = default;

bool CAntiSpamFilter::reject(Ptr<IMessage> const& a_message)
{
    if (!a_message->isIncoming())
        return false;
    Ptr<ITalker> const sender = a_message->from();
    if (sender->isInContactList())
        return false;
    Ptr<IContact> const contact = check_cast<IContact>(sender);
    Ptr<IAccount> const account = contact->account();
    // A contact without an account can't be compared with it and goes on to the checks.
    if (account && account->uin() == contact->uin())
        return false;

    // Tested before isEnable(), so this setting rejects strangers even with the question switched
    // off, and none of their messages is held.
    if (isOnlyContactList()) {
        LOG_INFO << L"message from non contact list contact rejected";
        return true;
    }
    if (!isEnable())
        return false;

    QString const id = contact->id();
    LOG_INFO << L"spam check for" << id;
    if (isNotSpam(contact)) {
        LOG_TRACE << L"contact " << id << L" isn't spam";
        return false;
    }

    SpamCheckState& state = checkState(contact);
    if (isSpam(state)) {
        LOG_INFO << L"spam contact detected";
        return true;
    }

    if (checkAnswer(state, a_message->text())) {
        LOG_INFO << L"contact " << id << L"answer. It's not spam";
        // Each held message passes the filters again, this filter
        // included, from inside this call: the state must be gone by then.
        QList<Ptr<IMessage>> const held = state.heldMessages;
        // Removes the entry that state refers to, so state must not be used from here on.
        // Acceptance has to precede resend(): a contact not yet in m_notSpam would be asked again
        // and its messages held anew.
        setNotSpam(contact);
        sendAccept(contact);
        if (Ptr<IMessageFactory> const factory = messageFactory()) {
            for (Ptr<IMessage> const& message : held)
                factory->resend(message);
        }
        // The answer itself is rejected too; only the messages in held go on.
        return true;
    }

    state.heldMessages.append(a_message);
    // Read before the increment below, which turns -1 into 0 and so marks the question as asked.
    bool const asking = state.attempts < 0;
    QuestionAndAnswer task;
    if (asking) {
        task = newTask();
        state.expectedAnswer = task.second;
    }
    // The state is done with before the question goes out: sending is the
    // kernel's, and the state must not be relied on across it.
    ++state.attempts;
    if (asking) {
        LOG_INFO << L"send question to " << id << L": " << task.first;
        LOG_TRACE << L"store answer: " << task.second;
        sendQuestion(task.first, contact);
    }
    LOG_INFO << L"temparary block " << id;
    return true;
}

int CAntiSpamFilter::priority() const
{
    return kPriority;
}

void CAntiSpamFilter::clear()
{
    // The counts go too, so a sender over the limit is asked a new question at the next message.
    m_states.clear();
}

bool CAntiSpamFilter::isNotSpam(Ptr<IContact> const& a_contact) const
{
    return m_notSpam.contains(a_contact);
}

void CAntiSpamFilter::setNotSpam(Ptr<IContact> const& a_contact)
{
    m_states.remove(a_contact);
    m_notSpam.insert(a_contact);
}

SpamCheckState& CAntiSpamFilter::checkState(Ptr<IContact> const& a_contact)
{
    // Inserts a fresh state, with attempts at -1, for an unknown contact. The reference holds
    // until setNotSpam() or clear() removes the entry.
    return m_states[a_contact];
}

bool CAntiSpamFilter::isSpam(SpamCheckState const& a_state) const
{
    // With a limit of 5, the question sets attempts to 0 and five wrong answers raise it to 5. The
    // next message is rejected unread and isn't held, even if it has the right answer.
    return a_state.attempts >= maxAttemps();
}

int CAntiSpamFilter::maxAttemps() const
{
    int const stored = setting(NSettings::NAntiSpamPlugin::maxAttemps, NSettings::NAntiSpamPlugin::groupName).toInt();
    // A missing or non-numeric setting reads as 0 and becomes 1. A limit of 0 would make a sender
    // spam as soon as the question was out, before any answer.
    return stored > 0 ? stored : 1;
}

bool CAntiSpamFilter::isOnlyContactList() const
{
    return setting(NSettings::NSecurity::acceptMessagesFromMyContactsOnly, NSettings::NSecurity::groupName).toBool();
}

bool CAntiSpamFilter::isEnable() const
{
    return setting(NSettings::NSecurity::useSecurityQuestion, NSettings::NSecurity::groupName).toBool();
}

bool CAntiSpamFilter::checkAnswer(SpamCheckState const& a_state, QString const& a_text) const
{
    // Before the question the expected answer is still empty, and a first message of nothing but
    // spaces would match it.
    if (a_state.attempts < 0)
        return false;
    QString const expected = normalizedAnswer(a_state.expectedAnswer);
    QString const given = normalizedAnswer(a_text);
    LOG_TRACE << expected << L"==" << given;
    return expected == given;
}

QuestionAndAnswer CAntiSpamFilter::newTask() const
{
    Ptr<CAntiSpamPlugin> const plugin = *m_plugin;
    return plugin ? plugin->getTask() : QuestionAndAnswer();
}

void CAntiSpamFilter::sendQuestion(QString const& a_question, Ptr<IContact> const& a_contact)
{
    // The last arg() binds to the closing text only, so a "%1" inside the question stays as it is.
    QString const text = QCoreApplication::translate(kFilterTextContext, "Антиспам защита ZYL. Ответьте на вопрос:\n")
        + a_question + QCoreApplication::translate(kFilterTextContext, "\nУ Вас %1 попыток").arg(maxAttemps());
    if (Ptr<IMessageFactory> const factory = messageFactory())
        factory->createSimpleOutgoing(a_contact, text);
}

void CAntiSpamFilter::sendAccept(Ptr<IContact> const& a_contact)
{
    QString const text = QCoreApplication::translate(kFilterTextContext,
        "Ответ правильный. Теперь вы можете общаться. Все ваши сообщения будут переданы пользователю");
    if (Ptr<IMessageFactory> const factory = messageFactory())
        factory->createSimpleOutgoing(a_contact, text);
}

QVariant CAntiSpamFilter::setting(QString const& a_key, QString const& a_group) const
{
    Ptr<CAntiSpamPlugin> const plugin = *m_plugin;
    Ptr<ISettingsPlugin> const settings = plugin ? plugin->settings() : Ptr<ISettingsPlugin>();
    // With the plug-in or its settings gone the result is an invalid QVariant, which the callers
    // read as false or 0: both checks are then off.
    return settings ? settings->setting(a_key, a_group) : QVariant();
}

Ptr<IMessageFactory> CAntiSpamFilter::messageFactory() const
{
    Ptr<CAntiSpamPlugin> const plugin = *m_plugin;
    Ptr<IMessagePool> const pool = plugin ? plugin->messageManager() : Ptr<IMessagePool>();
    return pool ? pool->messageFactory() : Ptr<IMessageFactory>();
}

} // namespace NAntiSpam
