// A plug-in of the program's end-to-end test, loaded from the plug-in
// folder of a staged installation: it plays the user against the real
// plug-ins signed on to zyl-sandbox, from the start-up screen to the quit,
// and writes one line per finished step to the report the test reads.
#include "contactlistwidget.h"
#include "driverreport.h"
#include "graphicsitems/contactlistgraphicsitem.h"
#include "graphicsitems/groupgraphicsitem.h"
#include "graphicsitems/zylcontactgraphicsitem.h"
#include "graphicsitems/zylgraphicssimpletextitem.h"
#include "graphicsitems/zylgraphicstextitem.h"
#include "items/groupitem.h"
#include "items/zylcontactitem.h"
#include "modalanswer.h"
#include "model.h"
#include "popupwatch.h"
#include "protocolitem.h"
#include "residentmemory.h"
#include "startupscreen.h"
#include "stillness.h"
#include <weftline/application/time_seam.h>
#include <weftline/plugin/cplugin.h>
#include <weftline/smartobject/smartobjectbase.h>
#include <zyl/application/izylapplication.h>
#include <zyl/controls/propertytree.h>
#include <zyl/controls/zylmenu.h>
#include <zyl/gui/iguicore.h>
#include <zyl/gui/imessagewindowplugin.h>
#include <zyl/guicore/geometrycontroller.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginfactory.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/izylserverplugin.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/settings/settingnames.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimeLine>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

QString const kIcqSignature = QStringLiteral("icq://");
// The demo's AIM account, added as a second one, and what waits for it.
QString const kAimSignature = QStringLiteral("aim://");
QString const kAimLogin = QStringLiteral("zyldemo");
QString const kAimPassword = QStringLiteral("demoaim");
// Carol of the AIM list, whom the demo world has ask for authorisation.
QStringList const kAimRequestFrom { QStringLiteral("aimcarol"), QStringLiteral("Carol") };
QStringList const kPyotrNames { QStringLiteral("100130"), QStringLiteral("Pyotr") };
// Listed on ICQ and on AIM: a search finds one row on each.
QString const kPyotr = QStringLiteral("100130");
QString const kEcho = QStringLiteral("100003");
QString const kGreeting = QStringLiteral("Привет :)");
// The words of the greeting that stay text once the smile is a picture.
QString const kGreetingWords = QStringLiteral("Привет");

// The file bots of the demo world, and what a transfer shows.
QString const kFyodor = QStringLiteral("100140");
QString const kSonya = QStringLiteral("100141");
QString const kSendFileEntry = QStringLiteral("Отправить файл");
QString const kTransferDone = QStringLiteral("Передача файлов завершена.");
QString const kOfferText = QStringLiteral("<p>Пользователь");
// Boris's offline text, and the start of Pyotr's authorisation request.
QString const kOfflineWords = QStringLiteral("dropped by");
QString const kAuthorisationText = QStringLiteral("<p>Запрос авторизации от");
// The contact's card in its entry's menu, and the list's search button.
QString const kCardEntry = QStringLiteral("Данные пользователя");
QString const kSearchButton = QStringLiteral("Поиск/Добавление контактов");
QString const kSentFile = QStringLiteral("e2e-sent.txt");
QByteArray const kSentContent = QByteArrayLiteral("A file from the end-to-end test.\n");
QString const kReceivedFolder = QStringLiteral("received");
QString const kReceivedFile = QStringLiteral("privet.txt");

QString const kQuestion = QStringLiteral("Добавлена учетная запись ");
QString const kOfflineText = QStringLiteral("Без связи");
constexpr double kRecoveryTimeScale = 0.25;
// Mesa's software OpenGL, some 50 MB, which the program never needs.
constexpr char kSoftwareRenderer[] = "libGLX_mesa[^/]*|[^/]*_dri\\.so|libLLVM[^/]*";
// QtWebKit and the program's page over it, loaded with the first chat.
constexpr char kWebKit[] = "libQt5WebKit[^/]*|libzylwebpage\\.so";
// QtMultimedia, which only Qt's own sound player needs: the external
// program plays the sounds by default.
constexpr char kMultimedia[] = "libQt5Multimedia[^/]*|libzylqtsound\\.so";
// Qt's image-format plug-ins for pictures the program does not ship, with
// libtiff, libwebp and the rest behind them: Qt loads them all when it is
// left to find a picture's format itself.
constexpr char kForeignImageFormats[] = "libq(tiff|webp|svg)\\.so";

// The measured texts, and the bytes of one through the raw echo: about
// what an OSCAR message frame with a short text takes. A step has a
// minute: the benchmark sets the count.
constexpr int kRoundTrips = 100;
constexpr int kRawEchoBytes = 90;
constexpr qint64 kRawEchoLimitMs = 5000;
// Typed into the contact list's filter: a digit that about a third of the
// generated world's names hold.
constexpr char kFilterKey = '7';

// The user's steps that the measurement times on the list: the renamed
// group, a third of the generated world, a contact's new name and the group
// it moves to.
QString const kRenamedGroup = QStringLiteral("Group 2");
QString const kGroupNewName = QStringLiteral("Group 2, renamed");
QString const kContactNewName = QStringLiteral("Renamed contact");
QString const kMoveTarget = QStringLiteral("Group 3");

constexpr qint64 kStepLimitMs = 60000;
// Down presses that reach the echo from the list's top, and more.
constexpr int kMostDowns = 60;
// How much darker the list's scroll thumb is than its groove at least.
constexpr int kThumbContrast = 30;
// How much of the sync panel has slid in when it is pictured.
constexpr qreal kSyncPanelIn = 0.9;
// How much of the page's end a timed-out step reports.
constexpr int kPageTail = 1500;
constexpr int kPollMs = 20;
// Darker than the sync panel's grey and its picture's light blue: the text.
constexpr int kInkGray = 128;
constexpr qint64 kSearchAgainMs = 1000;
// More warnings than the screen beside a list at its left edge holds.
constexpr int kLeftEdgeWarnings = 20;

QString environment(char const* a_name)
{
    return QString::fromLocal8Bit(qgetenv(a_name));
}

// Calls back on each delivery, and each text that could not go, that the
// message pool reports.
class CDeliveries : public QObject
{
    Q_OBJECT
public:
    std::function<void()> onDelivered;
    std::function<void(MessagePtr)> onFailed;

public slots:
    void delivered()
    {
        if (onDelivered)
            onDelivered();
    }
    void failed(MessagePtr a_message)
    {
        if (onFailed)
            onFailed(a_message);
    }
};

// A returning user's list: every group of a Zyl account made in this run
// is stored open as its groups come in, before the list's window builds
// them, so that the list shows its contacts and a filter changes them.
class CGroupOpener : public QObject
{
    Q_OBJECT
public slots:
    void accountCreated(ZylAccountPtr a_account)
    {
        m_accounts.append(a_account);
        QObject::connect(
            a_account->getQObject(), SIGNAL(updateChildren()), this, SLOT(openGroups()), Qt::DirectConnection);
    }

    void openGroups()
    {
        for (Ptr<IZylAccount> const& account : m_accounts)
            for (Ptr<IIterator<IZylContactGroup>> group = account->groupsIterator(false); group->isValid();
                 group->next())
                if (!group->value()->propertyValue(kExpanded, kViewProperties).isValid())
                    group->value()->setPropertyValue(kExpanded, true, kViewProperties);
    }

private:
    static inline QString const kExpanded = QStringLiteral("expanded");
    static inline QString const kViewProperties = QStringLiteral("cl");
    QList<Ptr<IZylAccount>> m_accounts;
};

// Notes the process's peak resident memory (VmHWM) to a file as the
// process ends, once the save at the quit is over, with its file-backed
// part then: the libraries' pages stay resident once mapped.
struct CPeakAtExit
{
    QByteArray path;

    ~CPeakAtExit()
    {
        if (path.isEmpty())
            return;
        if (std::FILE* const file = std::fopen(path.constData(), "w")) {
            std::fprintf(file, "peak rss %ld\nfile rss %ld\n", peakResidentKb(), fileBackedKb());
            std::fclose(file);
        }
    }
};

CPeakAtExit g_peakAtExit;

using SteadyClock = std::chrono::steady_clock;

qint64 steadyNs(SteadyClock::time_point a_at)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(a_at.time_since_epoch()).count();
}

double millisBetween(SteadyClock::time_point a_from, SteadyClock::time_point a_to)
{
    return std::chrono::duration<double, std::milli>(a_to - a_from).count();
}

// What the measurement sees of the program, through an event filter on the
// whole program: when the start-up screen's first paint ended, when each
// paint of the list's view ended, when the model last moved the items
// towards their places, and, while it beats, the longest time the event
// loop stayed away from a 1 ms timer.
class CListWatch : public QObject
{
public:
    SteadyClock::time_point screenPainted;
    std::vector<SteadyClock::time_point> paintEnds;
    SteadyClock::time_point firstPass;
    SteadyClock::time_point lastPass;
    double longestStallMs = 0;
    // Where a profile of the run finds the longest stall.
    SteadyClock::time_point longestStallEnd;
    double busyMs = 0;

    void start()
    {
        QCoreApplication::instance()->installEventFilter(this);
        m_beat.setInterval(kBeat);
        m_beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_beat, &QTimer::timeout, this, [this] { beat(); });
    }

    void startBeats()
    {
        longestStallMs = 0;
        busyMs = 0;
        m_lastBeat = SteadyClock::now();
        m_beat.start();
    }

    void stopBeats()
    {
        beat();
        m_beat.stop();
    }

    // The items have stayed in their places for a while since a_since and
    // the list has been painted since they reached them.
    bool settledSince(SteadyClock::time_point a_since) const
    {
        SteadyClock::time_point const placed = std::max(lastPass, a_since);
        return !paintEnds.empty() && paintEnds.back() > placed && SteadyClock::now() - placed > kQuiet;
    }

    // The items have not moved for a while since a_since.
    bool quietSince(SteadyClock::time_point a_since) const
    {
        return SteadyClock::now() - std::max(lastPass, a_since) > kQuiet;
    }

    // The end of the first paint with the items in their places.
    SteadyClock::time_point firstPaintSince(SteadyClock::time_point a_since) const
    {
        return *std::upper_bound(paintEnds.begin(), paintEnds.end(), std::max(lastPass, a_since));
    }

protected:
    bool eventFilter(QObject* a_watched, QEvent* a_event) override
    {
        if (a_event->type() != QEvent::Paint)
            return false;
        // The event loop's next turn comes once the paint and its flush are
        // over.
        if (isListViewport(a_watched)) {
            watchLayout(static_cast<QWidget*>(a_watched)->window());
            QTimer::singleShot(0, this, [this] { paintEnds.push_back(SteadyClock::now()); });
        } else if (!m_screenPaintSeen && isStartUpScreen(a_watched)) {
            m_screenPaintSeen = true;
            QTimer::singleShot(0, this, [this] { screenPainted = SteadyClock::now(); });
        }
        return false;
    }

private:
    static constexpr std::chrono::milliseconds kBeat { 1 };
    static constexpr std::chrono::milliseconds kQuiet { 1500 };

    // Each step of the time line on which the model moves the items to
    // their places.
    void watchLayout(QObject* a_window)
    {
        if (m_layoutWatched)
            return;
        for (QObject* const model : a_window->findChildren<QObject*>())
            if (model->inherits("NContactList::CModel"))
                if (auto* const timeLine = model->findChild<QTimeLine*>()) {
                    QObject::connect(timeLine, &QTimeLine::valueChanged, this, [this] {
                        lastPass = SteadyClock::now();
                        if (firstPass == SteadyClock::time_point())
                            firstPass = lastPass;
                    });
                    m_layoutWatched = true;
                }
    }

    static bool isListViewport(QObject* a_object)
    {
        auto* const view = qobject_cast<QGraphicsView*>(a_object->parent());
        return view && view->viewport() == a_object && view->window()->inherits("CContactListWidget");
    }

    static bool isStartUpScreen(QObject* a_object)
    {
        return a_object->isWidgetType() && static_cast<QWidget*>(a_object)->window()->inherits("CStartUpWidget");
    }

    void beat()
    {
        SteadyClock::time_point const now = SteadyClock::now();
        double const stall = millisBetween(m_lastBeat, now) - double(kBeat.count());
        m_lastBeat = now;
        // A beat's own lateness is no work of the program's.
        if (stall < double(kBeat.count()))
            return;
        if (stall > longestStallMs) {
            longestStallMs = stall;
            longestStallEnd = now;
        }
        busyMs += stall;
    }

    QTimer m_beat;
    bool m_layoutWatched = false;
    bool m_screenPaintSeen = false;
    SteadyClock::time_point m_lastBeat;
};

// Calls back when the watched window is hidden.
class CHideWatch : public QObject
{
public:
    std::function<void()> onHidden;

protected:
    bool eventFilter(QObject* a_watched, QEvent* a_event) override
    {
        if (a_event->type() == QEvent::Hide && onHidden) {
            a_watched->removeEventFilter(this);
            onHidden();
        }
        return false;
    }
};

