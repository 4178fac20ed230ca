/*
 * Offers the program's languages in a combo box fed by the settings plug-in. init() takes the
 * plug-in, has fill() build the list, marks and selects the language in use, and then connects the
 * change signal, which leads through selectLanguage() and setLocation() back to the plug-in. A
 * language entry carries its locale name as item data; the system entry carries an empty string.
 */
#include <zyl/settings/localizationselector.h>

#include <weftline/reference/asserter.h>
#include <zyl/settings/isettingsplugin.h>

namespace {

void appendLine(QString& a_tip, QString const& a_line)
{
    if (!a_tip.isEmpty())
        a_tip += QLatin1Char('\n');
    a_tip += a_line;
}

} // namespace

LocalizationSelector::LocalizationSelector(QWidget* a_parent)
    : QComboBox(a_parent)
{
}

LocalizationSelector::LocalizationSelector(Ptr<ISettingsPlugin> const& a_plugin, QWidget* a_parent)
    : QComboBox(a_parent)
{
    init(a_plugin);
}

LocalizationSelector::~LocalizationSelector() = default;

void LocalizationSelector::init(Ptr<ISettingsPlugin> const& a_plugin)
{
    // One call per selector: a second one would add the entries again and connect the slot twice.
    ZYL_ASSERT(!m_plugin);
    m_plugin = a_plugin;
    fill();
    int const current = findData(m_plugin->currentLocal(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (current >= 0) {
        setItemText(current, itemText(current) + QStringLiteral(" *"));
        QString tip = itemData(current, Qt::ToolTipRole).toString();
        appendLine(tip, tr("текущий язык"));
        setItemData(current, tip, Qt::ToolTipRole);
        setCurrentIndex(current);
    } else {
        setCurrentIndex(0);
    }
    // Connected last, so that the selection made above is not written back as if the user had
    // chosen it.
    ZYL_ASSERT(connect(this, SIGNAL(currentIndexChanged(int)), this, SLOT(selectLanguage(int))));
}

// Builds from the bottom up, since addItem() inserts at the top: modules A and B end as system
// entry 0, separator 1, B 2, A 3.
void LocalizationSelector::fill()
{
    QList<Localization> const modules = m_plugin->availableLocalization();
    for (Localization const& module : modules)
        addItem(module);
    if (!modules.isEmpty())
        insertSeparator(0);
    insertItem(0, tr("Системные настройки"), QString(""));
    setItemData(0, tr("Локализация будет выбрана в зависимости от ваших системных настроек"), Qt::ToolTipRole);
}

void LocalizationSelector::addItem(Localization const& a_module)
{
    QString tip;
    if (!a_module.description.isEmpty())
        appendLine(tip, a_module.description);
    if (!a_module.authors.isEmpty())
        appendLine(tip, tr("Авторы: ") + a_module.authors);
    if (!a_module.info.isEmpty())
        appendLine(tip, tr("Комментарии: ") + a_module.info);
    insertItem(
        0, a_module.localName + QStringLiteral(" (") + a_module.internationalName + QStringLiteral(")"), a_module.name);
    if (!tip.isEmpty())
        setItemData(0, tip, Qt::ToolTipRole);
}

void LocalizationSelector::selectLanguage(int a_index)
{
    setLocation(a_index < 0 ? QString() : itemData(a_index).toString());
}

void LocalizationSelector::setLocation(QString const& a_name)
{
    if (a_name != m_plugin->currentLocal())
        m_plugin->setCurrentLocal(a_name);
}
