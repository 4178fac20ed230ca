#pragma once

#include <QPixmap>

class QIcon;

namespace NContactList {

// The picture beside a merged contact's caption: the icon of its protocol,
// greyed while the contact is not connected, with the picture of its
// presence in the lower right corner; the presence picture alone when there
// is no protocol icon. Two contacts of one name on two networks, or in two
// statuses, so never look alike.
QPixmap presencePicture(QIcon const* a_protocolIcon, bool a_connected, QPixmap const& a_presence);

} // namespace NContactList
