// The internal -> HTML writer on any internal text, as a peer's message
// reaches the message window: its output holds only the writer's own tags,
// no script, no event attribute and no script or data address.
#include "support/input.h"
#include "support/smiles.h"

#include "html_writer.h"
#include "simple_html_policy.h"

#include <QRegularExpression>

#include <cstdlib>

namespace {

QString const kTags[] = {
    QStringLiteral("<HTML>"),
    QStringLiteral("<BODY>"),
    QStringLiteral("</BODY>"),
    QStringLiteral("</HTML>"),
    QStringLiteral("<code>"),
    QStringLiteral("</code>"),
    QStringLiteral("<br>"),
    QStringLiteral("</a>"),
};

bool isOwnTag(QString const& a_tag)
{
    static QRegularExpression const anchor(QStringLiteral("^<a href=\"([^\"<>]*)\">$"));
    static QRegularExpression const unsafeAddress(
        QStringLiteral("^\\s*(javascript|vbscript|data):"), QRegularExpression::CaseInsensitiveOption);
    for (QString const& tag : kTags) {
        if (a_tag == tag)
            return true;
    }
    QRegularExpressionMatch const match = anchor.match(a_tag);
    return match.hasMatch() && !unsafeAddress.match(match.captured(1)).hasMatch();
}

void checkTags(QString const& a_html)
{
    static QRegularExpression const script(QStringLiteral("<\\s*script"), QRegularExpression::CaseInsensitiveOption);
    static QRegularExpression const event(QStringLiteral("\\son\\w*\\s*="), QRegularExpression::CaseInsensitiveOption);
    if (script.match(a_html).hasMatch())
        std::abort();
    for (int open = a_html.indexOf(QLatin1Char('<')); open >= 0; open = a_html.indexOf(QLatin1Char('<'), open + 1)) {
        int const close = a_html.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            std::abort();
        QString const tag = a_html.mid(open, close - open + 1);
        if (!isOwnTag(tag) || event.match(tag).hasMatch())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QString const text = fuzz::utf8(a_data, a_size);
    // As it is and as a message, so that the writer gets past its first test.
    for (QString const& internal : { text, QStringLiteral("<mm>") + text + QStringLiteral("</mm>") }) {
        textconvertor::ConvertToHtml<textconvertor::SimpleReplacmentForHtml> writer(internal);
        writer.policy().setSmiles(&fuzz::smiles());
        writer.convert();
        checkTags(writer.result());
    }
    return 0;
}
