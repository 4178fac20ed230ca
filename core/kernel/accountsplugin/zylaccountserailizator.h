#pragma once

#include <weftline/plugin/cobjectwrapper.h>
#include <weftline/serialize/node.h>
#include <weftline/serialize/serialize_type.h>
#include <zyl/kernel/izylaccount.h>

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>

class IAccount;
class IAccountManager;
class IContact;
class ISmartObject;
class IZylContact;
class IZylContactGroup;

namespace NSerialize {
class CSteppedPack;
}

namespace NSettings {
class CSecretCipher;
}

namespace NAccountsPlugins {

class CItemIndex;
class CKeepInStepWalk;
template <class T> struct MarkedObjects;
class IZylAccountController;

// Keeps the contact list of one Zyl account (its protocol accounts, groups,
// Zyl contacts and protocol contacts, and its own card, caption and status)
// as a serialisation tree in step with the live kernel objects, both ways,
// together with the trees of its property files. It never opens a file: the
// account controller places a parsed tree in m_root before load() and
// stores m_root after a save() that reports a change.
class CZylAccountSerailizator : public CObjectWrapper<IZylAccount>
{
public:
    // The kinds of property file, keys of m_propertyRoots.
    enum ObjectType
    {
        ZylAccountObject = 0,
        AccountsObject = 1,
        GroupsObject = 2,
        ZylContactsObject = 3,
        ContactsObject = 4,
    };

    // The cipher seals the secret settings of the local file.
    CZylAccountSerailizator(Ptr<IZylAccount> const& a_zylAccount, NSerialize::SerializeType a_type,
        std::shared_ptr<NSettings::CSecretCipher> a_cipher);
    ~CZylAccountSerailizator() override;
    CZylAccountSerailizator(CZylAccountSerailizator const&) = delete;
    CZylAccountSerailizator& operator=(CZylAccountSerailizator const&) = delete;

    // Not owned: the controller owns the serializer and outlives its calls.
    void init(IZylAccountController* a_controller);
    // The serializer of the other copy of the same list (the local file's
    // and the service's store the same Zyl contacts and contacts): a whole
    // walk's list that comes out as the other tree's holds the other's
    // block, so that the trees kept between saves hold each list once. Not
    // owned; the controller owns both.
    void shareListsWith(CZylAccountSerailizator const* a_other);

    // Loaded, with a fresh empty root: a new profile, or a refused copy.
    void skipLoad();
    // Not loaded and without a tree; the objects read and the ids stay.
    void reset();
    // As reset(), the trees, the list's and the properties', left unfreed to
    // the process's end, which the quit has begun.
    void leaveTreesToProcessEnd();
    // From now on each walk of a save goes unfreed to the process's end as
    // it ends: at the quit's save of a large list its marks, index and
    // picked items would be freed an object at a time only for the process
    // to end.
    void leaveWalksToProcessEnd();
    // Reads m_root into the objects; false when the read ended with an
    // error. Nothing thrown by pointer leaves it. The property trees placed
    // in m_propertyRoots beforehand are read with it, each object's as it is
    // made: what is set on an object amid a stepped load outlives its file.
    bool load();
    // The steps of load(), for a caller that spreads a long list over turns
    // of its thread: each reads at most kSaveSlice objects, or as many as
    // kSaveSliceTime holds. The first starts the load; the trees must not
    // change until the last.
    enum class LoadStep
    {
        More,
        Done,
        Failed,
    };
    LoadStep loadStep();
    // A load begun and not done is dropped; the objects read stay.
    void dropLoad();
    // The long lists a load read keep a node for each item until packed
    // into one block each, as the walks leave them: up to a_items items a
    // step, or as many as kKeptPackTime holds, from the load's end on, so
    // that they are whole before the list is painted; true once none is
    // left. A walk, a load or a reset drops what is left.
    bool packKeptStep(size_t a_items);
    // Brings m_root in line with the objects; true when it changed.
    bool save();
    // The sections of a save, for a caller that spreads them over turns of its
    // thread: the accounts, the groups, the Zyl contacts, the contacts, and
    // the account's own card, caption and status.
    static constexpr int kSaveSections = 5;
    // A section's walk of a long list goes this many objects a step, or as
    // many as this time holds: beside a keystroke's own slice of the list's
    // filter, a turn stays within a frame.
    static constexpr size_t kSaveSlice = 2000;
    static constexpr std::chrono::milliseconds kSaveSliceTime { 4 };
    // An item of a kept list costs a copy of its bytes to pack, far less
    // than a walk's: a step of a few thousand each took a turn between the
    // server's packets, and the lists were still whole nodes when the
    // returning user's list painted. A step stays within a frame.
    static constexpr size_t kKeptPackSlice = 16 * kSaveSlice;
    static constexpr std::chrono::milliseconds kKeptPackTime { 16 };
    struct SectionStep
    {
        bool done = true;
        // The section changed m_root; told by the step that ends it.
        bool changed = false;
    };
    // One step of a section of save(): a section's first step starts it, the next
    // ones go on with it until one is done.
    SectionStep saveSectionStep(int a_section);
    // A section, or a kind's properties, begun and not done is dropped: the
    // next step starts afresh.
    void dropSectionStep();
    // True once after a save, whole or its steps, changed what the service's
    // copy of the list holds too: the status, the accounts' local marks and
    // the contacts' cards are the local file's alone.
    bool takeHeldChange();

