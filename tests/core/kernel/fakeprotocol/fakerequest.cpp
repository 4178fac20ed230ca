/*
 * Holds the type and parameters of an offer and turns its answer into one line of text for the
 * plug-in. The three ways to answer meet in answered(), which lets only the first one through.
 */
#include "fakerequest.h"

#include "fakeprotocolplugin.h"

CFakeRequest::CFakeRequest(CFakeProtocolPlugin* a_plugin, RequestType a_type, QHash<QString, QVariant> a_params)
    : m_plugin(a_plugin)
    , m_type(a_type)
    , m_params(std::move(a_params))
{
}

QObject* CFakeRequest::getQObject()
{
    return this;
}

void CFakeRequest::accept(QString const& a_text)
{
    answered(QStringLiteral("accept:") + a_text);
}

void CFakeRequest::reject(QString const& a_text)
{
    answered(QStringLiteral("reject:") + a_text);
}

void CFakeRequest::ignore()
{
    answered(QStringLiteral("ignore"));
}

IConnectionRequest::RequestType CFakeRequest::type() const
{
    return m_type;
}

QHash<QString, QVariant> CFakeRequest::params() const
{
    return m_params;
}

void CFakeRequest::setParams(QHash<QString, QVariant> const& a_params)
{
    m_params = a_params;
}

QVariant CFakeRequest::parameterValue(QString const& a_key) const
{
    // An unknown key gives an invalid QVariant and adds nothing to the parameters.
    return m_params.value(a_key);
}

void CFakeRequest::setParameterValue(QString const& a_key, QVariant const& a_value)
{
    m_params.insert(a_key, a_value);
}

void CFakeRequest::answered(QString const& a_answer)
{
    // A second answer would reach a peer that has its answer already.
    if (m_answered)
        return;
    // Set before the report, and needed until the deferred deletion, as the object can still be
    // called in between.
    m_answered = true;
    m_plugin->requestAnswered(a_answer);
    deleteLater();
}
