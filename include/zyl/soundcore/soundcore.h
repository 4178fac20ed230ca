#pragma once

#include <weftline/plugin/cwrapperptr.h>
#include <weftline/reference/weak.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/gui/isoundcore.h>
#include <zyl/kernel/izylaccount.h>

class IZylApplication;
class IZylCore;

// Decides whether a sound event is due and names its file in the chosen
// schema; the sound plug-in plays what playSoundSignal names. It follows the
// active Zyl account to sound its coming online and going offline.
class CSoundCore : public CSmartObjectEx<ISmartObject>, public CWrapperPtr, public virtual ISoundCore
{
    Q_OBJECT
public:
    explicit CSoundCore(Ptr<IZylApplication> const& a_application);
    ~CSoundCore() override;

    QStringList getSchemas() override;
    void playSound(QString const& a_event, bool a_force) override;
    QList<QPair<QString, QString>> eventsList() override;

    Ptr<IZylApplication> application();
    Ptr<IZylCore> zylCore();
    // The schema's folder, ending in "/"; a missing schema falls back to
    // the default one.
    QString schemaName();

signals:
    void playSoundSignal(QString const& a_fileName);

private slots:
    void onZylAccountActivated(ZylAccountPtr a_zylAccount);
    void onZYLAccountUpdateProperties();
    void onZylAccountDeactivated(ZylAccountPtr a_zylAccount);

private:
    void connectSignals();

    weak_link<IZylApplication> m_application;
    int m_lastStatus = -1;
    QList<QPair<QString, QString>> m_events;
};
