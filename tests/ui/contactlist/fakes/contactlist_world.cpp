/*
 * Builds a contact list in memory, with an account, groups and contacts, and wires it to fake
 * application services so that a real model can run over it. The world keeps the objects alive in
 * m_objects, while the fakes' lists link them by bare pointers that are wrapped only when
 * iterated. Tests change the fakes' fields directly, which tells the model nothing:
 * propertiesChanged() or childrenChanged() has to follow, then processQueuedSignals() to deliver
 * what was queued.
 */
#include "contactlist_world.h"

#include "model.h"

#include <weftline/plugin/cplugin.h>
#include <weftline/reference/iterator_impl.h>

#include <zyl/controls/truncatestring.h>
#include <zyl/settings/defaultsettings.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>

namespace {
// Copies the fakes into a new list of interface pointers, so an iterator made from it walks a
// snapshot and the fake's own list may change meanwhile.
template <class T, class Fake> QList<Ptr<T>> contactListWorldPtrs(QList<Fake*> const& a_fakes)
{
    QList<Ptr<T>> list;
    for (Fake* const fake : a_fakes)
        list.append(Ptr<T>(fake));
    return list;
}
} // namespace

Ptr<IZylContact> CListContact::zylContact()
{
    return m_zylContact;
}

Ptr<IZylContact> CListContact::zylContact() const
{
    return m_zylContact;
}

Ptr<IIterator<IZylContact>> CListGroup::zylContactsIterator()
{
    return makeIterator<IZylContact>(contactListWorldPtrs<IZylContact>(m_zylContacts));
}

Ptr<IZylAccount> CListGroup::zylAccount()
{
    return m_account;
}

Ptr<IZylAccount> CListGroup::zylAccount() const
{
    return m_account;
}

Ptr<IZylAccount> CListZylContact::zylAccount()
{
    return m_account;
}

Ptr<IIterator<IZylContactGroup>> CListZylContact::groups()
{
    return makeIterator<IZylContactGroup>(contactListWorldPtrs<IZylContactGroup>(m_groups));
}

Ptr<ITalker> CListZylContact::defaultChild(bool)
{
    // A contact added without numbers has no child to offer and answers null.
    return m_contacts.isEmpty() ? Ptr<ITalker>() : Ptr<ITalker>(m_contacts.first());
}

Ptr<IIterator<IContact>> CListZylContact::contactsIterator()
{
    return makeIterator<IContact>(contactListWorldPtrs<IContact>(m_contacts));
}

Ptr<IIterator<IZylContactGroup>> CListAccount::groupsIterator(bool a_all)
{
    // A copy, so that the two special groups are appended to the answer and not to the account's
    // own list. With two groups added, a_all gives four, the special ones last.
    QList<CListGroup*> groups = m_groups;
    if (a_all)
        groups << m_incoming << m_nullGroup;
    return makeIterator<IZylContactGroup>(contactListWorldPtrs<IZylContactGroup>(groups));
}

Ptr<IIterator<IZylContact>> CListAccount::zylContacts()
{
    return makeIterator<IZylContact>(contactListWorldPtrs<IZylContact>(m_zylContacts));
}

Ptr<IIterator<IAccount>> CListAccount::accountsIterator()
{
    // An iterator over nothing rather than null.
    return makeIterator<IAccount>(QList<Ptr<IAccount>>());
}

QString CListPaths::avatar(QString const& a_name, bool) const
{
    return QStringLiteral("%1/.ZYL/avatars/%2.png").arg(home, a_name);
}

QString CListPaths::statusIconPath(int a_status) const
{
    return QStringLiteral("%1/status/%2.png").arg(home).arg(a_status);
}

QString CListPaths::guiPixmapPath(QString const& a_name) const
{
    return QStringLiteral(ZYL_CONTACTLIST_IMAGES) + a_name;
}

QString CStatusColourGuiCore::truncateString(QString const& a_text, QFont const& a_font, int a_width)
{
    return zylTruncateString(a_text, a_font, a_width);
}

int CStatusColourGuiCore::stringWidth(QString const& a_text, QFont const& a_font)
{
    // Five pixels more than the text's advance: 40 gives 45.
    return QFontMetrics(a_font).horizontalAdvance(a_text) + 5;
}

void CStatusColourGuiCore::sendFilesTo(Ptr<IZylContact> const& a_contact, QStringList a_files)
{
    sentFiles.append({ a_contact, a_files });
}

QColor CStatusColourGuiCore::colorByStatus(ContactStatus a_status)
{
    // Several statuses share a colour, so a change from Online to FreeForChat cannot be seen by
    // colour alone, though it may still change the order.
    switch (a_status.value()) {
    case -1:
    case ContactStatus::Unknown:
    case ContactStatus::Offline:
        return QColor(135, 134, 133);
    case ContactStatus::Invisible:
        return QColor(153, 127, 165);
    case ContactStatus::NotAvailable:
    case ContactStatus::DoNotDisturb:
        return QColor(244, 119, 77);
    case ContactStatus::Occupied:
    case ContactStatus::Away:
        return QColor(253, 228, 139);
    case ContactStatus::Online:
    case ContactStatus::FreeForChat:
        return QColor(126, 202, 90);
    }
    // A status not listed above gets a blue that no listed one uses.
    return QColor(0, 0, 255);
}

