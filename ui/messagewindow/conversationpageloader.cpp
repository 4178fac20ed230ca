/*
 * Fetches a page factory from a library and calls it for each page.
 */
#include "conversationpageloader.h"

#include <weftline/plugin/partlibrary.h>

IConversationPage* createConversationPage(
    QString const& a_pluginFolder, QWidget* a_parent, IConversationPage::Handlers a_handlers)
{
    // A null result is kept too, so a failed load is not retried, even with another folder.
    static auto const factory = reinterpret_cast<ConversationPageFactory>(partLibraryEntry(
        a_pluginFolder + QLatin1String(kConversationPageFolder), kConversationPageLibrary, kConversationPageFactory));
    return factory ? factory(a_parent, std::move(a_handlers)) : nullptr;
}
