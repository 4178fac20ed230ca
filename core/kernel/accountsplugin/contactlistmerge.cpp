// The merge of the service copy of the contact list: which version is
// applied, how its format is read, what the user is told, and the version
// recorded afterwards.
#include "accountcontroller.h"

#include "formatmarker.h"
#include "serverlistread.h"
#include "serverload.h"
#include "synclog.h"
#include "zylservercontroller.h"

#include <weftline/logger/log.h>
#include <weftline/notification/notification_event.h>

#include <QCoreApplication>

#include <optional>
#include <stdexcept>
#include <utility>

namespace NAccountsPlugins {

namespace {

QString listText(char const* a_text)
{
    return QCoreApplication::translate("NAccountsPlugins::CZylAccountController", a_text);
}

} // namespace

sequence::deferred_result<int> CZylAccountController::syncLocalContactList(int a_version, QString const& a_text)
{
    LOG_INFO << L"Контакт лист получен с сервера. Номер версии " << a_version;
    LOG_TRACE << L"Загруженная версия " << m_lastServerVersion;
    if (m_serverStopped) {
        LOG_INFO << L"Контакт лист сервера версии " << a_version << L" пришёл после остановки";
        return sequence::makeException<int>(
            sequence::exception(new std::logic_error("the service copy came after the stop")));
    }
    if (m_copySync && a_version <= m_copySyncVersion) {
        // An answer that came late: the sync under way is of a newer copy.
        LOG_INFO << L"Контакт лист сервера версии " << a_version << L" не новее читаемого";
        return *m_copySync;
    }
    if (!m_copySync)
        m_copySync.emplace();
    m_copySyncVersion = a_version;
    sequence::deferred_result<int> const done = *m_copySync;
    if (m_serverLoad) {
        // A part of the older copy is in the list: it is loaded to its end.
        LOG_INFO << L"Контакт лист сервера версии " << a_version << L" ждёт конца загрузки предыдущего";
        m_serverLoad->next = qMakePair(a_version, a_text);
        return done;
    }
    // A read still on a worker is of an older answer: it is dropped.
    ++m_copyReads;
    runCopySyncStep([&] { readServerCopy(a_version, a_text); });
    return done;
}

void CZylAccountController::readServerCopy(int a_version, QString const& a_text)
{
    if (!isCopyToRead(a_text, a_version)) {
        endContactListSync(a_version, false);
        return;
    }
    LOG_TRACE << L"Синхронизуем с серверным КЛ";
    quint64 const read = m_copyReads;
    std::weak_ptr<CZylAccountController> const controller = weak_from_this();
    readServerListOnWorker(a_text).add_callback([controller, read, a_version](ServerListRead const& a_read) {
        // Gone with its server controller, whose chain waits no more.
        if (std::shared_ptr<CZylAccountController> const me = controller.lock())
            me->applyServerList(a_read, read, a_version);
    });
}

void CZylAccountController::applyServerList(ServerListRead const& a_read, quint64 a_readNumber, int a_version)
{
    if (a_readNumber != m_copyReads) {
        LOG_INFO << L"Контакт лист сервера версии " << a_version << L" прочитан после остановки или нового ответа";
        return;
    }
    runCopySyncStep([&] {
        // The list or the recorded version may have changed meanwhile.
        if (!isCopyToRead(a_version) || !parseConectList(a_read, a_version))
            endContactListSync(a_version, false);
    });
}

void CZylAccountController::serverLoadTurn()
{
    CZylAccountSerailizator::LoadStep const step = m_serverSerializer.loadStep();
    if (step == CZylAccountSerailizator::LoadStep::More)
        return;
    killTimer(m_serverLoadTimerId);
    m_serverLoadTimerId = 0;
    runCopySyncStep([&] { endServerLoad(step == CZylAccountSerailizator::LoadStep::Done); });
}

void CZylAccountController::endContactListSync(int a_version, bool a_taken)
{
    // The list taken in is the service's as it stands; what follows from it
    // (the accounts made, their statuses) is the client's to send. An edit
    // by the user amid its load is not the service's.
    if (a_taken && !m_notSynced)
        setListStoredAt(m_listChanges);
    addNewAccountFromIdentity();
    m_knownAccounts = loginAccounts();
    LOG_TRACE << L"Выставим статусы новых аккаунтов";
    m_zylAccount->connect();
    setLastServerVerstion(a_version);
    m_serverController->roasterChange();
    LOG_TRACE << L"Проверим, что все аккаунты созданне";
    applyHeldProperties();
    if (std::optional<sequence::deferred_result_controller<int>> const done = takeCopySync())
        done->toResult(a_version);
}

void CZylAccountController::runCopySyncStep(std::function<void()> const& a_step)
{
    try {
        a_step();
    } catch (...) {
        sequence::exception const error = sequence::capture_exception();
        if (std::optional<sequence::deferred_result_controller<int>> const done = takeCopySync())
            done->toException(error);
    }
}

void CZylAccountController::dropServerCopy()
{
    ++m_copyReads;
    if (m_serverLoad) {
        LOG_INFO << L"Загрузка контакт листа сервера прервана: он не записывается";
        killTimer(m_serverLoadTimerId);
        m_serverLoadTimerId = 0;
        m_serverLoad.reset();
        m_serverSerializer.dropLoad();
    }
    if (std::optional<sequence::deferred_result_controller<int>> const done = takeCopySync())
        done->toException(sequence::exception(new std::logic_error("the service copy's sync was dropped")));
}

bool CZylAccountController::isCopyToRead(QString const& a_text, int a_version)
{
    if (a_text.isEmpty()) {
        // Version 0 is the service holding no list yet, as for a newcomer.
        if (a_version == 0)
            LOG_INFO << L"На сервере ещё нет контакт листа";
        else
            LOG_ERROR << L"С сервера получен пустой контакт листа версии " << a_version;
        m_serverSerializer.skipLoad();
        return false;
    }
    return isCopyToRead(a_version);
}

bool CZylAccountController::isCopyToRead(int a_version)
{
    if (m_lastServerVersion >= 0 && a_version <= m_lastServerVersion) {
        // The service's copy is the one read before, or older: the usual
        // case after a restart, with nothing new to read.
        LOG_INFO << L"Контакт лист на сервере не новее прочитанного (версия " << a_version << L"), читать нечего";
        m_serverSerializer.skipLoad();
        return false;
    }
    if (m_notSynced) {
        LOG_ERROR << L"Пользователь изменил локальный контакт лист, и мы не можем синхронизоваться";
        m_serverSerializer.skipLoad();
        notification::post(
            listText("Полученный с сервера контакт лист проигнорирован в связи с локальными изменениями"),
            listText("Синхронизация"));
        return false;
    }
    return true;
}

bool CZylAccountController::parseConectList(ServerListRead const& a_read, int a_version)
{
    if (a_read.error)
        throw a_read.error;
    switch (a_read.format) {
    case oldFormat:
    case plainFormat:
        break;
    case otherMarkedFormat:
        LOG_INFO << L"С сервера получен неподдерживаемый формат, но мы знаем, что в нем есть тег формата ";
        notification::post(listText("Формат полученного с сервера контакт листа не распознан. Возможно, он был "
                                    "сохранен в более новой версией ZYL. Попробуйте обновить программу, или "
                                    "обратитесь в служба поддержки"),
            listText("Ошибка"));
        throw new std::logic_error("unknow contact list version");
    case unrecognisedFormat:
        LOG_INFO << L"С сервера получен неподдерживаемый формат " << int(a_read.format);
        notification::post(listText("Формат полученного с сервера контакт листа не распознан. Возможно, он был "
                                    "поврежден. Серверный контакт лист проигнорирован"),
            listText("Ошибка"));
        m_serverSerializer.skipLoad();
        return false;
    }
    m_serverLoad = std::make_unique<ServerLoad>();
    m_serverLoad->version = a_version;
    m_serverLoad->before = loginAccounts();
    LOG_TRACE << L"Перед загрузкой контакт листа";
    ZYL_ASSERT(!m_serverSerializer.m_isLoaded);
    m_serverSerializer.m_root = a_read.tree;
    // A save amid the load would write a part of the list: the one planned
    // waits for its end.
    m_saveAfterLoad = m_saveAfterLoad || m_saveTimerId != 0;
    endSaveSteps();
    m_serverLoadTimerId = startTimer(0);
    return true;
}

void CZylAccountController::endServerLoad(bool a_loaded)
{
    std::unique_ptr<ServerLoad> const load = std::move(m_serverLoad);
    startKeptPack();
    // The copy sets names without a signal: the local file takes it whole.
    m_localSerializer.noteListChange({});
    if (!a_loaded) {
        LOG_ERROR << L"Загрузить контакт листа с сервера не удалось. Отключим работу с ним";
        notification::post(
            listText("Контакт лист, полученный с сервера не может быть нормально загружен"), listText("Ошибка"));
        m_serverSerializer.skipLoad();
    }
    QSet<Ptr<IAccount>> const added = loginAccounts().subtract(load->before);
    LOG_TRACE << L"После загрузкой контакт листа";
    if (!added.isEmpty()) {
        LOG_TRACE << L"Скажем пользователю, что были добавлены аккаунты";
        QString text = listText("В результате синхронизации были добавлены аккаунты:");
        for (Ptr<IAccount> const& account : added) {
            m_newAccounts.remove(account);
            text += QStringLiteral("\n * ") + accountLine(account);
        }
        notification::post(text, listText("Синхронизация"));
    }
    LOG_TRACE << L"Обновим список новых аккаунтов";
    for (AccountBuddy const& buddy : QSet<AccountBuddy>(m_loadableAccounts)) {
        if (m_zylAccount->account(buddy))
            m_loadableAccounts.remove(buddy);
    }
    if (std::exchange(m_saveAfterLoad, false))
        planSave();
    if (load->next) {
        // The newer answer takes the loaded copy's place.
        m_serverSerializer.reset();
        ++m_copyReads;
        readServerCopy(load->next->first, load->next->second);
        return;
    }
    endContactListSync(load->version, a_loaded);
}

} // namespace NAccountsPlugins
