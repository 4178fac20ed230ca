#pragma once

#include <weftline/serialize/flattree.h>

#include <QDomDocument>

// The marker that tells a stored contact list of the current, plain format
// from one of the old format and from a document this program cannot read.
namespace NAccountsPlugins {

enum ContactListFormat
{
    oldFormat = 0,
    plainFormat = 1,
    // Marked, by a format this program does not know (a newer version).
    otherMarkedFormat = 2,
    unrecognisedFormat = 3,
};

// Appends the marker "cl_format" = "p_xml" as the root's last child; a
// document without a root is left as it is.
void addFormatTag(QDomDocument& a_document);
// The same for a flat tree.
void addFormatTag(NSerialize::CFlatTree& a_tree);
// Takes every marker that is a direct child of the root out.
void removeFormatTag(QDomDocument& a_document);
ContactListFormat detectFormat(QDomDocument const& a_document);
// The format a marker's text names: plain, or one this program does not know.
ContactListFormat markedFormat(QString const& a_marker);
// The format of a tree whose root is "zyl_account"; its markers are taken
// out.
ContactListFormat takeFormatTag(NSerialize::CNode& a_root);

} // namespace NAccountsPlugins
