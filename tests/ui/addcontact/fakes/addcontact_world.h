#pragma once

#include "ui/guicore/fakes/guicore_world.h"
#include <zyl/gui/iaddcontactplugin.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/isearchresults.h>

#include <QStringList>

class CAddContactPlugin;

// The real GUI core over the kernel test world, with the Zyl account active
// and signed on through the fake account "100", whose list holds the group
// "Работа" with the contact "300". Searches and adds wait until the test
// answers them.
class AddContactWorld
{
public:
    AddContactWorld();
    ~AddContactWorld();

    // Lets the oldest search reach the fake connection and answers it with
    // these uins found; what the answer starts in the kernel is left for the
    // test to deliver.
    void answerSearch(QStringList const& a_found);
    // The search the Zyl account runs, null when none.
    Ptr<ISearchResults> runningSearch() const;
    // Delivers the kernel's own posted steps only: callbacks that windows
    // wait for from the event loop stay queued.
    static void settleKernelSteps();
    // Answers the add of the contact as the server does, with its group.
    void confirmAdd(QString const& a_uin, QVariant const& a_gid);
    // Searches started from now on fail with the protocol's code once
    // answered.
    void refuseSearches(int a_code);
    // The search calls of the fake connection so far.
    int searchCount() const;
    // The add-contact plug-in, made as the program makes it.
    CAddContactPlugin& plugin();
    // The calls of the recording contact-list plug-in since the last take.
    QStringList contactListCalls();

    GuiCoreWorld gui;
    IFakeConnectionControl* connection = nullptr;

private:
    Ptr<IAddContactPlugin> m_plugin;
};

// Every posted event and deferred deletion delivered.
void settleAddContactEvents();
