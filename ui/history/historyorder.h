#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/iconversation.h>
#include <zyl/kernel/imessage.h>

// Conversations order by the time of their first message (its delivery
// time when known, else its creation); one without messages comes first.
bool conversationLessThan(Ptr<IConversation> const& a_left, Ptr<IConversation> const& a_right);
// Messages order by conversation, then by creation within one conversation.
bool messageLessThan(Ptr<IMessage> const& a_left, Ptr<IMessage> const& a_right);