    // A change the Zyl account told (see IZylAccount::listChange()): while
    // every change since the last whole save named its Zyl contact or
    // contact, a save brings only theirs in line of the Zyl contacts' and
    // contacts' lists and of the Zyl contacts' property file, a slice a
    // step, instead of walking every object (a write to a stored property
    // set tells its owner's change). A save whose every part is done
    // forgets them.
    void noteListChange(IZylAccount::ListChange const& a_change);
    void forgetListChanges();
    // For the tests: each save of the changed objects alone is followed by
    // the whole walk, and each change that walk still makes is counted.
    static void setCheckingMarks(bool a_checking);
    static int missedMarks();
    // Takes off the count the misses a test of the check made on purpose.
    static void forgetMissedMarks(int a_count);
    // For the tests: the objects whose properties the saves brought in line
    // so far, in every serializer.
    static quint64 propertyObjectsWritten();
    // For the tests: a quit that skips its save, the files in step, is
    // followed by the whole walk, whose each change is counted.
    void checkSkippedSave();

    // Hands the account's password to the secret store, or takes it out of
    // it, as "do save password" says now; every save does, and so does the
    // controller when the switch changes or an account signs on, so that the
    // file on disk holds that at once.
    void savePassword(Ptr<IAccount> const& a_account);
    void savePasswords();
    // Takes the password of an account that left the Zyl account out of
    // the secret store, whatever the switch says.
    void forgetPassword(Ptr<IAccount> const& a_account);

    // Applies the kind's tree, placed in m_propertyRoots beforehand.
    bool loadProperties(ObjectType a_type);
    // loadProperties() of a kind whose tree is placed and not yet loaded;
    // false, the kind told by takeRefusedProperties(), when it is refused.
    bool loadPlacedProperties(ObjectType a_type);
    // Applies at once what a placed tree holds for the objects there before
    // the list's read: the profile and the internal groups. What is set on
    // them later is not put back when the list's read begins.
    void loadPresentObjectsProperties(ObjectType a_type);
    // The kinds whose placed trees a load or loadPlacedProperties() refused
    // since the last call: their files are unusable.
    QSet<ObjectType> takeRefusedProperties();
    // True when the kind's tree changed and its file must be written.
    bool saveProperties(ObjectType a_type);
    // One step of saveProperties(), as saveSectionStep() is of save().
    SectionStep savePropertiesStep(ObjectType a_type);
    // Marks the kind loaded with a fresh, empty root.
    void skipLoadProperties(ObjectType a_type);

    Ptr<IZylAccount> zylAccount() const { return wrappedObject(); }
    Ptr<IAccountManager> accountManager() const;

    // The account, group, Zyl contact or contact of an id met in a tree;
    // each refuses an empty (or null) id.
    Ptr<IAccount> accountById(QString const& a_id) const;
    Ptr<IZylContactGroup> groupById(QString const& a_id) const;
    Ptr<IZylContact> zylContactById(QUuid const& a_id) const;
    Ptr<IContact> contactById(QString const& a_id) const;

    // Read and written by the account controller.
    NSerialize::CNodePtr m_root;
    bool m_isLoaded = false;
    QMap<ObjectType, NSerialize::CNodePtr> m_propertyRoots;

private:
    using CNodePtr = NSerialize::CNodePtr;

