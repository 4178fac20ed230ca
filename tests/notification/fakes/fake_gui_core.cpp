/*
 * Keeps pop-ups in memory instead of showing them, each stamped with the phase being handled, so
 * that a test can tell deliveries of different phases apart.
 */
#include "fake_gui_core.h"

void CFakeGuiCore::popupWarning(QString const& a_title, QString const& a_text)
{
    m_popups.push_back({ a_title, a_text, m_phase });
}

void CFakeGuiCore::handleNotification(INotification const* a_notification, ENotificationPhase a_phase)
{
    m_phase = a_phase;
    popupWarning(a_notification->caption(), a_notification->message());
    // Back to the default, so a later pop-up raised outside a delivery is recorded as
    // EventLoopPhase.
    m_phase = EventLoopPhase;
}

std::vector<CFakeGuiCore::Popup> CFakeGuiCore::takePopups()
{
    std::vector<Popup> result;
    result.swap(m_popups);
    return result;
}

CFakeZylApplication::CFakeZylApplication(Ptr<IGuiCore> const& a_guiCore)
    : m_guiCore(a_guiCore)
{
}

Ptr<IGuiCore> CFakeZylApplication::guiCore() const
{
    return m_guiCore;
}
