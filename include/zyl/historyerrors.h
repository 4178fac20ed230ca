#pragma once

#include <zyl/plugins/zylpluginerror.h>

// The errors of the history, of the plug-in "history"; the message of each
// is "history: " followed by the text it is made from.
class HistoryError : public ZylPluginError
{
public:
    explicit HistoryError(QString const& a_text);
};

namespace NHistory {

class LocalHistoryError : public HistoryError
{
public:
    using HistoryError::HistoryError;
};

// A request the local history's worker took after it had stopped: at the
// history's close, or when its file could not be opened, which the worker
// reports itself.
class LocalHistoryStoppedError : public LocalHistoryError
{
public:
    using LocalHistoryError::LocalHistoryError;
};

// A read of the local history found no record; the ids asked for are in
// the properties "localId" and "serverId".
class LocalGetError : public LocalHistoryError
{
public:
    using LocalHistoryError::LocalHistoryError;
};

class LocalGetConversationError : public LocalGetError
{
public:
    using LocalGetError::LocalGetError;
};

class LocalGetMessageError : public LocalGetError
{
public:
    using LocalGetError::LocalGetError;
};

} // namespace NHistory
