#pragma once

#include "support/fakes/null_services.h"
#include <weftline/notification/inotification_center.h>
#include <weftline/sequence/notification_interfaces.h>

#include <vector>

// The GUI core as the notifications meet it: records every warning pop-up,
// and as the notification handler shows caption and message, as the real
// one does.
class CFakeGuiCore : public CNullGuiCore, public INotificationHandler
{
public:
    struct Popup
    {
        QString title;
        QString text;
        ENotificationPhase phase;
    };

    void popupWarning(QString const& a_title, QString const& a_text) override;
    void handleNotification(INotification const* a_notification, ENotificationPhase a_phase) override;

    // The pop-ups since the last call, oldest first.
    std::vector<Popup> takePopups();

private:
    std::vector<Popup> m_popups;
    ENotificationPhase m_phase = EventLoopPhase;
};

class CFakeZylApplication : public CNullZylApplication
{
public:
    explicit CFakeZylApplication(Ptr<IGuiCore> const& a_guiCore);

    Ptr<IGuiCore> guiCore() const override;

private:
    Ptr<IGuiCore> m_guiCore;
};
