#pragma once

#include "formatmarker.h"

#include <weftline/sequence/deferred_result.h>
#include <weftline/sequence/exception.h>
#include <weftline/serialize/node.h>

#include <QString>

// The service copy's text made into the plain tree that the serializer
// loads. At a large list this takes seconds, so it runs on a worker: it
// touches only its own data.
namespace NAccountsPlugins {

struct ServerListRead
{
    ContactListFormat format = unrecognisedFormat;
    // The tree of a format this program reads; null otherwise.
    NSerialize::CNodePtr tree;
    // An old-format document whose structure is not the old format's.
    sequence::exception error;
};

// A copy that does not read to its end is damaged, whatever came before.
ServerListRead readServerList(QString const& a_text);
// The same on a worker of the global pool; the result comes to the GUI
// thread.
sequence::deferred_result<ServerListRead> readServerListOnWorker(QString const& a_text);

} // namespace NAccountsPlugins