    bool isLocal() const { return m_serializeType == NSerialize::LocalSerialize; }
    // A change of what only the local file holds: the section that
    // ends next tells it as a change, and not as a held one.
    void keepLocalOnlyChange(bool a_changed);
    // A list section's change, as told: held by the service's copy, or
    // with a local-only change kept meanwhile.
    bool tellListChange(bool a_held);
    struct LoadWalk;
    // The lists before the long ones: the accounts and the groups.
    std::unique_ptr<LoadWalk> beginLoadWalk(CNodePtr const& a_root);
    // True once the walk read the whole tree.
    bool stepLoadWalk(LoadWalk& a_walk, size_t a_objects, QDeadlineTimer const& a_deadline);
    void endLoadWalk(LoadWalk const& a_walk);
    // Between saves every tree (the local list, the service's copy, the
    // property files) keeps each long list as one packed block, a node for
    // each item costing about as much as its bytes: the walks pack them
    // when over.
    static void keepWhole(CKeepInStepWalk& a_walk);
    void dropKeptPack();
    bool saveAll();
    bool saveListSection(int a_section);
    // Steps the walk that a_begin starts, or saves what it saves at once;
    // a_key tells one walk from another.
    void forgetSectionSteps();
    bool takeDroppedChange(int a_key);
    SectionStep stepWalk(int a_key, std::function<std::unique_ptr<CKeepInStepWalk>(bool& a_changed)> const& a_begin);
    // The walk is over or dropped.
    void endWalk();
    // Saves section a_section, or answers the walk that saves it when it walks a
    // long list; a_changed tells whether the section changed m_root.
    std::unique_ptr<CKeepInStepWalk> beginListSection(int a_section, bool& a_changed);

    bool saveAccounts(CNodePtr const& a_accounts);
    bool saveAccount(Ptr<IAccount> const& a_account, CNodePtr const& a_node);
    bool saveDeleteMarks(CNodePtr const& a_accounts, CItemIndex& a_leftovers);
    void loadAccounts(CNodePtr const& a_accounts);
    void loadAccount(CNodePtr const& a_node);
    void loadPassword(Ptr<IAccount> const& a_account);

    bool saveGroups(CNodePtr const& a_groups);
    bool saveGroup(Ptr<IZylContactGroup> const& a_group, CNodePtr const& a_node);
    bool saveServerGroupIds(Ptr<IZylContactGroup> const& a_group, CNodePtr const& a_node);
    std::unique_ptr<CKeepInStepWalk> zylContactsWalk(CNodePtr const& a_zylContacts);
    bool saveZylContact(Ptr<IZylContact> const& a_zylContact, CNodePtr const& a_node);
    void loadGroups(CNodePtr const& a_groups);
    void loadGroup(CNodePtr const& a_node);
    void loadServerGroupIds(Ptr<IZylContactGroup> const& a_group, CNodePtr const& a_node);
    void checkZylContactsList(CNodePtr const& a_zylContacts);
    void loadZylContact(CNodePtr const& a_node);
    QList<Ptr<IZylContactGroup>> unnamedGroups();
    void deleteZylGroups(QList<Ptr<IZylContactGroup>> const& a_unnamed);

    std::unique_ptr<CKeepInStepWalk> contactsWalk(CNodePtr const& a_contacts);
    bool saveContact(Ptr<IContact> const& a_contact, CNodePtr const& a_node);
    QString sharedAccountId(Ptr<IAccount> const& a_account);
    void checkContactsList(CNodePtr const& a_contacts);
    void loadContact(CNodePtr const& a_node);

    // The Zyl contact is one of the account's: the whole walk's.
    bool holds(Ptr<IZylContact> const& a_zylContact) const;
    // The marked Zyl contacts and those of the marked contacts, stored when
    // the account holds them.
    std::function<bool(size_t, MarkedObjects<IZylContact>&)> markedZylContacts() const;
    // The marked Zyl contacts themselves, stored when the account holds
    // them: their properties are theirs alone.
    std::function<bool(size_t, MarkedObjects<IZylContact>&)> zylContactsMarkedThemselves() const;
    // The marked contacts and those of the marked Zyl contacts, stored when
    // the list stores them.
    std::function<bool(size_t, MarkedObjects<IContact>&)> markedContacts() const;
    std::unique_ptr<CKeepInStepWalk> markedZylContactsWalk(CNodePtr const& a_zylContacts);
    std::unique_ptr<CKeepInStepWalk> markedContactsWalk(CNodePtr const& a_contacts);
    std::unique_ptr<CKeepInStepWalk> zylContactPropertiesWalk(CNodePtr const& a_root);
    std::unique_ptr<CKeepInStepWalk> markedZylContactPropertiesWalk(CNodePtr const& a_root);
    static void countPropertyObject();
    // For the tests: the marked walk that begins is checked at its end by
    // the whole walk a_beginWhole starts.
    void checkAtWalkEnd(std::function<std::unique_ptr<CKeepInStepWalk>()> a_beginWhole);
    // The walk begun last is over: its check runs.
    void checkEndedWalk();
    void countMissed(bool a_missed);

