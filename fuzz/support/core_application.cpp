// Linked into the targets that run an event loop (sockets, timers of a
// session) without a GUI. Made before the first input, so that what Qt
// keeps for the process is not taken for leaks of an input.
#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int* a_argc, char*** a_argv)
{
    // Never destroyed: what Qt leaves behind at shutdown is no finding.
    static QCoreApplication* const application = new QCoreApplication(*a_argc, *a_argv);
    Q_UNUSED(application);
    return 0;
}
