#pragma once

#include "localfilewriter.h"
#include "profilereadahead.h"
#include "serverlistread.h"
#include "zylaccountcontroller.h"
#include "zylaccountserailizator.h"

#include <weftline/json/textsource.h>
#include <weftline/logger/object_with_logger.h>
#include <weftline/reference/weak.h>
#include <weftline/sequence/deferred_result.h>
#include <weftline/serialize/flattree.h>
#include <weftline/serialize/node.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/izylaccount.h>

#include <QDomDocument>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class IAccountsPlugin;
class ICheckException;
class QFile;
class IPluginManager;
class IZylCore;
class IZylServerPlugin;

namespace NSettings {
class CSecretCipher;
}

namespace NAccountsPlugins {

class CZylServerController;

// A change of the contact list is saved this long after the last one.
constexpr std::chrono::milliseconds kLocalSaveDelay { 10000 };
// The save at a stop runs a step a turn for this long at most, and the rest
// in one go: a list changing all the while, or a machine too busy, would
// keep the quit waiting.
constexpr std::chrono::milliseconds kStopSaveLimit { 5000 };

// The kinds of property file, in the order they are read and saved.
inline constexpr CZylAccountSerailizator::ObjectType kControllerPropertyKinds[]
    = { CZylAccountSerailizator::ZylAccountObject, CZylAccountSerailizator::AccountsObject,
          CZylAccountSerailizator::GroupsObject, CZylAccountSerailizator::ZylContactsObject,
          CZylAccountSerailizator::ContactsObject };

// The account controller of one logged-in Zyl account: it loads and saves
// the profile's "cl.xml" and property files, owns the serializers of the
// local list and of the service copy and the server controller, and keeps
// the bookkeeping of the account sync. Always held by a std::shared_ptr.
class CZylAccountController : public QObject,
                              public CopyLogger,
                              public IZylAccountController,
                              public std::enable_shared_from_this<CZylAccountController>
{
    Q_OBJECT
    Q_INTERFACES(CopyLogger)
    friend class CZylServerController;

public:
    using ObjectType = CZylAccountSerailizator::ObjectType;
    // Null once the files are read, else the error that ended the read,
    // which the receiver deletes.
    using LoadedCallback = std::function<void(ICheckException* a_error)>;

    // The plug-in gives its logger; the cipher seals the local secrets.
    CZylAccountController(Ptr<IAccountsPlugin> const& a_plugin, Ptr<IZylAccount> const& a_zylAccount,
        std::shared_ptr<NSettings::CSecretCipher> const& a_cipher);
    ~CZylAccountController() override;

    // With a_skipLocal (a new profile) nothing is read; otherwise the local
    // files are, and their errors are thrown (check exceptions by pointer).
    // Then the server controller's start is chained; it is not awaited.
    void init(bool a_skipLocal);
    // As init(false), the files read a step a turn: at a large list the read
    // holds the GUI thread for seconds. a_loaded is told once the list is
    // whole, and only then does the server controller start. A save meanwhile
    // writes nothing, and a stop ends the read, its files as they were. The
    // trees of a_ahead, the profile's files read ahead, are taken for the
    // files they still match, once it is done.
    void initInSteps(LoadedCallback a_loaded, std::shared_ptr<CProfileReadAhead> a_ahead = {});
    // As initInSteps() before the login's click, which a_ahead's read ahead
    // of: the objects are made from its trees while the user types, and the
    // load holds before its end, and before any file the read-ahead could
    // not read whole, until claimLoad() gives it the caller to tell. Until
    // then nothing is started or written, and an error waits for the claim.
    void initAhead(std::shared_ptr<CProfileReadAhead> a_ahead);
    void claimLoad(LoadedCallback a_loaded);
    bool isLoading() const { return bool(m_load); }
    // For the tests: the local list's tree, or a property file's.
    NSerialize::CNodePtr localTree() const { return m_localSerializer.m_root; }
    NSerialize::CNodePtr localPropertyTree(ObjectType a_kind) const
    {
        return m_localSerializer.m_propertyRoots.value(a_kind);
    }
    // Stops the server controller; with a_save writes what changed at once.
    // A save begun by stopSaving() ends with it.
    void stop(bool a_save);
    // Stops the server controller and saves what changed as the timed save
    // does, one step a turn from now on, a change meanwhile counted; the
    // result completes once every file is written. Files that a save of this
    // session left holding every change since are not walked again.
    sequence::deferred_result<void> stopSaving();

    Ptr<IZylAccount> zylAccount() const { return m_zylAccount; }
    std::shared_ptr<CZylServerController> serverController() const { return m_serverController; }
    Ptr<IZylCore> core() const;
    Ptr<IPluginManager> pluginManager() const;
    Ptr<IZylServerPlugin> zylServer() const;
    QString contactListSettingKey() const;

    bool isNewAccount(Ptr<IAccount> const& a_account) const override;
    void setAccountAsNew(Ptr<IAccount> const& a_account) override;
    bool isLoadableAccount(AccountBuddy const& a_buddy) const override;
    QSet<AccountBuddy> const& removedAccounts() const override { return m_removedAccounts; }
    void addRemovedAccount(AccountBuddy const& a_buddy) override { m_removedAccounts.insert(a_buddy); }
    void setAccountAsSaved(Ptr<IAccount> const& a_account);
    QSet<Ptr<IAccount>> newAccounts() const { return m_newAccounts; }
    void setMergingAccount(Ptr<IAccount> const& a_account) { m_mergingAccount = a_account; }

    QSet<Ptr<IAccount>> loginAccounts() const;
    // The remembered main account while it lives, else the first account.
    Ptr<IAccount> mainAccount();
    void setMainAccount(Ptr<IAccount> const& a_account);

    // The service copy as UTF-8 text, with the format tag and without the
    // marks, as it is now; the text comes later, from a worker.
    sequence::deferred_result<json::CTextSource> roster() const;
    // One step of bringing a section of the service copy in line.
    CZylAccountSerailizator::SectionStep applayRosterChange(int a_section);
    // A section of the service copy begun and not done is started afresh.
    void dropRosterSectionStep();
    void resetServerRoster();

    // Every change of the contact list (re)starts the save timer; a_change
    // tells what it touched (see IZylAccount::listChange()).
    void contactListModify(bool a_byUser, IZylAccount::ListChange const& a_change = {});
    void setServerStateChanged();
    void setLastServerVerstion(int a_version);
    // The list's changes so far this session: a copy of the list taken at
    // one count holds every change up to it.
    quint64 listChanges() const { return m_listChanges; }
    // The service holds the list as it was at a_changes: the changes up to
    // it are no longer the file's own.
    void setListStoredAt(quint64 a_changes);
    // The list holds changes that the service's copy of the recorded
    // version lacks; the file marks them "not_sync", so that a later
    // service copy does not replace them. Only what that copy holds counts:
    // a status chosen, or a contact's card come in, is the file's alone.
    bool hasChangesToUpload() const;
    bool isServerStateChanged() const { return m_serverStateChanged; }
    int lastServerVersion() const { return m_lastServerVersion; }
    bool isNotSynced() const { return m_notSynced; }
    // The stored list was damaged: the profile opened with an empty one,
    // which the service copy fills at the first sync.
    bool isLocalListKeptAside() const { return m_localListKeptAside; }

    // Merges an identity that the service gave; an empty one is refused.
    void syncLocalIdentity(QSet<AccountBuddy> const& a_identity);
    // Creates the accounts that the identity listed and the service's
    // contact list did not bring.
    void addNewAccountFromIdentity();
    // The service's "contact-list" setting; version 0 and no text when the
    // service keeps none. Its text is read on a worker and its tree into the
    // list a slice a turn; the result, the version the sync ended on,
    // completes once the list is applied and the sync that follows it is
    // planned, or fails when a stop or a lost login came meanwhile, or
    // after. A newer answer amid the read takes its place, and one amid the
    // load waits for its end; one not newer than the answer under way joins
    // it: the sync ends once, on the newest, for every caller.
    sequence::deferred_result<int> syncLocalContactList(int a_version, QString const& a_text);
    // The service copy's tree is going into the list a slice a turn.
    bool isLoadingServerCopy() const { return bool(m_serverLoad); }

    QString localContactListPath() const;
    QString localPropertiesPath(ObjectType a_kind) const;
    // The files of the profile in a_folder, as its load reads them, for a
    // read ahead.
    static QVector<CProfileReadAhead::File> localFiles(QString const& a_folder);

private slots:
    void zylAccountChilderChanged();
    // A password the server took is on disk at once while the switch is on.
    void onAccountConnectect(AccountPtr a_account);
    // The switch ticked stores every account's password at once, unticked
    // it takes every one out of the file.
    void onSharedSettingChanged(QString const& a_key, QString const& a_group);
    void onContactListChangedByUser(bool a_byUser);

protected:
    void timerEvent(QTimerEvent* a_event) override;

private:
    void applayServerIdentity(QSet<AccountBuddy> const& a_identity);
    // The copy's text read on a worker, or the sync ended at once when there
    // is nothing to read.
    void readServerCopy(int a_version, QString const& a_text);
    // The read of a_readNumber, on the GUI thread: its load begun while no
    // newer read, stop or lost login came since, dropped otherwise.
    void applyServerList(ServerListRead const& a_read, quint64 a_readNumber, int a_version);
    // True when the copy's tree is placed and its load begun.
    bool parseConectList(ServerListRead const& a_read, int a_version);
    void serverLoadTurn();
    // The load done: the user told what it added, then the sync ends, or a
    // newer answer that waited is read.
    void endServerLoad(bool a_loaded);
    // What follows a service copy, taken or not, in this order.
    void endContactListSync(int a_version, bool a_taken);
    // The sync under way ends with an error, which a_step threw.
    void runCopySyncStep(std::function<void()> const& a_step);
    // The result of the sync under way, to complete once; none when none is.
    std::optional<sequence::deferred_result_controller<int>> takeCopySync()
    {
        return std::exchange(m_copySync, std::nullopt);
    }
    // A read or a load of the copy under way is dropped, and its sync fails:
    // a stop or a lost login came.
    void dropServerCopy();
    // A copy newer than the one read, and no local change in its way.
    bool isCopyToRead(QString const& a_text, int a_version);
    bool isCopyToRead(int a_version);
    // Neither the profile's files nor the service copy are amid their load.
    bool isListWhole() const { return !m_load && !m_serverLoad; }

    // The serializers set up and the server controller made.
    void beginInit();
    // What was read is the recorded version's list; the sync starts.
    void endInit();
    void watchPasswordSwitch();
    void startSync();
    void stopServerController();
    // The timer and the steps of a save dropped.
    void endSaveSteps();
    // No save from now on; the files are complete, and a stopSaving()
    // waiting is told. At the quit the trees are left to the process's end.
    void endStop();
    bool isQuitting() const;
    // The save timer restarted and the server controller told.
    void planSave();
    // The contact list and the five property files.
    void saveLocal();
    // A save of this session ended after the last change, and its files
    // were written.
    bool areFilesInStep() const;
    // The timed save's next step; the rest follow one a turn.
    void saveLocalStep();
    // The list's work left to the next turns is finished before a save
    // walks the list, as before a report: the files hold only whole states.
    // What it changes goes into that save, which no change starts again.
    void finishSlicedWorkBeforeSave();
    // Notes a change that a save found and the service's copy holds too:
    // made at the latest at the count of changes so far.
    void noteHeldChange();

    struct LocalLoad;
    void loadWhole();
    void loadTurn();
    // A load not claimed yet takes its next step.
    bool mayGoOnHeld() const;
    // The lists the serializers' loads read are packed whole a step a turn.
    void startKeptPack();
    void packKeptTurn();
    // The next step of the files' read; true once every file is read.
    bool loadStep();
    void endLoad();
    // A read begun and not done ends; a caller waiting is told, later.
    void dropLoad();
    // A step of the list's read; true when it is read. The errors are
    // thrown.
    bool localContactListStep();
    // As localContactListStep(), but a list that is there and cannot be read
    // is copied aside and the user told, and the profile opens with an
    // empty one; without a copy, or without a file, the error goes on.
    bool localContactListStepOrKeepAside();
    // The list's tree, read, waits in the serializer for its objects.
    void placeContactList(NSerialize::CNodePtr const& a_tree);
    // The marks and the format tag of a plain list the stream read.
    NSerialize::CNodePtr streamedContactList(NSerialize::CNodePtr const& a_root);
    // A step of a property file's read; true when it is read.
    bool localPropertiesStep(ObjectType a_kind);
    // The property files of the objects there from the click on (the
    // profile, its internal groups), read whole, once.
    void readPresentObjectsProperties();
    // The property files whose trees the list's read refused are kept
    // aside, and their kinds start afresh.
    void keepRefusedPropertiesAside();
    // A property file through a DOM; null, as logged, when it is damaged.
    // a_damage: why the stepped read refused the file, when it is sure.
    NSerialize::CNodePtr parsedProperties(QFile& a_file, QString const& a_damage);
    NSerialize::CNodePtr parsedContactList(QFile& a_file, QString const& a_damage);
    // The marks of "cl.xml": the service's version it holds, and changes
    // the service lacks.
    void applySyncMarks(QString const& a_version, bool a_notSynced);
    NSerialize::CNodePtr toSerializeNode(QDomDocument& a_document);
    // The timed save starts again from its first step.
    void dropSaveSteps();
    // The whole list brought in line and written.
    void saveLocalContactList();
    // A step of the timed save's last: the list's last section, the others
    // done in the turns before, then its snapshot a slice a turn, then its
    // write; true when done.
    bool stepLocalContactList();
    // Whether the list must be written, the last section's change counted.
    bool isListToWrite(bool a_lastSectionChanged);
    void writeLocalContactList(NSerialize::CFlatTree a_tree);
    // The held kinds' trees, read at the start, applied to the objects the
    // service copy brought; their files are written from then on, a refused
    // one's kept aside first.
    void applyHeldProperties();
    // The kind's file is there but unusable: it is kept aside first.
    void skipDamagedProperties(ObjectType a_kind);
    // The kind's tree brought in line, whole or a step of it, and its file
    // written once it is done, in a timed save from a snapshot taken a
    // slice a turn; true when done.
    bool saveLocalProperties(ObjectType a_kind, bool a_whole);
    void writeLocalProperties(ObjectType a_kind, NSerialize::CFlatTree a_tree);
    // A slice of the snapshot begun; once it is complete, a_write gets it
    // and the answer is true.
    bool snapshotSlice(std::function<void(NSerialize::CFlatTree a_tree)> const& a_write);

    Ptr<IZylAccount> m_zylAccount;
    weak_link<IAccount> m_mainAccount;
    QSet<Ptr<IAccount>> m_newAccounts;
    QSet<AccountBuddy> m_removedAccounts;
    QSet<AccountBuddy> m_loadableAccounts;
    QSet<Ptr<IAccount>> m_knownAccounts;
    Ptr<IAccount> m_mergingAccount;
    bool m_notSynced = false;
    bool m_localListKeptAside = false;
    int m_lastServerVersion = -1;
    // The reads of the service copy begun, and those a stop or a lost login
    // dropped: only the last one's result is applied.
    quint64 m_copyReads = 0;
    // The result of the sync of the service copy under way, shared by every
    // answer that came meanwhile.
    std::optional<sequence::deferred_result_controller<int>> m_copySync;
    // The newest version of those answers.
    int m_copySyncVersion = 0;
    // The load of the copy's tree, while it runs.
    struct ServerLoad;
    std::unique_ptr<ServerLoad> m_serverLoad;
    int m_serverLoadTimerId = 0;
    quint64 m_listChanges = 0;
    // The count of changes the service's copy holds; the list loaded from a
    // file without the "not_sync" mark is the recorded version's.
    quint64 m_storedChanges = 0;
    // The count of changes at which a save last found one that the
    // service's copy holds.
    quint64 m_heldChanges = 0;
    // A save finishes the sliced work: the changes it reports go into it.
    bool m_finishingSlicedWork = false;
    bool m_serverStateChanged = false;
    // A whole save ended after the last change counted; false until the
    // first save of the session, whatever the files read hold.
    bool m_savedAllChanges = false;
    // The last write of "cl.xml" failed: the next save writes even without
    // a change.
    bool m_contactListWritePending = false;
    QSet<ObjectType> m_propertyWritesPending;
    // A list kept aside leaves the objects of these kinds to the service
    // copy: their trees wait for it, and their files stay as they are.
    QSet<ObjectType> m_heldPropertyKinds;
    int m_saveTimerId = 0;
    // The read of the files, while it runs.
    std::unique_ptr<LocalLoad> m_load;
    int m_loadTimerId = 0;
    int m_keptPackTimerId = 0;
    // A change during the read, or the service copy's load, is saved once
    // it ends.
    bool m_saveAfterLoad = false;
    // The save of stopSaving(), until its files are written.
    std::optional<sequence::deferred_result_controller<void>> m_stopping;
    int m_stopLimitTimerId = 0;
    // The first stop stops the server controller; a later one leaves it.
    bool m_serverStopped = false;
    // A stopped controller saves no more: its profile may be gone.
    bool m_stopped = false;
    // The timed save's next step: each property kind, then the list's
    // sections, the last of which writes it.
    size_t m_saveStep = 0;
    // A section of the list changed since its file was last written.
    bool m_listSectionChanged = false;
    // The timed save's snapshot of the file it writes, taken a slice a turn.
    std::unique_ptr<NSerialize::CFlatTreeBuilder> m_snapshot;
    CZylAccountSerailizator m_localSerializer;
    CZylAccountSerailizator m_serverSerializer;
    std::shared_ptr<CZylServerController> m_serverController;
    // Last: its reports reach the members above.
    CLocalFileWriter m_fileWriter;
};

} // namespace NAccountsPlugins
