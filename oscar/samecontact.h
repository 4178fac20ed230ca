#pragma once

#include <QString>

namespace NZylNetwork::NOscar {

// Whether two identifiers name the same person: servers may give a screen
// name in another letter case or with blanks.
bool isSameContact(QString const& a_left, QString const& a_right);

} // namespace NZylNetwork::NOscar
