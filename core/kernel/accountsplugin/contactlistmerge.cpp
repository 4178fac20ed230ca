// The merge of the service copy of the contact list: which version is
// applied, how its format is read, what the user is told, and the version
// recorded afterwards.
#include "accountcontroller.h"

#include "formatmarker.h"
#include "oldformatconverter.h"
#include "synclog.h"
#include "zylservercontroller.h"

#include <weftline/logger/log.h>
#include <weftline/notification/notification_event.h>
#include <weftline/serialize/xml.h>

#include <QCoreApplication>

#include <stdexcept>

namespace NAccountsPlugins {

namespace {

QString listText(char const* a_text)
{
    return QCoreApplication::translate("NAccountsPlugins::CZylAccountController", a_text);
}

} // namespace

void CZylAccountController::syncLocalContactList(int a_version, QString const& a_text)
{
    parseContactListSetting(qMakePair(a_version, a_text));
    applyHeldProperties();
}

void CZylAccountController::parseContactListSetting(QPair<int, QString> const& a_setting)
{
    LOG_INFO << L"Контакт лист получен с сервера. Номер версии " << a_setting.first;
    LOG_TRACE << L"Загруженная версия " << m_lastServerVersion;
    // The list taken in is the service's as it stands; what follows from it
    // (the accounts made, their statuses) is the client's to send.
    if (parseConectList(a_setting.second, a_setting.first))
        setListStoredAt(m_listChanges);
    addNewAccountFromIdentity();
    m_knownAccounts = loginAccounts();
    LOG_TRACE << L"Выставим статусы новых аккаунтов";
    m_zylAccount->connect();
    setLastServerVerstion(a_setting.first);
    m_serverController->roasterChange();
    LOG_TRACE << L"Проверим, что все аккаунты созданне";
}

bool CZylAccountController::parseConectList(QString const& a_text, int a_version)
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
    LOG_TRACE << L"Синхронизуем с серверным КЛ";
    QDomDocument document;
    // A copy that does not read to its end is damaged, whatever came before.
    ContactListFormat const format
        = NSerialize::setTreeContent(document, a_text) ? detectFormat(document) : unrecognisedFormat;
    removeFormatTag(document);
    NSerialize::CNodePtr tree;
    switch (format) {
    case oldFormat:
        tree = convertFromOldToPlaintNodes(document);
        break;
    case plainFormat:
        tree = NSerialize::fromXml(document);
        break;
    case otherMarkedFormat:
        LOG_INFO << L"С сервера получен неподдерживаемый формат, но мы знаем, что в нем есть тег формата ";
        notification::post(listText("Формат полученного с сервера контакт листа не распознан. Возможно, он был "
                                    "сохранен в более новой версией ZYL. Попробуйте обновить программу, или "
                                    "обратитесь в служба поддержки"),
            listText("Ошибка"));
        throw new std::logic_error("unknow contact list version");
    case unrecognisedFormat:
        LOG_INFO << L"С сервера получен неподдерживаемый формат " << int(format);
        notification::post(listText("Формат полученного с сервера контакт листа не распознан. Возможно, он был "
                                    "поврежден. Серверный контакт лист проигнорирован"),
            listText("Ошибка"));
        m_serverSerializer.skipLoad();
        return false;
    }
    QSet<Ptr<IAccount>> const before = loginAccounts();
    LOG_TRACE << L"Перед загрузкой контакт листа";
    ZYL_ASSERT(!m_serverSerializer.m_isLoaded);
    m_serverSerializer.m_root = tree;
    bool const loaded = m_serverSerializer.load();
    startKeptPack();
    // The copy sets names without a signal: the local file takes it whole.
    m_localSerializer.noteListChange({});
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
