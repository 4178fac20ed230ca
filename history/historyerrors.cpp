/*
 * Prefixes the error's text: "disk full" becomes "history: disk full".
 */
#include <zyl/historyerrors.h>

HistoryError::HistoryError(QString const& a_text)
    : ZylPluginError(QStringLiteral("history"), QStringLiteral("history: ") + a_text)
{
}
