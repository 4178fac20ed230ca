#include "requestsender.h"

#include <zyl/kernel/icontact.h>
#include <zyl/kernel/irequest.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/protocol/iconnectionrequest.h>
#include <zyl/protocol/protocolproperties.h>

QString requestSenderName(Ptr<IRequest> const& a_request)
{
    if (!a_request)
        return QString();
    Ptr<IContact> const sender = dyn_cast<IContact>(a_request->from());
    if (Ptr<IZylContact> const person = sender ? sender->zylContact() : Ptr<IZylContact>())
        return person->caption();
    IConnectionRequest const* const protocolSide = a_request->request();
    return protocolSide ? protocolSide->parameterValue(NRequests::requestFrom).toString() : QString();
}
