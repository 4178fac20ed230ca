/*
 * Finds an entry point in a shared library, loading the library if need be. The handle is not
 * closed, so the returned address stays valid.
 */
#include <weftline/plugin/partlibrary.h>

#include <weftline/logger/log.h>

#include <QFile>

#include <dlfcn.h>

void* partLibraryEntry(QString const& a_folder, char const* a_fileName, char const* a_entry)
{
    // Joined as they are: the separator must be part of one of the two.
    QString const path = a_folder + QLatin1String(a_fileName);
    // RTLD_NOLOAD loads nothing; it finds a copy already in the process under its bare name, which
    // then goes before the one in the folder.
    void* library = dlopen(a_fileName, RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        LOG_ERROR << L"The library " << path.toStdWString() << L" cannot be loaded: "
                  << QString::fromLocal8Bit(dlerror()).toStdWString();
        return nullptr;
    }
    void* const entry = dlsym(library, a_entry);
    if (!entry) {
        LOG_ERROR << L"The library " << path.toStdWString() << L" has no entry point " << a_entry;
    }
    return entry;
}
