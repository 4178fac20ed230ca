// A stored anti-spam task, as the settings file holds it: any text reads as a
// task, valid exactly when question and answer are both non-empty, and
// nothing is thrown.
#include "support/input.h"

#include "antispamtask.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    NAntiSpam::Task const task = NAntiSpam::makeTask(fuzz::utf8(a_data, a_size));
    if (task.valid != (!task.question.isEmpty() && !task.answer.isEmpty()))
        std::abort();
    if (task.valid) {
        NAntiSpam::Task const again = NAntiSpam::makeTask(NAntiSpam::simpleTaskText(task.question, task.answer));
        if (!again.valid || again.question != task.question || again.answer != task.answer || again.script)
            std::abort();
    }
    return 0;
}
