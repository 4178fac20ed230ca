#pragma once

#include "support/fakes/fake_application.h"
#include "support/fakes/fake_kernel.h"
#include "support/fakes/memory_settings.h"
#include "support/fakes/null_contactlist.h"
#include "support/fakes/null_services.h"
#include "support/fakes/recording_gui_core.h"

#include <QGraphicsScene>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace NContactList {
class CModel;
}

class CListAccount;
class CListZylContact;

// A protocol contact of one Zyl contact, with the uin and status the test
// gives; it counts the information requests it receives.
class CListContact : public CNullContact
{
public:
    QString uin() const override { return m_uin; }
    ContactStatus status() const override { return m_status; }
    Ptr<IZylContact> zylContact() override;
    Ptr<IZylContact> zylContact() const override;
    void requestInfo() override { ++infoRequests; }
    Ptr<defer::defer_base> detach() override;
    QIcon* protocolIcon() override { return m_icon.isNull() ? nullptr : &m_icon; }

    QString m_uin;
    QIcon m_icon;
    ContactStatus m_status = ContactStatus::Offline;
    CListZylContact* m_zylContact = nullptr;
    int infoRequests = 0;
};

// A group of the fixture's account.
class CListGroup : public CNullZylContactGroup
{
public:
    QString caption() const override { return m_caption; }
    bool isInContactList() const override { return m_inList; }
    bool isIncoming() override { return m_incoming; }
    bool isUserGroup() const override { return m_user; }
    Ptr<IIterator<IZylContact>> zylContactsIterator() override;
    Ptr<IZylAccount> zylAccount() override;
    Ptr<IZylAccount> zylAccount() const override;
    int zylContactsCount() const override { return int(m_zylContacts.size()); }
    Ptr<defer::defer_base> setCaption(QString const& a_caption) override;
    Ptr<defer::defer_base> remove() override;

    QString m_caption;
    bool m_inList = true;
    bool m_incoming = false;
    bool m_user = true;
    QList<CListZylContact*> m_zylContacts;
    CListAccount* m_account = nullptr;
};

// A merged contact with the state the test sets.
class CListZylContact : public CNullZylContact
{
public:
    QString caption() const override { return m_caption; }
    ContactStatus status() const override { return m_status; }
    int statusIcon() const override { return m_statusIcon; }
    QString statusTextHeader() const override { return m_statusHeader; }
    QString statusText() const override { return m_statusText; }
    QString avatar() const override { return m_avatar; }
    bool hasNewMessages() const override { return m_newMessages; }
    bool isInContactList() const override { return m_inList; }
    Ptr<IZylAccount> zylAccount() override;
    Ptr<IIterator<IZylContactGroup>> groups() override;
    Ptr<IIterator<IContact>> contactsIterator() override;
    // The first protocol contact, null without any.
    using CNullZylContact::defaultChild;
    Ptr<ITalker> defaultChild(bool) override;
    Ptr<defer::defer_base> setCaption(QString const& a_caption) override;
    Ptr<defer::defer_base> remove() override;
    Ptr<defer::defer_base> move(Ptr<IZylContactGroup> const& a_from, Ptr<IZylContactGroup> const& a_to) override;
    Ptr<defer::defer_base> merge(Ptr<IZylContact> const& a_other, Ptr<IZylContactGroup> const& a_group) override;

    QString m_caption;
    ContactStatus m_status = ContactStatus::Offline;
    int m_statusIcon = -1;
    QString m_statusHeader;
    QString m_statusText;
    QString m_avatar;
    bool m_newMessages = false;
    bool m_inList = true;
    QList<CListGroup*> m_groups;
    QList<CListContact*> m_contacts;
    CListAccount* m_account = nullptr;
};

// The Zyl account over the fixture's groups and merged contacts.
class CListAccount : public CNullZylAccount
{
public:
    QString caption() const override { return QStringLiteral("me"); }
    Ptr<IZylCore> core() override { return m_core; }
    Ptr<IZylCore const> core() const override { return m_core; }
    Ptr<IIterator<IZylContactGroup>> groupsIterator(bool a_all) override;
    Ptr<IZylContactGroup> incomGroup() override { return m_incoming; }
    Ptr<IZylContactGroup> nullGroup() override { return m_nullGroup; }
    Ptr<IIterator<IZylContact>> zylContacts() override;
    // A user group named by the caption, or "Новая группа" for an empty one.
    Ptr<IZylContactGroup> createNewGroup(QString const& a_caption) override;
    // None: the window's tool bar walks them.
    Ptr<IIterator<IAccount>> accountsIterator() override;

