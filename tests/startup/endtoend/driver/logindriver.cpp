// A plug-in of the end-to-end test, loaded by the program from its plug-in
// folder: it plays the user on the start-up screen with QTest, plays the
// network through the fake protocol plug-in's control, and writes what it
// saw, one line per finished step, to the report the test reads.
#include "fakeprotocolcontrol.h"
#include "protocolitem.h"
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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <functional>
#include <vector>

namespace {

// What the user types; the test looks for both in every file it can read.
QString const kLogin = QStringLiteral("12-34");
QString const kPassword = QStringLiteral("pass-word-1");
QString const kProxyPassword = QStringLiteral("pr0xy-secret");
QString const kFakeSignature = QStringLiteral("fake://");
QString const kQuestion = QStringLiteral("Учетная запись создана.");

// The bound of one step, which waits for what a user would wait for.
constexpr qint64 kStepLimitMs = 20000;
constexpr int kPollMs = 20;
constexpr qint64 kSettledMs = 200;

struct Step
{
    char const* name;
    std::function<bool()> ready;
    std::function<void()> act;
};

class CLoginDriver : public CPlugin
{
public:
    explicit CLoginDriver(Ptr<IPluginManager> const& a_manager)
        : CPlugin(a_manager)
        , m_output(QString::fromLocal8Bit(qgetenv("ZYL_LOGIN_DRIVER_OUTPUT")))
    {
    }

    // The steps run from the event loop, once the program is up.
    bool init() override
    {
        bool const base = CPlugin::init();
        setPropertyValue(QStringLiteral("name"), QStringLiteral("login driver"), QStringLiteral("info"));
        m_steps = steps();
        m_poll.setInterval(kPollMs);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_clock.start();
        m_poll.start();
        return base;
    }

private:
    std::vector<Step> steps()
    {
        return {
            { "screen shown", [this] { return screenShown(); },
                [this] {
                    note(QStringLiteral("title ") + m_screen->windowTitle());
                    typeInto(field(false), kLogin);
                    typeInto(field(true), kPassword);
                } },
            // The login check is queued, and the buttons slide into place.
            { "login suits fake", [this] { return button() && button()->canLogin() && settled(button()); },
                [this] { QTest::mouseMove(m_view->viewport(), at(label(button(), QStringLiteral("войти")))); } },
            { "button zoomed in", [this] { return label(button(), QStringLiteral("настроить"))->isVisible(); },
                [this] { click(label(button(), QStringLiteral("настроить"))); } },
            { "panel slid in", [this] { return panel() && panel()->x() == field(false)->graphicsProxyWidget()->x(); },
                [this] {
                    QTreeWidget* const tree = panelTree();
                    tree->expandAll();
                    QTreeWidgetItem* const row = proxyPasswordRow();
                    tree->scrollToItem(row);
                    QPoint const value(
                        tree->header()->sectionViewportPosition(1) + 10, tree->visualItemRect(row).center().y());
                    // Through the screen, as a click of the user's reaches the panel.
                    QPointF const inScene = panel()->mapToScene(tree->viewport()->mapTo(panelWidget(), value));
                    QPoint const at = m_view->mapFromScene(inScene);
                    QTest::mouseMove(m_view->viewport(), at);
                    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, at);
                } },
            { "proxy password editor open", [this] { return openEditor(); },
                [this] {
                    QTest::keyClicks(m_view, kProxyPassword);
                    QTest::keyClick(m_view, Qt::Key_Return);
                } },
            { "proxy password masked",
                [this] {
                    return !openEditor()
                        && proxyPasswordRow()->text(1) == QString(kProxyPassword.size(), QChar(0x2022));
                },
                [this] {
                    screenshot(QStringLiteral("login-panel.png"));
                    for (QPushButton* const back : panelWidget()->findChildren<QPushButton*>())
                        if (back->text() == QStringLiteral("Назад"))
                            back->click();
                } },
            { "panel slid out", [this] { return panel()->x() + panel()->size().width() < 0; },
                [this] {
                    // Away from the button, so that it zooms out.
                    QTest::mouseMove(m_view->viewport(), QPoint(2, 2));
                } },
            { "button zoomed out", [this] { return !label(button(), QStringLiteral("настроить"))->isVisible(); },
                [this] {
                    screenshot(QStringLiteral("login-screen.png"));
                    click(label(button(), QStringLiteral("войти")));
                } },
            { "sign-on started", [this] { return fakeConnection(); },
                [this] { note(QStringLiteral("signing on ") + QString::number(fakeControl()->connectionCount())); } },
            // The network answers: the account is ready.
            { "network answers", [this] { return fakeConnection()->completeNetwork(); }, [] {} },
            { "zyl account active", [this] { return bool(activeZylAccount()); },
                [this] { note(QStringLiteral("active ") + activeZylAccount()->id()); } },
            { "screen closed", [this] { return !m_screen || !m_screen->isVisible(); }, [] {} },
            { "question asked", [] { return bool(question()); },
                [this] {
                    screenshot(QStringLiteral("login-question.png"), question());
                    for (QPushButton* const no : question()->findChildren<QPushButton*>())
                        if (no->text() == QStringLiteral("&No") || no->text() == QStringLiteral("Нет"))
                            no->click();
                } },
        };
    }

