/*
 * Puts an authorization request to the user as rich text made from the sender's name and the
 * stated reason, and supplies the texts for either answer. The constructor shows the question and
 * routes its link to onLink(), which opens the sender's details.
 */
#include "autorizepopup.h"

#include "popupshared.h"

#include <weftline/reference/asserter.h>
#include <zyl/protocol/protocolproperties.h>

#include <QLabel>

CAutorizePopup::CAutorizePopup(Ptr<IRequest> const& a_request, Ptr<IGuiCore> const& a_guiCore)
    : CRequestPopup(a_request, a_guiCore)
{
    questionLabel()->setWordWrap(true);
    showMessage();
    ZYL_ASSERT(connect(questionLabel(), SIGNAL(linkActivated(QString)), this, SLOT(onLink(QString))));
}

QString CAutorizePopup::title() const
{
    return tr("Authorization request");
}

QString CAutorizePopup::message() const
{
    if (!request())
        return QString();
    // Both values are escaped, so markup in them shows as text. The two-argument arg() fills both
    // places at once: a "%2" inside the name is not replaced.
    return tr("<p>Запрос авторизации от  <a href=\"userInfo\">%1</a> <br />%2</p><p><br /> <p>Разрешить пользователю "
              "видеть Ваш статус и добавить Вас в свой контакт-лист?</p>")
        .arg(senderName().toHtmlEscaped(), parameter(NRequests::requestReason).toString().toHtmlEscaped());
}

QString CAutorizePopup::confirmMessage() const
{
    return tr("Авторизация одобрена");
}

QString CAutorizePopup::rejectMessage() const
{
    return tr("Ничто не даётся нам так дёшево и не ценится так дорого, как вежливость.");
}

void CAutorizePopup::onLink(QString const& a_link)
{
    if (a_link == NPopup::kUserInfoLink)
        openSenderInfo();
}
