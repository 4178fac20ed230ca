#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/settings/localization.h>

#include <QComboBox>

class ISettingsPlugin;

// The language combo box: the system entry, then the translation modules.
// Choosing an entry stores the choice for the next start.
class LocalizationSelector : public QComboBox
{
    Q_OBJECT
public:
    explicit LocalizationSelector(QWidget* a_parent = nullptr);
    LocalizationSelector(Ptr<ISettingsPlugin> const& a_plugin, QWidget* a_parent);
    ~LocalizationSelector() override;

    // Binds the selector once.
    void init(Ptr<ISettingsPlugin> const& a_plugin);

private slots:
    void selectLanguage(int a_index);

private:
    void fill();
    void addItem(Localization const& a_module);
    void setLocation(QString const& a_name);

    Ptr<ISettingsPlugin> m_plugin;
};
