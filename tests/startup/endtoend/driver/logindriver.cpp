// A plug-in of the end-to-end test, loaded by the program from its plug-in
// folder: it plays the user on the start-up screen with QTest, plays the
// network through the fake protocol plug-in's control, and writes what it
// saw, one line per finished step, to the report the test reads.
#include "driverreport.h"
#include "fakeprotocolcontrol.h"
#include "protocolitem.h"
#include "startupscreen.h"
#include <weftline/plugin/cplugin.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginfactory.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <vector>

namespace {

// What the user types; the test looks for both in every file it can read.
QString const kLogin = QStringLiteral("12-34");
// Typed after the refusal, for the sign-on that goes through.
QString const kPassword = QStringLiteral("pass-word-1");
// Its length matters too: the 12 characters must show as 12 bullets in the panel.
QString const kProxyPassword = QStringLiteral("pr0xy-secret");
// Finds both the login button on the screen and the protocol in the plug-in manager.
QString const kFakeSignature = QStringLiteral("fake://");
QString const kQuestion = QStringLiteral("Добавлена учетная запись ");
// Compared with the whole text of the note, so it has to match the form's wording exactly.
QString const kRefusal = QStringLiteral("Сервер не принял пароль");
// Refused because the driver tells the fake connection to fail, not because of its value.
QString const kWrongPassword = QStringLiteral("wrong-1");
// The code a protocol plug-in reports for a login the server refused.
constexpr int kRefusedLogin = 1;

// The bound of one step, which waits for what a user would wait for.
constexpr qint64 kStepLimitMs = 20000;
// At most one step finishes per tick, so the program gets time to handle events between two steps.
constexpr int kPollMs = 20;

// One entry of the script. ready is asked on each tick until it holds, and then act runs once.
// ready has to return at once, since waiting inside it would hold up the very program it waits
// for.
struct Step
{
    char const* name;
    std::function<bool()> ready;
    std::function<void()> act;
};

// Works through a fixed list of steps on a timer. poll() asks whether the current step is ready,
// runs its action, notes it in the report and moves on. After the last step, or when one takes too
// long, finish() writes a closing line and asks the program to quit. All this happens in the
// program's own event loop, so control has to go back to it between steps.
class CLoginDriver : public CPlugin
{
public:
    explicit CLoginDriver(Ptr<IPluginManager> const& a_manager)
        : CPlugin(a_manager)
        , m_report(QString::fromLocal8Bit(qgetenv("ZYL_LOGIN_DRIVER_OUTPUT")), QStringLiteral("login-report.txt"))
    {
    }

