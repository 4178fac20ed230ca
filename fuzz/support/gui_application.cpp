// Linked into the targets that read rich-text documents, which need a Qt GUI
// application. Made before the first input, so that the allocations Qt keeps
// for the process (platform, screens, fonts) are not taken for leaks of an
// input; the offscreen platform unless another one is chosen.
#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int* a_argc, char*** a_argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: what Qt leaves behind at shutdown is no finding.
    static QGuiApplication* const application = new QGuiApplication(*a_argc, *a_argv);
    Q_UNUSED(application);
    return 0;
}
