#pragma once

#include <QString>

namespace paths {

// Makes a folder of the profile, with its parents, readable by its owner
// alone (0700), as it holds conversations and secrets; a folder that is
// there already is made so too. False when it cannot be made.
bool makePrivateFolder(QString const& a_path);

} // namespace paths
