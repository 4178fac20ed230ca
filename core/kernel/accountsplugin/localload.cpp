/*
 * Loads a profile from disk as a state machine kept in m_load: one stage for each entry of
 * kControllerPropertyKinds, then the contact list, then endLoad(). loadStep() does a slice of the
 * current stage; loadWhole() loops over it, while loadTurn() does one slice per zero timer and
 * arms the timer again while work is left. A load begun with initAhead() is held: it builds on
 * trees read ahead, stops where it would have to read a file itself, and goes on after
 * claimLoad(). Failures travel as thrown ICheckException pointers, which loadTurn() hands to the
 * loaded callback.
 */
#include "accountcontroller.h"

#include "contactlisterrors.h"
#include "localload.h"
#include "synclog.h"
#include "tags.h"

#include <weftline/logger/log.h>
#include <weftline/sequence/check_exception.h>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <utility>

namespace NAccountsPlugins {

namespace {

std::wstring loadText(QString const& a_text)
{
    return a_text.toStdWString();
}

// The kinds whose objects are there from the click on, before the list.
constexpr CZylAccountSerailizator::ObjectType kPresentObjectKinds[]
    = { CZylAccountSerailizator::ZylAccountObject, CZylAccountSerailizator::GroupsObject };

bool isPresentObjectKind(CZylAccountSerailizator::ObjectType a_kind)
{
    return std::find(std::begin(kPresentObjectKinds), std::end(kPresentObjectKinds), a_kind)
        != std::end(kPresentObjectKinds);
}

} // namespace

void CZylAccountController::loadWhole()
{
    m_load = std::make_unique<LocalLoad>();
    while (!loadStep()) { }
}

void CZylAccountController::initInSteps(LoadedCallback a_loaded, std::shared_ptr<CProfileReadAhead> a_ahead)
{
    beginInit();
    m_load = std::make_unique<LocalLoad>();
    m_load->loaded = std::move(a_loaded);
    m_load->ahead = std::move(a_ahead);
    m_loadTimerId = startTimer(0);
}

void CZylAccountController::initAhead(std::shared_ptr<CProfileReadAhead> a_ahead)
{
    initInSteps(nullptr, std::move(a_ahead));
    // Set after initInSteps() armed the timer, yet before the first turn, since a timer fires only
    // from the event loop.
    m_load->held = true;
}

// Valid only for a held load. It does not start the work over: the stage reached, or an error kept
// in failure, stays in m_load, and the next turn carries on from it or reports it.
void CZylAccountController::claimLoad(LoadedCallback a_loaded)
{
    ZYL_ASSERT(m_load && m_load->held);
    m_load->held = false;
    m_load->loaded = std::move(a_loaded);
    // A held load that stopped, failed or waits for the read ahead has no timer. One still between
    // steps has, and starting another would lose the first one's id.
    if (!m_loadTimerId)
        m_loadTimerId = startTimer(0);
}

void CZylAccountController::loadTurn()
{
    // The timer would repeat, so it is stopped first and armed again only by the paths that need
    // another turn.
    killTimer(m_loadTimerId);
    m_loadTimerId = 0;
    LocalLoad& load = *m_load;
    if (load.held && !mayGoOnHeld())
        return;
    // Copied, because m_load is destroyed before the call, by endLoad() or by the resets below. It
    // is empty in a held load, but mayGoOnHeld() and the catch below return before it would be
    // called.
    LoadedCallback const loaded = load.loaded;
    // The exchange takes the error out of the load, so that ~LocalLoad() does not Delete() what
    // the callback receives.
    if (ICheckException* const failure = std::exchange(load.failure, nullptr)) {
        m_load.reset();
        loaded(failure);
        return;
    }
    try {
        if (load.ahead && !load.ahead->isDone()) {
            // The read ahead ends sooner than a read begun now; the window
            // answers meanwhile, and what the user sets on the profile or
            // an internal group then is not put back by their files.
            if (!load.held)
                readPresentObjectsProperties();
            // A load claimed during this wait registers a second time; the check of m_loadTimerId
            // still leaves one timer. m_load is null when the load was dropped meanwhile.
            load.ahead->whenDone(this, [this] {
                if (m_load && !m_loadTimerId)
                    m_loadTimerId = startTimer(0);
            });
            return;
        }
        if (!loadStep()) {
            m_loadTimerId = startTimer(0);
            return;
        }
    } catch (ICheckException* a_error) {
        // A held load keeps m_load and the error: with failure set, mayGoOnHeld() refuses further
        // turns until the claim.
        m_localSerializer.dropLoad();
        if (load.held) {
            load.failure = a_error;
            return;
        }
        m_load.reset();
        loaded(a_error);
        return;
    }
    loaded(nullptr);
}

// Ahead of the click, the objects are made from the trees read ahead alone,
// and the load's end, which starts the service copy's sync, waits for it.
bool CZylAccountController::mayGoOnHeld() const
{
    LocalLoad const& load = *m_load;
    // With three property kinds, for example, the stages are 0 to 2, the list is 3 and the end is
    // 4: a held load may do 3 but not 4.
    if (load.failure || load.readsAtClick || load.stage > std::size(kControllerPropertyKinds))
        return false;
    return load.ahead && (!load.ahead->isDone() || load.ahead->isReadWhole());
}

// True only once endLoad() has run, when m_load no longer exists. False covers both a stage half
// done, which the next call resumes, and a stage just ended.
bool CZylAccountController::loadStep()
{
    LocalLoad& load = *m_load;
    size_t const kinds = std::size(kControllerPropertyKinds);
    if (load.stage < kinds) {
        ObjectType const kind = kControllerPropertyKinds[load.stage];
        if (!(load.presentObjectsRead && isPresentObjectKind(kind)) && !localPropertiesStep(kind))
            return false;
    } else if (load.stage == kinds) {
        if (!localContactListStepOrKeepAside())
            return false;
        keepRefusedPropertiesAside();
    } else {
        endLoad();
        return true;
    }
    load.endStage();
    return false;
}

void CZylAccountController::endLoad()
{
    m_load.reset();
    if (m_localListKeptAside) {
        m_heldPropertyKinds = { CZylAccountSerailizator::AccountsObject, CZylAccountSerailizator::GroupsObject,
            CZylAccountSerailizator::ZylContactsObject };
    } else {
        m_knownAccounts = loginAccounts();
        LOG_TRACE << L"Аккаунты после загрузки: " << accountsLog(m_knownAccounts);
    }
    endInit();
    if (std::exchange(m_saveAfterLoad, false))
        planSave();
}

void CZylAccountController::dropLoad()
{
    if (!m_load)
        return;
    LOG_INFO << L"the profile's files were not read to their end: nothing is written over them";
    if (m_loadTimerId) {
        killTimer(m_loadTimerId);
        m_loadTimerId = 0;
    }
    LoadedCallback const loaded = std::move(m_load->loaded);
    m_load.reset();
    m_localSerializer.dropLoad();
    if (!loaded)
        return;
    // The caller stopping the controller may be walking what the callback
    // changes.
    QString const message
        = QCoreApplication::translate("NAccountsPlugins::CZylAccountController", "Загрузка профиля прервана");
    // Tied to the application and capturing by value, so it still runs when this controller is
    // destroyed first. The exception is made only when the callback is there to receive it.
    QTimer::singleShot(0, QCoreApplication::instance(), [loaded, message] { loaded(new CCheckException(message)); });
}

// Passes through opening, reading and building objects over many calls, returning false until the
// serializer answers Done. A set load.file marks the reading and treeRead the building; a tree
// read ahead goes straight to the building.
bool CZylAccountController::localContactListStep()
{
    LocalLoad& load = *m_load;
    if (!load.file && !load.treeRead) {
        LOG_INFO << L"Загрузка локального контакт листа";
        QString const path = localContactListPath();
        if (NSerialize::CNodePtr const ahead = load.takeAhead(path)) {
            placeContactList(streamedContactList(ahead));
            return false;
        }
        if (load.held) {
            load.readsAtClick = true;
            return false;
        }
        load.file = std::make_unique<QFile>(path);
        if (!load.file->open(QIODevice::ReadOnly)) {
            LOG_ERROR << L"Не удалось открыть фаил контакт листа " << loadText(path);
            throw new ContactListFileNotOpen;
        }
        load.read = std::make_unique<CSteppedFileRead>(*load.file, NTags::zylAccountTag);
    }
    if (!load.treeRead) {
        if (!load.read->step())
            return false;
        NSerialize::CNodePtr tree = load.read->tree();
        if (tree) {
            tree = streamedContactList(tree);
        } else {
            // The stepped read has moved the position, and the whole text is to be parsed again
            // from the same open file.
            load.file->seek(0);
            tree = parsedContactList(*load.file, load.read->damage());
        }
        load.endFile();
        placeContactList(tree);
        return false;
    }
    switch (m_localSerializer.loadStep()) {
    case CZylAccountSerailizator::LoadStep::More:
        return false;
    case CZylAccountSerailizator::LoadStep::Failed:
        LOG_ERROR << L"Неизвестная ошибка загрузки контакт листа";
        throw new ContactListParseError;
    case CZylAccountSerailizator::LoadStep::Done:
        break;
    }
    LOG_DEBUG << L"Загрузка контак листа завершена";
    return true;
}

void CZylAccountController::placeContactList(NSerialize::CNodePtr const& a_tree)
{
    ZYL_ASSERT(!isServerStateChanged());
    LOG_TRACE << L"Разобрать контакт лист";
    ZYL_ASSERT(!m_localSerializer.m_isLoaded);
    m_localSerializer.m_root = a_tree;
    m_load->treeRead = true;
}

// A property file's tree waits in the serializer for the list's objects: a
// damaged one is kept aside, and none is written over unread.
bool CZylAccountController::localPropertiesStep(ObjectType a_kind)
{
    LocalLoad& load = *m_load;
    if (!load.file) {
        LOG_INFO << L"Загрузить локально свойства " << loadText(toString(a_kind));
        QString const path = localPropertiesPath(a_kind);
        if (NSerialize::CNodePtr const ahead = load.takeAhead(path)) {
            m_localSerializer.m_propertyRoots.insert(a_kind, ahead);
            m_localSerializer.loadPresentObjectsProperties(a_kind);
            return true;
        }
        load.file = std::make_unique<QFile>(path);
        // A kind whose objects never had properties to keep has no file yet.
        if (!load.file->exists()) {
            LOG_INFO << L"Файла свойств пока нет " << loadText(path);
            m_localSerializer.skipLoadProperties(a_kind);
            return true;
        }
        if (load.held) {
            // The file object was made only to test that the file exists. Left in place, it would
            // make the claimed load skip this block and step a null load.read.
            load.endFile();
            load.readsAtClick = true;
            return false;
        }
        if (!load.file->open(QIODevice::ReadOnly)) {
            LOG_ERROR << L"Не удалось открыть фаил свойств " << loadText(path);
            m_localSerializer.skipLoadProperties(a_kind);
            return true;
        }
        load.read = std::make_unique<CSteppedFileRead>(*load.file, QString());
    }
    if (!load.read->step())
        return false;
    NSerialize::CNodePtr tree = load.read->tree();
    if (!tree) {
        load.file->seek(0);
        tree = parsedProperties(*load.file, load.read->damage());
    }
    load.endFile();
    if (!tree) {
        skipDamagedProperties(a_kind);
        return true;
    }
    m_localSerializer.m_propertyRoots.insert(a_kind, tree);
    m_localSerializer.loadPresentObjectsProperties(a_kind);
    return true;
}

void CZylAccountController::readPresentObjectsProperties()
{
    if (std::exchange(m_load->presentObjectsRead, true))
        return;
    for (ObjectType const kind : kPresentObjectKinds) {
        while (!localPropertiesStep(kind)) { }
        // localPropertiesStep() may end with load.file still set, as for a kind with no file, and
        // the next kind would then skip its own opening. In loadStep() it is endStage() that
        // clears it.
        m_load->endFile();
    }
}

// The trees the list's read refused are kept aside whatever became of the
// list; a list kept aside leaves the profile's own properties to be read
// now, and its objects' to the service copy.
void CZylAccountController::keepRefusedPropertiesAside()
{
    if (m_localListKeptAside) {
        m_localSerializer.loadPlacedProperties(CZylAccountSerailizator::ZylAccountObject);
        m_localSerializer.loadPlacedProperties(CZylAccountSerailizator::ContactsObject);
    }
    for (ObjectType const kind : m_localSerializer.takeRefusedProperties()) {
        LOG_ERROR << L"Неизвестная ошибка загрузки контакт листа";
        skipDamagedProperties(kind);
    }
}

} // namespace NAccountsPlugins
