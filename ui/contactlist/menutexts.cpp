/*
 * Supplies the contact list's menu and question texts, looked up in the translation on each call,
 * so a translator installed later affects the next call. The functions pass a marked literal to
 * one shared helper, which does the look-up. The literal is also the key of its translation:
 * changing a letter, an ampersand or a line break loses the translated text until the catalogue
 * follows.
 */
#include "menutexts.h"

#include <QCoreApplication>

namespace NContactList {

namespace {
QString contactListMenuText(char const* a_text)
{
    // Without a matching translation Qt returns the source text itself. The context must equal the
    // one in the QT_TRANSLATE_NOOP calls: lupdate can't see a literal passed through a variable,
    // so the macro is what gets it into the catalogue.
    return QCoreApplication::translate("QObject", a_text);
}
} // namespace

QString renameText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "&Переименовать"));
}

QString deleteText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "&Удалить"));
}

QString sortText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "&Отсортировать"));
}

QString moveToBeginText()
{
    // The ampersand marks the keyboard mnemonic. The four move texts use different letters, so
    // they can stand in one menu without sharing a key.
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Переместить в &начало"));
}

QString moveToEndText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Переместить в &конец"));
}

QString moveUpText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Переместить ввер&х"));
}

QString moveDownText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Переместить вни&з"));
}

QString createGroupText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "&Создать группу"));
}

QString collapseAllText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "&Свернуть все"));
}

QString unCollapseAllText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "&Развернуть все"));
}

QString sendMessageText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Отправить &сообщение"));
}

QString sendFileText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Отправить &файл"));
}

QString sendSmsText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Отправить С&МС"));
}

QString sendAuthText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Отправить з&апрос авторизации"));
}

QString historyText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "&История"));
}

QString userDataText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "&Данные пользователя"));
}

QString endEditText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "&Закончить редактирование"));
}

QString editText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "&Редактировать"));
}

QString moveToGroupText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Переместить в группу"));
}

QString addtoGroupText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Добавить в группу"));
}

QString removeContactText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Remove contact"));
}

QString deletedContentContainsText()
{
    // The text ends in a line break, so whatever is appended starts on its own line.
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Удаляемый контакт содержит:\n"));
}

QString askForDeleteContentText(QString const& a_caption)
{
    // The caption goes in after translation, so the key stays constant and a translator may place
    // %1 anywhere. A "%1" within the caption itself is not replaced again.
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Вы действительно хотите удалить контакт «%1»?"))
        .arg(a_caption);
}

QString removeGroupText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Remove group"));
}

QString deletedGroupContains()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Удаляемая группа содержит:\n"));
}

QString allContactsInGroupWillBeDeletedText()
{
    return contactListMenuText(QT_TRANSLATE_NOOP("QObject", "Все контакты группы будут удалены.\n\n Вы уверены?"));
}

} // namespace NContactList
