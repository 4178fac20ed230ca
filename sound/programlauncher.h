#pragma once

#include <QByteArray>

#include <vector>

// Starts a program, its name and arguments in a_words, on the one thread
// that starts and reaps the external players: posix_spawn makes its caller
// wait for the child's exec, and a thread for each message's sound cost the
// GUI thread a thread's start and left as many threads as players running.
// Never throws: a launcher thread that cannot start plays nothing.
void launchProgram(std::vector<QByteArray> a_words);
