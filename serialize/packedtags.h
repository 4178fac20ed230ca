#pragma once

#include <QString>

// The process's table of the tags that packed subtrees name by number:
// entries are added, never changed nor removed, so that a packed subtree
// may be read on any thread while another thread packs.
namespace NSerialize::packedtags {

// The tag's number, added when it is new; -1 once the table is full, for a
// tag that must then be stored as it is.
int numberOf(QString const& a_tag);
// The tag of a number that numberOf() answered.
QString tagOf(int a_number);

} // namespace NSerialize::packedtags