    bool saveObjectProperties(Ptr<ISmartObject> const& a_object, CNodePtr const& a_node);
    void loadObjectProperties(CNodePtr const& a_node, Ptr<ISmartObject> const& a_object);
    std::unique_ptr<CKeepInStepWalk> beginKindProperties(ObjectType a_type, bool& a_changed);
    void loadKindProperties(ObjectType a_type, CNodePtr const& a_root);
    // a_withInternal: the internal groups too, else only the ordinary ones.
    void loadGroupProperties(CNodePtr const& a_root, bool a_withInternal);
    // The Zyl contacts' placed tree, when it is to be read with the list;
    // null else, or when its root is refused.
    CNodePtr placedZylContactProperties();
    // Notes the item at a_at of the Zyl contacts' property tree by its id.
    void indexZylContactProperties(LoadWalk& a_walk, int a_at);
    // A Zyl contact the load made with a_id takes the properties its file
    // holds.
    void loadMadeZylContactProperties(Ptr<IZylContact> const& a_zylContact, QUuid const& a_id);
    // The Zyl contacts' tree is refused: none of its items is read on.
    void refuseZylContactProperties(LoadWalk& a_walk);

    // The other tree's packed list of the tag; empty when there is none.
    NSerialize::CPackedBytes twinList(QString const& a_tag) const;
    // The whole walk of a list of m_root, sharing its block when it can.
    std::unique_ptr<CKeepInStepWalk> sharingWalk(std::unique_ptr<CKeepInStepWalk> a_walk, QString const& a_tag) const;

    IZylAccountController* m_controller = nullptr;
    CZylAccountSerailizator const* m_twin = nullptr;
    NSerialize::SerializeType m_serializeType;
    std::shared_ptr<NSettings::CSecretCipher> m_cipher;
    QSet<ObjectType> m_loadedProperties;
    // The internal groups took their properties before the list's read.
    bool m_internalGroupPropertiesLoaded = false;
    QMap<QString, Ptr<IAccount>> m_accountsById;
    QMap<QString, Ptr<IContact>> m_contactsById;
    QList<Ptr<IZylContact>> m_heldZylContacts;
    // Of those, the ones no contact has joined yet, by id: no one else sees
    // them, and the look-up of each through its account, its id made a
    // text, took a twentieth of a large list's load. A contact's read takes
    // its own out.
    QHash<QUuid, Ptr<IZylContact>> m_unjoinedZylContacts;
    QSet<Ptr<IZylContactGroup>> m_loadedGroups;
    // The accounts' ids as one text each: an account makes its id anew at
    // each call, and every contact's node of a large list held a copy.
    QSet<QString> m_accountIds;
    // The load read a "groups" list: only then do the groups it did not
    // name go at its end.
    bool m_groupsListRead = false;
    std::unique_ptr<LoadWalk> m_loadWalk;
    // The lists the last load read, to be packed whole in turn, and the one
    // being packed.
    QList<CNodePtr> m_keptToPack;
    std::shared_ptr<NSerialize::CSteppedPack> m_keptPack;
    QSet<ObjectType> m_refusedProperties;
    std::unique_ptr<CKeepInStepWalk> m_walk;
    int m_walkKey = -1;
    bool m_walksToProcessEnd = false;
    // Walks dropped after they changed the tree: the next of each key, or
    // the next whole save, tells the change.
    QSet<int> m_droppedChanges;
    bool m_localOnlyChange = false;
    bool m_heldChange = false;
    // Since the last whole save: anything may have changed, or only these.
    struct ChangeMarks
    {
        bool anything = true;
        QSet<Ptr<IZylContact>> zylContacts;
        QSet<Ptr<IContact>> contacts;
        // Contacts whose groups alone changed: their items, and not their
        // Zyl contacts'.
        QSet<Ptr<IContact>> regroupedContacts;
    };
    ChangeMarks m_marks;
    std::function<std::unique_ptr<CKeepInStepWalk>()> m_markCheck;
};

// The kind's name for log lines; empty outside the table.
QString toString(CZylAccountSerailizator::ObjectType a_type);

} // namespace NAccountsPlugins
