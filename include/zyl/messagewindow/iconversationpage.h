#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

// The web page a chat shows its conversation in. It lives in a library of
// its own, which the message window loads when it opens its first chat
// page: a program that shows no chat maps neither QtWebKit nor the
// libraries only QtWebKit needs. The library links Qt alone and reports
// through its owner's handlers.
class IConversationPage
{
public:
    struct Handlers
    {
        // The skeleton given to setHtml() has loaded.
        std::function<void(bool a_ok)> loaded;
        std::function<void(QUrl const& a_url)> linkClicked;
        std::function<void()> focused;
        // What the page has to say for the log.
        std::function<void(QString const& a_text)> debug;
    };

    virtual ~IConversationPage() = default;

    // The page's widget, a child of the parent it was made under; deleting
    // it deletes the page.
    virtual QWidget* widget() = 0;
    virtual void setHtml(QString const& a_html, QUrl const& a_baseUrl) = 0;
    virtual QVariant evaluateJavaScript(QString const& a_script) = 0;
    // Lets go of what the page's engine still holds of removed content.
    virtual void releaseMemory() = 0;
};

// The library's entry point, named kConversationPageFactory: a page under
// the parent.
using ConversationPageFactory = IConversationPage* (*)(QWidget* a_parent, IConversationPage::Handlers a_handlers);
extern "C" Q_DECL_EXPORT IConversationPage* zylCreateConversationPage(
    QWidget* a_parent, IConversationPage::Handlers a_handlers);

// The library's file, in the folder "webkit" of the plug-in folder, and its
// entry point.
inline constexpr char kConversationPageLibrary[] = "libzylwebpage.so";
inline constexpr char kConversationPageFolder[] = "webkit/";
inline constexpr char kConversationPageFactory[] = "zylCreateConversationPage";
