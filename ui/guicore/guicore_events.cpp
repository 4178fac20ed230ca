/*
 * Turns messages, notifications, requests and account changes into sounds, tray blinking, pop-ups
 * and refreshed icons. An incoming message that m_announcements admits is announced, and is added
 * to the message window last. Pop-ups go through showPopup into m_popupPool, and their beforeClose
 * signal takes them out again through onPopupClose. Warnings carry their texts as properties, so
 * that a later call can find them in the pool and close them. Authorization requests and incoming
 * files go to m_requestDesk, which limits how many are open; other requests are shown directly or
 * ignored.
 */
#include <zyl/guicore/guicore.h>

#include "blinktrayicon.h"
#include "requestdesk.h"
#include <weftline/logger/log.h>
#include <weftline/notification/notification_event.h>
#include <weftline/reference/asserter.h>
#include <weftline/sequence/notification_interfaces.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/icontactlistplugin.h>
#include <zyl/gui/imessagewindowplugin.h>
#include <zyl/gui/isoundcore.h>
#include <zyl/kernel/irequest.h>
#include <zyl/popup/messagepopup.h>
#include <zyl/popup/popupwindowspool.h>
#include <zyl/popup/requestpopup.h>
#include <zyl/popup/warningpopup.h>
#include <zyl/protocol/iconnectionrequest.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

namespace {

QString const kGuiCoreNewMessageSound = QStringLiteral("newmessage");

// The external notifier's title and icon: the sender's, or its Zyl
// contact's when it has one.
struct GuiCoreNotice
{
    QString title;
    QString icon;
};

// The message must not be null. A sender that is no IContact leaves both fields empty, so the
// notice then carries the message text alone.
GuiCoreNotice externalNotice(Ptr<IMessage> const& a_message, Ptr<IImagePathResolver const> const& a_paths)
{
    GuiCoreNotice notice;
    Ptr<IContact> const sender = dyn_cast<IContact>(a_message->from());
    if (!sender)
        return notice;
    QString avatar = sender->avatar();
    notice.title = sender->caption();
    // Caption and avatar are replaced together, so the title and the picture describe the same
    // contact.
    if (Ptr<IZylContact> const zylContact = sender->zylContact()) {
        notice.title = zylContact->caption();
        avatar = zylContact->avatar();
    }
    // Without a resolver the icon path stays empty, but the title is still returned.
    if (a_paths)
        notice.icon = a_paths->avatar(avatar, true);
    return notice;
}

} // namespace

void CGuiCore::onMessageCreated(MessagePtr a_message)
{
    if (!a_message)
        return;
    Ptr<IMessageWindowPlugin> const window = messageWindowPlugin();
    Ptr<ITalker> const talker = a_message->from();
    // The order of the tests matters: admit() is asked for incoming messages with a known talker,
    // so outgoing ones never reach it. A message without a talker is announced unasked. A refused
    // message loses its sound, blinking and pop-up, but still reaches the window below.
    if (a_message->isIncoming() && (!talker || m_announcements.admit(talker->id()))) {
        m_soundCore->playSound(kGuiCoreNewMessageSound, false);
        if (Ptr<IContact> const sender = dyn_cast<IContact>(talker)) {
            Ptr<IZylContact> const zylContact = sender->zylContact();
            if (zylContact)
                m_pBlinkIcon->addSender(zylContact);
            // The pop-up is left out when the active window already shows this contact. A window
            // that shows the contact but is not active still gets one, and so does an active
            // window that shows someone else.
            if (window && !(window->currentZylContact() == zylContact && window->isActiveWindow()))
                popupMessage(a_message);
        }
    }
    // Outgoing and refused messages arrive here too. Adding comes last, so the test above sees the
    // window as it was before this message.
    if (window)
        window->addMessage(a_message);
}

// Shows a message through the external notifier or the built-in pop-up. Without a settings plug-in
// both checks are skipped and the built-in pop-up is used.
void CGuiCore::popupMessage(Ptr<IMessage> a_message)
{
    Ptr<ISettingsPlugin> const settings = settingsPlugin();
    if (settings) {
        QVariant const notice
            = settings->setting(NSettings::NNotification::newMessageNotification, NSettings::NNotification::groupName);
        // A setting with no valid value counts as switched on; a valid false is needed to stop the
        // notice.
        if (notice.isValid() && !notice.toBool())
            return;
        if (settings
                ->sharedSetting(NSettings::NNotifyPlugin::useExternalNotifyEngine, NSettings::NNotifyPlugin::groupName)
                .toBool()) {
            // A null message is accepted here and produces a sample notice, so it has to be caught
            // before externalNotice dereferences it.
            if (!a_message) {
                emit notify(QStringLiteral("Test caption"), QStringLiteral("test text"), QString());
                return;
            }
            GuiCoreNotice const notice = externalNotice(a_message, imagePathResolver());
            emit notify(notice.title, a_message->text(), notice.icon);
            return;
        }
    }
    // One pop-up is made at first need and then reused: a new message is set on it rather than
    // opening another.
    if (!m_messagePopup)
        m_messagePopup = new CMessagePopup(_this_ptr<IGuiCore>(this));
    m_messagePopup->setNewMessage(a_message);
    showPopup(m_messagePopup);
}

namespace {

// The property of a warning pop-up that names what it shows.
char const kWarningKey[] = "zylWarning";
// The property of a warning pop-up that names what it is about.
char const kWarningAboutKey[] = "zylWarningAbout";

// The line break keeps different pairs apart: "ab" with "c" and "a" with "bc" would both join to
// "abc" without it.
QString warningKey(QString const& a_subject, QString const& a_message)
{
    return a_subject + QLatin1Char('\n') + a_message;
}

} // namespace

