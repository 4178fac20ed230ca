#pragma once

#include <QString>

// The method names of the history commands.
namespace NZylServer::NHistory {

namespace NMessage {
namespace NPost {
extern QString const method;
}
namespace NGet {
extern QString const method;
}
namespace NSearch {
extern QString const method;
}
} // namespace NMessage

namespace NConversation {
namespace NNew {
extern QString const method;
}
namespace NUpdate {
extern QString const method;
}
namespace NGet {
extern QString const method;
}
namespace NDelete {
extern QString const method;
}
namespace NBrowse {
extern QString const method;
}
namespace NFetch {
extern QString const method;
}
} // namespace NConversation

} // namespace NZylServer::NHistory
