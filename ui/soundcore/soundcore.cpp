/*
 * Turns events into paths of sound files and emits them through playSoundSignal; it plays nothing
 * itself. The constructor registers a shared setting per event and follows the account manager,
 * whose activated accounts are then watched for property changes. Such a change leads to
 * onZYLAccountUpdateProperties(), which compares the active account's status with m_lastStatus and
 * asks playSound() for a sound when it went on or off line. playSound() builds the path from the
 * schema's folder and the event's name.
 */
#include <zyl/soundcore/soundcore.h>

#include <weftline/reference/asserter.h>
#include <weftline/reference/check_cast.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>
#include <QDir>

namespace {

using namespace NSettings::NSound;

struct SoundEvent
{
    char const* name;
    char const* text;
};

// The text is only marked for translation here; the constructor translates it under the same
// context, so the list keeps the language loaded at that time. The name is both the setting's key
// and the file's stem.
SoundEvent const kEvents[] = {
    { "connect", QT_TRANSLATE_NOOP("CSoundCore", "Подключение к сети") },
    { "disconnect", QT_TRANSLATE_NOOP("CSoundCore", "Отключение от сети") },
    { "newmessage", QT_TRANSLATE_NOOP("CSoundCore", "Новое сообщение") },
};

// Must equal the names in kEvents, or playSound() would look up a setting that the constructor
// never registered.
QString const kConnect = QStringLiteral("connect");
QString const kDisconnect = QStringLiteral("disconnect");
QString const kWaveSuffix = QStringLiteral(".wav");

Ptr<IZylCore> coreOf(Ptr<IZylApplication> const& a_application)
{
    ZYL_ASSERT(a_application);
    return a_application->zylCore();
}

} // namespace

CSoundCore::CSoundCore(Ptr<IZylApplication> const& a_application)
    : CSmartObjectEx<ISmartObject>(a_application)
    , CWrapperPtr(coreOf(a_application))
    , m_application(a_application)
{
    // The name must match the one in the SIGNAL and SLOT strings, by which a queued connection
    // finds the type.
    qRegisterMetaType<ZylAccountPtr>("ZylAccountPtr");
    connectSignals();
    Ptr<ISettingsPlugin> const settings = a_application->settings();
    for (SoundEvent const& event : kEvents) {
        QString const name = QString::fromLatin1(event.name);
        m_events.append({ QCoreApplication::translate("CSoundCore", event.text), name });
        if (settings)
            settings->registerSharedSetting(name, true, groupName);
    }
}

CSoundCore::~CSoundCore() = default;

void CSoundCore::connectSignals()
{
    Ptr<IAccountManager> const accounts = coreOf(*m_application)->accountManager();
    ZYL_ASSERT(accounts);
    ZYL_ASSERT(connect(accounts->getQObject(), SIGNAL(zylAccountActivated(ZylAccountPtr)), this,
        SLOT(onZylAccountActivated(ZylAccountPtr))));
    ZYL_ASSERT(connect(accounts->getQObject(), SIGNAL(zylAccountDeactivated(ZylAccountPtr)), this,
        SLOT(onZylAccountDeactivated(ZylAccountPtr))));
}

Ptr<IZylApplication> CSoundCore::application()
{
    return check_cast<IZylApplication>(parent());
}

Ptr<IZylCore> CSoundCore::zylCore()
{
    return application()->zylCore();
}

QList<QPair<QString, QString>> CSoundCore::eventsList()
{
    return m_events;
}

QStringList CSoundCore::getSchemas()
{
    Ptr<IImagePathResolver const> const paths = application()->imagePathResolver();
    if (!paths)
        return {};
    return QDir(paths->soundsPath()).entryList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::NoSort);
}

// Gives the folder's path with a trailing slash, not the bare name: sounds path "/s/" and schema
// "soft" make "/s/soft/". The two are joined as they stand, so the separator between them has to
// come from soundsPath(). If the folder is missing, the setting goes back to its default and is
// read again.
QString CSoundCore::schemaName()
{
    Ptr<ISettingsPlugin> const settings = application()->settings();
    Ptr<IImagePathResolver const> const paths = application()->imagePathResolver();
    QString const sounds = paths ? paths->soundsPath() : QString();
    auto const folderOf = [&] {
        return sounds + (settings ? settings->sharedSetting(soundSchema, groupName).toString() : QString())
            + QLatin1Char('/');
    };
    QString folder = folderOf();
    if (settings && !QDir(folder).exists()) {
        settings->setSharedSettingToDefault(soundSchema, groupName);
        folder = folderOf();
    }
    return folder;
}

void CSoundCore::playSound(QString const& a_event, bool a_force)
{
    Ptr<IZylCore> const pCore = zylCore();
    ZYL_ASSERT(pCore);
    Ptr<ISettingsPlugin> const settings = application()->settings();
    if (!a_force) {
        if (!settings || settings->sharedSetting(souundOn, groupName).toBool())
            return;
        if (!settings->sharedSetting(a_event, groupName).toBool())
            return;
    }
    emit playSoundSignal(schemaName() + a_event + kWaveSuffix);
}

void CSoundCore::onZylAccountActivated(ZylAccountPtr a_zylAccount)
{
    if (!a_zylAccount)
        return;
    // An account activated again is still followed once.
    disconnect(a_zylAccount->getQObject(), SIGNAL(updateProperties()), this, SLOT(onZYLAccountUpdateProperties()));
    ZYL_ASSERT(
        connect(a_zylAccount->getQObject(), SIGNAL(updateProperties()), this, SLOT(onZYLAccountUpdateProperties())));
}

void CSoundCore::onZylAccountDeactivated(ZylAccountPtr a_zylAccount)
{
    if (a_zylAccount)
        disconnect(a_zylAccount->getQObject(), SIGNAL(updateProperties()), this, SLOT(onZYLAccountUpdateProperties()));
}

// The signal carries no detail, so the status is read afresh, and from the active account, which
// need not be the sender.
void CSoundCore::onZYLAccountUpdateProperties()
{
    Ptr<IZylCore> const core = zylCore();
    Ptr<IAccountManager> const accounts = core ? core->accountManager() : nullptr;
    Ptr<IZylAccount> const active = accounts ? accounts->activeZylAccount() : nullptr;
    if (!active)
        return;
    int status = active->status().value();
    // Statuses above Offline count as one, so a change between two of them makes no sound.
    if (status > ContactStatus::Offline)
        status = ContactStatus::Online;
    if (status == m_lastStatus)
        return;
    // Kept before the sound is chosen: a value below Offline is remembered too, though it plays
    // nothing.
    m_lastStatus = status;
    if (status == ContactStatus::Offline)
        playSound(kDisconnect, false);
    else if (status == ContactStatus::Online)
        playSound(kConnect, false);
}
