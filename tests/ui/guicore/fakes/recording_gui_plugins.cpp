/*
 * Builds GUI plug-ins that show no window and write what they are asked into one GuiPluginRecord.
 * A factory notes the name in the record and makes the plug-in; from then on the plug-in appends
 * its calls there and reads its scripted answers from the same place. The shared behaviour sits in
 * two template layers, the inner one for naming, logging and recording, the outer one for what the
 * window plug-ins have in common. The plug-ins hold a plain pointer to the record, so it has to
 * stay alive as long as they do.
 */
#include "recording_gui_plugins.h"

#include <weftline/logger/log.h>
#include <weftline/sequence/check_exception.h>
#include <zyl/gui/iaddcontactplugin.h>
#include <zyl/gui/icontactlistplugin.h>
#include <zyl/gui/iguicore.h>
#include <zyl/gui/iloginplugin.h>
#include <zyl/gui/imessagewindowplugin.h>
#include <zyl/gui/isettingswindowplugin.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/pluginnames.h>

#include <utility>

namespace {

// A missing contact becomes the word "null", not a null string, which record() would drop as if
// the call had no argument.
QString recordedContact(Ptr<IZylContact> const& a_contact)
{
    return a_contact ? a_contact->caption() : QStringLiteral("null");
}

// Records under its registered name; its staged init is logged, so that a
// test sees in which init cycle it ran.
template <class I> class TRecordingGuiPlugin : public CPlugin, public virtual I
{
public:
    TRecordingGuiPlugin(Ptr<IZylCore> const& a_core, QString const& a_name, GuiPluginRecord* a_record)
        : CPlugin(a_core->pluginManager())
        , m_name(a_name)
        , m_record(a_record)
    {
        // The name property is set here, in the constructor, so the plug-in carries its name
        // before any init stage runs.
        setPropertyValue(QStringLiteral("name"), a_name, QString::fromLatin1(pluginInfoProperties));
    }

    // Adds the log line and leaves the work and the result to CPlugin; the using line below keeps
    // the other init overloads visible, which this override would hide.
    int init(int a_stage) override
    {
        LOG_INFO << L"recording GUI plug-in staged init: " << m_name.toStdWString();
        return CPlugin::init(a_stage);
    }
    using CPlugin::init;

protected:
    // Joins name, operation and argument into one line, so login("true") of a plug-in X reads "X:
    // login true". The test is isNull(), not isEmpty(): an empty but non-null argument still adds
    // its space.
    void record(QString const& a_operation, QString const& a_argument = QString())
    {
        m_record->calls.append(m_name + QStringLiteral(": ") + a_operation
            + (a_argument.isNull() ? QString() : QLatin1Char(' ') + a_argument));
    }
    GuiPluginRecord& state() { return *m_record; }

private:
    QString m_name;
    // Not owned, and shared by the plug-ins of one set, so calls of different plug-ins stay in the
    // order they came.
    GuiPluginRecord* m_record;
};

// The base depends on the template parameter, so record() has to be reached through "this->" to be
// found at all.
template <class I> class TRecordingGuiWindow : public TRecordingGuiPlugin<I>
{
public:
    using TRecordingGuiPlugin<I>::TRecordingGuiPlugin;

    Ptr<IGuiCore> guiCore() const override { return Ptr<IGuiCore>(); }
    void alert() override { this->record(QStringLiteral("alert")); }
};

class CRecordingContactList : public TRecordingGuiWindow<IContactListPlugin>
{
public:
    using TRecordingGuiWindow::TRecordingGuiWindow;

    // Read from the record on each call, so a test can change the flag between two events.
    bool isActiveWindow() override { return state().contactListActive; }
    void openContactList(Ptr<IZylContact> const& a_contact) override
    {
        record(QStringLiteral("openContactList"), recordedContact(a_contact));
    }
    void show() override { record(QStringLiteral("show")); }
    void hide() override { record(QStringLiteral("hide")); }
    void showMergeWidget(Ptr<IAccount> const&) override { record(QStringLiteral("showMergeWidget")); }
    bool isOfflinesVisible() const override { return true; }
    bool isGroupsVisible() const override { return true; }
    void startSync(QString const& a_text) override { record(QStringLiteral("startSync"), a_text); }
    void stopSync() override { record(QStringLiteral("stopSync")); }
};

class CRecordingMessageWindow : public TRecordingGuiWindow<IMessageWindowPlugin>
{
public:
    using TRecordingGuiWindow::TRecordingGuiWindow;