struct Step
{
    char const* name;
    std::function<bool()> ready;
    std::function<void()> act;
    // Steps through the contact list's window, which this build may still
    // lack: they are skipped, with a line in the report, when it does.
    bool throughContactList = false;
};

class CProgramDriver : public CPlugin
{
public:
    explicit CProgramDriver(Ptr<IPluginManager> const& a_manager)
        : CPlugin(a_manager)
        , m_report(environment("ZYL_E2E_OUTPUT"), QStringLiteral("e2e-report.txt"))
        , m_quitReport(environment("ZYL_E2E_OUTPUT"), QStringLiteral("e2e-quit.txt"))
        , m_login(environment("ZYL_E2E_LOGIN"))
        , m_password(environment("ZYL_E2E_PASSWORD"))
        , m_port(environment("ZYL_E2E_OSCAR_PORT"))
        , m_withContactList(environment("ZYL_E2E_CONTACT_LIST") == QLatin1String("1"))
        , m_scenario(environment("ZYL_E2E_SCENARIO"))
        , m_contacts(environment("ZYL_E2E_CONTACTS").toInt())
        , m_serviceStore(environment("ZYL_E2E_SERVICE_STORE"))
        , m_returning(environment("ZYL_E2E_RETURNING") == QLatin1String("1"))
    {
        // The program's retry intervals run faster, as a test's do.
        if (m_scenario == QLatin1String("recovery"))
            timeSeam::setScale(kRecoveryTimeScale);
    }

    bool init() override
    {
        bool const base = CPlugin::init();
        setPropertyValue(QStringLiteral("name"), QStringLiteral("program driver"), QStringLiteral("info"));
        m_signOn.remember = rememberOnScreen(m_scenario);
        m_steps = signOnSteps();
        for (Step& step : m_scenario == QLatin1String("recovery") ? recoverySteps()
                : m_scenario == QLatin1String("measure") ? (m_returning ? returningMeasureSteps() : measureSteps())
                : m_scenario == QLatin1String("return")  ? returnSteps()
                : m_scenario == QLatin1String("signon")  ? dailySignOnSteps()
                : m_scenario.startsWith(QLatin1String("password-")) ? passwordSteps()
                                                                    : newcomerSteps())
            m_steps.push_back(std::move(step));
        if (m_scenario == QLatin1String("newcomer")) {
            auto const request = std::find_if(m_steps.begin(), m_steps.end(),
                [](Step const& a_step) { return a_step.name == std::string("authorisation asked for"); });
            // The restart test's second run finds the sandbox on new ports,
            // which only the first account is pointed at again.
            std::vector<Step> popupSteps = m_serviceStore.isEmpty() ? secondAccountSteps() : std::vector<Step>();
            for (Step& step : popupStackSteps())
                popupSteps.push_back(std::move(step));
            m_steps.insert(
                request, std::make_move_iterator(popupSteps.begin()), std::make_move_iterator(popupSteps.end()));
            auto const chat = std::find_if(m_steps.begin(), m_steps.end(),
                [](Step const& a_step) { return a_step.name == std::string("chat asked for"); });
            std::vector<Step> keySteps = listKeySteps();
            m_steps.insert(chat, std::make_move_iterator(keySteps.begin()), std::make_move_iterator(keySteps.end()));
            for (Step& step : smileButtonSteps())
                m_steps.push_back(std::move(step));
            for (Step& step : transferSteps())
                m_steps.push_back(std::move(step));
            for (Step& step : windowSteps())
                m_steps.push_back(std::move(step));
            for (Step& step : settingsSteps())
                m_steps.push_back(std::move(step));
            for (Step& step : settingsKeySteps())
                m_steps.push_back(std::move(step));
        }
        if (m_scenario == QLatin1String("measure") && !m_returning)
            for (Step& step : userListSteps())
                m_steps.push_back(std::move(step));
        if (m_scenario == QLatin1String("newcomer"))
            for (Step& step : leftEdgeSteps())
                m_steps.push_back(std::move(step));
        if (!m_serviceStore.isEmpty())
            m_steps.push_back(serviceKeptStep());
        for (Step& step : quitSteps())
            m_steps.push_back(std::move(step));
        m_popupWatch.start([this](QWidget* a_popup) { recordOfflinePopup(a_popup); });
        m_poll.setInterval(kPollMs);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_clock.start();
        m_poll.start();
        return base;
    }

private:
    // From the start-up screen, through the account panel that points the
    // account at the sandbox's port, to the contacts.
    std::vector<Step> signOnSteps()
    {
        return {
            { "screen shown", [this] { return m_screen.find(); },
                [this] {
                    // Saved with the next picture, after the list's check of
                    // the image plug-ins; the benchmark holds none in its
                    // memory at the list.
                    if (m_scenario != QLatin1String("measure") && m_signOn.login == m_login)
                        m_report.heldScreenshot(QStringLiteral("e2e-startup.png"), m_screen.window());
                    QLineEdit* const login = m_screen.field(false);
                    if (login->text() != m_signOn.login) {
                        login->clear();
                        typeInto(login, m_signOn.login);
                    }
                    typeInto(m_screen.field(true), m_signOn.password);
                    if (QCheckBox* const remember = rememberBox(QStringLiteral("Запомнить"));
                        remember && m_signOn.remember && remember->isChecked() != *m_signOn.remember)
                        remember->click();
                } },
            { "login suits icq", [this] { return button() && button()->canLogin() && m_screen.settled(button()); },
                [this] { m_screen.hover(label(button(), QStringLiteral("войти"))); } },
            { "button zoomed in", [this] { return zoomed(button(), true); },
                [this] {
                    // Without a port of its own the account keeps the
                    // protocol's, and the login is one click.
                    if (m_port.isEmpty()) {
                        markLoginClick();
                        m_screen.click(label(button(), QStringLiteral("войти")));
                        skipTo("screen closed");
                    } else {
                        m_screen.click(label(button(), QStringLiteral("настроить")));
                    }
                } },
            { "panel slid in", [this] { return m_screen.panelSlidIn(); },
                [this] { m_screen.clickValue(panelTree(), portRow()); } },
            { "port editor open", [this] { return openEditor(); },
                [this] {
                    QWidget* const editor = openEditor();
                    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(editor, m_port);
                    QTest::keyClick(editor, Qt::Key_Return);
                } },
            { "port typed", [this] { return !openEditor() && CPropertyTree::value(portRow()).toString() == m_port; },
                [this] {
                    for (QPushButton* const enter : m_screen.panel()->widget()->findChildren<QPushButton*>())
                        if (enter->text() == QStringLiteral("Войти")) {
                            markLoginClick();
                            enter->click();
                        }
                } },
            { "screen closed", [this] { return m_screen.isClosed(); }, [] {} },
            // The first sign-on creates the account and offers another one;
            // a newcomer declines.
            { "question answered", [this] { return question() || (returning() && icqOnline()); },
                [] {
                    if (!question())
                        return;
                    for (QPushButton* const no : question()->findChildren<QPushButton*>())
                        if (no->text() == QStringLiteral("&No") || no->text() == QStringLiteral("Нет"))
                            no->click();
                } },
            { "signed on", [this] { return online(m_signOn.login); }, [] {} },
            // A returning user's echo kept the caption the first run gave it.
            { "contacts arrived",
                [this] {
                    return m_returning ? zylContactCount() >= m_contacts
                                       : zylContactCount() > m_contacts && zylContact(kEcho);
                },
                [this] { note(QStringLiteral("contacts ") + QString::number(zylContactCount())); } },
        };
    }

    // A profile's later runs meet no question after the sign-on.
    bool returning() const
    {
        return m_scenario == QLatin1String("return") || m_returning || m_scenario == QLatin1String("signon")
            || (m_scenario.startsWith(QLatin1String("password-")) && m_scenario != QLatin1String("password-add"));
    }

    // How the ICQ account's sign-on on the start-up screen sets "Запомнить"
    // in the password scenarios: cleared where the run forgets, as shown
    // elsewhere.
    static std::optional<bool> rememberOnScreen(QString const& a_scenario)
    {
        if (a_scenario == QLatin1String("password-add") || a_scenario == QLatin1String("password-forget"))
            return false;
        return std::nullopt;
    }

    // The runs of one profile through which the AIM account's password is
    // entered and kept: added on the add screen with "Запомнить" ticked
    // after ICQ's sign-on with it cleared ("password-add"), forgotten with
    // the box cleared on the start-up screen ("password-forget"), typed into
    // its pop-up with the box ticked ("password-popup", or
    // "password-popup-killed", whose process is killed once AIM has signed
    // on, before any save); "password-kept" only looks. Each run tells
    // whether AIM asked for its password.
    std::vector<Step> passwordSteps()
    {
        std::vector<Step> steps;
        if (m_scenario == QLatin1String("password-add")) {
            steps.push_back({ "aim account asked for", [] { return true; },
                [this] {
                    m_signOn = { kAimLogin, kAimPassword, kAimSignature, true };
                    pluginManager()->core()->application()->guiCore()->addAccount();
                } });
            for (Step& step : signOnSteps())
                steps.push_back(std::move(step));
            steps.push_back(listSettled());
            return steps;
        }
        steps.push_back({ "aim signed on or asked", [this] { return online(kAimLogin) || passwordPopup(); },
            [this] {
                QWidget* const popup = passwordPopup();
                note(QStringLiteral("aim asked for its password ")
                    + (popup ? QStringLiteral("yes") : QStringLiteral("no")));
                if (!popup || !m_scenario.startsWith(QLatin1String("password-popup")))
                    return;
                QLineEdit* const field = popup->findChild<QLineEdit*>();
                typeInto(field, kAimPassword);
                if (QCheckBox* const remember = popup->findChild<QCheckBox*>(); remember && !remember->isChecked())
                    remember->click();
                clickButton(popup, QStringLiteral("Подключиться"));
            } });
        steps.push_back({ "aim signed on", [this] { return online(kAimLogin); }, [] {} });
        if (m_scenario == QLatin1String("password-popup-killed"))
            steps.push_back({ "killed", [] { return true; }, [] { ::kill(::getpid(), SIGKILL); } });
        steps.push_back(listSettled());
        return steps;
    }

    // The shown pop-up that asks for the AIM account's password.
    static QWidget* passwordPopup()
    {
        for (QWidget* const shown : popups())
            for (QLabel* const text : shown->findChildren<QLabel*>())
                if (text->text().contains(QStringLiteral("требуется ввести пароль"))
                    && text->text().contains(kAimLogin))
                    return shown;
        return nullptr;
    }

