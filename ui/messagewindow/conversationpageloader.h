#pragma once

#include <zyl/messagewindow/iconversationpage.h>

#include <QString>

// A chat's conversation page from its library, which is loaded on the first
// call: the copy a program links (the tests) or the one in the plug-in
// folder. Null when the library cannot be loaded, which is logged once.
IConversationPage* createConversationPage(
    QString const& a_pluginFolder, QWidget* a_parent, IConversationPage::Handlers a_handlers);
