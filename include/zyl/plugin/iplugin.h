#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/reference/ptr.h>
#include <weftline/sequence/deferred_result.h>
#include <weftline/smartobject/ismartobject.h>

#include <QList>
#include <QMetaType>
#include <QtPlugin>

class CPropertiesContainer;
class IZylCore;
class QWidget;

// A plug-in, built in or loaded from a library. The plug-in manager drives
// its life: init(), the staged init(int), start(), and close() at shut-down.
class IPlugin : public virtual ISmartObject, public virtual IObjectWithLogger
{
public:
    virtual bool init() = 0;
    // 0 done, 1 failed, 2 call again with the next stage.
    virtual int init(int a_stage) = 0;
    virtual void setupInterconnections() = 0;
    virtual void start() = 0;
    virtual bool finish() = 0;
    // The "info" set: "name" and "author".
    virtual CPropertiesContainer const& pluginInfo() const = 0;
    // Completes once the plug-in has closed.
    virtual sequence::deferred_result<void> close() = 0;
    virtual Ptr<IZylCore> core() const = 0;
    virtual QList<QWidget*> settingWidgets() = 0;
    virtual QList<QWidget*> settingWidgetsForSpecialPage(int a_page) = 0;
};

Q_DECLARE_INTERFACE(IPlugin, "IPlugin")

// The name the plug-in stands under in Qt signal and slot signatures and
// inside a QVariant.
using PluginPtr = Ptr<IPlugin>;
Q_DECLARE_METATYPE(PluginPtr)
