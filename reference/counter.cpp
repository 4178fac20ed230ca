/*
 * Keeps a count for each type in one table behind a mutex and prints the table as text.
 */
#include <zyl/zylutils/counter.h>

#include <QStringList>

#include <mutex>

namespace utils {
namespace {

// Counted objects live on several threads (the history worker among them).
struct Registry
{
    std::mutex lock;
    QMap<TypeInfo, int> counters;
};

// Built at first use, so objects created during static initialisation can be counted too.
Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void countObject(std::type_info const& a_type, int a_delta)
{
    Registry& shared = registry();
    std::lock_guard<std::mutex> locker(shared.lock);
    // A type not yet in the table starts at 0.
    shared.counters[TypeInfo(a_type)] += a_delta;
}

QString obj_counter(QString const& a_format)
{
    // Copied under the lock and formatted after it, so counting threads wait no longer than the
    // copy takes. The format "%1: %2" gives a type's name and its count.
    QMap<TypeInfo, int> snapshot;
    {
        Registry& shared = registry();
        std::lock_guard<std::mutex> locker(shared.lock);
        snapshot = shared.counters;
    }
    QStringList lines;
    for (auto entry = snapshot.cbegin(); entry != snapshot.cend(); ++entry)
        lines << a_format.arg(QString::fromLatin1(entry.key().type().name())).arg(entry.value());
    return lines.join(QLatin1Char('\n'));
}

} // namespace utils
