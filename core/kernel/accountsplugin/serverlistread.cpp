/*
 * Turns a server list's text into a node tree by the format found in the document, either at once
 * or on a pool thread. Format, tree and captured error travel together in one result.
 */
#include "serverlistread.h"

#include "oldformatconverter.h"

#include <weftline/serialize/xml.h>

#include <QDomDocument>
#include <QThreadPool>

namespace NAccountsPlugins {

ServerListRead readServerList(QString const& a_text)
{
    ServerListRead read;
    QDomDocument document;
    read.format = NSerialize::setTreeContent(document, a_text) ? detectFormat(document) : unrecognisedFormat;
    removeFormatTag(document);
    try {
        if (read.format == oldFormat)
            read.tree = convertFromOldToPlaintNodes(document);
        else if (read.format == plainFormat)
            read.tree = NSerialize::fromXml(document);
    } catch (...) {
        // The format stays set and the tree null, so the caller can tell a failed conversion from
        // an unrecognised format.
        read.error = sequence::capture_exception();
    }
    return read;
}

sequence::deferred_result<ServerListRead> readServerListOnWorker(QString const& a_text)
{
    sequence::deferred_result_controller<ServerListRead> const done;
    QThreadPool::globalInstance()->start([done, a_text] { done.toResult(readServerList(a_text)); });
    return done;
}

} // namespace NAccountsPlugins
