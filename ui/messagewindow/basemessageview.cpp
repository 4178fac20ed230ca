/*
 * Keeps the messages on display sorted by creation time and finds the application objects behind a
 * plug-in. insertMessage files a message by its date and returns the position it follows, while a
 * set of the same messages turns repeats away before the list is touched. The list, the set and
 * the id counter describe one state, so clearMessages resets all three together.
 */
#include "basemessageview.h"

#include "datetext.h"
#include <weftline/logger/log.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/iplugin.h>

CBaseMessageView::CBaseMessageView(Ptr<IPlugin> const& a_plugin)
    : CopyLogger(a_plugin ? dynamic_cast<IObjectWithLogger const*>(a_plugin.get()) : nullptr)
{
    // Every link of this chain may be null, and a null one leaves the members after it null too.
    Ptr<IZylCore> const core = a_plugin ? a_plugin->core() : Ptr<IZylCore>();
    Ptr<IZylApplication> const application = core ? core->application() : Ptr<IZylApplication>();
    m_gui = application ? application->guiCore() : Ptr<IGuiCore>();
    m_application = m_gui ? m_gui->application() : Ptr<IZylApplication>();
    m_core = m_application ? m_application->zylCore() : Ptr<IZylCore>();
    tags()->set_tag(L"object", L"BaseMessageView");
}

CBaseMessageView::~CBaseMessageView() = default;

int CBaseMessageView::insertMessage(Ptr<IMessage> const& a_message)
{
    if (m_shownMessages.contains(a_message))
        return -2;
    m_shownMessages.insert(a_message);
    QDateTime const created = a_message->createdDate();
    int after = m_messages.size() - 1;
    // The scan starts at the newest end and stops at an equal date, so messages of the same moment
    // keep their order of arrival. With 10:00 and 10:05 shown, a message of 10:03 ends at index 0
    // and goes in at 1.
    while (after >= 0 && created < m_messages.at(after).second->createdDate())
        --after;
    int const id = ++m_lastId;
    m_messages.insert(after + 1, qMakePair(id, a_message));
    LOG_TRACE << L"Добавляем во viewху новое сообщение " << a_message->text().toStdWString() << L" "
              << created.toString().toStdWString() << L" Инедтификатор сообщения=" << id
              << L" Вставить после сообщения c id=" << after;
    return after;
}

void CBaseMessageView::clearMessages()
{
    m_messages.clear();
    m_shownMessages.clear();
    m_lastId = 0;
}

QString CBaseMessageView::dateFormat(QDateTime const& a_time)
{
    return messageDateText(a_time, false);
}
