#pragma once

#include <weftline/serialize/node.h>

#include <QDomDocument>

namespace NAccountsPlugins {

// The plain tree of a contact list of the old format: accounts, groups,
// Zyl contacts and contacts, with the identifiers of the current format
// made from what the old one holds (network://uin for an account,
// network://uin#account-uin for a contact). Throws a std::logic_error by
// pointer when the document's structure is not the old format's; the
// document is never changed.
NSerialize::CNodePtr convertFromOldToPlaintNodes(QDomDocument const& a_document);

} // namespace NAccountsPlugins
