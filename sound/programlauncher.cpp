#include "programlauncher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

extern char** environ;

namespace {

// How often the launcher looks for its players' ends while some run; with
// none it waits for the next program.
constexpr std::chrono::milliseconds kReapInterval { 100 };

class CLauncher
{
public:
    void queue(std::vector<QByteArray> a_words)
    {
        {
            std::lock_guard<std::mutex> const lock(m_mutex);
            m_queue.push_back(std::move(a_words));
        }
        m_wake.notify_one();
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            auto const queued = [this] { return !m_queue.empty(); };
            if (m_children.empty())
                m_wake.wait(lock, queued);
            else
                m_wake.wait_for(lock, kReapInterval, queued);
            std::deque<std::vector<QByteArray>> programs;
            programs.swap(m_queue);
            lock.unlock();
            for (std::vector<QByteArray>& words : programs)
                spawn(words);
            reap();
            lock.lock();
        }
    }

private:
    void spawn(std::vector<QByteArray>& a_words)
    {
        std::vector<char*> argv;
        for (QByteArray& word : a_words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        if (posix_spawnp(&child, argv.front(), nullptr, nullptr, argv.data(), environ) == 0)
            m_children.push_back(child);
    }

    // Only the launcher's own children: QProcess reaps its own.
    void reap()
    {
        for (auto child = m_children.begin(); child != m_children.end();) {
            if (waitpid(*child, nullptr, WNOHANG) == 0)
                ++child;
            else
                child = m_children.erase(child);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::vector<QByteArray>> m_queue;
    // The launcher thread's alone.
    std::vector<pid_t> m_children;
};

// Made with its thread at the first program and never destroyed: the
// thread waits on it until the process ends.
CLauncher* launcher()
{
    static CLauncher* const instance = [] {
        auto* const made = new CLauncher;
        try {
            std::thread([made] { made->run(); }).detach();
        } catch (std::system_error const&) {
            delete made;
            return static_cast<CLauncher*>(nullptr);
        }
        return made;
    }();
    return instance;
}

} // namespace

void launchProgram(std::vector<QByteArray> a_words)
{
    if (a_words.empty() || a_words.front().isEmpty())
        return;
    if (CLauncher* const instance = launcher())
        instance->queue(std::move(a_words));
}
