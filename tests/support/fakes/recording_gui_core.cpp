/*
 * Turns GUI calls into lists that a test reads back. Window requests and the sync indicator go
 * through record() into one list, which keeps their order among themselves; warnings and centred
 * widgets have lists of their own, so the order between lists is lost. The application, the core
 * and the image paths are looked up through the smart-object parent on each call and not cached.
 */
#include "recording_gui_core.h"

#include <weftline/reference/check_cast.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/izylapplication.h>
#include <zyl/controls/workarea.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcore.h>

#include <QWidget>

#include <utility>

CRecordingGuiCore::CRecordingGuiCore(Ptr<IZylApplication> const& a_application)
    : CNullGuiCore(a_application)
{
}

void CRecordingGuiCore::openContactList(Ptr<IZylContact> const& a_contact)
{
    record(QStringLiteral("openContactList"), a_contact);
}
void CRecordingGuiCore::contactListStartSync(QString a_text)
{
    record(QStringLiteral("contactListStartSync"), nullptr, a_text);
}
void CRecordingGuiCore::contactListStopSync()
{
    record(QStringLiteral("contactListStopSync"), nullptr);
}
void CRecordingGuiCore::openMessageWindow(Ptr<IZylContact> const& a_contact)
{
    record(QStringLiteral("openMessageWindow"), a_contact);
}
void CRecordingGuiCore::openSettings(SettingTabs a_tab, bool a_canChange)
{
    // Both values are written as numbers, so a tab of value 2 that may be changed is recorded as
    // "2 1", not "2 true".
    record(QStringLiteral("openSettings"), nullptr, QStringLiteral("%1 %2").arg(a_tab).arg(a_canChange));
}
void CRecordingGuiCore::openHistory(Ptr<IZylContact> const& a_contact)
{
    record(QStringLiteral("openHistory"), a_contact);
}
void CRecordingGuiCore::openInfo(Ptr<IZylContact> const& a_contact)
{
    record(QStringLiteral("openInfo"), a_contact);
}
// Records the same operation name as the other overload; just the subject tells the two apart.
void CRecordingGuiCore::openInfo(Ptr<IContact> const& a_contact)
{
    record(QStringLiteral("openInfo"), a_contact);
}
void CRecordingGuiCore::openAddContact(QString const& a_uin)
{
    record(QStringLiteral("openAddContact"), nullptr, a_uin);
}
void CRecordingGuiCore::login()
{
    record(QStringLiteral("login"), nullptr);
}
void CRecordingGuiCore::addAccount()
{
    record(QStringLiteral("addAccount"), nullptr);
}

void CRecordingGuiCore::popupWarning(QString const& a_subject, QString const& a_message)
{
    m_warnings.emplace_back(a_subject, a_message);
}

void CRecordingGuiCore::moveToCenter(QWidget* a_widget)
{
    // The list holds QPointers, so an entry turns null if its widget is deleted before the test
    // takes it.
    m_centred.append(a_widget);
    // QRect::right() is left + width - 1. In an area from 0 to 1919, a frame 400 wide goes to x =
    // 1919 / 2 - 200 = 759. The frame geometry counts the window's border too.
    QRect const area = NControls::workArea();
    QRect const frame = a_widget->frameGeometry();
    a_widget->move(
        (area.left() + area.right()) / 2 - frame.width() / 2, (area.top() + area.bottom()) / 2 - frame.height() / 2);
}

Ptr<IZylCore> CRecordingGuiCore::zylCore()
{
    // Null when the parent is no application; the caller then gets a null core.
    Ptr<IZylApplication> const owner = application();
    return owner ? owner->zylCore() : nullptr;
}

Ptr<IZylApplication> CRecordingGuiCore::application()
{
    return dyn_cast<IZylApplication>(parent());
}

Ptr<IImagePathResolver const> CRecordingGuiCore::imagePathResolver() const
{
    // application() is not const, hence the cast; it just reads the parent and changes nothing.
    Ptr<IZylApplication> const owner = const_cast<CRecordingGuiCore*>(this)->application();
    return owner ? owner->imagePathResolver() : nullptr;
}

std::vector<CRecordingGuiCore::Request> CRecordingGuiCore::takeRequests()
{
    // Hands over the old list and leaves an empty one, so a request is returned once.
    return std::exchange(m_requests, {});
}

std::vector<QPair<QString, QString>> CRecordingGuiCore::takeWarnings()
{
    return std::exchange(m_warnings, {});
}

QList<QPointer<QWidget>> CRecordingGuiCore::takeCentred()
{
    return std::exchange(m_centred, {});
}

void CRecordingGuiCore::record(QString const& a_operation, Ptr<ISmartObject> const& a_subject, QString const& a_text)
{
    m_requests.push_back({ a_operation, a_subject, a_text });
}
