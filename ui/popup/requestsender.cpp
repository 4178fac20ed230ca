#include "requestsender.h"

#include <zyl/kernel/icontact.h>
#include <zyl/kernel/irequest.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/protocol/iconnectionrequest.h>
#include <zyl/protocol/protocolproperties.h>

#include <QCoreApplication>
#include <QFileInfo>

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

QString requestFilesLine(Ptr<IRequest> const& a_request)
{
    IConnectionRequest const* const transfer = a_request ? a_request->request() : nullptr;
    if (!transfer)
        return QString();
    // The last part of each path or name, for the eye.
    QStringList names;
    for (QString const& file : transfer->parameterValue(NRequests::filesList).toStringList())
        names << QFileInfo(file).fileName();
    if (names.isEmpty())
        return QString();
    return QCoreApplication::translate("CFileTransferPopup", "Файл(ы): %1").arg(names.join(QStringLiteral(", ")));
}
