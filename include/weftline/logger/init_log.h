#pragma once

#include <QString>
#include <QStringList>

namespace mlog {
class wcout_sink;
}

// The console sink, set by initLog; owned by the module logger.
extern mlog::wcout_sink* g_coutSink;

// Configures the module logger once from the command line. The program
// calls it right after creating the application object, before any other
// thread exists.
void initLog();
void initLog(QStringList const& a_arguments);

// The argument after the option's first occurrence; empty when there is
// none or when it is itself an option (begins with "-").
QString getArgumentValue(QString const& a_option);
QString getArgumentValue(QStringList const& a_arguments, QString const& a_option);

// The log file's name from the value of "-file": "#" is replaced by the first
// number whose file does not exist yet (at most 999). Without a value it is
// "zyllog" and the date in ~/.ZYL, which is made owner-only if missing.
QString logFileName(QString const& a_value);
