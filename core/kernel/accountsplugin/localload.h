#pragma once

#include "accountcontroller.h"
#include "steppedfileread.h"

#include <QFile>

#include <memory>

namespace NAccountsPlugins {

// The read of the profile's files: "cl.xml", then each property file, a
// step a turn when the caller waits for it.
struct CZylAccountController::LocalLoad
{
    // 0 the list, then each property kind in turn.
    size_t stage = 0;
    std::unique_ptr<QFile> file;
    std::unique_ptr<CSteppedFileRead> read;
    // The file's tree is in the serializer, read into the objects a slice
    // a step.
    bool treeRead = false;
    LoadedCallback loaded;

    void endFile()
    {
        read.reset();
        file.reset();
    }

    void endStage()
    {
        endFile();
        treeRead = false;
        ++stage;
    }
};

} // namespace NAccountsPlugins