    // The steps run from the event loop, once the program is up.
    bool init() override
    {
        bool const base = CPlugin::init();
        setPropertyValue(QStringLiteral("name"), QStringLiteral("login driver"), QStringLiteral("info"));
        // Has to come before the timer starts, since poll() takes an empty list for a finished
        // script.
        m_steps = steps();
        m_poll.setInterval(kPollMs);
        // The timer is a member, so the connection ends with the driver and the lambda cannot run
        // on a driver that is gone.
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        // The first step's limit counts from here and so includes the rest of the program's
        // start-up.
        m_clock.start();
        m_poll.start();
        return base;
    }

private:
    // The order is part of the script: many conditions and actions use widgets or connections that
    // an earlier step has waited for. The lambdas look these up anew each time instead of keeping
    // pointers, because the program may delete them between two ticks.
    std::vector<Step> steps()
    {
        return {
            { "screen shown", [this] { return m_screen.find(); },
                [this] {
                    note(QStringLiteral("title ") + m_screen.window()->windowTitle());
                    typeInto(m_screen.field(false), kLogin);
                    typeInto(m_screen.field(true), kWrongPassword);
                } },
            // The login check is queued, and the buttons slide into place.
            { "login suits fake", [this] { return button() && button()->canLogin() && m_screen.settled(button()); },
                [this] { m_screen.hover(label(button(), QStringLiteral("войти"))); } },
            { "button zoomed in", [this] { return zoomed(button(), true); },
                [this] { m_screen.click(label(button(), QStringLiteral("настроить"))); } },
            { "panel slid in", [this] { return m_screen.panelSlidIn(); },
                [this] {
                    // A row inside a closed branch has no place on the screen that could be
                    // clicked.
                    panelTree()->expandAll();
                    m_screen.clickValue(panelTree(), proxyPasswordRow());
                } },
            { "proxy password editor open", [this] { return openEditor(); },
                [this] {
                    // The keys go to the view, which passes them on to whatever has the focus in
                    // its scene. Return then closes the editor, and the next step waits for that.
                    QTest::keyClicks(m_screen.view(), kProxyPassword);
                    QTest::keyClick(m_screen.view(), Qt::Key_Return);
                } },
            { "proxy password masked",
                [this] {
                    // Both must hold: the editor is closed, and the row shows one bullet (U+2022)
                    // for each character typed, here 12.
                    QTreeWidgetItem const* const row = proxyPasswordRow();
                    return !openEditor() && row && row->text(1) == QString(kProxyPassword.size(), QChar(0x2022));
                },
                [this] {
                    // Taken before the click below, which sends the panel away.
                    m_report.screenshot(QStringLiteral("login-panel.png"), m_screen.window());
                    for (QPushButton* const back : panelWidget()->findChildren<QPushButton*>())
                        if (back->text() == QStringLiteral("Назад"))
                            back->click();
                } },
            { "panel slid out", [this] { return m_screen.panel()->x() + m_screen.panel()->size().width() < 0; },
                [this] {
                    // Away from the button, so that it zooms out.
                    QTest::mouseMove(m_screen.view()->viewport(), QPoint(2, 2));
                } },
            { "button zoomed out", [this] { return zoomed(button(), false); },
                [this] {
                    m_report.screenshot(QStringLiteral("login-screen.png"), m_screen.window());
                    m_screen.click(label(button(), QStringLiteral("войти")));
                } },
            { "sign-on started", [this] { return fakeConnection(); },
                [this] { note(QStringLiteral("signing on ") + QString::number(fakeControl()->connectionCount())); } },
            // The server refuses the first password once the sign-on runs:
            // the form says so at the password field, and nothing pops up.
            { "server refuses", [this] { return fakeConnection()->failSignOn(kRefusedLogin); }, [] {} },
            { "refusal told", [this] { return m_screen.window() && m_screen.window()->isEnabled() && refusalNote(); },
                [this] {
                    // The picture, the note's place and the pop-up count are taken before typing,
                    // after which the report tells whether the note is still shown.
                    m_report.screenshot(QStringLiteral("login-refused.png"), m_screen.window());
                    note(QStringLiteral("refusal beside the password ")
                        + QString::fromLatin1(besidePassword(refusalNote()) ? "yes" : "no"));
                    note(QStringLiteral("pop-ups ") + QString::number(shownPopups()));
                    QLineEdit* const password = m_screen.field(true);
                    password->clear();
                    typeInto(password, kPassword);
                    note(QStringLiteral("refusal after typing ")
                        + QString::fromLatin1(refusalNote() ? "shown" : "gone"));
                    // Stored before the click, so that the next step can tell a new connection
                    // from the refused one: if 1 was made so far, it waits until there are 2.
                    m_signOns = connectionsMade();
                    m_screen.click(label(button(), QStringLiteral("войти")));
                } },
            { "signed on again", [this] { return connectionsMade() > m_signOns; },
                [this] { note(QStringLiteral("signing on ") + QString::number(fakeControl()->connectionCount())); } },
            // The network answers: the account is ready.
            { "network answers", [this] { return fakeConnection()->completeNetwork(); }, [] {} },
            { "zyl account active", [this] { return bool(activeZylAccount()); },
                [this] { note(QStringLiteral("active ") + activeZylAccount()->id()); } },
            { "screen closed", [this] { return m_screen.isClosed(); }, [] {} },
            { "question asked", [] { return bool(question()); },
                [this] {
                    m_report.screenshot(QStringLiteral("login-question.png"), question());
                    // The button is matched by its English caption, including the shortcut mark,
                    // or by its Russian one, so the step works in both languages.
                    for (QPushButton* const no : question()->findChildren<QPushButton*>())
                        if (no->text() == QStringLiteral("&No") || no->text() == QStringLiteral("Нет"))
                            no->click();
                } },
        };
    }

    void poll()
    {
        // Reached on the tick after the last action. The "end" line tells a complete run from one
        // that timed out.
        if (m_next >= m_steps.size()) {
            m_poll.stop();
            finish(QStringLiteral("end"));
            return;
        }
        Step const& step = m_steps[m_next];
        // Asked before the time is checked, so a step that becomes ready just past its limit still
        // counts as done.
        if (step.ready()) {
            step.act();
            note(QStringLiteral("done ") + QLatin1String(step.name));
            ++m_next;
            // Gives the next step the full 20 seconds, however long this one took.
            m_clock.restart();
            return;
        }
        if (m_clock.elapsed() > kStepLimitMs) {
            // Stopping the timer keeps the steps after the failed one from running while the
            // program quits.
            m_poll.stop();
            finish(QStringLiteral("timeout ") + QLatin1String(step.name));
        }
    }

    void finish(QString const& a_line)
    {
        note(a_line);
        // The application may be gone or not there, and then only the line is written.
        if (Ptr<IZylApplication> const zylApplication = application())
            zylApplication->quit();
    }

