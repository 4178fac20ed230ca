#pragma once

#include <functional>
#include <memory>

// The one test main makes a CTestApplication. A test executable whose tests
// need another application object (the program's own) sets its maker from
// a static initialiser, before main runs; the main keeps what the maker
// returns alive until the tests have run.
using TestApplicationMaker = std::function<std::shared_ptr<void>(int& a_argc, char** a_argv)>;

// Returns true, so that it can initialise a static.
bool setTestApplicationMaker(TestApplicationMaker a_maker);
std::shared_ptr<void> makeTestApplication(int& a_argc, char** a_argv);
