<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name></name>
    <message>
        <source>localized_translate_module_name</source>
        <translation>Русский</translation>
    </message>
    <message>
        <source>international_translate_module_name</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>translate_module_description</source>
        <translation>Русский язык интерфейса</translation>
    </message>
</context>
<context>
    <name>CAccountPropertyEditor</name>
    <message>
        <source>Proxy</source>
        <translation>Прокси</translation>
    </message>
    <message>
        <source>Тип proxy</source>
        <translation>Тип прокси</translation>
    </message>
    <message>
        <source>Proxy cервер</source>
        <translation>Прокси-сервер</translation>
    </message>
    <message>
        <source>Proxy порт</source>
        <translation>Порт прокси</translation>
    </message>
    <message>
        <source>Пользователь proxy </source>
        <translation>Пользователь прокси</translation>
    </message>
    <message>
        <source>Пароль proxy </source>
        <translation>Пароль прокси</translation>
    </message>
    <message>
        <source>без proxy</source>
        <translation>без прокси</translation>
    </message>
</context>
<context>
    <name>CAutorizePopup</name>
    <message>
        <source>Authorization request</source>
        <translation>Запрос авторизации</translation>
    </message>
</context>
<context>
    <name>CEditIcqPropertiesClass</name>
    <message>
        <source>:Ник</source>
        <translation>Ник:</translation>
    </message>
    <message>
        <source>:Имя</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>:Фамилия</source>
        <translation>Фамилия:</translation>
    </message>
    <message>
        <source>:Пол</source>
        <translation>Пол:</translation>
    </message>
    <message>
        <source>:Email</source>
        <translation>Эл. почта:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CIcqPropertiesClass</name>
    <message>
        <source>:Ник</source>
        <translation>Ник:</translation>
    </message>
    <message>
        <source>:Имя</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>:Фамилия</source>
        <translation>Фамилия:</translation>
    </message>
    <message>
        <source>:Пол</source>
        <translation>Пол:</translation>
    </message>
    <message>
        <source>:Email</source>
        <translation>Эл. почта:</translation>
    </message>
</context>
<context>
    <name>CZylPropertiesWidgetClass</name>
    <message>
        <source>:Ник</source>
        <translation>Ник:</translation>
    </message>
    <message>
        <source>:Имя</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>:Фамилия</source>
        <translation>Фамилия:</translation>
    </message>
    <message>
        <source>:Пол</source>
        <translation>Пол:</translation>
    </message>
    <message>
        <source>:Email</source>
        <translation>Эл. почта:</translation>
    </message>
</context>
<context>
    <name>CZylContactPropertiesWidgetClass</name>
    <message>
        <source>:Ник</source>
        <translation>Ник:</translation>
    </message>
    <message>
        <source>:Имя</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>:Фамилия</source>
        <translation>Фамилия:</translation>
    </message>
    <message>
        <source>:Пол</source>
        <translation>Пол:</translation>
    </message>
    <message>
        <source>:Email</source>
        <translation>Эл. почта:</translation>
    </message>
</context>
<context>
    <name>CHistoryPage</name>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>CSearchResultModel</name>
    <message>
        <source>Account</source>
        <translation>Контакт</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>Эл. почта</translation>
    </message>
    <message>
        <source>Nick</source>
        <translation>Ник</translation>
    </message>
    <message>
        <source>Second Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Sex</source>
        <translation>Пол</translation>
    </message>
    <message>
        <source>Unknown...</source>
        <translation>Неизвестно...</translation>
    </message>
</context>
<context>
    <name>ParamSearchContactWidget</name>
    <message>
        <source>Search</source>
        <translation>Найти</translation>
    </message>
    <message>
        <source>Select Group:</source>
        <translation>Группа:</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
</context>
<context>
    <name>CZylAccountPage2</name>
    <message>
        <source>Images (*.gif *.jpg *.jpeg *.png *.bmp)</source>
        <translation>Изображения (*.gif *.jpg *.jpeg *.png *.bmp)</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Remove contact</source>
        <translation>Удаление контакта</translation>
    </message>
    <message>
        <source>Remove group</source>
        <translation>Удаление группы</translation>
    </message>
    <message>
        <source>Загруженно Бесед %1%  ,  сообщений %2%</source>
        <translation>Загружено бесед: %1%, сообщений: %2%</translation>
    </message>
</context>
<context>
    <name>NZylNetwork::NOscar::COscarIcqProtocol</name>
    <message>
        <source>ICQ protocol</source>
        <translation>Протокол ICQ</translation>
    </message>
</context>
<context>
    <name>NZylNetwork::NOscar::CAOLProtocol</name>
    <message>
        <source>AOL AIM protocol</source>
        <translation>Протокол AIM</translation>
    </message>
</context>
<context>
    <name>NZylNetwork::NMailRu::CMailRuProtocol</name>
    <message>
        <source>Mail.ru agent v1.7 protocol</source>
        <translation>Протокол Mail.Ru Агента 1.7</translation>
    </message>
</context>
<context>
    <name>CIncomFileTransferPopup</name>
    <message>
        <source>Размер файла(ов) &lt;strong&gt; %1 Kb.&lt;/strong&gt;</source>
        <translation>Размер файлов: &lt;strong&gt;%1 КБ&lt;/strong&gt;</translation>
    </message>
</context>
</TS>
