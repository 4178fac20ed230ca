/*
 * Builds fake messages by filling the public fields of a new object and handing it to a smart
 * pointer, which then owns it.
 */
#include "fake_message.h"

namespace {

Ptr<IMessage> made(CFakeMessage* a_message)
{
    return _new_ptr<IMessage>(a_message);
}

} // namespace

Ptr<IMessage> fakeFormatted(Ptr<ITalker> const& a_from, QString const& a_formatted, QDateTime const& a_created)
{
    auto* const message = new CFakeMessage;
    message->sender = a_from;
    message->formatted = a_formatted;
    // Plain and internal text are the same here, markup included, and no receiver is set, so to()
    // is null.
    message->plain = a_formatted;
    message->created = a_created;
    return made(message);
}

Ptr<IMessage> fakeIncoming(Ptr<ITalker> const& a_from, QString const& a_text, QDateTime const& a_created)
{
    auto* const message = new CFakeMessage;
    message->sender = a_from;
    message->plain = a_text;
    // Escaping keeps typed markup as text: a<b is stored as a&lt;b inside the paragraph.
    message->formatted = QStringLiteral("<mm><p>") + a_text.toHtmlEscaped() + QStringLiteral("</p></mm>");
    message->created = a_created;
    return made(message);
}

Ptr<IMessage> fakeOutgoing(
    Ptr<ITalker> const& a_to, Ptr<ITalker> const& a_from, QString const& a_text, QDateTime const& a_created)
{
    auto* const message = new CFakeMessage;
    message->sender = a_from;
    message->receiver = a_to;
    message->incoming = false;
    message->plain = a_text;
    message->formatted = QStringLiteral("<mm><p>") + a_text.toHtmlEscaped() + QStringLiteral("</p></mm>");
    message->created = a_created;
    return made(message);
}
