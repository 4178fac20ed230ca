/*
 * Words the new-mail question from two request parameters, the mail box and its unread count, and
 * leaves the answering to CRequestPopup. Both answer texts are empty.
 */
#include "checkmailpopup.h"

#include <zyl/protocol/protocolproperties.h>

#include <QPushButton>

CCheckMailPopup::CCheckMailPopup(Ptr<IRequest> const& a_request, Ptr<IGuiCore> const& a_guiCore)
    : CRequestPopup(a_request, a_guiCore)
{
    // The texts are looked up in the translation context of CRequestPopup; a bare tr() would
    // search under this class.
    setToolTip(CRequestPopup::tr("Почта"));
    setWindowTitle(CRequestPopup::tr("Почта"));
    getButton(QMessageBox::Ignore)->hide();
    fitToContents();
}

QString CCheckMailPopup::id() const
{
    return QStringLiteral("checkMail") + parameter(NRequests::requestFrom).toString();
}

QString CCheckMailPopup::title() const
{
    return CRequestPopup::tr("Новая почта");
}

QString CCheckMailPopup::message() const
{
    if (!request())
        return QString();
    // No escaping here: messageFormat() is plain text, so entities would show as typed.
    return CRequestPopup::tr("Почтовый ящик %1.\nВ Вашем почтовом яшике %2 непрочитанных сообщений. Открыть браузер "
                             "для просмотра писем? ")
        .arg(parameter(NRequests::requestFrom).toString(), QString::number(parameter(NRequests::mailCount).toInt()));
}

QString CCheckMailPopup::confirmMessage() const
{
    return QString();
}

QString CCheckMailPopup::rejectMessage() const
{
    return QString();
}