// An empty subject of concern means that this warning closes no earlier one.
void CGuiCore::popupWarning(QString const& a_subject, QString const& a_message)
{
    popupWarningAbout(QString(), a_subject, a_message);
}

void CGuiCore::popupWarningAbout(QString const& a_about, QString const& a_subject, QString const& a_message)
{
    // One account's warnings after an outage would stack up; the newest
    // says where it stands.
    if (!a_about.isEmpty()) {
        // popups() returns a list by value, so a pop-up that leaves the pool while it closes does
        // not disturb this loop. Pop-ups without the property read as an empty string, which
        // cannot equal the non-empty a_about.
        for (CPopupWindow* const popup : popups()) {
            if (popup->property(kWarningAboutKey).toString() == a_about)
                popup->close();
        }
    }
    auto* const popup = new CWarningPopup(_this_ptr<IGuiCore>(this));
    popup->setWarning(a_subject, a_message);
    // Both properties are set before the pop-up enters the pool, where withdrawWarning and later
    // warnings look for them.
    popup->setProperty(kWarningKey, warningKey(a_subject, a_message));
    popup->setProperty(kWarningAboutKey, a_about);
    showPopup(popup);
}

// Closes the warnings made from exactly these two texts; a text that differs in one character
// finds nothing. The key holds at least a line break, so pop-ups without the property never match.
void CGuiCore::withdrawWarning(QString const& a_subject, QString const& a_message)
{
    QString const key = warningKey(a_subject, a_message);
    for (CPopupWindow* const popup : popups()) {
        if (popup->property(kWarningKey).toString() == key)
            popup->close();
    }
}

// The phase is not looked at: a notification raises a warning in whichever phase it arrives.
void CGuiCore::handleNotification(INotification const* a_notification, ENotificationPhase)
{
    if (a_notification)
        popupWarning(notification::displayHeader(a_notification->caption()), a_notification->message());
}

// Also used by the request desk for its own pop-ups. The pointer must not be null.
void CGuiCore::showPopup(CPopupWindow* a_popup)
{
    ZYL_ASSERT(a_popup);
    // The message pop-up comes back for every notice: connected once.
    disconnect(a_popup, &CPopupWindow::beforeClose, this, &CGuiCore::onPopupClose);
    ZYL_ASSERT(connect(a_popup, &CPopupWindow::beforeClose, this, &CGuiCore::onPopupClose));
    m_popupPool->addPopup(a_popup);
}

void CGuiCore::onPopupClose(CPopupWindow* a_popup)
{
    m_popupPool->removePopup(a_popup);
}

QList<CPopupWindow*> CGuiCore::popups() const
{
    return m_popupPool->popups();
}

void CGuiCore::onRequest(Ptr<IRequest> a_request)
{
    if (!a_request)
        return;
    IConnectionRequest* const request = a_request->request();
    ZYL_ASSERT(request);
    // Each case returns, so the ignore() after the switch is reached just by types that have no
    // case here.
    switch (request->type()) {
    case IConnectionRequest::Authorization:
    case IConnectionRequest::IncomingFiles:
        // On false the desk has already answered the request, so it must not be ignored or
        // rejected a second time here.
        if (!m_requestDesk->offer(a_request)) {
            LOG_DEBUG << L"Too many requests wait for an answer; one more is turned away";
        }
        return;
    // Shown at once, outside the limits that the desk sets.
    case IConnectionRequest::OutgoingFiles:
        showRequest(a_request);
        return;
    case IConnectionRequest::NewMail: {
        Ptr<ISettingsPlugin> const settings = settingsPlugin();
        // Without a settings plug-in the value stays invalid, which counts as switched on, as for
        // new messages.
        QVariant const shown = settings
            ? settings->setting(NSettings::NNotification::showMailNotification, NSettings::NNotification::groupName)
            : QVariant();
        // Left unanswered when switched off.
        if (!shown.isValid() || shown.toBool())
            showRequest(a_request);
        return;
    }
    }
    a_request->ignore();
}

void CGuiCore::showRequest(Ptr<IRequest> const& a_request)
{
    if (!a_request)
        return;
    // create() may give no pop-up for a request; then nothing is shown.
    if (CPopupWindow* const popup = CRequestPopup::create(a_request, _this_ptr<IGuiCore>(this)))
        showPopup(popup);
}

void CGuiCore::onAutorizeContact(ContactPtr a_contact, bool a_accepted)
{
    if (a_contact)
        a_contact->autorize(a_accepted);
}

void CGuiCore::onZylAccountActivated(ZylAccountPtr a_account)
{
    if (!a_account)
        return;
    // An account activated again is still followed once.
    disconnect(a_account->getQObject(), SIGNAL(updateProperties()), this, SLOT(onZylAccountUpdateProperties()));
    ZYL_ASSERT(
        connect(a_account->getQObject(), SIGNAL(updateProperties()), this, SLOT(onZylAccountUpdateProperties())));
    // Called directly once, so the icons match the new account without waiting for its first
    // signal.
    onZylAccountUpdateProperties();
}

void CGuiCore::onZylAccountDeactivated(ZylAccountPtr a_account)
{
    if (a_account)
        disconnect(a_account->getQObject(), SIGNAL(updateProperties()), this, SLOT(onZylAccountUpdateProperties()));
}

// Refreshes the application's icon together with those of the widgets registered through
// setupPalette.
void CGuiCore::onZylAccountUpdateProperties()
{
    application()->changeIcon();
    changeWidgetsIcon();
}
