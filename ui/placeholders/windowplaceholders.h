/*
 * Implements the contact list calls on top of TGuiWindowPlaceholder; it adds no signals or slots,
 * so it goes without Q_OBJECT.
 */
#pragma once

#include "guiplaceholderplugin.h"
#include <zyl/gui/icontactlistplugin.h>

class CContactListPlaceholder : public TGuiWindowPlaceholder<IContactListPlugin>
{
public:
    explicit CContactListPlaceholder(Ptr<IPluginManager> const& a_manager);

    void openContactList(Ptr<IZylContact> const& a_contact) override;
    void hide() override;
    void startSync(QString const& a_text) override;
    void stopSync() override;
};
