// The program benchmark's baseline: a minimal Qt program that shows the
// given count of names in a QTreeWidget. Once the first paint of the tree
// has ended it prints "shown <filling began> <paint ended> <resident kB>",
// the times in steady clock ns, and quits.

#include "residentmemory.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kDefaultNames = 1000;

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reports once, from the event loop's next turn, which comes when the
// paint and its flush are over.
class CFirstPaint : public QObject
{
public:
    qint64 fillingBegan = 0;

protected:
    bool eventFilter(QObject*, QEvent* a_event) override
    {
        if (a_event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [this] {
                std::printf("shown %lld %lld %ld\n", static_cast<long long>(fillingBegan),
                    static_cast<long long>(steadyNs()), residentKb());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    int const names = argc > 1 ? QByteArray(argv[1]).toInt() : kDefaultNames;
    CFirstPaint firstPaint;
    firstPaint.fillingBegan = steadyNs();
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    for (int index = 0; index < names; ++index)
        new QTreeWidgetItem(&tree, { QStringLiteral("Contact %1").arg(index + 1) });
    tree.viewport()->installEventFilter(&firstPaint);
    tree.resize(300, 900);
    tree.show();
    return QApplication::exec();
}
