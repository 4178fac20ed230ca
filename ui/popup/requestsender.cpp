/*
 * Builds the texts that request pop-ups show: the sender's name and a single line naming the
 * transferred files. requestFilesLine takes the file list out of a request and leaves the
 * formatting to filesLine. The width that filesLine cuts to can come from requestLineWidth, which
 * measures the room in a pop-up's grid.
 */
#include "requestsender.h"

#include <zyl/kernel/icontact.h>
#include <zyl/kernel/irequest.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/protocol/iconnectionrequest.h>
#include <zyl/protocol/protocolproperties.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QWidget>

#include <algorithm>

namespace {

// Names past these are counted, not listed.
constexpr int kShownNames = 3;

} // namespace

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

QString requestFilesLine(Ptr<IRequest> const& a_request, QFontMetrics const& a_metrics, int a_width)
{
    IConnectionRequest const* const transfer = a_request ? a_request->request() : nullptr;
    if (!transfer)
        return QString();
    return filesLine(transfer->parameterValue(NRequests::filesList).toStringList(), a_metrics, a_width);
}

QString filesLine(QStringList const& a_files, QFontMetrics const& a_metrics, int a_width)
{
    if (a_files.isEmpty())
        return QString();
    // The last part of each path or name, for the eye.
    QStringList names;
    for (QString const& file : a_files.mid(0, kShownNames))
        names << QFileInfo(file).fileName();
    // With five files the first three are named and this suffix counts the other 2; with three or
    // fewer it stays empty.
    QString const others = a_files.size() > kShownNames
        ? QCoreApplication::translate("CFileTransferPopup", " и ещё %1").arg(a_files.size() - kShownNames)
        : QString();
    QString const line = QCoreApplication::translate("CFileTransferPopup", "Файл(ы): %1");
    QString shown = names.join(QStringLiteral(", "));
    if (a_width > 0 && a_metrics.horizontalAdvance(line.arg(shown + others)) > a_width) {
        // Only the names are shortened, so the count of the others survives. If the line may take
        // 200 pixels and its fixed words with the suffix take 80, the names get 120.
        int const room = a_width - a_metrics.horizontalAdvance(line.arg(others));
        shown = a_metrics.elidedText(shown, Qt::ElideMiddle, std::max(room, 0));
    }
    // Names go in through a single arg() call, so a "%1" inside a file name stays as it is.
    return line.arg(shown + others);
}

int requestLineWidth(QWidget const& a_popup, QGridLayout const& a_layout)
{
    QMargins const margins = a_layout.contentsMargins();
    int const spacing = std::max(0, a_layout.horizontalSpacing());
    // A content width of 300 with side margins of 9 and a spacing of 6 leaves 276.
    return std::max(0, a_popup.contentsRect().width() - margins.left() - margins.right() - spacing);
}
