/*
 * Offers two handlers for Qt's own messages: one writes them to the module logger, the other drops
 * debug and info messages and passes the rest to the handler that was there before. Each installer
 * returns the handler it replaced.
 */
#include <weftline/logger/qt_message_log.h>

#include <weftline/logger/log.h>

#include <QString>

#include <cstring>
#include <string>

namespace {

int levelOf(QtMsgType a_type)
{
    switch (a_type) {
    case QtDebugMsg:
        return mlog::LL_DEBUG;
    case QtInfoMsg:
        return mlog::LL_INFO;
    case QtWarningMsg:
        return mlog::LL_WARN;
    case QtCriticalMsg:
        return mlog::LL_ERROR;
    case QtFatalMsg:
        return mlog::LL_CRITICAL;
    }
    return mlog::LL_DEBUG;
}

void writeQtMessage(QtMsgType a_type, QMessageLogContext const& a_context, QString const& a_text)
{
    int const level = levelOf(a_type);
    if (!mlog::detail::log_passes(logger(), level))
        return;
    // Qt names the file only in debug builds of the code that logs.
    std::wstring const file = a_context.file ? QString::fromUtf8(a_context.file).toStdWString() : std::wstring(L"qt");
    // Qt calls its unnamed category "default"; a message "lost" in category "net" is written as
    // "net: lost".
    bool const named = a_context.category && std::strcmp(a_context.category, "default") != 0;
    QString const text = named ? QString::fromLatin1(a_context.category) + QStringLiteral(": ") + a_text : a_text;
    // The temporary hands the record to the sinks when it is destroyed at the end of this
    // statement; file outlives it, so its pointer stays good.
    mlog::detail::tl_caller_ex<wchar_t>(*logger(), tags(), a_context.line, file.c_str(), level).stream()
        << text.toStdWString();
}

QtMessageHandler g_loudHandler = nullptr;

void passWhatIsWrong(QtMsgType a_type, QMessageLogContext const& a_context, QString const& a_text)
{
    if (a_type == QtDebugMsg || a_type == QtInfoMsg)
        return;
    // Null until the installer has stored the old handler; a message that comes in between is
    // dropped.
    if (g_loudHandler)
        g_loudHandler(a_type, a_context, a_text);
}

} // namespace

QtMessageHandler installQuietQtMessages()
{
    QtMessageHandler const previous = qInstallMessageHandler(passWhatIsWrong);
    g_loudHandler = previous;
    return previous;
}

QtMessageHandler installQtMessageLog()
{
    return qInstallMessageHandler(writeQtMessage);
}