CContactListWorld::CContactListWorld()
    : application(_new_ptr(new CFakeApplication))
    , core(_new_ptr(new CListCore(application)))
    , manager(_new_ptr(new CNullPluginManager(core)))
    , gui(_new_ptr(new CStatusColourGuiCore(application)))
    , paths(_new_ptr(new CListPaths))
    , account(_new_ptr(new CListAccount))
{
    paths->home = home.path();
    // As the window makes it: hidden entries stay in the scene.
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    // The manager is built from the core, so the core can learn of it only now.
    core->manager = Ptr<IPluginManager>(manager);
    core->paths = paths;
    application->core = core;
    application->gui = gui;
    application->paths = paths;
    plugin = _new_ptr(new CPlugin(manager));
    account->m_core = core;
    // Made with makeGroup(), not addGroup(): these two stay out of m_groups and are returned only
    // by groupsIterator(true).
    account->m_incoming = makeGroup(QStringLiteral("Не в списке"));
    account->m_incoming->m_incoming = true;
    account->m_incoming->m_user = false;
    account->m_nullGroup = makeGroup(QStringLiteral("Без группы"));
    account->m_nullGroup->m_user = false;
}

CContactListWorld::~CContactListWorld()
{
    // The application and the core refer to each other, so the links are cut by hand; otherwise
    // they could keep one another alive after the world is gone.
    m_objects.clear();
    account = nullptr;
    plugin = nullptr;
    application->settingsPlugin = nullptr;
    settings = nullptr;
    application->gui = nullptr;
    application->core = nullptr;
    application->paths = nullptr;
    // Objects given to deleteLater() wait for an event loop that may not run again. Qt deletes
    // them here because the event type is named explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Optional: the world itself gives the application no settings plugin. The defaults are registered
// before the application can see it.
void CContactListWorld::useSettings()
{
    settings = _new_ptr(new CMemorySettingsPlugin(manager));
    NSettings::registerDefaultSettings(settings);
    application->settingsPlugin = settings;
}

CListGroup* CContactListWorld::makeGroup(QString const& a_caption)
{
    auto const group = _new_ptr(new CListGroup);
    group->m_caption = a_caption;
    group->m_account = account.get();
    // Keeps the group alive after this function's own reference ends, so the bare pointer returned
    // is valid as long as the world.
    m_objects.append(group);
    return group.get();
}

CListGroup* CContactListWorld::addGroup(QString const& a_caption)
{
    CListGroup* const group = makeGroup(a_caption);
    account->m_groups.append(group);
    return group;
}

// Links the contact and its groups in both directions. The contacts made from a_uins copy the
// status once; a later change of the parent's m_status does not reach them. A running model hears
// of the addition only through childrenChanged() on the groups.
CListZylContact* CContactListWorld::addZylContact(
    QString const& a_caption, ContactStatus a_status, QList<CListGroup*> const& a_groups, QStringList const& a_uins)
{
    auto const zylContact = _new_ptr(new CListZylContact);
    zylContact->m_caption = a_caption;
    zylContact->m_status = a_status;
    zylContact->m_account = account.get();
    zylContact->m_groups = a_groups;
    for (CListGroup* const group : a_groups)
        group->m_zylContacts.append(zylContact.get());
    for (QString const& uin : a_uins) {
        auto const contact = _new_ptr(new CListContact);
        contact->m_uin = uin;
        contact->m_status = a_status;
        contact->m_zylContact = zylContact.get();
        zylContact->m_contacts.append(contact.get());
        m_objects.append(contact);
    }
    account->m_zylContacts.append(zylContact.get());
    m_objects.append(zylContact);
    return zylContact.get();
}

// Undoes both directions of the link; the contact stays in the account's list.
void CContactListWorld::leaveGroup(CListZylContact* a_zylContact, CListGroup* a_group)
{
    a_zylContact->m_groups.removeAll(a_group);
    a_group->m_zylContacts.removeAll(a_zylContact);
}

// The model works on the world's scene by address, so it has to be destroyed before the world.
std::unique_ptr<NContactList::CModel> CContactListWorld::makeModel()
{
    return std::make_unique<NContactList::CModel>(account, &scene, nullptr, plugin);
}

void CContactListWorld::showGroups(NContactList::CModel& a_model)
{
    a_model.setGroupsVisible(1);
    // 100,000 entries in one group at most.
    int const turns = 100000 / NContactList::kGroupPassSliceMembers + 1;
    for (int turn = 0; turn < turns && a_model.isGroupPassPending(); ++turn)
        QCoreApplication::sendPostedEvents();
}

std::unique_ptr<NContactList::CModel> CContactListWorld::makeGroupsModel(CListGroup* a_open)
{
    auto model = makeModel();
    showGroups(*model);
    // The group's item is looked up only after showGroups() has let the group pass run.
    model->setExpanded(model->item(Ptr<IZylContactGroup>(a_open)), true);
    return model;
}

void CContactListWorld::propertiesChanged(ISmartObject* a_object)
{
    // The slot is found by name at run time: if it is renamed, the call fails with a warning from
    // Qt and not at compile time.
    QMetaObject::invokeMethod(a_object->getQObject(), "updateProperties");
}

void CContactListWorld::childrenChanged(ISmartObject* a_object)
{
    QMetaObject::invokeMethod(a_object->getQObject(), "updateChildren");
}

void CContactListWorld::processQueuedSignals()
{
    QCoreApplication::sendPostedEvents();
    // Takes events posted during the first call, and also timers that are due, so a deferred pass
    // may run here. Where that would disturb a test, sendPostedEvents() alone is the choice.
    QCoreApplication::processEvents();
}
