/*
 * Creates a folder with its missing parents, then limits the folder itself, even an existing one,
 * to its owner.
 */
#include <zyl/paths/privatefolder.h>

#include <QDir>
#include <QFile>

namespace paths {

bool makePrivateFolder(QString const& a_path)
{
    if (!QDir().mkpath(a_path))
        return false;
    return QFile::setPermissions(a_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace paths
