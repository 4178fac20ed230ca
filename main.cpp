#include <weftline/application/posted_events.h>
#include <weftline/logger/qt_message_log.h>
#include <zyl/application/builtinguiplugins.h>
#include <zyl/application/versioninfo.h>
#include <zyl/application/zylapplication.h>
#include <zyl/paths/privatefolder.h>

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSslSocket>

#include <malloc.h>

#include <memory>

namespace {

bool asksForVersion(int a_argc, char** a_argv)
{
    for (int index = 0; index < a_argc; ++index) {
        if (QString::fromLocal8Bit(a_argv[index]).trimmed() == QLatin1String("-v"))
            return true;
    }
    return false;
}

void refuseOldQt(int& a_argc, char** a_argv)
{
    std::unique_ptr<QApplication> temporary;
    if (!QCoreApplication::instance())
        temporary = std::make_unique<QApplication>(a_argc, a_argv);
    QString const text
        = QApplication::translate("QApplication", "Executable '%1' requires Qt %2, found Qt %3.")
              .arg(QFileInfo(QString::fromLocal8Bit(a_argv[0])).fileName(),
                  QString::fromLatin1(NApplicationInfo::kRequiredQtVersion), QString::fromLatin1(qVersion()));
    QMessageBox::critical(
        nullptr, QApplication::translate("QApplication", "Incompatible Qt Library Error"), text, QMessageBox::Abort);
    qFatal("%s", text.toLatin1().constData());
}

void showMainFailure(int& a_argc, char** a_argv)
{
    std::unique_ptr<QApplication> temporary;
    if (!QCoreApplication::instance())
        temporary = std::make_unique<QApplication>(a_argc, a_argv);
    QMessageBox::information(nullptr, QStringLiteral("Exception"), QStringLiteral("in main()"), QMessageBox::Ok);
}

// The program draws no OpenGL: without this, Qt's X11 platform loads its
// GLX integration, which brings a software renderer into memory under a
// server without GPU (some 50 MB) and costs the start a fifth of a second.
// A user's own choice stays.
void leaveOpenGlUnloaded()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

// The program's own threads (the history's worker, the file writer, Qt's X
// and D-Bus readers, the start's warm-up) allocate little: each would get a
// malloc arena of its own, whose freed pages stay with it. They share the
// GUI thread's, where what they free is reused: an arena of their own beside
// it held 1.4 MB at the contact list's paint, half of it free. A user's own
// MALLOC_ARENA_MAX stays.
void shareWorkerArenas()
{
    constexpr int kArenas = 1;
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, kArenas);
}

// A large list's save and upload make blocks of megabytes to tens of
// megabytes (snapshots, texts, the stanza) that live for a moment. glibc's
// threshold for giving a block a mapping of its own rises to the largest
// block freed, up to 32 MB; blocks below it come from the heap, whose freed
// pages stay resident and go on counting while the save goes on: at 100,000
// contacts some 40 MB of the session's peak. A fixed threshold maps every
// block of a megabyte or more on its own, and gives it back when it is
// freed. A user's own MALLOC_MMAP_THRESHOLD_ stays.
void mapLargeBlocks()
{
    constexpr int kMappedBlock = 1024 * 1024;
    if (!qEnvironmentVariableIsSet("MALLOC_MMAP_THRESHOLD_"))
        mallopt(M_MMAP_THRESHOLD, kMappedBlock);
}

// Small blocks that are freed merge with their neighbours at once instead of
// waiting in glibc's fast bins: a large list leaves hundreds of thousands
// there, and the next larger block's allocation merged them all in one go,
// 6 to 12 ms of one turn at 100,000 contacts, the longest of a keystroke in
// the list's filter. A user's own setting stays.
void mergeFreedBlocks()
{
    if (!qgetenv("GLIBC_TUNABLES").contains("glibc.malloc.mxfast"))
        mallopt(M_MXFAST, 0);
}

} // namespace

int main(int argc, char** argv)
{
    installQuietQtMessages();
    shareWorkerArenas();
    mapLargeBlocks();
    mergeFreedBlocks();
    leaveOpenGlUnloaded();
    if (asksForVersion(argc, argv)) {
        NApplicationInfo::outVersion(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath());
        return 0;
    }
    if (!NApplicationInfo::isQtVersionSufficient(QString::fromLatin1(qVersion())))
        refuseOldQt(argc, argv);

    // Owner-only even when an older run made it otherwise: it holds every profile.
    paths::makePrivateFolder(QDir::homePath() + QDir::separator() + QLatin1String(".ZYL"));

    Ptr<IZylApplication> application;
    int code = 0;
    try {
        qDebug() << __FILE__ << __LINE__ << "creating the application object";
        application = gCreateZylApplication(argc, argv, gBuiltinGuiPluginFactories());
        if (QCoreApplication::arguments().contains(QStringLiteral("-c")))
            NApplicationInfo::outConfiguration(QCoreApplication::applicationDirPath(), QSslSocket::supportsSsl());
        else
            code = application->exec();
    } catch (std::exception const* error) {
        delete error;
        showMainFailure(argc, argv);
        return -1;
    } catch (...) {
        showMainFailure(argc, argv);
        return -1;
    }
    // Steps still queued at the end may hold the last references to Qt
    // objects; they go before the application object does.
    postedEvents::dropLeftovers();
    application = nullptr;
    // The application object is a Qt object deleted later: let it go now
    // that the event loop has ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Not 0 when the start gave way to another run.
    return code;
}