    void note(QString const& a_line) const { m_report.note(a_line); }

    CProtocolItem* button() const { return m_screen.button(kFakeSignature); }

    QWidget* panelWidget() const { return m_screen.panel()->widget(); }

    QTreeWidget* panelTree() const { return panelWidget()->findChild<QTreeWidget*>(); }

    QTreeWidgetItem* proxyPasswordRow() const
    {
        // Looks the caption up in the editor's translation context, so the row is found in a
        // translated program too. The match is on the whole text, blank at the end included, and
        // it is recursive because the row may lie below a branch.
        QList<QTreeWidgetItem*> const rows
            = panelTree()->findItems(QCoreApplication::translate("CAccountPropertyEditor", "Пароль proxy "),
                Qt::MatchExactly | Qt::MatchRecursive);
        return rows.isEmpty() ? nullptr : rows.first();
    }

    QLineEdit* openEditor() const
    {
        // An item view makes its editors children of its viewport. A closed editor can remain
        // there until its deferred deletion, so only a visible one counts as open.
        for (QLineEdit* const editor : panelTree()->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    IFakeProtocolControl* fakeControl() const
    {
        Ptr<IPluginManager> const manager = pluginManager();
        // A missing manager, protocol or control gives null, so a step can simply ask again on the
        // next tick.
        IProtocol* const protocol = manager ? manager->protocolBySign(kFakeSignature) : nullptr;
        // dynamic_cast goes from the plug-in interface across to its QObject, which qobject_cast
        // needs to look for the control interface.
        return protocol ? qobject_cast<IFakeProtocolControl*>(dynamic_cast<QObject*>(protocol->plugin())) : nullptr;
    }

    IFakeConnectionControl* fakeConnection() const
    {
        // Picks the connection with the highest index: with 2 connections that is index 1. With
        // none, or without a control, the result is null.
        IFakeProtocolControl* const control = fakeControl();
        return control && control->connectionCount() > 0 ? control->connection(control->connectionCount() - 1)
                                                         : nullptr;
    }

    static QWidget* question() { return windowShowing(kQuestion); }

    // Every connection the fake plug-in made, gone ones included.
    int connectionsMade() const { return fakeControl()->connectionCount() + fakeControl()->destroyedCount(); }

    // The form's note of a refused password, while it shows.
    QGraphicsTextItem* refusalNote() const
    {
        // The scene lists hidden items as well, so a note that is merely hidden has to be passed
        // over.
        for (QGraphicsItem* const item : m_screen.view()->scene()->items())
            if (auto* const text = dynamic_cast<QGraphicsTextItem*>(item);
                text && text->isVisible() && text->toPlainText() == kRefusal)
                return text;
        return nullptr;
    }

    // On the password's caption line, above the field and within its width.
    bool besidePassword(QGraphicsTextItem* a_note) const
    {
        QGraphicsProxyWidget* const field = m_screen.field(true)->graphicsProxyWidget();
        // Scene coordinates make the note and the embedded field comparable. For a field whose top
        // is at 100 and a note 16 high, the note's bottom has to lie above 84 and at most at 102.
        // The 2 units of slack apply to the bottom and the right edge.
        QRectF const note = a_note->sceneBoundingRect();
        QRectF const place = field->sceneBoundingRect();
        return note.bottom() <= place.top() + 2 && note.bottom() > place.top() - note.height()
            && note.left() >= place.left() && note.right() <= place.right() + 2;
    }

    static int shownPopups()
    {
        int shown = 0;
        // Goes by a part of the class name, so it needs no header of a pop-up class. Each matching
        // window that is also exposed adds 1.
        for (QWidget* const widget : QApplication::topLevelWidgets())
            shown += QByteArray(widget->metaObject()->className()).contains("Popup") && exposed(widget);
        return shown;
    }

    CDriverReport m_report;
    std::vector<Step> m_steps;
    // Index of the step being waited for; equal to the number of steps once all are done.
    std::size_t m_next = 0;
    // What connectionsMade() gave just before the second login click.
    int m_signOns = 0;
    QTimer m_poll;
    QElapsedTimer m_clock;
    CStartUpScreen m_screen;
};

} // namespace

// The library's root object: makes the one driver.
class CLoginDriverFactory : public QObject, public IPluginFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.weftline.zyl.test.logindriver/1.0")

public:
    QList<Ptr<IPlugin>> create(Ptr<IZylCore> const& a_core) override
    {
        // The driver reaches the fake protocol through this plug-in manager.
        return { _new_ptr<IPlugin>(new CLoginDriver(a_core->pluginManager())) };
    }
};

#include "logindriver.moc"
