// A plug-in library that carries no copy of the support library: every
// symbol below is resolved against the executable that loads it.

#include "plugin/fakes/link_probe.h"
#include <weftline/logger/log.h>
#include <weftline/reference/ref_counter.h>

#include <QObject>

class CLinkProbePlugin : public QObject, public ILinkProbe
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.weftline.zyl.test.LinkProbe/1.0")
    Q_INTERFACES(ILinkProbe)

public:
    mlog::module_logger_itf<wchar_t>* boundLogger() override { return logger(); }
    void lockReferences() override { NReference::_ref_lock(); }
    void unlockReferences() override { NReference::_ref_unlock(); }
    void logInfo(wchar_t const* a_text) override { LOG_INFO << a_text; }
};

#include "link_probe_plugin.moc"
