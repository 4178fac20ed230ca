// A plug-in library that carries no copy of the support library: every
// symbol below, and those of the text converter it links, is resolved
// against the executable that loads it.

#include "plugin/fakes/link_probe.h"
#include <weftline/logger/log.h>
#include <weftline/reference/ref_counter.h>
#include <zyl/textconvertor/utf8_check.h>

#include <QObject>

#include <stdexcept>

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
    QString correctedText(QString const& a_text) override { return correctString(a_text, QStringLiteral("?")); }
    std::string refusedCorrection() override
    {
        try {
            correctString(QStringLiteral("text"), QString(QChar(1)));
        } catch (std::runtime_error* a_error) {
            std::string const text = a_error->what();
            delete a_error;
            return text;
        }
        return std::string();
    }
};

#include "link_probe_plugin.moc"
