#pragma once

#include <weftline/sequence/logic_error.h>

// The error of a plug-in: the message as given, and the plug-in's tag in
// the property "plugin".
class ZylPluginError : public BaseLogicError
{
public:
    ZylPluginError(QString const& a_plugin, QString const& a_message)
        : BaseLogicError("zyl plugin logic error", a_message)
        , m_message(a_message)
    {
        setProperty(QStringLiteral("plugin"), a_plugin);
    }

    QString info() const override { return m_message; }

private:
    QString m_message;
};
