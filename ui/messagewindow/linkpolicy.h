#pragma once

class QString;
class QUrl;

// What a link clicked in a conversation hands to the desktop's handler:
// only http, https, mailto and ftp addresses, so that nothing a peer writes
// opens a file, runs a script or reaches the program's resources. A mailto
// address keeps its address and at most its subject and body. Empty when
// the link is not opened at all.
QUrl openableLink(QUrl const& a_url);
// Whether an address as the display conversion writes it becomes a link.
bool isOpenableAddress(QString const& a_address);
