#pragma once

#include <weftline/serialize/node.h>

#include <QByteArray>
#include <QString>

// A small packed list's children and the readings the packed list tests
// share.
namespace packedsample {

// Items 0 to 7 with an id and a caption, a note between them that holds an
// id too (not an item), item 4 twice, and an item with its caption first.
NSerialize::CNodePtr sampleList();
QString idOf(NSerialize::CNodePtr const& a_item);
// The list's packed bytes.
QByteArray bytesOf(NSerialize::CNodePtr const& a_list);

} // namespace packedsample
