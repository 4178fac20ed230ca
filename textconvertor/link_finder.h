#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace textconvertor {

// Every link address in a text as (index, length), overlapping ones included,
// in ascending index.
QList<QPair<int, int>> findLinkAddresses(QString const& a_text);

// Whether the whole text is one address as the plain-text reader finds them.
bool isLinkAddress(QString const& a_text);

} // namespace textconvertor
