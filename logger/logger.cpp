/*
 * Owns the process-wide module logger and sets it up from the command line. initLog adds the sinks
 * first, then format, level and filters, because format and filters are handed only to sinks that
 * are already there. It has to run before a record is written: once a thread has fetched its
 * stream, adding sinks, filters or formats throws. Other code reaches the logger and its tags
 * through logger() and tags().
 */
#include <weftline/logger/console_sink.h>
#include <weftline/logger/file_sink.h>
#include <weftline/logger/init_log.h>
#include <weftline/logger/log.h>
#include <weftline/logger/module_logger.h>
#include <weftline/reference/asserter.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <iomanip>

// Points to a sink that the module logger owns; not null means that initLog has got as far as the
// console.
mlog::wcout_sink* g_coutSink = nullptr;

namespace {

// A local static is built at the first call, so the order in which files start their statics
// doesn't matter.
mlog::module_logger<wchar_t>& moduleLogger()
{
    static mlog::module_logger<wchar_t> instance;
    return instance;
}

// The logger exists before main, so that statics may log while they start.
[[maybe_unused]] mlog::module_logger<wchar_t>* const g_startLogger = &moduleLogger();

constexpr int kDefaultLevel = mlog::LL_INFO;
constexpr int kMaxLevel = 9;
constexpr int kMaxFileNumber = 999;

mlog::format<wchar_t> programFormat()
{
    mlog::format<wchar_t> result;
    result << std::setw(6) << std::setfill(L' ') << std::left << mlog::part_level_name << mlog::part_hour << ":"
           << mlog::part_minute << ":" << mlog::part_second << "." << mlog::part_millisecond << ' ' << mlog::str_tags()
           << '\n'
           << "                   " << mlog::part_message << " (" << mlog::part_file_name << "@" << mlog::part_line
           << ")" << std::endl;
    return result;
}

// "-loglevel 5" gives 5 and "-loglevel 12" the default. "-loglevel -3" gives 0, since a word with
// a leading dash is not taken as a value.
int levelFrom(QStringList const& a_arguments)
{
    if (!a_arguments.contains(QStringLiteral("-loglevel")))
        return kDefaultLevel;
    // No number, or no value at all, counts as 0.
    int const value = getArgumentValue(a_arguments, QStringLiteral("-loglevel")).toInt();
    return value >= 0 && value <= kMaxLevel ? value : kDefaultLevel;
}

// "a,b,c" becomes ((a or b) or c); with no values it is enough that the tag exists.
mlog::filter_ptr tagFilterFrom(QString const& a_name, QString const& a_values)
{
    std::wstring const name = a_name.toStdWString();
    if (a_values.isEmpty())
        return mlog::tag_exists(name);
    QStringList const pieces = a_values.split(QLatin1Char(','));
    mlog::filter_ptr result = mlog::tag_is(name, pieces.first().toStdWString());
    for (int i = 1; i < pieces.size(); ++i)
        result = mlog::or_filter(result, mlog::tag_is(name, pieces.at(i).toStdWString()));
    return result;
}

} // namespace

mlog::module_logger_itf<wchar_t>* logger()
{
    return &moduleLogger();
}

mlog::tag_provider<wchar_t>* tags()
{
    return moduleLogger().get_tag_provider();
}

// An option that is missing, stands last or is followed by another option has no value: "-file
// -logger" yields an empty string for "-file".
QString getArgumentValue(QStringList const& a_arguments, QString const& a_option)
{
    int const index = a_arguments.indexOf(a_option);
    if (index < 0 || index + 1 >= a_arguments.size())
        return QString();
    QString const value = a_arguments.at(index + 1);
    return value.startsWith(QLatin1Char('-')) ? QString() : value;
}

QString getArgumentValue(QString const& a_option)
{
    return getArgumentValue(QCoreApplication::arguments(), a_option);
}

namespace {

// In the program's own folder, not the working one, which may be shared:
// the log holds every message text. The program makes the folder owner-only
// before it logs; made here, it is made so.
QString defaultLogFileName()
{
    QString const folder = QDir::homePath() + QStringLiteral("/.ZYL");
    ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
    return folder + QStringLiteral("/zyllog") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(".log");
}

} // namespace

// "run#.log" gives run0.log, or run1.log if that exists. With 0 to 999 all taken the loop runs
// out, and the last name, run999.log, is returned although it exists.
QString logFileName(QString const& a_value)
{
    QString const name = a_value.isEmpty() ? defaultLogFileName() : a_value;
    if (!name.contains(QLatin1Char('#')))
        return name;
    QString candidate;
    for (int number = 0; number <= kMaxFileNumber; ++number) {
        candidate = QString(name).replace(QLatin1Char('#'), QString::number(number));
        if (!QFile::exists(candidate))
            break;
    }
    return candidate;
}

void initLog()
{
    initLog(QCoreApplication::arguments());
}

void initLog(QStringList const& a_arguments)
{
    if (g_coutSink)
        ZYL_ASSERT_FAIL("! g_coutSink");
    mlog::module_logger<wchar_t>& log = moduleLogger();
    log.enable(a_arguments.contains(QStringLiteral("-logger")));
    // A bare "-file" has an empty value, and logFileName then chooses the default name.
    if (a_arguments.contains(QStringLiteral("-file")))
        log.add_sink(new qtFile_debug_sink(logFileName(getArgumentValue(a_arguments, QStringLiteral("-file")))));
    auto* console = new mlog::wcout_sink;
    log.add_sink(console);
    // Set only after add_sink has returned: when that throws, it has deleted the sink, and this
    // pointer would dangle.
    g_coutSink = console;
    log.set_format(programFormat());
    log.set_level(levelFrom(a_arguments));

    QString const message = getArgumentValue(a_arguments, QStringLiteral("-messagefilter"));
    if (!message.isEmpty())
        log.add_filter(mlog::message_contains(message.toStdWString()));
    QString const tagName = getArgumentValue(a_arguments, QStringLiteral("-tagfilterid"));
    if (!tagName.isEmpty())
        log.add_filter(tagFilterFrom(tagName, getArgumentValue(a_arguments, QStringLiteral("-tagfiltervalue"))));

    LOG_INFO << L"mlogger inited with log level " << log.get_level();
}