    bool isActiveWindow() override { return state().messageWindowActive; }
    void openMessageWindow(Ptr<IZylContact> const& a_contact) override
    {
        record(QStringLiteral("openMessageWindow"), recordedContact(a_contact));
    }
    void openHistoryWidget(Ptr<IZylContact> const& a_contact) override
    {
        record(QStringLiteral("openHistoryWidget"), recordedContact(a_contact));
    }
    // Besides the line in calls, the message itself is kept, so a test can look at its properties
    // and count the messages even after take().
    void addMessage(Ptr<IMessage> a_message) override
    {
        record(QStringLiteral("addMessage"));
        state().addedMessages.append(a_message);
    }
    Ptr<IZylContact> currentZylContact() override { return state().currentContact; }
};

class CRecordingAddContact : public TRecordingGuiWindow<IAddContactPlugin>
{
public:
    using TRecordingGuiWindow::TRecordingGuiWindow;

    bool isActiveWindow() override { return false; }
    void start() override { record(QStringLiteral("start")); }
};

class CRecordingSettingsWindow : public TRecordingGuiWindow<ISettingsWindowPlugin>
{
public:
    using TRecordingGuiWindow::TRecordingGuiWindow;

    bool isActiveWindow() override { return false; }
    using ISettingsWindowPlugin::start;
    // Records the tab as a number followed by the flag, as in "start 2 true". The using line above
    // keeps the other start overloads callable.
    void start(SettingTabs a_tab, bool a_canChange) override
    {
        record(QStringLiteral("start"), QStringLiteral("%1 %2").arg(a_tab).arg(a_canChange ? "true" : "false"));
    }
};

// Q_OBJECT cannot stand in a class template, so this concrete class declares the signal. As the
// class lives in a .cpp file, the .moc include at the end is needed for it to link.
class CRecordingLogin : public TRecordingGuiPlugin<ILoginPlugin>
{
    Q_OBJECT
public:
    using TRecordingGuiPlugin::TRecordingGuiPlugin;

    void login(bool a_storedLogin) override
    {
        record(QStringLiteral("login"), a_storedLogin ? QStringLiteral("true") : QStringLiteral("false"));
        // The call is recorded before the throw, so a refused login still shows in calls.
        // login(false) does not throw, whatever loginRefusal holds.
        if (a_storedLogin && !state().loginRefusal.isEmpty())
            throw new CCheckException(state().loginRefusal);
    }

signals:
    void newUinRegistered();
};

template <class P> BuiltinPluginFactory recordingFactory(QString const& a_name, GuiPluginRecord* a_record)
{
    // The lambda runs later than this function, so it holds its own copy of the name; the record
    // is captured as a pointer and must still exist then.
    return [a_name, a_record](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> {
        a_record->made.append(a_name);
        return _new_ptr<IPlugin>(new P(a_core, a_name, a_record));
    };
}

} // namespace

QStringList GuiPluginRecord::take()
{
    // Hands over the lines and leaves calls empty in one step; made and addedMessages are not
    // touched.
    return std::exchange(calls, QStringList());
}

// Each name is given twice, as the key of the factory and as the name the plug-in records under;
// the two must stay equal for the recorded lines to match the registration.
GuiPluginFactories recordingGuiPlugins(GuiPluginRecord* a_record)
{
    return {
        { NPluginNames::contactList, recordingFactory<CRecordingContactList>(NPluginNames::contactList, a_record) },
        { NPluginNames::messageWindow,
            recordingFactory<CRecordingMessageWindow>(NPluginNames::messageWindow, a_record) },
        { NPluginNames::addContact, recordingFactory<CRecordingAddContact>(NPluginNames::addContact, a_record) },
        { NPluginNames::loginPlugin, recordingFactory<CRecordingLogin>(NPluginNames::loginPlugin, a_record) },
        { NPluginNames::settingsWindow,
            recordingFactory<CRecordingSettingsWindow>(NPluginNames::settingsWindow, a_record) },
    };
}

#include "recording_gui_plugins.moc"
