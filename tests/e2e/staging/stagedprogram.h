#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The staged program in an installation of its own, whose plug-in folder
// also holds the driver plug-in that plays the user, and zyl-sandbox beside
// it: for the end-to-end tests and the program's benchmark.
namespace NEndToEnd {

QByteArray contentOf(QString const& a_path);

// The program, its staged plug-ins and pictures and the driver under
// a_root; returns the program's path.
QString prepareInstallation(QString const& a_root);

// zyl-sandbox on free ports (the OSCAR one as given), stopped with the
// object; its output goes to a_log. Its service keeps what it is given in
// the folder "service" beside a_certificates, across runs.
class CSandbox
{
public:
    CSandbox(QString const& a_certificates, QStringList const& a_arguments, QString const& a_log,
        QString const& a_oscarPort = QStringLiteral("0"));
    ~CSandbox();
    CSandbox(CSandbox const&) = delete;
    CSandbox& operator=(CSandbox const&) = delete;

    // Empty when the sandbox did not come up.
    QString oscarPort;
    QString servicePort;
    QString caFile;

private:
    QProcess m_process;
};

// The shared settings run.sh prepares: the login on the start-up screen and
// the service where the sandbox runs it. What an earlier run of the program
// stored in the file stays.
bool writeSettings(QString const& a_home, QString const& a_login, CSandbox const& a_sandbox);

// The environment of one run of the driver's scenario.
QProcessEnvironment driverEnvironment(QString const& a_home, QString const& a_output, QString const& a_scenario);

// The program's arguments that write its log to a_log: all of it by
// default, or up to the level given (a measurement keeps the errors only,
// so that writing the log costs the program nothing a user's run pays).
QStringList loggingArguments(QString const& a_log, int a_level = 6);

} // namespace NEndToEnd
