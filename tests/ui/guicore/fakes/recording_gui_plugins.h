#pragma once

#include <weftline/plugin/cplugin.h>
#include <zyl/gui/guipluginfactories.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/izylcontact.h>

#include <QList>
#include <QStringList>

// What the recording GUI plug-ins were asked, and what the test makes them
// answer: calls read "<registered name>: <operation>[ <argument>]".
struct GuiPluginRecord
{
    QStringList calls;
    // The registered names in the order the plug-ins were made.
    QStringList made;
    QList<Ptr<IMessage>> addedMessages;
    // The message window's current tab and whether it is the active window.
    Ptr<IZylContact> currentContact;
    bool messageWindowActive = false;
    bool contactListActive = false;
    // When set, login(true) throws a check with this text, as the login
    // plug-in does for an automatic login it refuses at once.
    QString loginRefusal;

    // The calls since the last take.
    QStringList take();
};

// Recording plug-ins under the five real names; the record must outlive
// them. The login plug-in's QObject declares newUinRegistered(), which a
// test emits with QMetaObject::invokeMethod.
GuiPluginFactories recordingGuiPlugins(GuiPluginRecord* a_record);
