/*
 * Builds a loadable Qt plug-in that offers one network with two protocols and chooses between them
 * by the form of the uin. The protocol objects are members of the plug-in and point back to it, so
 * the pointers it hands out are valid only while the plug-in lives.
 */
#include "support/fakes/null_protocol.h"

#include <QObject>

namespace {

// A protocol whose normal uin form has no dashes.
class CTestProtocol : public CNullProtocol
{
public:
    CTestProtocol(IProtocolPlugin* a_plugin, QString a_signature)
        : m_plugin(a_plugin)
        , m_signature(std::move(a_signature))
    {
    }
    QString signature() const override { return m_signature; }
    IProtocolPlugin* plugin() const override { return m_plugin; }
    QString normalizeUIN(QString const& a_uin) const override { return QString(a_uin).remove(QLatin1Char('-')); }
    QString name() const override { return m_signature.toUpper(); }

private:
    IProtocolPlugin* m_plugin;
    QString m_signature;
};

} // namespace

// The network "icq" with the protocols "icq://" (numeric uins) and "aim://";
// the images folder it was given is kept in the property "imagesPath".
class CTestProtocolPlugin : public QObject, public CNullProtocolPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZYL_PROTOCOL_PLUGIN_IID)
    Q_INTERFACES(IProtocolPlugin)

public:
    bool init(QString const& a_imagesPath) override
    {
        setProperty("imagesPath", a_imagesPath);
        return true;
    }
    Network network() const override { return Network(QStringLiteral("icq")); }
    int protocolCount() const override { return 2; }
    IProtocol* protocolByIndex(int a_index) const override
    {
        // Any index other than 0 yields the second protocol; there is no range check.
        return a_index == 0 ? const_cast<CTestProtocol*>(&m_icq) : const_cast<CTestProtocol*>(&m_aim);
    }
    QList<IProtocol*> protocolsFor(QString const& a_uin) const override
    {
        bool numeric = false;
        // Works on a copy because remove() edits in place. "12-34" becomes 1234 and selects the
        // first protocol; "bob", an empty uin or a number too large for 64 bits fails to convert
        // and selects the second.
        QString(a_uin).remove(QLatin1Char('-')).toLongLong(&numeric);
        return { protocolByIndex(numeric ? 0 : 1) };
    }

private:
    // The plug-in is still under construction here, which is fine because CTestProtocol only
    // stores the pointer.
    CTestProtocol m_icq { this, QStringLiteral("icq://") };
    CTestProtocol m_aim { this, QStringLiteral("aim://") };
};

#include "protocol_plugin.moc"
