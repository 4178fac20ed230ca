#pragma once

#include <QtGlobal>

namespace NZylNetwork::NValues {

// The kind of a typing notification, as its number on the wire.
enum WriteNotifyType : quint16
{
    TypingFinished = 0,
    // Typing paused with text in the editor.
    TextTyped = 1,
    TypingBegun = 2,
};

} // namespace NZylNetwork::NValues