    // A kernel operation that a command started, with its arguments.
    struct Call
    {
        QString operation;
        Ptr<ISmartObject> subject;
        QList<Ptr<ISmartObject>> arguments;
        QString text;
    };
    // Records the call and answers nextResult, or a success without one.
    Ptr<defer::defer_base> record(Call a_call);

    std::vector<Call> calls;
    Ptr<defer::defer_base> nextResult;
    Ptr<IZylCore> m_core;
    QList<CListGroup*> m_groups;
    CListGroup* m_incoming = nullptr;
    CListGroup* m_nullGroup = nullptr;
    QList<CListZylContact*> m_zylContacts;
    QList<Ptr<CListGroup>> m_created;
};

// Avatars in the temporary home's avatars folder.
class CListPaths : public CNullImagePathResolver
{
public:
    QString avatar(QString const& a_name, bool) const override;
    QString statusIconPath(int a_status) const override;
    // The program's own pictures, from the source tree.
    QString guiPixmapPath(QString const& a_name) const override;

    QString home;
};

// A kernel core whose path resolver is the fixture's.
class CListCore : public CFakeZylCore
{
public:
    using CFakeZylCore::CFakeZylCore;
    Ptr<IImagePathResolver const> imagePathResolver() const override { return paths; }

    Ptr<IImagePathResolver const> paths;
};

// A recording GUI core that colours statuses as the program's does.
class CStatusColourGuiCore : public CRecordingGuiCore
{
public:
    using CRecordingGuiCore::CRecordingGuiCore;
    QColor colorByStatus(ContactStatus a_status) override;
    QString truncateString(QString const& a_text, QFont const& a_font, int a_width) override;
    int stringWidth(QString const& a_text, QFont const& a_font) override;
    void sendFilesTo(Ptr<IZylContact> const& a_contact, QStringList a_files) override;
    void openAuthorizationRequestWindow(Ptr<IZylContact> const& a_contact) override;

    QList<QPair<Ptr<IZylContact>, QStringList>> sentFiles;
    QList<Ptr<IZylContact>> authorizationRequests;
};

// The application, kernel core and GUI core, a contact-list plug-in that
// gives the model its core and tags, a scene, and one Zyl account with the
// incoming and the no-group group. The test adds groups and merged
// contacts, changes them and tells the model through the objects' signals.
class CContactListWorld
{
public:
    CContactListWorld();
    ~CContactListWorld();

    CListGroup* addGroup(QString const& a_caption);
    // A merged contact in the groups, with one protocol contact per uin.
    CListZylContact* addZylContact(QString const& a_caption, ContactStatus a_status, QList<CListGroup*> const& a_groups,
        QStringList const& a_uins = {});
    // Removes the merged contact from one group.
    void leaveGroup(CListZylContact* a_zylContact, CListGroup* a_group);

    std::unique_ptr<NContactList::CModel> makeModel();
    // The model shows the groups, each entry in: a list opened on many
    // contacts gets them from its groups' passes, a slice a turn.
    static void showGroups(NContactList::CModel& a_model);
    // A model that shows the groups, with the given group open.
    std::unique_ptr<NContactList::CModel> makeGroupsModel(CListGroup* a_open);
    // A settings plug-in with the program's defaults, for the layout's
    // settings; without one the layout falls back to one column.
    void useSettings();

    // The kernel's signals: queued at the model, so the test lets the event
    // loop run afterwards.
    static void propertiesChanged(ISmartObject* a_object);
    static void childrenChanged(ISmartObject* a_object);
    static void processQueuedSignals();

    Ptr<CFakeApplication> application;
    Ptr<CListCore> core;
    Ptr<CNullPluginManager> manager;
    Ptr<CStatusColourGuiCore> gui;
    Ptr<CListPaths> paths;
    Ptr<IPlugin> plugin;
    Ptr<CListAccount> account;
    Ptr<CMemorySettingsPlugin> settings;
    QTemporaryDir home;
    QGraphicsScene scene;

private:
    CListGroup* makeGroup(QString const& a_caption);

    // Every kernel object of the fixture; they point at each other plainly.
    QList<Ptr<ISmartObject>> m_objects;
};