    void poll()
    {
        if (m_next >= m_steps.size()) {
            m_poll.stop();
            finish(QStringLiteral("end"));
            return;
        }
        Step const& step = m_steps[m_next];
        if (step.ready()) {
            step.act();
            note(QStringLiteral("done ") + QLatin1String(step.name));
            ++m_next;
            m_clock.restart();
            return;
        }
        if (m_clock.elapsed() > kStepLimitMs) {
            m_poll.stop();
            finish(QStringLiteral("timeout ") + QLatin1String(step.name));
        }
    }

    void finish(QString const& a_line)
    {
        note(a_line);
        if (Ptr<IZylApplication> const zylApplication = application())
            zylApplication->quit();
    }

    void note(QString const& a_line)
    {
        QFile report(QDir(m_output).filePath(QStringLiteral("login-report.txt")));
        if (!report.open(QIODevice::Append | QIODevice::Text))
            return;
        QTextStream out(&report);
        out.setCodec("UTF-8");
        out << a_line << '\n';
    }

    // What the X server shows of the window.
    void screenshot(QString const& a_name, QWidget* a_window = nullptr)
    {
        QWidget* const window = a_window ? a_window : m_screen.data();
        QPixmap const picture = window->screen()->grabWindow(window->winId());
        note(QStringLiteral("picture ") + a_name + (picture.save(QDir(m_output).filePath(a_name)) ? "" : " failed"));
    }

    bool screenShown()
    {
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (widget->inherits("CStartUpWidget") && widget->isVisible() && widget->windowHandle()
                && widget->windowHandle()->isExposed()) {
                m_screen = widget;
                m_view = widget->findChild<QGraphicsView*>();
                return m_view && field(false) && field(true);
            }
        return false;
    }

    QLineEdit* field(bool a_password) const
    {
        for (QGraphicsItem* const item : m_view->scene()->items())
            if (auto* const proxy = dynamic_cast<QGraphicsProxyWidget*>(item))
                if (auto* const edit = qobject_cast<QLineEdit*>(proxy->widget()))
                    if ((edit->echoMode() == QLineEdit::Password) == a_password)
                        return edit;
        return nullptr;
    }

    static void typeInto(QWidget* a_widget, QString const& a_text)
    {
        a_widget->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(a_widget, a_text);
    }

    CProtocolItem* button() const
    {
        for (QGraphicsItem* const item : m_view->scene()->items())
            if (auto* const protocol = dynamic_cast<CProtocolItem*>(item);
                protocol && protocol->protocol()->signature() == kFakeSignature)
                return protocol;
        return nullptr;
    }

    static QGraphicsTextItem* label(QGraphicsItem* a_parent, QString const& a_text)
    {
        for (QGraphicsItem* const child : a_parent->childItems()) {
            if (auto* const text = dynamic_cast<QGraphicsTextItem*>(child); text && text->toPlainText() == a_text)
                return text;
            if (QGraphicsTextItem* const inner = label(child, a_text))
                return inner;
        }
        return nullptr;
    }

    QPoint at(QGraphicsItem* a_item) const
    {
        return m_view->mapFromScene(a_item->mapToScene(a_item->boundingRect().center()));
    }

    void click(QGraphicsItem* a_item) const { QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, at(a_item)); }

    QGraphicsProxyWidget* panel() const
    {
        for (QGraphicsItem* const item : m_view->scene()->items())
            if (auto* const proxy = dynamic_cast<QGraphicsProxyWidget*>(item))
                if (proxy->widget() && proxy->widget()->inherits("CLoginPropertyEditor"))
                    return proxy;
        return nullptr;
    }

    QWidget* panelWidget() const { return panel()->widget(); }

    // Whether the item has stayed where it is for a while.
    bool settled(QGraphicsItem* a_item)
    {
        if (!m_still.isValid() || a_item->scenePos() != m_lastPosition) {
            m_lastPosition = a_item->scenePos();
            m_still.start();
            return false;
        }
        return m_still.elapsed() > kSettledMs;
    }

    QTreeWidget* panelTree() const { return panelWidget()->findChild<QTreeWidget*>(); }

    QTreeWidgetItem* proxyPasswordRow() const
    {
        QList<QTreeWidgetItem*> const rows
            = panelTree()->findItems(QStringLiteral("Пароль proxy "), Qt::MatchExactly | Qt::MatchRecursive);
        return rows.isEmpty() ? nullptr : rows.first();
    }

    QLineEdit* openEditor() const
    {
        for (QLineEdit* const editor : panelTree()->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    IFakeProtocolControl* fakeControl() const
    {
        Ptr<IPluginManager> const manager = pluginManager();
        IProtocol* const protocol = manager ? manager->protocolBySign(kFakeSignature) : nullptr;
        return protocol ? qobject_cast<IFakeProtocolControl*>(dynamic_cast<QObject*>(protocol->plugin())) : nullptr;
    }

    IFakeConnectionControl* fakeConnection() const
    {
        IFakeProtocolControl* const control = fakeControl();
        return control && control->connectionCount() > 0 ? control->connection(control->connectionCount() - 1)
                                                         : nullptr;
    }

    static QWidget* question()
    {
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                for (QLabel* const text : widget->findChildren<QLabel*>())
                    if (text->text().startsWith(kQuestion))
                        return widget;
        return nullptr;
    }

    QString m_output;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    QTimer m_poll;
    QElapsedTimer m_clock;
    QPointF m_lastPosition;
    QElapsedTimer m_still;
    QPointer<QWidget> m_screen;
    QGraphicsView* m_view = nullptr;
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
        return { _new_ptr<IPlugin>(new CLoginDriver(a_core->pluginManager())) };
    }
};

#include "logindriver.moc"
