#pragma once

#include "settingcontroller.h"
#include <zyl/settings/settingsstore.h>

#include <memory>

namespace NSettings {

// Binds a store to its XML file. The file also records the version of the
// service copy it matches and whether local changes go beyond it.
class CFileSettingController : public CSettingController, public std::enable_shared_from_this<CFileSettingController>
{
    Q_OBJECT
public:
    CFileSettingController(QString const& a_path, SettingsStorePtr const& a_store);

    QString const& path() const { return m_path; }
    // -1 while no service version is known.
    int version() const { return m_version; }
    // True when the local settings hold no change the service lacks.
    bool inStep() const { return m_inStep; }

    void setVersion(int a_version);
    using CSettingController::modify;
    void modify(bool a_fromService);

protected:
    sequence::deferred_result<void> load() override;
    sequence::deferred_result<void> save() override;

private:
    void unserializeError(sequence::exception const& a_error);
    void readAttributes(DocumentAttributes const& a_attributes);
    DocumentAttributes attributes() const;
    // Copies the damaged file aside and tells the user where; false when the
    // copy could not be made, and the file must not be written over yet.
    bool keepDamagedFile();

    QString m_path;
    SettingsStorePtr m_store;
    int m_version = -1;
    bool m_inStep = false;
    // The file was not read whole and no copy of it is kept yet.
    bool m_damagedUnkept = false;
};

using FileSettingControllerPtr = std::shared_ptr<CFileSettingController>;

} // namespace NSettings
