/*
 * Keeps one process-wide maker and uses it to build the application object, falling back to
 * CTestApplication while none is set.
 */
#include "application_maker.h"

#include "test_application.h"

namespace {

TestApplicationMaker& maker()
{
    // Constructed on first use, so a static initialiser in another source can set it whatever
    // order the sources' statics run in.
    static TestApplicationMaker instance;
    return instance;
}

} // namespace

bool setTestApplicationMaker(TestApplicationMaker a_maker)
{
    maker() = std::move(a_maker);
    return true;
}

std::shared_ptr<void> makeTestApplication(int& a_argc, char** a_argv)
{
    if (maker())
        return maker()(a_argc, a_argv);
    return std::make_shared<CTestApplication>(a_argc, a_argv);
}
