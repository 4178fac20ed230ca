/*
 * Turns a settings table into XML text and back, and merges two tables. The document is a settings
 * root with free attributes, group elements named by an attribute, and within them setting
 * elements holding a name and a value child. Values pass through CBuilder on the way out and
 * CParser on the way in. An entry without a usable name or value is skipped, while a missing root
 * makes unserialize() throw.
 */
#include <zyl/settings/settingsdocument.h>

#include <zyl/settings/settingserrors.h>
#include <zyl/settings/xmlbuilder.h>
#include <zyl/settings/xmlparser.h>

#include <weftline/serialize/xml.h>

#include <QDomDocument>

namespace NSettings {

namespace {
QString const kRoot = QStringLiteral("settings");
QString const kGroup = QStringLiteral("group");
QString const kSetting = QStringLiteral("setting");
QString const kName = QStringLiteral("name");
QString const kValue = QStringLiteral("value");
int const kIndent = 1;
} // namespace

QString serialize(SettingsTable const& a_table, DocumentAttributes const& a_attributes)
{
    QDomDocument document;
    QDomElement root = document.createElement(kRoot);
    document.appendChild(root);
    for (auto it = a_attributes.constBegin(); it != a_attributes.constEnd(); ++it)
        root.setAttribute(it.key(), it.value());
    for (auto group = a_table.constBegin(); group != a_table.constEnd(); ++group) {
        QDomElement groupElement = document.createElement(kGroup);
        groupElement.setAttribute(kName, group.key());
        root.appendChild(groupElement);
        // A QHash has no fixed order, so equal tables may give different text; compare tables, not
        // documents.
        for (auto key = group->constBegin(); key != group->constEnd(); ++key) {
            QDomElement setting = document.createElement(kSetting);
            // unserialize() looks for a child tagged value, so the builder's element has to carry
            // that tag.
            QDomElement const value = NXml::CBuilder(key.value(), document).result();
            QDomElement name = document.createElement(kName);
            name.appendChild(document.createTextNode(key.key()));
            setting.appendChild(name);
            setting.appendChild(value);
            groupElement.appendChild(setting);
        }
    }
    return document.toString(kIndent);
}

SettingsTable unserialize(QString const& a_text, DocumentAttributes& a_attributes)
{
    QDomDocument document;
    // Text that does not parse, or nests too deep for the DOM parser, leaves
    // the document without its root. A value of blanks only is read as it
    // was written.
    NSerialize::setTreeContent(document, a_text);
    QDomElement const root = document.firstChildElement(kRoot);
    if (root.isNull())
        throw_exception(new UnserializeError(QStringLiteral("root ") + kRoot + QStringLiteral(" tag not found")));

    // Read only once the root is known to exist, so the throw above leaves a_attributes untouched.
    QDomNamedNodeMap const attributes = root.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        QDomAttr const attribute = attributes.item(i).toAttr();
        a_attributes.insert(attribute.name(), attribute.value());
    }

    SettingsTable table;
    for (QDomElement group = root.firstChildElement(kGroup); !group.isNull();
         group = group.nextSiblingElement(kGroup)) {
        // Groups of the same name flow into one entry, where a later duplicate key wins. A group
        // without usable settings still leaves an empty entry.
        QHash<QString, QVariant>& keys = table[group.attribute(kName)];
        for (QDomElement setting = group.firstChildElement(); !setting.isNull();
             setting = setting.nextSiblingElement()) {
            // Children of any other tag are taken as settings if they hold a name and a value.
            if (setting.tagName() == kName)
                continue;
            QDomElement const name = setting.firstChildElement(kName);
            QDomElement const value = setting.firstChildElement(kValue);
            if (name.isNull() || value.isNull())
                continue;
            QString const key = name.text();
            bool ok = false;
            QVariant const parsed = NXml::CParser(value).parse(ok);
            // Readers of the settings take a null value for an unset one, so it is not entered.
            if (key.isEmpty() || parsed.isNull())
                continue;
            keys.insert(key, parsed);
        }
    }
    return table;
}

// With {x:1} in a_a and {x:2, y:3} in a_b a group becomes {x:1, y:3}, or {x:2, y:3} with
// a_overwrite. The inputs stay unchanged.
SettingsTable merge(SettingsTable const& a_a, SettingsTable const& a_b, bool a_overwrite)
{
    SettingsTable result = a_a;
    for (auto group = a_b.constBegin(); group != a_b.constEnd(); ++group) {
        QHash<QString, QVariant>& keys = result[group.key()];
        for (auto key = group->constBegin(); key != group->constEnd(); ++key) {
            if (a_overwrite || !keys.contains(key.key()))
                keys.insert(key.key(), key.value());
        }
        // The lookup above creates a group that a_a lacks; if nothing was put into it, it is taken
        // out again. The reference keys is dead after this.
        if (keys.isEmpty())
            result.remove(group.key());
    }
    return result;
}

} // namespace NSettings
