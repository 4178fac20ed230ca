// The merge of the service copy of the contact list: which version is
// applied, how its format is read, what the user is told, and the version
// recorded afterwards.
#include "accountcontroller.h"

#include "formatmarker.h"
#include "serverlistread.h"
#include "synclog.h"
#include "zylservercontroller.h"

#include <weftline/logger/log.h>
#include <weftline/notification/notification_event.h>

#include <QCoreApplication>

#include <stdexcept>

namespace NAccountsPlugins {

namespace {

QString listText(char const* a_text)
{
    return QCoreApplication::translate("NAccountsPlugins::CZylAccountController", a_text);
}

} // namespace

sequence::deferred_result<void> CZylAccountController::syncLocalContactList(int a_version, QString const& a_text)
{
    LOG_INFO << L"Контакт лист получен с сервера. Номер версии " << a_version;
    LOG_TRACE << L"Загруженная версия " << m_lastServerVersion;
    // A read still on a worker is of an older answer: it is dropped.
    quint64 const read = ++m_copyReads;
    if (!isCopyToRead(a_text, a_version)) {
        endContactListSync(a_version, false);
        return sequence::makeResult();
    }
    LOG_TRACE << L"Синхронизуем с серверным КЛ";
    sequence::deferred_result_controller<void> const done;
    std::weak_ptr<CZylAccountController> const controller = weak_from_this();
    readServerListOnWorker(a_text).add_callback([controller, read, a_version, done](ServerListRead const& a_read) {
        // Gone with its server controller, whose chain waits no more.
        if (std::shared_ptr<CZylAccountController> const me = controller.lock())
            me->applyServerList(a_read, read, a_version, done);
    });
    return done;
}

void CZylAccountController::applyServerList(ServerListRead const& a_read, quint64 a_readNumber, int a_version,
    sequence::deferred_result_controller<void> const& a_done)
{
    if (a_readNumber != m_copyReads) {
        LOG_INFO << L"Контакт лист сервера версии " << a_version << L" прочитан после остановки или нового ответа";
        a_done.toException(sequence::exception(new std::logic_error("the service copy read was dropped")));
        return;
    }
    try {
        // The list or the recorded version may have changed meanwhile.
        bool const taken = isCopyToRead(a_version) && parseConectList(a_read);
        endContactListSync(a_version, taken);
        a_done.toResult();
    } catch (...) {
        a_done.toException(sequence::capture_exception());
    }
}

void CZylAccountController::endContactListSync(int a_version, bool a_taken)
{
    // The list taken in is the service's as it stands; what follows from it
    // (the accounts made, their statuses) is the client's to send.
    if (a_taken)
        setListStoredAt(m_listChanges);
    addNewAccountFromIdentity();
    m_knownAccounts = loginAccounts();
    LOG_TRACE << L"Выставим статусы новых аккаунтов";
    m_zylAccount->connect();
    setLastServerVerstion(a_version);
    m_serverController->roasterChange();
    LOG_TRACE << L"Проверим, что все аккаунты созданне";
    applyHeldProperties();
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

bool CZylAccountController::parseConectList(ServerListRead const& a_read)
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
    QSet<Ptr<IAccount>> const before = loginAccounts();
    LOG_TRACE << L"Перед загрузкой контакт листа";
    ZYL_ASSERT(!m_serverSerializer.m_isLoaded);
    m_serverSerializer.m_root = a_read.tree;
    bool const loaded = m_serverSerializer.load();
    if (!loaded) {
        LOG_ERROR << L"Загрузить контакт листа с сервера не удалось. Отключим работу с ним";
        notification::post(
            listText("Контакт лист, полученный с сервера не может быть нормально загружен"), listText("Ошибка"));
        m_serverSerializer.skipLoad();
    }
    QSet<Ptr<IAccount>> const added = loginAccounts().subtract(before);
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
    return loaded;
}

} // namespace NAccountsPlugins
