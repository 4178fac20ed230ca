#pragma once

#include "accountcontroller.h"
#include "profilereadahead.h"
#include "steppedfileread.h"

#include <weftline/sequence/check_exception.h>

#include <QFile>

#include <memory>

namespace NAccountsPlugins {

// The read of the profile's files: each property file's tree, then
// "cl.xml", whose objects take their properties as they are made, a step a
// turn when the caller waits for it.
struct CZylAccountController::LocalLoad
{
    // Each property kind in turn, then the list.
    size_t stage = 0;
    std::unique_ptr<QFile> file;
    std::unique_ptr<CSteppedFileRead> read;
    // The list's tree is in the serializer, read into the objects a slice
    // a step.
    bool treeRead = false;
    LoadedCallback loaded;
    // The files read ahead, if any; the load waits for it to be done.
    std::shared_ptr<CProfileReadAhead> ahead;
    // The property kinds of the objects there from the click on are read
    // while the load waits: their stages are done.
    bool presentObjectsRead = false;
    // Begun ahead of the login's click, which has not claimed it yet.
    bool held = false;
    // A held load stops at the first file it would read itself, so that
    // nothing is read, kept aside or told before the click.
    bool readsAtClick = false;
    // The error that ended a held load, told at the claim.
    ICheckException* failure = nullptr;

    LocalLoad() = default;
    LocalLoad(LocalLoad const&) = delete;
    LocalLoad& operator=(LocalLoad const&) = delete;
    ~LocalLoad()
    {
        if (failure)
            failure->Delete();
    }

    // The tree read ahead of the file, when it still matches the file.
    NSerialize::CNodePtr takeAhead(QString const& a_path) { return ahead ? ahead->take(a_path) : nullptr; }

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
