#include "application_maker.h"
#include "recording_sink.h"
#include <weftline/application/posted_events.h>
#include <weftline/logger/log.h>
#include <weftline/logger/module_logger.h>
#include <weftline/sequence/event.h>

#include <gtest/gtest.h>

#include <QtGlobal>

// Logging is set up before anything logs, then the application object is
// built and registers the deferred results' event type, as the program does;
// the tests run inside it, so that deferred deletion, events and widgets
// behave as in the program.
int main(int argc, char** argv)
{
    // Run by hand, outside ctest's environment, the tests need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* log = dynamic_cast<mlog::module_logger<wchar_t>*>(logger());
    log->add_sink(&logRecords());
    log->set_level(mlog::LL_TRACE);
    log->enable(true);

    std::shared_ptr<void> application = makeTestApplication(argc, argv);
    sequence::CEvent::registerType();
    testing::InitGoogleTest(&argc, argv);
    int const result = RUN_ALL_TESTS();
    postedEvents::dropLeftovers();
    application.reset();
    return result;
}
