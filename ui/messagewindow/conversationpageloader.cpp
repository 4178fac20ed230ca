#include "conversationpageloader.h"

#include <weftline/logger/log.h>

#include <QFile>

#include <dlfcn.h>

namespace {

ConversationPageFactory loadFactory(QString const& a_pluginFolder)
{
    void* library = dlopen(kConversationPageLibrary, RTLD_NOW | RTLD_NOLOAD);
    QString const path
        = a_pluginFolder + QLatin1String(kConversationPageFolder) + QLatin1String(kConversationPageLibrary);
    if (!library)
        library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        LOG_ERROR << L"The conversation page cannot be loaded from " << path.toStdWString() << L": "
                  << QString::fromLocal8Bit(dlerror()).toStdWString();
        return nullptr;
    }
    auto const factory = reinterpret_cast<ConversationPageFactory>(dlsym(library, kConversationPageFactory));
    if (!factory)
        LOG_ERROR << L"The conversation page's library " << path.toStdWString() << L" has no entry point";
    return factory;
}

} // namespace

IConversationPage* createConversationPage(
    QString const& a_pluginFolder, QWidget* a_parent, IConversationPage::Handlers a_handlers)
{
    static ConversationPageFactory const factory = loadFactory(a_pluginFolder);
    return factory ? factory(a_parent, std::move(a_handlers)) : nullptr;
}
