/*
 * Gives each refusal of a contact list two texts: a fixed English one for ICheckException and a
 * translated one for CCheckException. ICheckException is a virtual base, so each constructor has
 * to initialise it itself. The translation is looked up when the error is constructed.
 */
#include "contactlisterrors.h"

#include <QObject>

namespace NAccountsPlugins {

ContactListFileNotOpen::ContactListFileNotOpen()
    : ICheckException("contact list file not open")
    , CCheckException(QObject::tr("Не удалось открыть фаил контакт листа", "ContactListFileNotOpen"))
{
}

ContactListFileInvalide::ContactListFileInvalide()
    : ICheckException("contact list file invalide")
    , CCheckException(QObject::tr("Неверный фаил контакт листа", "ContactListFileInvalide"))
{
}

ContactListFileFormatInvalide::ContactListFileFormatInvalide()
    : ICheckException("contact list file format invalide")
    , CCheckException(QObject::tr("Неверный формат сохраненного контакт листа", "ContactListFileFormatInvalide"))
{
}

ContactListParseError::ContactListParseError()
    : ICheckException("contact list parse error")
    , CCheckException(QObject::tr("Ошибка разбора контакт листа", "ContactListParseError"))
{
}

ZYL_DEFINE_ERROR(identityNotFoundError, "ZYL сервер не нашел не одной подходящей записи для подключения");
// Has no wording of its own: the whole text is the reason put in place of %1.
ZYL_DEFINE_ERROR(profileOpenError, "%1");

} // namespace NAccountsPlugins
