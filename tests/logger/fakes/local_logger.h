#pragma once

#include "support/recording_sink.h"
#include <weftline/logger/log.h>
#include <weftline/logger/module_logger.h>
#include <weftline/logger/object_with_logger.h>

#include <gtest/gtest.h>

struct LocalModule
{
    mlog::module_logger<wchar_t> module;
};

// A fixture with a module logger of its own: log statements in a test body
// name the fixture's logger() and tags(), never the program's.
class LocalLoggerTest : public testing::Test, protected LocalModule, public ObjectWithLogger
{
protected:
    LocalLoggerTest()
        : ObjectWithLogger(&module, module.get_tag_provider()->copy())
    {
        module.enable(true);
    }

    // The sink stays owned by the module logger.
    CRecordingSink* addSink()
    {
        auto* result = new CRecordingSink;
        module.add_sink(result);
        return result;
    }
};
