#pragma once

class QUrl;

// Whether a link clicked in a conversation may go to the desktop's handler:
// only http, https, mailto and ftp addresses, so that nothing a peer writes
// opens a file, runs a script or reaches the program's resources; a mailto
// address fills in at most the subject and the body.
bool isOpenableLink(QUrl const& a_url);
// The same for an address as the display conversion writes it.
bool isOpenableAddress(QString const& a_address);
