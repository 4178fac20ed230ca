/*
 * Escapes in a single pass, copying the stretches between special characters whole, so the "&" of
 * an inserted escape is never escaped again.
 */
#include "html_escape.h"

namespace textconvertor {

void appendHtmlEscaped(QString& a_target, QStringRef a_text)
{
    int done = 0;
    for (int i = 0; i < a_text.size(); ++i) {
        QLatin1String escape;
        switch (a_text.at(i).unicode()) {
        case '<':
            escape = QLatin1String("&lt;");
            break;
        case '>':
            escape = QLatin1String("&gt;");
            break;
        case '&':
            escape = QLatin1String("&amp;");
            break;
        case '"':
            escape = QLatin1String("&quot;");
            break;
        default:
            continue;
        }
        // For "a<b" this appends "a" at i = 1 and sets done to 2; the "b" follows after the loop.
        a_target += a_text.mid(done, i - done);
        a_target += escape;
        done = i + 1;
    }
    a_target += a_text.mid(done);
}

} // namespace textconvertor
