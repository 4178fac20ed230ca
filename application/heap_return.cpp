#include <weftline/application/heap_return.h>

#include <QAbstractEventDispatcher>
#include <QObject>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace heapReturn {

namespace {

void giveBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

void whenIdle()
{
    QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    thread_local QMetaObject::Connection pending;
    if (pending)
        return;
    pending = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
        QObject::disconnect(pending);
        giveBack();
    });
}

} // namespace heapReturn
