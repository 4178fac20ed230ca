/*
 * Fills the page from what the sound core reports: its schemas and its events. Each event gets a
 * check box bound to its setting key and a combo box entry that carries the same key, which the
 * play button passes back to the sound core.
 */
#include "soundpage2.h"

#include "settingcheckbox.h"
#include <weftline/reference/asserter.h>
#include <zyl/gui/iguicore.h>
#include <zyl/gui/isoundcore.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

CSoundPage2::CSoundPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent)
    : TSettingsPage(a_settings, a_parent, tr("Звуки"))
{
    using namespace NSettings::NSound;
    bool const shared = true;
    m_page.m_soundOff->init(a_settings, souundOn, groupName, false, shared);
    Ptr<ISoundCore> const sounds = guiCore()->soundCore();
    m_page.m_souundTheme->init(a_settings, soundSchema, groupName, sounds->getSchemas(), shared);
    for (auto const& [text, key] : sounds->eventsList()) {
        auto* const box = new SettingCheckBox(a_settings, key, groupName, false, this, shared);
        box->setText(text);
        m_page.m_eventsLayout->addWidget(box);
        // The key travels as item data, where onPlayClicked reads it through currentData; the text
        // is for display.
        m_page.m_actionComboBox->addItem(text, key);
    }
    ZYL_ASSERT(connect(m_page.m_playButton, SIGNAL(clicked(bool)), this, SLOT(onPlayClicked())));
}

void CSoundPage2::onPlayClicked()
{
    guiCore()->soundCore()->playSound(m_page.m_actionComboBox->currentData().toString(), true);
}
