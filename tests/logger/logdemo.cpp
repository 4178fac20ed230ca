// Configures the program's logger from its own command line and writes a
// fixed set of records, so that a test can check what reaches the console
// and the log file.

#include "support/recording_sink.h"
#include <weftline/logger/init_log.h>
#include <weftline/logger/log.h>
#include <weftline/logger/module_logger.h>
#include <weftline/logger/object_with_logger.h>

#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>

namespace {

class Tagged : public CopyLogger
{
public:
    Tagged(wchar_t const* a_name, wchar_t const* a_value) { tags()->set_tag(a_name, a_value); }
    void write(std::wstring const& a_text) const { LOG_INFO << a_text; }
};

void writeLevels()
{
    LOG_CRITICAL << L"level " << 1;
    LOG_ERROR << L"level " << 2;
    LOG_WARN << L"level " << 3;
    LOG_INFO << L"level " << 4;
    LOG_DEBUG << L"level " << 5;
    LOG_TRACE << L"level " << 6;
}

void writeTagged()
{
    static wchar_t const kSubmodule[] = L"submodule";
    static wchar_t const kObject[] = L"object";
    Tagged(kSubmodule, L"plugin manager").write(L"loaded 3 plugins");
    for (wchar_t const* value : { L"a", L"b", L"c", L"" })
        Tagged(kObject, value).write(std::wstring(L"object=") + value);
    LOG_INFO << L"untagged";
    LOG_INFO << L"Привет, " << "мир";
}

// Setup after the first record and a second initLog must both be refused.
void tryLateSetup()
{
    auto* module = dynamic_cast<mlog::module_logger<wchar_t>*>(logger());
    try {
        module->add_sink(new CRecordingSink);
        std::fprintf(stderr, "late setup accepted\n");
    } catch (std::logic_error const& error) {
        std::fprintf(stderr, "late setup: %s\n", error.what());
    }
    try {
        initLog();
    } catch (std::runtime_error* error) {
        std::fprintf(stderr, "second init: %s\n", error->what());
        delete error;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    initLog();
    writeLevels();
    writeTagged();
    if (QCoreApplication::arguments().contains(QStringLiteral("-latesetup")))
        tryLateSetup();
    return 0;
}
