#include "packedtags.h"

#include <weftline/reference/asserter.h>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <atomic>

namespace NSerialize::packedtags {

namespace {

// Most tags are a few dozen names of the system's own; a document's unknown
// tags are kept too, and this bounds what a document of many can add.
constexpr int kMaxTags = 1024;

struct Table
{
    QMutex mutex;
    QHash<QString, int> numbers;
    // Written under the mutex before the count shows them, never again.
    std::array<QString, kMaxTags> tags;
    std::atomic<int> count { 0 };
};

Table& table()
{
    static Table instance;
    return instance;
}

int addedNumber(QString const& a_tag)
{
    Table& shared = table();
    QMutexLocker const lock(&shared.mutex);
    auto const found = shared.numbers.constFind(a_tag);
    if (found != shared.numbers.constEnd())
        return found.value();
    int const number = shared.count.load(std::memory_order_relaxed);
    if (number == kMaxTags)
        return -1;
    shared.tags[size_t(number)] = a_tag;
    shared.numbers.insert(a_tag, number);
    shared.count.store(number + 1, std::memory_order_release);
    return number;
}

} // namespace

int numberOf(QString const& a_tag)
{
    // Each thread asks the shared table once per tag, without a lock after.
    thread_local QHash<QString, int> known;
    auto const found = known.constFind(a_tag);
    if (found != known.constEnd())
        return found.value();
    int const number = addedNumber(a_tag);
    if (number >= 0)
        known.insert(a_tag, number);
    return number;
}

QString tagOf(int a_number)
{
    Table const& shared = table();
    ZYL_ASSERT(a_number >= 0 && a_number < shared.count.load(std::memory_order_acquire));
    return shared.tags[size_t(a_number)];
}

} // namespace NSerialize::packedtags
