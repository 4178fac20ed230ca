/*
 * Keeps one watching item and one menu action per contact with unread messages, and blinks the
 * tray icon while there are any. addSender and removeSender change both tables together, and
 * visibility is settled later in a queued call. The timer runs only while the icon is wanted.
 */
#include "blinktrayicon.h"

#include "blinkitem.h"
#include <weftline/application/time_seam.h>
#include <weftline/reference/asserter.h>
#include <zyl/controls/zylmenu.h>
#include <zyl/paths/picturereader.h>

#include <QAction>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kBlinkInterval { 700 };

} // namespace

CBlinkTrayIcon::CBlinkTrayIcon(QObject* a_parent, QString const& a_iconFile)
    : QSystemTrayIcon(a_parent)
    , m_menu(std::make_unique<CZylMenu>(nullptr, false))
    , m_icon(paths::readIcon(a_iconFile))
{
    qRegisterMetaType<ZylContactPtr>("ZylContactPtr");
    ZYL_ASSERT(connect(&m_timer, SIGNAL(timeout()), this, SLOT(onBlinkTimer())));
    setContextMenu(m_menu.get());
}

CBlinkTrayIcon::~CBlinkTrayIcon()
{
    // The menu member is destroyed before the base class, which must not be left pointing at it.
    setContextMenu(nullptr);
}

void CBlinkTrayIcon::addSender(Ptr<IZylContact> const& a_contact)
{
    ZYL_ASSERT(a_contact);
    if (!m_items.contains(a_contact)) {
        // An item leaves from inside its own signal: it is deleted once the
        // event loop runs again.
        std::shared_ptr<CBlinkItem> const item(
            new CBlinkItem(this, a_contact), [](CBlinkItem* a_item) { a_item->deleteLater(); });
        ZYL_ASSERT(
            connect(item.get(), SIGNAL(allMessagesReaded(ZylContactPtr)), this, SLOT(removeSender(ZylContactPtr))));
        m_items.insert(a_contact, item);
        QAction* const action = m_menu->addAction(a_contact->caption());
        m_actions.insert(a_contact, action);
        ZYL_ASSERT(connect(action, SIGNAL(triggered(bool)), this, SLOT(onMenuTriggered())));
    }
    queueVisibility();
}

Ptr<IZylContact> CBlinkTrayIcon::anySender() const
{
    return m_items.isEmpty() ? Ptr<IZylContact>() : m_items.constBegin().key();
}

void CBlinkTrayIcon::removeSender(ZylContactPtr a_sender)
{
    auto const item = m_items.find(a_sender);
    if (item != m_items.end()) {
        // The item is deleted later, so it is cut off now to keep it from reporting again in
        // between.
        item.value()->disconnect(this);
        m_items.erase(item);
        QAction* const action = m_actions.take(a_sender);
        m_menu->removeAction(action);
        delete action;
    }
    if (m_items.isEmpty())
        queueVisibility();
}

void CBlinkTrayIcon::queueVisibility()
{
    if (m_visibilityQueued)
        return;
    // Several changes in one turn share a single queued call, which looks at the state as it is
    // then.
    m_visibilityQueued = true;
    QMetaObject::invokeMethod(this, &CBlinkTrayIcon::applyVisibility, Qt::QueuedConnection);
}

void CBlinkTrayIcon::applyVisibility()
{
    m_visibilityQueued = false;
    bool const wanted = !m_items.isEmpty();
    if (wanted == isVisible())
        return;
    if (wanted) {
        // The picture counts as shown, so the first tick swaps to the blank.
        m_iconShown = true;
        setIcon(m_icon);
        setVisible(true);
        m_timer.start(timeSeam::scaled(kBlinkInterval));
    } else {
        hide();
        m_timer.stop();
    }
}

void CBlinkTrayIcon::onBlinkTimer()
{
    setIcon(m_iconShown ? m_blankIcon : m_icon);
    m_iconShown = !m_iconShown;
}

void CBlinkTrayIcon::onMenuTriggered()
{
    auto* const action = qobject_cast<QAction*>(sender());
    // A reverse lookup through the actions; an unknown action yields a null contact and no signal.
    Ptr<IZylContact> const contact = m_actions.key(action);
    if (contact)
        emit contactTriggered(contact);
}