    // The start-up screen's check box of the text: it stands on the screen's
    // scene, outside the window's children.
    static QCheckBox* rememberBox(QString const& a_text)
    {
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const box = qobject_cast<QCheckBox*>(widget); box && box->text() == a_text)
                return box;
        return nullptr;
    }

    // A sign-on as on any day: the synchronisation panel looked at while it
    // stands, then every group opened, so that the next sign-on shows their
    // rows under it.
    std::vector<Step> dailySignOnSteps()
    {
        return {
            { "sync panel looked at", [this] { return m_syncPanelPictured; }, [] {}, true },
            listSettled(),
        };
    }

    // The list at rest with every group open: the sign-on's requests are
    // answered before the user quits.
    Step listSettled()
    {
        return { "contact list shown", [this] { return contactListSettled(); }, [] {}, true };
    }

    // A newcomer's first conversation, and the offline text announced.
    std::vector<Step> newcomerSteps()
    {
        return {
            { "contact list shown", [this] { return contactListSettled(); },
                [this] {
                    note(QStringLiteral("groups open ") + QString::number(groupEntries().size()));
                    note(QStringLiteral("contacts shown ") + QString::number(shownContactEntries().size()));
                    // Boris's offline text may have made its hidden chat page
                    // first on a slow machine, and with it QtWebKit, whose
                    // registry of image types loads every image-format
                    // plug-in.
                    QString const atTheList = chatPages() == 0 ? QStringLiteral(" at the list ")
                                                               : QStringLiteral(" at the list after a chat page ");
                    note(QStringLiteral("webkit") + atTheList + mappedLibraries(kWebKit).join(QLatin1Char(' ')));
                    note(QStringLiteral("multimedia at the list ")
                        + mappedLibraries(kMultimedia).join(QLatin1Char(' ')));
                    note(QStringLiteral("image formats") + atTheList
                        + mappedLibraries(kForeignImageFormats).join(QLatin1Char(' ')));
                    screenshot(QStringLiteral("e2e-contactlist.png"), contactListWindow());
                },
                true },
            // A double-click on the echo in the list, as a user opens a chat;
            // without the list's window the plug-in is asked directly.
            { "chat asked for", [] { return true; },
                [this] {
                    NContactList::CZylContactGraphicsItem* const echo = contactEntry(kEcho);
                    if (!echo) {
                        messageWindow()->openMessageWindow(zylContact(kEcho));
                        return;
                    }
                    // As the X server sends it: the scene takes the second
                    // press as a double-click only on the item of the first.
                    QWidget* const viewport = contactListView()->viewport();
                    QPoint const point = onView(echo->captionItem());
                    QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
                    QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
                    QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
                    note(QStringLiteral("chat opened by a double-click"));
                } },
            { "editor shown", [this] { return editor(); },
                [this] {
                    m_echoEditor = editor();
                    say(kGreeting);
                } },
            // The sent text and the echo's answer, each with its smile.
            // Pictured once the page's pictures are in and the window's
            // tabs and header have come to rest.
            { "echo answered",
                [this] { return shown(kGreetingWords) >= 2 && m_chatStillness.settled(chatWindowState()); },
                [this] {
                    note(QStringLiteral("software renderer ")
                        + mappedLibraries(kSoftwareRenderer).join(QLatin1Char(' ')));
                    note(QStringLiteral("webkit at the chat ") + mappedLibraries(kWebKit).join(QLatin1Char(' ')));
                    note(QStringLiteral("smiles ") + QString::number(smilePictures()));
                    note(QStringLiteral("editor ") + editor()->toPlainText());
                    screenshot(QStringLiteral("e2e-chat.png"), editor()->window());
                } },
            // Recorded when it is made (see recordOfflinePopup): it may have
            // timed out by the end of the chat.
            { "offline message announced", [this] { return m_offlinePopupShown; }, [] {} },
            // Pyotr, a stranger, answers the anti-spam question, and his
            // request for authorisation pops up; the newcomer allows it.
            { "authorisation asked for", [] { return bool(windowShowing(kAuthorisationText)); },
                [this] {
                    QWidget* const request = windowShowing(kAuthorisationText);
                    screenshot(QStringLiteral("e2e-authorisation.png"), request);
                    clickButton(request, QStringLiteral("Да"));
                } },
            // The conversation in the history viewer, opened from the chat
            // window's tab strip.
            { "history link shown", [] { return bool(historyLink()); }, [] { clickHistoryLink(); } },
            { "history shown", [this] { return historyShowsConversation(); },
                [this] {
                    note(QStringLiteral("history ") + historyText().simplified());
                    screenshot(QStringLiteral("e2e-history.png"), historyViewer());
                } },
        };
    }

    // A file each way, as the README tells it: one sent to Fyodor from his
    // entry's menu through the file dialog, and the one Sonya answers a
    // text with, saved into a folder chosen from its pop-up.
    std::vector<Step> transferSteps()
    {
        return {
            { "file menu asked for", [this] { return bool(contactEntry(kFyodor)); },
                [this] {
                    QString const path = outputPath(kSentFile);
                    QFile file(path);
                    file.open(QIODevice::WriteOnly);
                    file.write(kSentContent);
                    file.close();
                    new CModalAnswer([] { return shownMenuWith(kSendFileEntry); },
                        [this](QWidget* a_menu) {
                            screenshot(QStringLiteral("e2e-contactmenu.png"), a_menu);
                            clickEntry(qobject_cast<QMenu*>(a_menu), kSendFileEntry);
                        },
                        &m_answers);
                    answerFileDialog(QStringLiteral("e2e-filedialog.png"), path);
                    openMenuOf(kFyodor);
                },
                true },
            { "file sent",
                [] {
                    return bool(windowShowingAll({ kTransferDone, QStringLiteral("Кому: Fyodor") }));
                },
                [this] {
                    QWidget* const done = windowShowingAll({ kTransferDone, QStringLiteral("Кому: Fyodor") });
                    screenshot(QStringLiteral("e2e-file-sent.png"), done);
                    clickButton(done, QStringLiteral("Закрыть"));
                },
                true },
            { "chat with Sonya asked for", [] { return true; },
                [this] { messageWindow()->openMessageWindow(zylContact(kSonya)); } },
            { "Sonya's editor shown", [this] { return editor() && editor() != m_echoEditor; },
                [this] { say(QStringLiteral("Пришли файл, пожалуйста")); } },
            { "file offered", [] { return bool(windowShowing(kOfferText)); },
                [this] {
                    QWidget* const offer = windowShowing(kOfferText);
                    screenshot(QStringLiteral("e2e-file-offer.png"), offer);
                    QString const folder = outputPath(kReceivedFolder);
                    QDir().mkpath(folder);
                    answerFileDialog(QStringLiteral("e2e-folderdialog.png"), folder);
                    for (QLabel* const text : offer->findChildren<QLabel*>())
                        if (text->text().startsWith(kOfferText))
                            emit text->linkActivated(QStringLiteral("saveAs"));
                } },
            { "save folder chosen", [this] { return bool(windowShowingAll({ kOfferText })) && offerNamesFolder(); },
                [] { clickButton(windowShowing(kOfferText), QStringLiteral("Да")); } },
            { "file received",
                [] {
                    return bool(windowShowingAll({ kTransferDone, QStringLiteral("От: Sonya") }));
                },
                [this] {
                    QWidget* const done = windowShowingAll({ kTransferDone, QStringLiteral("От: Sonya") });
                    screenshot(QStringLiteral("e2e-file-received.png"), done);
                    QFile file(QDir(outputPath(kReceivedFolder)).filePath(kReceivedFile));
                    file.open(QIODevice::ReadOnly);
                    note(QStringLiteral("received ") + QString::fromUtf8(file.readAll()).trimmed());
                    clickButton(done, QStringLiteral("Закрыть"));
                } },
        };
    }

    // The list's scroll bar and keys, as in every list of the desktop: the
    // thumb stands where the view does and a drag down scrolls down; the
    // arrows, Home and End move the selection and the view keeps it in
    // sight; Return opens the chat with the selected contact.
    std::vector<Step> listKeySteps()
    {
        return {
            { "list scrolled by its bar",
                [] {
                    QGraphicsView* const view = contactListView();
                    return view && view->verticalScrollBar()->isVisible();
                },
                [this] {
                    QGraphicsView* const view = contactListView();
                    QScrollBar* const bar = view->verticalScrollBar();
                    bar->setValue(bar->minimum());
                    QRect const groove = bar->rect();
                    QRect const thumb = thumbRect(bar);
                    note(QStringLiteral("scroll bar value %1 of %2 to %3, thumb %4 to %5 of %6, view from %7")
                             .arg(bar->value())
                             .arg(bar->minimum())
                             .arg(bar->maximum())
                             .arg(thumb.top())
                             .arg(thumb.bottom())
                             .arg(groove.height())
                             .arg(sightTop(view)));
                    note(QStringLiteral("thumb at the top with the list ")
                        + yesNo(thumb.top() < groove.height() / 4 && sightTop(view) < 1));
                    // Told apart from the groove it runs in, as the eye
                    // tells it: the thumb is the darker part.
                    QImage const picture = bar->grab().toImage();
                    QPoint const rest(groove.center().x(), (thumb.bottom() + groove.bottom()) / 2);
                    note(QStringLiteral("thumb darker than its groove ")
                        + yesNo(thumb.bottom() < groove.bottom()
                            && qGray(picture.pixel(thumb.center())) + kThumbContrast < qGray(picture.pixel(rest))));
                    qreal const before = sightTop(view);
                    QPoint const grip = thumb.center();
                    QPoint const dropped = grip + QPoint(0, groove.height() / 4);
                    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
                    QMouseEvent drag(QEvent::MouseMove, dropped, bar->mapToGlobal(dropped), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(bar, &drag);
                    QTest::mouseRelease(bar, Qt::LeftButton, {}, dropped);
                    note(QStringLiteral("thumb dragged down scrolls down ") + yesNo(sightTop(view) > before));
                    note(QStringLiteral("thumb follows the view ")
                        + yesNo(thumbRect(bar).top() > thumb.top() && thumbRect(bar).top() < groove.height() / 2));
                    screenshot(QStringLiteral("e2e-list-scrolled.png"), contactListWindow());
                },
                true },
            { "end pressed", [] { return true; },
                [this] {
                    QGraphicsView* const view = contactListView();
                    view->setFocus(Qt::OtherFocusReason);
                    QTest::keyClick(view, Qt::Key_End);
                    QScrollBar* const bar = view->verticalScrollBar();
                    note(QStringLiteral("end selects the last row and the view follows ")
                        + yesNo(!view->scene()->selectedItems().isEmpty() && bar->value() == bar->maximum()
                            && selectionInSight(view)));
                },
                true },
            // Pictured a turn later, once the window has painted the keys.
            { "down pressed to the echo", [] { return true; },
                [this] {
                    screenshot(QStringLiteral("e2e-list-keys-end.png"), contactListWindow());
                    QGraphicsView* const view = contactListView();
                    QScrollBar* const bar = view->verticalScrollBar();
                    QTest::keyClick(view, Qt::Key_Home);
                    note(QStringLiteral("home goes back to the top ") + yesNo(bar->value() == bar->minimum()));
                    for (int downs = 0; downs < kMostDowns && !isSelected(contactEntry(kEcho)); ++downs)
                        QTest::keyClick(view, Qt::Key_Down);
                    note(QStringLiteral("down reaches the echo ") + yesNo(isSelected(contactEntry(kEcho)))
                        + QStringLiteral(" in sight ") + yesNo(selectionInSight(view)));
                },
                true },
            { "return pressed", [] { return true; },
                [this] {
                    screenshot(QStringLiteral("e2e-list-keys.png"), contactListWindow());
                    QTest::keyClick(contactListView(), Qt::Key_Return);
                },
                true },
            { "chat opened by return", [] { return bool(editor()); },
                [this] { note(QStringLiteral("chat opened by return")); }, true },
        };
    }

    static QString yesNo(bool a_yes) { return a_yes ? QStringLiteral("yes") : QStringLiteral("no"); }

    // The scene's y at the top of the view's sight.
    static qreal sightTop(QGraphicsView* a_view) { return a_view->mapToScene(QPoint(0, 0)).y(); }

    static bool isSelected(QGraphicsItem* a_item) { return a_item && a_item->isSelected(); }

    static bool selectionInSight(QGraphicsView* a_view)
    {
        QRectF const sight = a_view->mapToScene(a_view->viewport()->rect()).boundingRect();
        QList<QGraphicsItem*> const selected = a_view->scene()->selectedItems();
        return !selected.isEmpty() && std::all_of(selected.begin(), selected.end(), [&](QGraphicsItem* a_item) {
            return sight.contains(a_item->sceneBoundingRect());
        });
    }

    // Where the bar's style draws its thumb.
    static QRect thumbRect(QScrollBar* a_bar)
    {
        QStyleOptionSlider option;
        option.initFrom(a_bar);
        option.orientation = a_bar->orientation();
        option.minimum = a_bar->minimum();
        option.maximum = a_bar->maximum();
        option.sliderPosition = a_bar->sliderPosition();
        option.sliderValue = a_bar->value();
        option.singleStep = a_bar->singleStep();
        option.pageStep = a_bar->pageStep();
        option.upsideDown = a_bar->invertedAppearance();
        return a_bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, a_bar);
    }

    // The contact's card from its entry's menu and the search window from
    // the list's button, each pictured and closed.
    std::vector<Step> windowSteps()
    {
        return {
            { "card asked for", [this] { return bool(contactEntry(kEcho)); },
                [this] {
                    new CModalAnswer([] { return shownMenuWith(kCardEntry); },
                        [](QWidget* a_menu) { clickEntry(qobject_cast<QMenu*>(a_menu), kCardEntry); }, &m_answers);
                    openMenuOf(kEcho);
                },
                true },
            { "card shown", [] { return bool(windowHolding("CZylContactPropertiesWidget")); },
                [this] { pictureAndClose(QStringLiteral("e2e-contactcard.png"), "CZylContactPropertiesWidget"); },
                true },
            { "search asked for", [] { return true; },
                [] {
                    for (QPushButton* const button : contactListWindow()->findChildren<QPushButton*>())
                        if (button->toolTip() == kSearchButton)
                            button->click();
                },
                true },
            { "search shown", [] { return bool(windowHolding("CAddContactWidget")); },
                [this] { pictureAndClose(QStringLiteral("e2e-search.png"), "CAddContactWidget"); }, true },
        };
    }

    // The exposed top-level window that is or holds a widget of the class.
    static QWidget* windowHolding(char const* a_class)
    {
        for (QWidget* const widget : QApplication::topLevelWidgets()) {
            if (!exposed(widget) || qobject_cast<QMenu*>(widget))
                continue;
            if (widget->inherits(a_class))
                return widget;
            for (QWidget* const child : widget->findChildren<QWidget*>())
                if (child->inherits(a_class))
                    return widget;
        }
        return nullptr;
    }

    void pictureAndClose(QString const& a_picture, char const* a_class)
    {
        QWidget* const window = windowHolding(a_class);
        screenshot(a_picture, window);
        window->close();
    }

    // The menu of the contact's entry, as a right-click opens it.
    void openMenuOf(QString const& a_uin) const
    {
        QWidget* const viewport = contactListView()->viewport();
        QPoint const point = onView(contactEntry(a_uin)->captionItem());
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &menuEvent);
    }

    // Every page of the settings window, opened from the tray menu.
    std::vector<Step> settingsSteps()
    {
        return {
            { "settings asked for", [] { return true; }, [] { trayMenu()->popup(QPoint(200, 200)); } },
            { "tray menu open for the settings", [] { return exposed(trayMenu()); },
                [] { clickEntry(trayMenu(), QStringLiteral("Настройки")); } },
            { "settings shown", [] { return bool(settingsWindow()); },
                [this] {
                    QTreeWidget* const tree = settingsWindow()->findChild<QTreeWidget*>();
                    int page = 0;
                    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                        tree->setCurrentItem(*it);
                        QApplication::processEvents();
                        // As the window paints the page now: the X server's
                        // picture may still show the one before.
                        QString const picture = QStringLiteral("e2e-settings-%1.png").arg(++page);
                        settingsWindow()->grab().save(outputPath(picture));
                        note(QStringLiteral("settings page %1 %2").arg(page).arg((*it)->text(0)));
                    }
                    settingsWindow()->close();
                } },
        };
    }

    // The program hands its history to the service some seconds after a
    // conversation: a run that is to be restarted waits until the
    // sandbox's service has written it to its store.
    Step serviceKeptStep()
    {
        return { "history kept by the service",
            [this] {
                QFile store(m_serviceStore);
                return store.open(QIODevice::ReadOnly) && store.readAll().contains(kGreetingWords.toUtf8());
            },
            [] {} };
    }

    // After a restart of the program and the sandbox: the conversation of
    // the first run is found by a search, which the service answers from
    // what it kept, and a search without hits says so.
    std::vector<Step> returnSteps()
    {
        return {
            chatOpened(),
            { "history link shown again", [this] { return historyLink() && serviceSignedIn(); },
                [] { clickHistoryLink(); } },
            { "history viewer open", [] { return bool(historyViewer()); },
                [this] { searchHistoryFor(kGreetingWords); } },
            { "search found the conversation", [this] { return historyShowsConversation(); },
                [this] {
                    note(QStringLiteral("search found ") + historyText().simplified());
                    screenshot(QStringLiteral("e2e-return-search.png"), historyViewer());
                    searchHistoryFor(QStringLiteral("котлета"));
                } },
            { "search without hits", [] { return historyStatus().startsWith(QStringLiteral("Ничего не найдено")); },
                [this] {
                    note(QStringLiteral("search without hits ") + historyStatus());
                    screenshot(QStringLiteral("e2e-return-nohits.png"), historyViewer());
                    historyViewer()->close();
                } },
        };
    }

    bool serviceSignedIn() const
    {
        Ptr<IZylServerPlugin> const service
            = dyn_cast<IZylServerPlugin>(pluginManager()->_plugin(NPluginNames::zylServer));
        return service && service->isAuthorize(activeZylAccount());
    }

    void searchHistoryFor(QString const& a_text)
    {
        QLineEdit* const line = historyViewer()->findChild<QLineEdit*>();
        line->setFocus();
        line->setText(a_text);
        QTest::keyClick(line, Qt::Key_Return);
    }

    // The viewer's line under its progress bar.
    static QString historyStatus()
    {
        QWidget* const viewer = historyViewer();
        if (!viewer)
            return QString();
        for (QLabel* const label : viewer->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                return label->text();
        return QString();
    }

    // The pop-ups after the sign-on (Boris's offline text, Pyotr's request),
    // pictured on the whole screen: tool windows, stacked from the corner
    // clear of the contact list; when the lower one goes, the other moves
    // down into its place.
    // While Pyotr's request waits, the AIM account is added as a user adds
    // one from the accounts page, and its own request pops up beside his.
    // With both accounts on, the add window's search for Pyotr's number
    // lists him once for each network, each row with its network's icon.
    std::vector<Step> secondAccountSteps()
    {
        std::vector<Step> steps {
            { "second account asked for", [] { return bool(windowShowing(kAuthorisationText)); },
                [this] {
                    m_signOn = { kAimLogin, kAimPassword, kAimSignature, std::nullopt };
                    pluginManager()->core()->application()->guiCore()->addAccount();
                } },
        };
        for (Step& step : signOnSteps())
            steps.push_back(std::move(step));
        std::vector<Step> const after {
            { "pop-ups of both accounts", [] { return aimRequest() && requestFrom(kPyotrNames); },
                [this] {
                    QGuiApplication::primaryScreen()->grabWindow(0).save(
                        outputPath(QStringLiteral("e2e-popups-two-accounts.png")));
                    note(QStringLiteral("pop-ups of both accounts ") + QString::number(popups().size()));
                    clickButton(aimRequest(), QStringLiteral("Да"));
                } },
            { "add window asked for", [] { return !aimRequest(); }, [] { searchButton()->click(); } },
            { "add window shown", [] { return bool(windowHolding("CAddContactWidget")); },
                [] {
                    auto* const number = windowHolding("CAddContactWidget")->findChild<QLineEdit*>();
                    QTest::keyClicks(number, kPyotr);
                    QTest::keyClick(number, Qt::Key_Return);
                } },
            { "both networks listed", [] { return searchRows() && searchRows()->rowCount() == 2; },
                [this] {
                    QWidget* const results = windowHolding("CParamSearchContactWidget");
                    screenshot(QStringLiteral("e2e-search-two-networks.png"), results);
                    QAbstractItemModel* const rows = searchRows();
                    qint64 const first = rows->index(0, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey();
                    qint64 const second = rows->index(1, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey();
                    note(QStringLiteral("search rows with one icon ")
                        + QString::fromLatin1(first == second ? "yes" : "no"));
                    results->close();
                    if (QWidget* const add = windowHolding("CAddContactWidget"))
                        add->close();
                } },
        };
        for (Step const& step : after)
            steps.push_back(step);
        return steps;
    }

    static QWidget* aimRequest() { return requestFrom(kAimRequestFrom); }

    // The shown request for authorisation from one of the names.
    static QWidget* requestFrom(QStringList const& a_names)
    {
        for (QWidget* const shownPopup : popups())
            for (QLabel* const text : shownPopup->findChildren<QLabel*>())
                if (text->text().startsWith(kAuthorisationText))
                    for (QString const& name : a_names)
                        if (text->text().contains(QLatin1Char('>') + name + QLatin1Char('<')))
                            return shownPopup;
        return nullptr;
    }

    static QPushButton* searchButton()
    {
        for (QPushButton* const button : contactListWindow()->findChildren<QPushButton*>())
            if (button->toolTip() == kSearchButton)
                return button;
        return nullptr;
    }

    // The search results' table, once the parameter search shows it.
    static QAbstractItemModel* searchRows()
    {
        QWidget* const results = windowHolding("CParamSearchContactWidget");
        QTableView* const table = results ? results->findChild<QTableView*>() : nullptr;
        return table ? table->model() : nullptr;
    }

    // The list moved to the screen's left edge, as a user may keep it, and
    // more warnings than the screen right of the list holds: none stands on the
    // list's header ("Настройки...") or its buttons. The list then goes
    // back to its place.
    std::vector<Step> leftEdgeSteps()
    {
        return {
            { "list moved to the left edge", [] { return bool(contactListWindow()); },
                [this] {
                    m_listPlace = contactListWindow()->frameGeometry().topLeft();
                    moveListKeepingItsPlace(QPoint(0, 0));
                },
                true },
            { "warnings shown beside the list",
                [] { return contactListWindow() && contactListWindow()->frameGeometry().left() <= 0; },
                [this] {
                    Ptr<IGuiCore> const gui = pluginManager()->core()->application()->guiCore();
                    for (int index = 1; index <= kLeftEdgeWarnings; ++index)
                        gui->popupWarning(
                            QStringLiteral("Проверка"), QStringLiteral("Предупреждение номер %1").arg(index));
                },
                true },
            { "warnings clear of the list", [] { return popups().size() >= kLeftEdgeWarnings; },
                [this] {
                    QGuiApplication::primaryScreen()->grabWindow(0).save(
                        outputPath(QStringLiteral("e2e-popups-left-list.png")));
                    QRect const list = contactListWindow()->frameGeometry();
                    int covering = 0;
                    for (QWidget* const shownPopup : popups()) {
                        covering += shownPopup->frameGeometry().intersects(list) ? 1 : 0;
                        if (popupText(shownPopup).startsWith(QStringLiteral("Проверка")))
                            shownPopup->close();
                    }
                    note(QStringLiteral("pop-ups on the list at the left edge ") + QString::number(covering));
                    moveListKeepingItsPlace(m_listPlace);
                },
                true },
        };
    }

    // Moves the list's frame there as the geometry controller's own placing:
    // the place the user keeps stays stored as it was, and no settings copy
    // for the service is left pending at the quit.
    void moveListKeepingItsPlace(QPoint const& a_frame) const
    {
        QWidget* const list = contactListWindow();
        CWindowItem* const item = pluginManager()->core()->application()->guiCore()->geometryController()->windowByName(
            NSettings::NWindowsNames::contactList);
        if (item)
            item->lastApplied
                = QRect(a_frame + (list->geometry().topLeft() - list->frameGeometry().topLeft()), list->size());
        list->move(a_frame);
    }

    std::vector<Step> popupStackSteps()
    {
        return {
            { "pop-ups stacked", [] { return bool(windowShowing(kAuthorisationText)); },
                [this] {
                    QGuiApplication::primaryScreen()->grabWindow(0).save(outputPath(QStringLiteral("e2e-popups.png")));
                    QWidget* const list = contactListWindow();
                    bool clear = true;
                    bool tools = true;
                    for (QWidget* const shownPopup : popups()) {
                        clear = clear && !(list && list->frameGeometry().intersects(shownPopup->frameGeometry()));
                        tools = tools
                            && (shownPopup->windowType() == Qt::Tool || shownPopup->windowType() == Qt::ToolTip);
                    }
                    note(QStringLiteral("pop-ups clear of the list ") + QString::fromLatin1(clear ? "yes" : "no"));
                    note(QStringLiteral("pop-ups are tool windows ") + QString::fromLatin1(tools ? "yes" : "no"));
                    note(QStringLiteral("pop-ups shown ") + QString::number(popups().size()));
                    // The lower of the two goes; Boris's card may have timed
                    // out on a slow machine, and then there is no gap.
                    QWidget* const request = windowShowing(kAuthorisationText);
                    QWidget* const offline = offlinePopup();
                    bool const requestLower
                        = !offline || request->frameGeometry().top() > offline->frameGeometry().top();
                    m_lowerPopup = requestLower ? request : offline;
                    m_upperPopup = requestLower ? offline : request;
                    m_upperTop = m_upperPopup ? m_upperPopup->frameGeometry().top() : 0;
                    m_lowerPopup->hide();
                } },
            { "gap closed",
                [this] {
                    return !m_upperPopup || !m_upperPopup->isVisible()
                        || m_upperPopup->frameGeometry().top() > m_upperTop;
                },
                [this] {
                    QGuiApplication::primaryScreen()->grabWindow(0).save(
                        outputPath(QStringLiteral("e2e-popups-gap-closed.png")));
                    bool const moved = m_upperPopup && m_upperPopup->isVisible();
                    note(moved ? QStringLiteral("the upper pop-up moved down into the gap")
                               : QStringLiteral("one pop-up only"));
                    // The request waits for its answer.
                    if (m_lowerPopup && !m_lowerPopup->isVisible())
                        m_lowerPopup->show();
                } },
        };
    }

    // A smile picked from the smile button of the chat with the echo and
    // sent: it leaves as its code, so that the echo's answer is a smile too
    // and no message shows the asterisks of a smile name.
    std::vector<Step> smileButtonSteps()
    {
        return {
            { "smile picked from the button", [this] { return m_echoEditor && smileButton(m_echoEditor); },
                [this] {
                    m_smilesBefore = smilePictures();
                    QWidget* const button = smileButton(m_echoEditor);
                    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(2 + 4, button->height() / 2));
                    note(QStringLiteral("editor after the smile button ") + m_echoEditor->toPlainText());
                    QTest::keyClick(m_echoEditor, Qt::Key_Return, Qt::ControlModifier);
                } },
            { "smile echoed",
                [this] { return smilePictures() >= m_smilesBefore + 2 && m_chatStillness.settled(chatWindowState()); },
                [this] {
                    note(
                        QStringLiteral("smile messages with asterisks ") + QString::number(shown(QStringLiteral("*"))));
                    screenshot(QStringLiteral("e2e-smile.png"), m_echoEditor->window());
                } },
        };
    }

    // The smile button beside the editor, on the editor's page.
    static QWidget* smileButton(QTextEdit* a_editor)
    {
        for (QWidget* page = a_editor->parentWidget(); page; page = page->parentWidget())
            if (page->inherits("CMessageWidget")) {
                for (QWidget* const child : page->findChildren<QWidget*>())
                    if (child->inherits("CSmileButton") && child->isVisible())
                        return child;
                return nullptr;
            }
        return nullptr;
    }

    // The settings window walked with the arrow keys, as a user reads its
    // pages: the focus stays in the tree and the avatar stays as it was;
    // "Мой аватар" shows the avatar collection.
    std::vector<Step> settingsKeySteps()
    {
        return {
            { "settings asked for the keys", [] { return !settingsWindow() && !exposed(trayMenu()); },
                [] { trayMenu()->popup(QPoint(200, 200)); } },
            { "tray menu open for the keys", [] { return exposed(trayMenu()); },
                [] { clickEntry(trayMenu(), QStringLiteral("Настройки")); } },
            { "settings shown for the keys", [] { return bool(settingsWindow()); },
                [this] {
                    QTreeWidget* const tree = settingsWindow()->findChild<QTreeWidget*>();
                    QString const avatar = activeZylAccount()->avatar();
                    tree->setFocus();
                    tree->setCurrentItem(tree->topLevelItem(0));
                    // Down through every entry, then on from "Мой аватар".
                    for (int step = 0; step < 12; ++step) {
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                        QApplication::processEvents();
                    }
                    QTreeWidgetItem* const avatars
                        = tree->findItems(QStringLiteral("Мой аватар"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
                    tree->setCurrentItem(avatars);
                    QApplication::processEvents();
                    for (Qt::Key const key : { Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Down, Qt::Key_Up }) {
                        QTest::keyClick(QApplication::focusWidget(), key);
                        QApplication::processEvents();
                    }
                    tree->setCurrentItem(avatars);
                    QApplication::processEvents();
                    note(QStringLiteral("keys in the settings tree end at ") + tree->currentItem()->text(0));
                    note(QStringLiteral("focus after the keys ")
                        + QString::fromLatin1(QApplication::focusWidget()->metaObject()->className()));
                    note(QStringLiteral("avatar after the keys ")
                        + (activeZylAccount()->avatar() == avatar ? QStringLiteral("kept")
                                                                  : QStringLiteral("changed")));
                    settingsWindow()->grab().save(outputPath(QStringLiteral("e2e-settings-keys.png")));
                    settingsWindow()->close();
                } },
        };
    }

    static QWidget* settingsWindow()
    {
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (widget->inherits("CSettingsWidget") && exposed(widget))
                return widget;
        return nullptr;
    }

    // The next file dialog is pictured and answered with the path.
    // The dialog pictured, and the whole screen with it: no pop-up stands
    // over its buttons.
    void answerFileDialog(QString const& a_picture, QString const& a_path)
    {
        new CModalAnswer(
            &shownFileDialog,
            [this, a_picture, a_path](QWidget* a_dialog) {
                screenshot(a_picture, a_dialog);
                QString screen = a_picture;
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    outputPath(screen.replace(QStringLiteral(".png"), QStringLiteral("-screen.png"))));
                bool clear = true;
                for (QWidget* const shownPopup : popups())
                    clear = clear && !shownPopup->frameGeometry().intersects(a_dialog->frameGeometry());
                note(QStringLiteral("pop-ups clear of ") + a_picture + QString::fromLatin1(clear ? " yes" : " no"));
                choosePath(a_dialog, a_path);
            },
            &m_answers);
    }

    static QString outputPath(QString const& a_name)
    {
        return QDir(environment("ZYL_E2E_OUTPUT")).absoluteFilePath(a_name);
    }

    // The offer's text names the folder the user chose.
    static bool offerNamesFolder()
    {
        QWidget* const offer = windowShowing(kOfferText);
        for (QLabel* const text : offer->findChildren<QLabel*>())
            if (text->text().contains(outputPath(kReceivedFolder).toHtmlEscaped()))
                return true;
        return false;
    }

    // The chat goes on until the sandbox drops the connection; a text sent
    // while offline is reported, and the account comes back by itself.
    std::vector<Step> recoverySteps()
    {
        return {
            chatOpened(),
            { "editor shown", [this] { return editor(); },
                [this] {
                    m_deliveries.onFailed
                        = [this](MessagePtr a_message) { note(QStringLiteral("not delivered ") + a_message->text()); };
                    QObject::connect(messagePool(), SIGNAL(messageDeliveredFaild(MessagePtr, QString)), &m_deliveries,
                        SLOT(failed(MessagePtr)));
                    chatLine();
                } },
            { "connection dropped",
                [this] {
                    if (!icqOnline())
                        return true;
                    if (shown(m_lastLine) >= 2)
                        chatLine();
                    return false;
                },
                [this] {
                    note(QStringLiteral("lines before the drop ") + QString::number(m_lines));
                    m_popupsBefore = popups();
                    say(kOfflineText);
                } },
            // The editor keeps the text that could not go.
            { "not delivered reported", [this] { return bool(newPopup()); },
                [this] {
                    screenshot(QStringLiteral("e2e-recovery-failed.png"), newPopup());
                    QGuiApplication::primaryScreen()->grabWindow(0).save(
                        outputPath(QStringLiteral("e2e-recovery-warnings.png")));
                    int aboutTheAccount = 0;
                    for (QWidget* const shownPopup : popups()) {
                        if (!m_popupsBefore.contains(shownPopup))
                            note(QStringLiteral("popup ") + popupText(shownPopup));
                        aboutTheAccount += shownPopup->inherits("CWarningPopup") ? 1 : 0;
                    }
                    // The loss and the text that could not go: one warning,
                    // the newer in the older one's place.
                    note(QStringLiteral("warnings about the account ") + QString::number(aboutTheAccount));
                    note(QStringLiteral("editor kept ") + editor()->toPlainText());
                } },
            { "signed on again", [this] { return icqOnline(); }, [this] { say(QString()); } },
            { "echo answered again", [this] { return shown(kOfflineText) >= 2; },
                [this] {
                    note(QStringLiteral("offline text shown ") + QString::number(shown(kOfflineText)));
                    screenshot(QStringLiteral("e2e-recovery-chat.png"), editor()->window());
                } },
        };
    }

    // The contact list shown (from the first contact in the kernel to the
    // first paint with them all in their places) with the resident
    // memory then, one keystroke in the list's filter field (the longest
    // stall of the event loop until its result is painted), and the round
    // trips of texts to the echo, from the send key to the delivery's
    // answer, against a raw TCP echo on the same loopback.
    std::vector<Step> measureSteps()
    {
        m_listWatch.start();
        g_peakAtExit.path = QDir(environment("ZYL_E2E_OUTPUT")).filePath(QStringLiteral("e2e-peak.txt")).toLocal8Bit();
        m_roundTripCount = environment("ZYL_E2E_ROUND_TRIPS").toInt();
        if (m_roundTripCount <= 0)
            m_roundTripCount = kRoundTrips;
        return {
            { "list painted", [this] { return contactListWindow() && m_listWatch.settledSince(m_loginClick); },
                [this] {
                    m_listWatch.stopBeats();
                    note(QStringLiteral("login longest stall %1 ms").arg(m_listWatch.longestStallMs, 0, 'f', 1));
                    note(QStringLiteral("screen painted ") + QString::number(steadyNs(m_listWatch.screenPainted)));
                    note(QStringLiteral("login clicked ") + QString::number(steadyNs(m_loginClick)));
                    if (m_listArrived != SteadyClock::time_point())
                        note(QStringLiteral("list arrived ") + QString::number(steadyNs(m_listArrived)));
                    note(QStringLiteral("list painted ")
                        + QString::number(steadyNs(m_listWatch.firstPaintSince(m_loginClick))));
                    // How long the items moved before that paint: a new
                    // profile's closed groups slide to their places, a
                    // returning user's open ones stay still.
                    note(QStringLiteral("list moved %1 ms")
                             .arg(m_listWatch.lastPass > m_loginClick
                                     ? millisBetween(m_listWatch.firstPass, m_listWatch.lastPass)
                                     : 0.0,
                                 0, 'f', 1));
                    // The driver's own libraries are no part of the program.
                    MemoryWithout const memory
                        = memoryWithout({ QStringLiteral("programdriver.so"), QStringLiteral("libQt5Test.so") });
                    note(QStringLiteral("contacts shown ") + QString::number(shownContactEntries().size()));
                    note(QStringLiteral("rss ") + QString::number(memory.residentKb));
                    note(QStringLiteral("pss ") + QString::number(memory.proportionalKb));
                    note(QStringLiteral("file rss ") + QString::number(fileBackedKb()));
                    HeapUse const heap = heapUse();
                    note(QStringLiteral("heap in use %1 free %2").arg(heap.inUseKb).arg(heap.freeKb));
                } },
            // The keystroke and the texts come once the profile's
            // synchronisation is over: its panel's picture animates until
            // then, and each of its frames repaints the whole list.
            { "synchronised", [] { return syncPanelGone(contactListView()); },
                [this] {
                    m_itemsBefore = visibleListItems();
                    QTest::mouseClick(filterEditor(), Qt::LeftButton);
                } },
            { "filter opened", [this] { return filterEditor()->findChild<QLineEdit*>()->isVisible(); },
                [this] {
                    m_keystroke = SteadyClock::now();
                    m_listWatch.startBeats();
                    QTest::keyClick(filterEditor()->findChild<QLineEdit*>(), kFilterKey);
                } },
            // A filter that changes nothing on the screen brings no paint:
            // the step ends on the model's pass and the layout after it.
            { "filter passed", [this] { return filterPassOver(); },
                [this] {
                    m_listWatch.stopBeats();
                    note(QStringLiteral("filter keystroke longest stall %1 ms busy %2 ms items %3 to %4")
                             .arg(m_listWatch.longestStallMs, 0, 'f', 1)
                             .arg(m_listWatch.busyMs, 0, 'f', 1)
                             .arg(m_itemsBefore)
                             .arg(visibleListItems()));
                    note(QStringLiteral("filter keystroke longest stall ended ")
                        + QString::number(steadyNs(m_listWatch.longestStallEnd)));
                } },
            chatOpened(),
            { "editor shown", [this] { return editor(); },
                [this] {
                    // Each delivery sends the next text from the event loop.
                    m_deliveries.onDelivered = [this] {
                        m_roundTrips.push_back(double(m_roundTrip.nsecsElapsed()) / 1000.0);
                        if (int(m_roundTrips.size()) < m_roundTripCount)
                            QTimer::singleShot(0, [this] { timedLine(); });
                    };
                    QObject::connect(messagePool(), SIGNAL(messageDelivered(MessagePtr, QDateTime, QString)),
                        &m_deliveries, SLOT(delivered()));
                    timedLine();
                } },
            { "round trips timed", [this] { return int(m_roundTrips.size()) >= m_roundTripCount; },
                [this] {
                    note(QStringLiteral("program round trips ") + percentiles(m_roundTrips));
                    note(QStringLiteral("raw echo round trips ") + percentiles(rawEchoRoundTrips(m_roundTripCount)));
                    // The next run on this X server finds the pointer away
                    // from the start-up screen's button, which it hovers.
                    QCursor::setPos(0, 0);
                } },
            // A change of the list, saved 10 s later as every change is:
            // the longest stall of the event loop until its file is replaced.
            { "save asked for", [] { return true; },
                [this] {
                    Ptr<IZylAccount> const zylAccount = activeZylAccount();
                    m_listFile = QFileInfo(zylAccount->storagePath() + QStringLiteral("cl.xml"));
                    m_listFileBefore = m_listFile.lastModified();
                    zylContact(kEcho)->setPureCaption(QStringLiteral("Echo, saved"));
                    m_listWatch.startBeats();
                    QMetaObject::invokeMethod(zylAccount->getQObject(), "updateChildren");
                } },
            { "list saved",
                [this] {
                    m_listFile.refresh();
                    return m_listFile.lastModified() != m_listFileBefore;
                },
                [this] {
                    m_listWatch.stopBeats();
                    note(QStringLiteral("save longest stall %1 ms").arg(m_listWatch.longestStallMs, 0, 'f', 1));
                } },
        };
    }

    // A returning user's run on the profile an earlier one left: the list's
    // paint, then the quit, whether or not the synchronisation is over (at
    // 100,000 contacts it outlasts a step's limit on a loaded machine).
    std::vector<Step> returningMeasureSteps()
    {
        std::vector<Step> steps = measureSteps();
        steps.resize(1);
        return steps;
    }

    // The click that signs on; a measurement watches the event loop's
    // stalls from it to the list's paint.
    void markLoginClick()
    {
        m_loginClick = SteadyClock::now();
        if (m_scenario == QLatin1String("measure"))
            m_listWatch.startBeats();
    }

    // The user's own steps on the list, each through the path the user
    // takes, from its key or click to the list at rest with its result: the
    // longest stall of the event loop and all its work. A group's rename
    // through its header's caption editor, a contact's through its entry's,
    // a move of the contact to another group through its menu, and a merge
    // of two contacts through the entry's links.
    std::vector<Step> userListSteps()
    {
        return {
            { "group rename typed", [this] { return listAtRest(m_keystroke) && groupItem(kRenamedGroup); },
                [this] {
                    m_groupEntries = groupItem(kRenamedGroup)->children().size();
                    note(QStringLiteral("group entries ") + QString::number(m_groupEntries));
                    typeCaption(groupItem(kRenamedGroup)->graphicsItem(), kGroupNewName);
                } },
            { "group renamed",
                [this] {
                    NContactList::CItem* const renamed = groupItem(kGroupNewName);
                    return renamed && renamed->children().size() == m_groupEntries && !groupItem(kRenamedGroup)
                        && listAtRest(m_stepStart);
                },
                [this] { noteUserStep("group rename"); } },
            // The contacts' steps take the first entry in sight.
            { "contact rename typed", [this] { return listAtRest(m_stepStart) && !shownContactEntries().isEmpty(); },
                [this] {
                    NContactList::CZylContactGraphicsItem* const entry = shownContactEntries().first();
                    m_stepContact = entry->zylContactItem()->zylContact();
                    typeCaption(entry, kContactNewName);
                } },
            { "contact renamed",
                [this] { return m_stepContact->caption() == kContactNewName && listAtRest(m_stepStart); },
                [this] { noteUserStep("contact rename"); } },
            { "move chosen", [] { return true; },
                [this] {
                    QString const target = stepContactGroup() == kMoveTarget ? kRenamedGroup : kMoveTarget;
                    m_stepTarget = groupItem(target) ? target : kGroupNewName;
                    QMenu* const menu = listModel()->buildMenuForItem(listModel()->item(m_stepContact));
                    for (QAction* const entry : menu->findChildren<QAction*>())
                        if (entry->text() == m_stepTarget) {
                            startUserStep();
                            entry->trigger();
                        }
                } },
            { "moved", [this] { return stepContactGroup() == m_stepTarget && listAtRest(m_stepStart); },
                [this] { noteUserStep("move"); } },
            // A merge from its first command: the top entry in sight opened
            // through its menu's "Редактировать", a click on its link
            // "Объединить с ..." and one on the next entry in sight.
            { "merge opened", [this] { return listAtRest(m_stepStart) && contactEntriesInSight().size() > 1; },
                [this] {
                    NContactList::CZylContactItem* const item = contactEntriesInSight().first()->zylContactItem();
                    m_stepContact = item->zylContact();
                    QMenu* const menu = listModel()->buildMenuForItem(item);
                    for (QAction* const entry : menu->findChildren<QAction*>())
                        if (entry->text() == QStringLiteral("&Редактировать")) {
                            startUserStep();
                            entry->trigger();
                        }
                } },
            { "merge link shown", [this] { return mergeLink() && listAtRest(m_stepStart); },
                [this] { clickInList(mergeLink()); } },
            { "merge started",
                [this] { return listModel()->isMerging() && listAtRest(m_stepStart) && mergeCandidate(); },
                [this] {
                    NContactList::CZylContactGraphicsItem* const other = mergeCandidate();
                    m_mergedContact = other->zylContactItem()->zylContact();
                    clickInList(other->captionItem());
                } },
            { "merged",
                [this] {
                    return !listModel()->isRegistered(m_mergedContact)
                        && m_mergedContact->contactsIterator()->count() == 0
                        && m_stepContact->contactsIterator()->count() == 2 && listAtRest(m_stepStart);
                },
                [this] { noteUserStep("merge"); } },
        };
    }

    // The entries wholly in the list's sight, from its top.
    static QList<NContactList::CZylContactGraphicsItem*> contactEntriesInSight()
    {
        QList<NContactList::CZylContactGraphicsItem*> found;
        QGraphicsView* const view = contactListView();
        if (!view)
            return found;
        QRectF const sight = view->mapToScene(view->viewport()->rect()).boundingRect();
        for (NContactList::CZylContactGraphicsItem* const entry : shownContactEntries())
            if (sight.contains(entry->sceneBoundingRect()))
                found << entry;
        std::sort(found.begin(), found.end(), [](auto const* a_one, auto const* a_other) {
            return a_one->sceneBoundingRect().top() < a_other->sceneBoundingRect().top();
        });
        return found;
    }

    // The open entry's link that starts a merge, once it is in sight.
    QGraphicsItem* mergeLink() const
    {
        NContactList::CModel* const model = listModel();
        NContactList::CItem* const item = model ? model->item(m_stepContact) : nullptr;
        auto* const entry = item ? dynamic_cast<NContactList::CZylContactGraphicsItem*>(item->graphicsItem()) : nullptr;
        QGraphicsItem* const link = entry ? entry->mergeWithItem() : nullptr;
        return link && link->isVisible() ? link : nullptr;
    }

    // The first entry in sight of another Zyl contact than the merging one.
    NContactList::CZylContactGraphicsItem* mergeCandidate() const
    {
        for (NContactList::CZylContactGraphicsItem* const entry : contactEntriesInSight())
            if (entry->zylContactItem()->zylContact() != m_stepContact)
                return entry;
        return nullptr;
    }

    // A left click on the item where the list's view shows it.
    static void clickInList(QGraphicsItem* a_item)
    {
        QTest::mouseClick(contactListView()->viewport(), Qt::LeftButton, {}, onView(a_item));
    }

    // The quit's click, the moment the list's window went, and the longest
    // stall of the event loop from the click to its end, its last turn
    // included, in a file of their own: the window may go after the
    // report's last line, and the driver, a plug-in, goes before the save.
    void watchQuit()
    {
        m_quitReport.note(QStringLiteral("quit clicked ") + QString::number(steadyNs(SteadyClock::now())));
        if (QWidget* const list = contactListWindow()) {
            m_hideWatch.onHidden = [this] {
                m_quitReport.note(QStringLiteral("list hidden ") + QString::number(steadyNs(SteadyClock::now())));
            };
            list->installEventFilter(&m_hideWatch);
        }
        auto* const stalls = new CListWatch;
        stalls->setParent(QCoreApplication::instance());
        stalls->start();
        stalls->startBeats();
        QObject::connect(
            QCoreApplication::instance(), &QCoreApplication::aboutToQuit, stalls, [stalls, report = m_quitReport] {
                stalls->stopBeats();
                report.note(QStringLiteral("quit longest stall %1 ms busy %2 ms")
                                .arg(stalls->longestStallMs, 0, 'f', 1)
                                .arg(stalls->busyMs, 0, 'f', 1));
            });
    }

    // The caption of the group whose entry holds the step's contact.
    QString stepContactGroup() const
    {
        NContactList::CModel* const model = listModel();
        if (!model || !model->isRegistered(m_stepContact))
            return {};
        auto const* const group = qobject_cast<NContactList::CGroupItem*>(model->item(m_stepContact)->parent());
        return group ? group->group()->caption() : QString();
    }

    NContactList::CModel* listModel() const
    {
        auto* const window = qobject_cast<CContactListWidget*>(contactListWindow());
        return window ? window->model() : nullptr;
    }

    // The group's entry at the top of the list.
    NContactList::CItem* groupItem(QString const& a_caption) const
    {
        NContactList::CModel* const model = listModel();
        if (!model)
            return nullptr;
        for (NContactList::CItem* const top : model->root()->children())
            if (auto* const group = qobject_cast<NContactList::CGroupItem*>(top))
                if (group->group()->caption() == a_caption)
                    return group;
        return nullptr;
    }

    // The list's passes, its groups' included, and its moves are over, and
    // it has stayed still for a while since a_since.
    bool listAtRest(SteadyClock::time_point a_since) const
    {
        NContactList::CModel* const model = listModel();
        return model && !model->isFilterPassPending() && !model->isDeferredPassPending() && !model->isGroupPassPending()
            && model->timeLine()->state() != QTimeLine::Running && m_listWatch.quietSince(a_since);
    }

    void startUserStep()
    {
        m_stepStart = SteadyClock::now();
        m_listWatch.startBeats();
    }

    void noteUserStep(char const* a_name)
    {
        m_listWatch.stopBeats();
        note(QStringLiteral("%1 longest stall %2 ms busy %3 ms")
                 .arg(QLatin1String(a_name))
                 .arg(m_listWatch.longestStallMs, 0, 'f', 1)
                 .arg(m_listWatch.busyMs, 0, 'f', 1));
    }

    // The entry's caption editor opened as its menu's "Переименовать" opens
    // it, the new caption typed in it and the Return key, which the timing
    // starts with; an editor without the focus of a window in the
    // background gets it as a click gives it, and is left as a click
    // elsewhere leaves it.
    void typeCaption(NContactList::CContactListGraphicsItem* a_entry, QString const& a_caption)
    {
        a_entry->startEditCaption();
        CZylGraphicsTextItem* const editor = a_entry->captionEditItem();
        QGraphicsScene* const scene = a_entry->scene();
        bool const focused = editor->hasFocus();
        if (!focused) {
            QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
            scene->sendEvent(editor, &in);
        }
        // The typing replaces the editor's text.
        editor->QGraphicsTextItem::setPlainText(a_caption);
        startUserStep();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        scene->sendEvent(editor, &press);
        if (!focused) {
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            scene->sendEvent(editor, &out);
        }
    }

    static int chatPages()
    {
        QWidgetList const widgets = QApplication::allWidgets();
        return int(std::count_if(widgets.begin(), widgets.end(),
            [](QWidget const* a_widget) { return a_widget->inherits("CMessageWebView"); }));
    }

    // The libraries mapped into the program whose file names match the
    // pattern; "none" when there are none.
    static QStringList mappedLibraries(char const* a_pattern)
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return { QStringLiteral("unknown") };
        QRegularExpression const library(QStringLiteral("/(%1)$").arg(QLatin1String(a_pattern)));
        QStringList found;
        for (QByteArray const& line : maps.readAll().split('\n'))
            if (QRegularExpressionMatch const match = library.match(QString::fromLocal8Bit(line)); match.hasMatch())
                found << match.captured(1);
        found.removeDuplicates();
        return found.isEmpty() ? QStringList { QStringLiteral("none") } : found;
    }

    // The keystroke's filter pass, the deferred pass it may ask for and its
    // layout's moves are over, and the list has stayed still for a while.
    bool filterPassOver() const
    {
        auto* const window = qobject_cast<CContactListWidget*>(contactListWindow());
        NContactList::CModel* const model = window ? window->model() : nullptr;
        return model && !model->isFilterPassPending() && !model->isDeferredPassPending()
            && model->timeLine()->state() != QTimeLine::Running && m_listWatch.quietSince(m_keystroke);
    }

    static QWidget* filterEditor()
    {
        for (QWidget* const widget : contactListWindow()->findChildren<QWidget*>())
            if (widget->inherits("CFilterEditor"))
                return widget;
        return nullptr;
    }

    // The scene's items shown, which the filter changes.
    static int visibleListItems()
    {
        QList<QGraphicsItem*> const items = contactListWindow()->findChild<QGraphicsView*>()->scene()->items();
        return int(
            std::count_if(items.begin(), items.end(), [](QGraphicsItem* a_item) { return a_item->isVisible(); }));
    }

    std::vector<Step> quitSteps()
    {
        return {
            // No tray host answers under Xvfb: the tray's menu opens where a
            // click on the icon would open it.
            { "tray menu asked for", [] { return true; }, [] { trayMenu()->popup(QPoint(200, 200)); } },
            { "tray menu open", [this] { return exposed(trayMenu()); },
                [this] {
                    screenshot(QStringLiteral("e2e-traymenu.png"), trayMenu());
                    QMenu* const menu = trayMenu();
                    if (m_scenario == QLatin1String("measure"))
                        watchQuit();
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(exitEntry(menu)).center());
                } },
        };
    }

    // The chat opens as the contact list's double-click opens it.
    Step chatOpened()
    {
        return { "chat asked for", [] { return true; },
            [this] { messageWindow()->openMessageWindow(zylContact(kEcho)); } };
    }

    // Types the text into the page's editor and sends it with the send key.
    void say(QString const& a_text)
    {
        type(a_text);
        send();
    }

    void type(QString const& a_text)
    {
        QTextEdit* const input = editor();
        input->activateWindow();
        input->setFocus(Qt::MouseFocusReason);
        typeText(input, a_text);
    }

    static void send() { QTest::keyClick(editor(), Qt::Key_Return, Qt::ControlModifier); }

    // A round trip runs from the send key on: the typing is the user's.
    void timedLine()
    {
        type(nextLine());
        m_roundTrip.start();
        send();
    }

    static QString percentiles(std::vector<double> a_micros)
    {
        if (a_micros.empty())
            return QStringLiteral("none");
        std::sort(a_micros.begin(), a_micros.end());
        auto const at = [&](double a_share) { return a_micros.at(std::size_t(a_share * double(a_micros.size() - 1))); };
        return QStringLiteral("p50 %1 us p99 %2 us").arg(at(0.5), 0, 'f', 1).arg(at(0.99), 0, 'f', 1);
    }

    // The same count of round trips of a message's bytes through a raw TCP
    // echo on the loopback, in this event loop.
    static std::vector<double> rawEchoRoundTrips(int a_count)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        client.waitForConnected();
        QTcpSocket* echo = nullptr;
        for (int wait = 0; !echo && wait < 100; ++wait) {
            server.waitForNewConnection(50);
            echo = server.nextPendingConnection();
        }
        std::vector<double> micros;
        if (!echo)
            return micros;
        QObject::connect(echo, &QTcpSocket::readyRead, echo, [echo] { echo->write(echo->readAll()); });
        client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        echo->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QByteArray const bytes(kRawEchoBytes, 'x');
        for (int round = 0; round < a_count; ++round) {
            QElapsedTimer clock;
            clock.start();
            client.write(bytes);
            qint64 received = 0;
            while (received < bytes.size() && clock.elapsed() < kRawEchoLimitMs) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                received += client.readAll().size();
            }
            micros.push_back(double(clock.nsecsElapsed()) / 1000.0);
        }
        return micros;
    }

    void chatLine() { say(nextLine()); }

    QString const& nextLine()
    {
        m_lastLine = QStringLiteral("Строка %1").arg(++m_lines);
        return m_lastLine;
    }

    // Goes on with the named step, leaving out the ones before it.
    void skipTo(char const* a_name)
    {
        while (m_next + 1 < m_steps.size() && qstrcmp(m_steps[m_next + 1].name, a_name) != 0)
            ++m_next;
    }

    // The account manager is there before the login click that makes the
    // first Zyl account.
    void openNewAccountsGroups()
    {
        if (m_groupsOpened)
            return;
        Ptr<IAccountManager> const accounts = accountManager();
        if (!accounts)
            return;
        m_groupsOpened = QObject::connect(accounts->getQObject(), SIGNAL(zylAccountCreated(ZylAccountPtr)),
            &m_groupOpener, SLOT(accountCreated(ZylAccountPtr)), Qt::DirectConnection);
    }

    // The moment the account's whole list is in, from the signal its
    // account sends then: a poll runs only after the turn in which the list
    // loads. A list already in when the account is found has no mark.
    void watchListArrival()
    {
        if (m_arrivalWatched)
            return;
        // The first sign-on makes its Zyl account active only once signed
        // on, the list in: it is watched among all of them.
        Ptr<IAccountManager> const accounts = accountManager();
        if (!accounts)
            return;
        for (Ptr<IIterator<IZylAccount>> zylAccount = accounts->zylAccounts(); zylAccount->isValid();
             zylAccount->next())
            watchListArrival(zylAccount->value());
    }

    void watchListArrival(Ptr<IZylAccount> const& a_zylAccount)
    {
        for (Ptr<IIterator<IAccount>> it = a_zylAccount->accountsIterator(); it->isValid(); it->next()) {
            Ptr<IAccount> const account = it->value();
            auto* const watched = qobject_cast<_CSmartObjectEx*>(account->getQObject());
            if (account->uin() != m_login || !watched)
                continue;
            m_arrivalWatched = true;
            if (account->isContactListLoaded()) {
                note(QStringLiteral("list in before it was watched"));
                return;
            }
            IAccount* const loading = account.get();
            m_arrival = QObject::connect(
                watched, &_CSmartObjectEx::updateProperties, watched,
                [this, loading] {
                    if (!loading->isContactListLoaded())
                        return;
                    m_listArrived = SteadyClock::now();
                    QObject::disconnect(m_arrival);
                },
                Qt::DirectConnection);
        }
    }

    // Boris's offline text pops up when it arrives, which on a busy machine
    // may be long before the steps come to it, and its card may have gone
    // before a poll finds the pop-up on the screen: it is recorded when the
    // card is made, and pictured once the card has slid in.
    void recordOfflinePopup(QWidget* a_popup)
    {
        if (m_offlinePopupShown || m_scenario == QLatin1String("recovery") || m_scenario == QLatin1String("measure"))
            return;
        if (!popupText(a_popup).contains(kOfflineWords))
            return;
        m_offlinePopupShown = true;
        note(QStringLiteral("offline message pop-up made"));
        QPointer<QWidget> const popup = a_popup;
        auto const picture = [this, popup] {
            if (!popup || m_offlinePopupPictured)
                return;
            m_offlinePopupPictured = true;
            screenshot(QStringLiteral("e2e-popup.png"), popup);
        };
        QTimeLine* const slide = a_popup->findChild<QTimeLine*>();
        if (slide && slide->state() == QTimeLine::Running)
            QObject::connect(slide, &QTimeLine::finished, &m_answers, picture);
        else
            picture();
    }

    // The synchronisation panel of the sign-on, pictured once it is nearly
    // in over a list at rest: it takes its own room above the rows.
    void recordSyncPanel()
    {
        if (m_syncPanelPictured || !m_withContactList || m_scenario == QLatin1String("measure"))
            return;
        auto* const window = qobject_cast<CContactListWidget*>(contactListWindow());
        QGraphicsItem* const panel = window ? syncPanel(window->view()) : nullptr;
        if (!panel || panel->sceneBoundingRect().bottom() < panel->boundingRect().height() * kSyncPanelIn
            || window->model()->timeLine()->state() == QTimeLine::Running || groupEntries().isEmpty())
            return;
        m_syncPanelPictured = true;
        // Where the panel ends up once it is in.
        qreal const bottom = panel->boundingRect().height() - 1;
        int covered = 0;
        for (QGraphicsItem* const item : window->view()->scene()->items())
            if (auto* const row = dynamic_cast<NContactList::CContactListGraphicsItem*>(item);
                row && row->isVisible() && row->sceneBoundingRect().top() < bottom - 1)
                ++covered;
        note(QStringLiteral("sync panel covers rows ") + QString::number(covered));
        note(QStringLiteral("sync panel text ink ") + QString::number(syncTextInk(window, panel)));
        note(QStringLiteral("sync panel rows in order ")
            + (rowsInOrder() ? QStringLiteral("yes") : QStringLiteral("no")));
        // Saved with the next picture, as the start-up screen's: writing a
        // picture before the list's check of the image plug-ins loads them.
        m_report.heldScreenshot(QStringLiteral("e2e-sync-panel.png"), window);
    }

    // The dark pixels the screen shows where the panel's message stands: a
    // message lost leaves the panel's grey there.
    static int syncTextInk(CContactListWidget* a_window, QGraphicsItem* a_panel)
    {
        QGraphicsTextItem* message = nullptr;
        for (QGraphicsItem* const child : a_panel->childItems())
            if (auto* const text = dynamic_cast<QGraphicsTextItem*>(child);
                text && !message && text->toPlainText() != QStringLiteral("Скрыть"))
                message = text;
        if (!message)
            return 0;
        QGraphicsView* const view = a_window->view();
        QRect const onView = view->mapFromScene(message->sceneBoundingRect()).boundingRect() & view->viewport()->rect();
        QRect const place(view->viewport()->mapTo(a_window, onView.topLeft()), onView.size());
        QImage const shot = a_window->screen()->grabWindow(a_window->winId()).toImage();
        int ink = 0;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                if (shot.valid(x, y) && qGray(shot.pixel(x, y)) < kInkGray)
                    ++ink;
        return ink;
    }

    // Whether the shown entries of each open group stand from the top in
    // the list's order: the higher status first, then the name.
    static bool rowsInOrder()
    {
        for (NContactList::CGroupGraphicsItem* const group : groupEntries()) {
            QList<NContactList::CZylContactGraphicsItem*> rows;
            for (NContactList::CZylContactGraphicsItem* const entry : shownContactEntries())
                if (entry->zylContactItem()->parent() == group->item())
                    rows << entry;
            std::sort(rows.begin(), rows.end(), [](auto const* a_left, auto const* a_right) {
                return a_left->sceneBoundingRect().top() < a_right->sceneBoundingRect().top();
            });
            for (int at = 1; at < rows.size(); ++at) {
                Ptr<IZylContact> const above = rows.at(at - 1)->zylContactItem()->zylContact();
                Ptr<IZylContact> const below = rows.at(at)->zylContactItem()->zylContact();
                int const aboveStatus = above->status().value();
                int const belowStatus = below->status().value();
                if (aboveStatus < belowStatus || (aboveStatus == belowStatus && below->caption() < above->caption()))
                    return false;
            }
        }
        return true;
    }

    void poll()
    {
        recordSyncPanel();
        if (m_scenario == QLatin1String("measure")) {
            openNewAccountsGroups();
            watchListArrival();
        }
        while (m_next < m_steps.size() && m_steps[m_next].throughContactList && !m_withContactList) {
            note(QStringLiteral("skipped ") + QLatin1String(m_steps[m_next].name));
            ++m_next;
        }
        // The last step quits the program.
        if (m_next >= m_steps.size()) {
            m_poll.stop();
            return;
        }
        // A step may run the event loop, which must not start it again.
        if (m_acting)
            return;
        Step const& step = m_steps[m_next];
        if (step.ready()) {
            m_acting = true;
            step.act();
            m_acting = false;
            note(QStringLiteral("done ") + QLatin1String(step.name));
            // The last step's click quits the program.
            if (++m_next == m_steps.size())
                note(QStringLiteral("end"));
            m_clock.restart();
            return;
        }
        if (m_clock.elapsed() > kStepLimitMs) {
            m_poll.stop();
            note(QStringLiteral("timeout ") + QLatin1String(step.name));
            // What the user would see then.
            if (QWidget* const list = contactListWindow()) {
                screenshot(QStringLiteral("e2e-timeout-contactlist.png"), list);
                note(contactListState());
            }
            if (QTextEdit* const input = editor()) {
                screenshot(QStringLiteral("e2e-timeout.png"), input->window());
                if (QObject* const frame = page())
                    note(QStringLiteral("page ")
                        + pageValue(frame, QStringLiteral("document.documentElement.outerHTML"))
                              .toString()
                              .right(kPageTail)
                              .simplified());
            }
            if (Ptr<IZylApplication> const zylApplication = application())
                zylApplication->quit();
        }
    }

    void note(QString const& a_line) const { m_report.note(a_line); }

    void screenshot(QString const& a_name, QWidget* a_window) const { m_report.screenshot(a_name, a_window); }

    CProtocolItem* button() const { return m_screen.button(m_signOn.signature); }

    CPropertyTree* panelTree() const { return m_screen.panel()->widget()->findChild<CPropertyTree*>(); }

    QTreeWidgetItem* portRow() const
    {
        QList<QTreeWidgetItem*> const rows = panelTree()->findItems(QStringLiteral("Порт"), Qt::MatchExactly);
        return rows.isEmpty() ? nullptr : rows.first();
    }

    QWidget* openEditor() const
    {
        for (QWidget* const editor : panelTree()->viewport()->findChildren<QWidget*>())
            if (editor->isVisible() && (qobject_cast<QLineEdit*>(editor) || qobject_cast<QAbstractSpinBox*>(editor)))
                return editor;
        return nullptr;
    }

    // Null until the kernel is loaded.
    Ptr<IAccountManager> accountManager() const
    {
        Ptr<IPluginManager> const manager = pluginManager();
        Ptr<IZylCore> const kernel = manager ? manager->core() : Ptr<IZylCore>();
        return kernel ? kernel->accountManager() : Ptr<IAccountManager>();
    }

    Ptr<IZylAccount> activeZylAccount() const
    {
        Ptr<IAccountManager> const accounts = accountManager();
        return accounts ? accounts->activeZylAccount() : Ptr<IZylAccount>();
    }

    bool icqOnline() const { return online(m_login); }

    bool online(QString const& a_uin) const
    {
        Ptr<IZylAccount> const zylAccount = activeZylAccount();
        if (!zylAccount)
            return false;
        for (Ptr<IIterator<IAccount>> it = zylAccount->accountsIterator(); it->isValid(); it->next())
            if (it->value()->uin() == a_uin && it->value()->status().isConnected())
                return true;
        return false;
    }

    // The protocol accounts' contacts are walked, not each merged contact's:
    // at 10,000 contacts the walk through every merged contact's own list
    // took tens of milliseconds of the measured program's GUI thread.
    Ptr<IZylContact> zylContact(QString const& a_uin) const
    {
        Ptr<IZylAccount> const zylAccount = activeZylAccount();
        if (!zylAccount)
            return {};
        for (Ptr<IIterator<IAccount>> account = zylAccount->accountsIterator(); account->isValid(); account->next())
            for (Ptr<IIterator<IContact>> contact = account->value()->contactsIterator(); contact->isValid();
                 contact->next())
                if (contact->value()->uin() == a_uin)
                    if (Ptr<IZylContact> const found = contact->value()->zylContact())
                        return found;
        return {};
    }

    int zylContactCount() const { return activeZylAccount()->zylContacts()->count(); }

    static QWidget* contactListWindow()
    {
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (widget->inherits("CContactListWidget") && exposed(widget))
                return widget;
        return nullptr;
    }

    // The view of the list's window that holds the contact tree.
    static QGraphicsView* contactListView()
    {
        auto* const window = qobject_cast<CContactListWidget*>(contactListWindow());
        return window ? window->view() : nullptr;
    }

    template <typename Entry> static QList<Entry*> entries()
    {
        QList<Entry*> found;
        if (QGraphicsView* const view = contactListView())
            for (QGraphicsItem* const item : view->scene()->items())
                if (auto* const entry = dynamic_cast<Entry*>(item); entry && entry->isVisible())
                    found << entry;
        return found;
    }

    static QList<NContactList::CGroupGraphicsItem*> groupEntries()
    {
        return entries<NContactList::CGroupGraphicsItem>();
    }

    static QList<NContactList::CZylContactGraphicsItem*> shownContactEntries()
    {
        return entries<NContactList::CZylContactGraphicsItem>();
    }

    NContactList::CZylContactGraphicsItem* contactEntry(QString const& a_uin) const
    {
        Ptr<IZylContact> const wanted = zylContact(a_uin);
        for (NContactList::CZylContactGraphicsItem* const entry : shownContactEntries())
            if (wanted && entry->zylContactItem()->zylContact() == wanted)
                return entry;
        return nullptr;
    }

    static QPoint onView(QGraphicsItem* a_item)
    {
        return contactListView()->mapFromScene(a_item->mapToScene(a_item->boundingRect().center()));
    }

    // The list as a newcomer meets it once the sign-on is over: the sync
    // panel gone, every group opened by a click on its header as a user
    // opens it, the echo shown with its avatar and every entry at rest.
    bool contactListSettled()
    {
        QGraphicsView* const view = contactListView();
        if (!view || !syncPanelGone(view))
            return false;
        for (NContactList::CGroupGraphicsItem* const group : groupEntries())
            if (!group->isExpanded()) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onView(group->captionItem()));
                return false;
            }
        NContactList::CZylContactGraphicsItem* const echo = contactEntry(kEcho);
        if (groupEntries().isEmpty() || !echo || echo->avatarPath().isEmpty())
            return false;
        QRectF place = syncPanel(view)->sceneBoundingRect();
        for (NContactList::CZylContactGraphicsItem* const entry : shownContactEntries())
            place |= entry->sceneBoundingRect();
        return m_listStillness.settled(place);
    }

    // What the list shows, for a step that timed out.
    QString contactListState() const
    {
        QGraphicsView* const view = contactListView();
        QStringList groups;
        for (NContactList::CGroupGraphicsItem* const group : groupEntries())
            groups << group->caption() + (group->isExpanded() ? QStringLiteral(" open") : QStringLiteral(" closed"))
                    + QStringLiteral(" %1 entries").arg(group->item()->children().size())
                    + (qobject_cast<NContactList::CGroupItem*>(group->item()) ? QStringLiteral(" \"%1\"").arg(
                           qobject_cast<NContactList::CGroupItem*>(group->item())->group()->caption())
                                                                              : QString());
        if (NContactList::CModel* const model = listModel())
            groups << QStringLiteral("model passes %1 %2 moves %3")
                          .arg(model->isFilterPassPending())
                          .arg(model->isDeferredPassPending())
                          .arg(model->timeLine()->state() == QTimeLine::Running);
        NContactList::CZylContactGraphicsItem* const echo = contactEntry(kEcho);
        return QStringLiteral("list: sync panel %1, groups %2, contacts %3, echo %4")
            .arg(view && syncPanelGone(view) ? QStringLiteral("gone") : QStringLiteral("shown"),
                groups.join(QStringLiteral(", ")), QString::number(shownContactEntries().size()),
                !echo                              ? QStringLiteral("missing")
                    : echo->avatarPath().isEmpty() ? QStringLiteral("without avatar")
                                                   : QStringLiteral("with avatar"));
    }

    static QGraphicsItem* syncPanel(QGraphicsView* a_view)
    {
        for (QGraphicsItem* const item : a_view->scene()->items())
            if (auto* const panel = dynamic_cast<QObject*>(item); panel && panel->inherits("CSyncItem"))
                return item;
        return nullptr;
    }

    // Above the view's top; the stillness of the whole list tells that it
    // stays there.
    static bool syncPanelGone(QGraphicsView* a_view)
    {
        QGraphicsItem* const panel = syncPanel(a_view);
        return panel && panel->sceneBoundingRect().bottom() <= 0;
    }

    QObject* messagePool() const { return pluginManager()->core()->messagePool()->getQObject(); }

    Ptr<IMessageWindowPlugin> messageWindow() const
    {
        Ptr<IPlugin> const plugin = pluginManager()->_plugin(NPluginNames::messageWindow);
        return Ptr<IMessageWindowPlugin>(dynamic_cast<IMessageWindowPlugin*>(plugin.get()));
    }

    static QTextEdit* editor()
    {
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (exposed(widget))
                for (QTextEdit* const input : widget->findChildren<QTextEdit*>())
                    if (input->inherits("CTextEdit") && input->isVisible())
                        return input;
        return nullptr;
    }

    // The current chat's page: a text from someone else opens a page of
    // its own, hidden behind its tab. The driver reads the page through
    // the frame's script slot, so that it maps no QtWebKit of its own: the
    // program loads it with its first chat.
    static QObject* page()
    {
        // The shown tab's page: each tab of the window keeps its own.
        QTextEdit* const input = editor();
        if (!input)
            return nullptr;
        for (QWidget* const view : input->window()->findChildren<QWidget*>())
            if (view->inherits("QWebView") && view->isVisible())
                for (QObject* const child : view->findChildren<QObject*>())
                    if (child->inherits("QWebFrame"))
                        return child;
        return nullptr;
    }

    static QVariant pageValue(QObject* a_frame, QString const& a_script)
    {
        QVariant value;
        QMetaObject::invokeMethod(
            a_frame, "evaluateJavaScript", Q_RETURN_ARG(QVariant, value), Q_ARG(QString, a_script));
        return value;
    }

    // The messages of the page that hold the text.
    static int shown(QString const& a_text)
    {
        QObject* const frame = page();
        if (!frame)
            return 0;
        QString const text = QString::fromUtf8(QJsonDocument(QJsonArray { a_text }).toJson(QJsonDocument::Compact));
        return pageValue(frame,
            QStringLiteral("Array.prototype.filter.call(document.querySelectorAll('[id^=\"mes-\"]'), "
                           "function(e) { return e.outerHTML.indexOf(%1[0]) >= 0; }).length")
                .arg(text))
            .toInt();
    }

    // The "История" link of the chat window's tab strip.
    static QGraphicsSimpleTextItem* historyLink()
    {
        QTextEdit* const input = editor();
        if (!input)
            return nullptr;
        for (QGraphicsView* const view : input->window()->findChildren<QGraphicsView*>())
            if (view->isVisible() && view->scene())
                for (QGraphicsItem* const item : view->scene()->items())
                    if (auto* const text = dynamic_cast<QGraphicsSimpleTextItem*>(item);
                        text && text->isVisible() && text->text() == QStringLiteral("История"))
                        return text;
        return nullptr;
    }

    static QWidget* historyViewer()
    {
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (widget->inherits("HistoryWidget") && exposed(widget))
                return widget;
        return nullptr;
    }

    static void clickHistoryLink()
    {
        QGraphicsSimpleTextItem* const link = historyLink();
        QGraphicsView* const view = link->scene()->views().first();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(link->sceneBoundingRect().center()));
    }

    // Whether the viewer shows both greetings. The store takes the messages
    // in a little later than the chat shows them: until it does, the viewer
    // searches again each second, as a user presses "Поиск" again.
    bool historyShowsConversation()
    {
        if (historyText().count(kGreetingWords) >= 2)
            return true;
        if (m_clock.elapsed() >= m_searches * kSearchAgainMs)
            searchHistoryAgain();
        return false;
    }

    void searchHistoryAgain()
    {
        if (QWidget* const viewer = historyViewer())
            for (QToolButton* const search : viewer->findChildren<QToolButton*>())
                if (search->text() == QStringLiteral("Поиск") && search->isEnabled()) {
                    search->click();
                    ++m_searches;
                }
    }

    // What the history viewer shows of the conversation.
    static QString historyText()
    {
        QWidget* const viewer = historyViewer();
        QTextBrowser* const view = viewer ? viewer->findChild<QTextBrowser*>() : nullptr;
        return view ? view->toPlainText() : QString();
    }

    // Where the chat window's tab strip and header items stand, with the
    // number of the page's pictures that have loaded; empty while a
    // picture is still loading.
    static QRectF chatWindowState()
    {
        QObject* const frame = page();
        if (!frame)
            return {};
        int const pictures = pageValue(frame,
            QStringLiteral("Array.prototype.every.call(document.images, "
                           "function(e) { return e.complete && e.naturalWidth > 0; }) ? document.images.length : -1"))
                                 .toInt();
        if (pictures < 0)
            return {};
        QRectF state(0, 0, pictures, 1);
        for (QGraphicsView* const view : editor()->window()->findChildren<QGraphicsView*>())
            if (view->isVisible() && view->scene())
                for (QGraphicsItem* const item : view->scene()->items())
                    if (item->isVisible())
                        state |= item->sceneBoundingRect();
        return state;
    }

    static int smilePictures()
    {
        QObject* const frame = page();
        return frame
            ? pageValue(frame, QStringLiteral("document.querySelectorAll('[id^=\"mes-\"] img').length")).toInt()
            : 0;
    }

    static QAction* exitEntry(QMenu* a_menu)
    {
        for (QAction* const entry : a_menu->actions())
            if (entry->text() == QStringLiteral("Вы&ход"))
                return entry;
        return nullptr;
    }

    static QMenu* trayMenu()
    {
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (auto* const menu = qobject_cast<QMenu*>(widget); menu && exitEntry(menu))
                return menu;
        return nullptr;
    }

    // The first sign-on's question, which announces nothing.
    static bool asksForAnother(QWidget* a_widget) { return showsText(a_widget, kQuestion); }

    static QList<QWidget*> popups()
    {
        QList<QWidget*> shownPopups;
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (QByteArray(widget->metaObject()->className()).contains("Popup") && exposed(widget)
                && !asksForAnother(widget))
                shownPopups << widget;
        return shownPopups;
    }

    // The pop-up of Boris's offline text.
    static QWidget* offlinePopup()
    {
        for (QWidget* const shownPopup : popups())
            if (popupText(shownPopup).contains(kOfflineWords))
                return shownPopup;
        return nullptr;
    }

    // What a pop-up says: its scene's texts.
    static QString popupText(QWidget* a_popup)
    {
        QStringList texts;
        for (QGraphicsView* const view : a_popup->findChildren<QGraphicsView*>())
            for (QGraphicsItem* const item : view->scene()->items(Qt::AscendingOrder))
                if (auto* const text = dynamic_cast<QGraphicsTextItem*>(item))
                    texts << text->toPlainText().simplified();
                else if (auto* const simple = dynamic_cast<QGraphicsSimpleTextItem*>(item))
                    texts << simple->text().simplified();
        texts.removeAll(QString());
        return texts.join(QLatin1Char(' '));
    }

    static QWidget* question() { return windowShowing(kQuestion); }

    QWidget* newPopup() const
    {
        for (QWidget* const shownPopup : popups())
            if (!m_popupsBefore.contains(shownPopup))
                return shownPopup;
        return nullptr;
    }

    CDriverReport m_report;
    CDriverReport m_quitReport;
    QString m_login;
    QString m_password;
    // The account the sign-on steps bring on: the ICQ one, then the AIM one.
    struct SignOn
    {
        QString login;
        QString password;
        QString signature;
        // "Запомнить" as the user sets it on the screen; left as shown when
        // unset.
        std::optional<bool> remember;
    } m_signOn { m_login, m_password, kIcqSignature, std::nullopt };
    QString m_port;
    bool m_withContactList;
    QString m_scenario;
    bool m_syncPanelPictured = false;
    int m_contacts;
    // The sandbox service's store, for a run to be restarted.
    QString m_serviceStore;
    // A second run on the profile the first one left.
    bool m_returning;
    QElapsedTimer m_roundTrip;
    std::vector<double> m_roundTrips;
    CDeliveries m_deliveries;
    CListWatch m_listWatch;
    CHideWatch m_hideWatch;
    SteadyClock::time_point m_stepStart;
    Ptr<IZylContact> m_stepContact;
    Ptr<IZylContact> m_mergedContact;
    QString m_stepTarget;
    int m_groupEntries = 0;
    int m_roundTripCount = kRoundTrips;
    SteadyClock::time_point m_keystroke;
    QFileInfo m_listFile;
    QDateTime m_listFileBefore;
    SteadyClock::time_point m_loginClick;
    bool m_arrivalWatched = false;
    CGroupOpener m_groupOpener;
    bool m_groupsOpened = false;
    QMetaObject::Connection m_arrival;
    SteadyClock::time_point m_listArrived;
    int m_itemsBefore = 0;
    int m_lines = 0;
    int m_searches = 1;
    QString m_lastLine;
    QList<QWidget*> m_popupsBefore;
    // Where the list stood before it went to the screen's left edge.
    QPoint m_listPlace;
    bool m_offlinePopupShown = false;
    bool m_offlinePopupPictured = false;
    CPopupWatch m_popupWatch;
    QPointer<QTextEdit> m_echoEditor;
    int m_smilesBefore = 0;
    QPointer<QWidget> m_lowerPopup;
    QPointer<QWidget> m_upperPopup;
    int m_upperTop = 0;
    // What answers the menus and dialogs the steps open.
    QObject m_answers;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    bool m_acting = false;
    QTimer m_poll;
    QElapsedTimer m_clock;
    CStartUpScreen m_screen;
    CStillness m_listStillness;
    CStillness m_chatStillness;
};

} // namespace

// The library's root object: makes the one driver.
class CProgramDriverFactory : public QObject, public IPluginFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.weftline.zyl.test.programdriver/1.0")

public:
    QList<Ptr<IPlugin>> create(Ptr<IZylCore> const& a_core) override
    {
        return { _new_ptr<IPlugin>(new CProgramDriver(a_core->pluginManager())) };
    }
};

#include "programdriver.moc"
