/*
 * Builds a conversation page and its messages from the files of a theme. getTemplateHtml picks the
 * theme folder, empties the file cache and fills the page skeleton. The message and status methods
 * take their templates through that cache and fill in the variables in a single pass. The folder
 * and the cache are shared by these methods, so a theme changed in the settings takes hold at the
 * next getTemplateHtml. A message asked for earlier makes themeFile find the folder itself.
 */
#include "messagestyle.h"

#include "cutdisplayhtml.h"
#include "datetext.h"
#include "displayhtml.h"
#include "resources.h"
#include "templatefile.h"
#include "translated.h"
#include <weftline/application/wall_clock.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/ismilesplugin.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <functional>

namespace {

QString const kSkeletonPath = QStringLiteral(":/messagewindow/Resources/Template.html");
// The closing slash is needed: file and folder names are appended to the root without a separator.
QString const kThemeResources = QStringLiteral("/Contents/Resources/");
QString const kVariantsFolder = QStringLiteral("Variants/");
QString const kMainSheet = QStringLiteral("main.css");
constexpr qint64 kContextAgeSeconds = 180;

// These texts are also the keys of their translations, so changing even one letter loses the
// translation until the translation files follow.
char const kStyleErrorCaption[] = QT_TRANSLATE_NOOP("QObject", "Ошибка стиля окна сообщений");
char const kStyleErrorCaptionOfFile[] = QT_TRANSLATE_NOOP("QObject", "Ошибка стиля окна сообшений");
char const kThemeBroken[] = QT_TRANSLATE_NOOP("QObject", "Стиль по умолчанию удален или поврежден");
char const kFileMissing[] = QT_TRANSLATE_NOOP("QObject", "не удается найти файл ");

// %name%, %time{...}% and %textbackgroundcolor{...}%: the forms a template's
// variables take.
QRegularExpression const& variablePattern()
{
    // Group 1 catches the two names that take an argument in braces, group 2 a plain name of Latin
    // letters, so a match fills exactly one of them. The argument is matched but not captured.
    static QRegularExpression const pattern(QStringLiteral("%(?:(time|textbackgroundcolor)\\{[^}]*\\}|([A-Za-z]+))%"));
    return pattern;
}

// Replaces the variables the lookup knows in one pass over the template, so
// that no value is ever searched for variables; unknown ones stay.
QString fillVariables(QString const& a_html, std::function<bool(QString const&, QString*)> const& a_lookup)
{
    QString result;
    result.reserve(a_html.size());
    // done is the end of the text already copied and from is where the search goes on. They part
    // after an unknown variable, whose text is then copied along with the next piece.
    int done = 0;
    int from = 0;
    QRegularExpression const& pattern = variablePattern();
    while (true) {
        QRegularExpressionMatch const match = pattern.match(a_html, from);
        if (!match.hasMatch())
            break;
        // A form with an argument is looked up with empty braces: "%time{%H:%M}%" asks for
        // "time{}" and "%time%" for "time".
        QString const name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1) + QStringLiteral("{}");
        QString value;
        if (!a_lookup(name, &value)) {
            // Only the first percent sign is skipped, because the closing one may open a known
            // variable. In "50%abc%time%" the unknown "%abc%" is left alone, and the search from
            // the next character still finds "%time%".
            from = match.capturedStart() + 1;
            continue;
        }
        result += a_html.midRef(done, match.capturedStart() - done);
        result += value;
        done = from = match.capturedEnd();
    }
    result += a_html.midRef(done);
    return result;
}

std::atomic<bool> s_smilesWarned { false };

// Returns a pointer that is good only while the table in a_keep is held, so the caller must keep
// it until the conversion is done. A missing plug-in is logged once per run; a plug-in without a
// default table gives null with no log entry.
textconvertor::CSmileConvertor const* defaultSmileConvertor(Ptr<IZylCore> const& a_core, Ptr<ISmileTable const>* a_keep)
{
    Ptr<IPluginManager> const manager = a_core ? a_core->pluginManager() : Ptr<IPluginManager>();
    Ptr<IPlugin> const plugin = manager ? manager->_plugin(NPluginNames::smiles) : Ptr<IPlugin>();
    if (!plugin) {
        if (!s_smilesWarned.exchange(true)) {
            LOG_WARN << L"No smiles plug-in: messages show smiles without a smile table";
        }
        return nullptr;
    }
    *a_keep = check_cast<ISmilesPlugin>(plugin)->table(Ptr<ITalker>());
    return *a_keep ? (*a_keep)->smileConvertor() : nullptr;
}

QString statusMessageText(QString const& a_text)
{
    QString text = a_text;
    // The Unicode line separator is treated as a line end, so both become a line break below.
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    // Escaping has to come before the next two replacements, or their own markup would be escaped
    // and shown as text.
    text = text.toHtmlEscaped();
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // HTML folds a run of blanks into one. Four blanks become " &nbsp; &nbsp;", which keeps the
    // width and still lets the line wrap at the plain ones.
    text.replace(QStringLiteral("  "), QStringLiteral(" &nbsp;"));
    return text;
}

} // namespace

// m_core is read from m_application, and members are initialised in the order of their
// declaration, so the class has to declare m_application first. A null a_gui leaves all three
// null.
CMessageStyle::CMessageStyle(Ptr<IGuiCore> const& a_gui)
    : m_gui(a_gui)
    , m_application(a_gui ? a_gui->application() : Ptr<IZylApplication>())
    , m_core(m_application ? m_application->zylCore() : Ptr<IZylCore>())
{
    initMessageWindowResources();
}

// Gives an empty string when there is no application or settings plug-in, so callers cannot tell
// that from an empty setting.
QString CMessageStyle::messageSetting(QString const& a_key) const
{
    Ptr<ISettingsPlugin> const settings = m_application ? m_application->settings() : Ptr<ISettingsPlugin>();
    return settings ? settings->sharedSetting(a_key, NSettings::NMessageWindow::groupName).toString() : QString();
}

void CMessageStyle::warn(QString const& a_caption, QString const& a_text) const
{
    if (m_gui)
        m_gui->popupWarning(a_caption, a_text);
}

// Finding the folder can change a setting: when the chosen theme's folder is missing, the shared
// theme setting is put back to its default and the path is built again. If that folder is missing
// too, the user is warned and the path is returned all the same, so the result need not exist.
QString CMessageStyle::themeRootPath()
{
    Ptr<IImagePathResolver const> const paths
        = m_application ? m_application->imagePathResolver() : Ptr<IImagePathResolver const>();
    QString const themes = paths ? paths->messageThemes() : QString();
    QString root = themes + messageSetting(NSettings::NMessageWindow::theme) + kThemeResources;
    if (!QFileInfo(root).isDir()) {
        if (Ptr<ISettingsPlugin> const settings = m_application ? m_application->settings() : Ptr<ISettingsPlugin>())
            settings->setSharedSettingToDefault(NSettings::NMessageWindow::theme, NSettings::NMessageWindow::groupName);
        // The setting is read a second time because the reset may have changed it.
        root = themes + messageSetting(NSettings::NMessageWindow::theme) + kThemeResources;
        if (!QFileInfo(root).isDir())
            warn(translated(kStyleErrorCaption), translated(kThemeBroken));
    }
    return root;
}

QString CMessageStyle::loadHtmlFormFile(QString const& a_path)
{
    return readTemplateFile(a_path);
}

QString CMessageStyle::getTemplateHtml()
{
    // Files are cached by their path inside the theme, which is the same in every theme. Without
    // this the templates of the previous theme would be served under the new root.
    m_files.clear();
    m_root = themeRootPath();
    QString html = loadHtmlFormFile(kSkeletonPath);
    html.replace(QStringLiteral("%pathToTheme%"), QStringLiteral("file:///") + m_root);
    QString variant = messageSetting(NSettings::NMessageWindow::themeVariant);
    // A variant without its file falls back to the main sheet after a warning. A variant
    // "Blue.css" that exists gives "Variants/Blue.css", and an empty one gives "main.css".
    if (!variant.isEmpty() && !QFileInfo::exists(m_root + kVariantsFolder + variant)) {
        warn(translated(kStyleErrorCaptionOfFile), translated(kFileMissing) + m_root + kVariantsFolder + variant);
        variant.clear();
    }
    QString const sheet = variant.isEmpty() ? kMainSheet : kVariantsFolder + variant;
    // This warns but changes nothing: the page names the sheet even when the file is missing.
    if (!QFileInfo::exists(m_root + sheet))
        warn(translated(kStyleErrorCaptionOfFile), translated(kFileMissing) + m_root + sheet);
    html.replace(QStringLiteral("%Variant%"), sheet);
    return html;
}

QString CMessageStyle::themeFile(QString const& a_relative)
{
    if (m_root.isEmpty())
        m_root = themeRootPath();
    // An empty text is cached like any other, so a template that came out empty is not read again
    // until getTemplateHtml clears the cache.
    auto const cached = m_files.constFind(a_relative);
    if (cached != m_files.constEnd())
        return *cached;
    QString const text = loadHtmlFormFile(m_root + a_relative);
    m_files.insert(a_relative, text);
    return text;
}

QString CMessageStyle::messageHtml(EKind a_kind, Ptr<IMessage> const& a_message, QDateTime const& a_now)
{
    struct Files
    {
        char const* content;
        char const* context;
        bool contentWhenEmpty;
    };
    // Indexed by EKind, so the rows must keep the order of its values. The last field lets an old
    // incoming message use the content template when the context one is empty; for an outgoing one
    // the template stays empty and so does the result.
    static Files const files[] = {
        { "Incoming/Content.html", "Incoming/Context.html", true },
        { "Incoming/NextContent.html", "Incoming/NextContext.html", true },
        { "Outgoing/Content.html", "Outgoing/Context.html", false },
        { "Outgoing/NextContent.html", "Outgoing/NextContext.html", false },
    };
    ZYL_ASSERT(a_message);
    Files const& kind = files[a_kind];
    // A message of exactly 180 seconds still counts as new and takes the content template; from
    // 181 on it takes the context one. A date later than a_now gives a negative age and counts as
    // new.
    bool const old = a_message->createdDate().secsTo(a_now) > kContextAgeSeconds;
    QString html = themeFile(QString::fromLatin1(old ? kind.context : kind.content));
    if (old && html.isEmpty() && kind.contentWhenEmpty)
        html = themeFile(QString::fromLatin1(kind.content));
    // The day comes from a_now, so the age and the date text rest on the same reading of the
    // clock, even around midnight.
    return fillMessage(a_message, html, a_now.date());
}

QString CMessageStyle::getIncomingHtml(Ptr<IMessage> const& a_message, QDateTime const& a_now)
{
    return messageHtml(Incoming, a_message, a_now);
}

QString CMessageStyle::getIncomingNextHtml(Ptr<IMessage> const& a_message, QDateTime const& a_now)
{
    return messageHtml(IncomingNext, a_message, a_now);
}

QString CMessageStyle::getOutgoingHtml(Ptr<IMessage> const& a_message, QDateTime const& a_now)
{
    return messageHtml(Outgoing, a_message, a_now);
}

QString CMessageStyle::getOutgoingNextHtml(Ptr<IMessage> const& a_message, QDateTime const& a_now)
{
    return messageHtml(OutgoingNext, a_message, a_now);
}

// Status messages have one template whatever their age, and their date text reads the clock
// itself.
QString CMessageStyle::getStatusHtml(Ptr<IZylContact> const& a_contact, Ptr<IMessage> const& a_message)
{
    return replaceVariantsinStatus(a_contact, a_message, themeFile(QStringLiteral("Status.html")));
}

QString CMessageStyle::replaceVariantsinMessage(Ptr<IMessage> const& a_message, QString const& a_html) const
{
    return fillMessage(a_message, a_html, timeSeam::currentDate());
}

QString CMessageStyle::fillMessage(Ptr<IMessage> const& a_message, QString const& a_html, QDate const& a_today) const
{
    ZYL_ASSERT(a_message);
    Ptr<ITalker> const sender = a_message->from();
    QString name = sender ? sender->caption() : QString();
    QString avatarKey = sender ? sender->avatar() : QString();
    // A sender starts with its own caption and avatar. When it is a contact or an account tied to
    // an IZylContact or IZylAccount, that object's caption and avatar replace them, while the
    // screen name below still comes from the sender's uin.
    if (Ptr<IContact> const contact = dyn_cast<IContact>(sender)) {
        if (Ptr<IZylContact> const zylContact = contact->zylContact()) {
            name = zylContact->caption();
            avatarKey = zylContact->avatar();
        }
    } else if (Ptr<IAccount> const account = dyn_cast<IAccount>(sender)) {
        if (Ptr<IZylAccount> const zylAccount = account->zylAccount()) {
            name = zylAccount->caption();
            avatarKey = zylAccount->avatar();
        }
    }
    Ptr<IImagePathResolver const> const paths = m_gui ? m_gui->imagePathResolver() : Ptr<IImagePathResolver const>();
    // The path is relative to the theme folder, so the page must resolve it from there. Through
    // messageHtml, m_root is already set at this point, because themeFile has run.
    QString const iconPath = paths ? QDir(m_root).relativeFilePath(paths->avatar(avatarKey, true)) : QString();
    QDateTime const created = a_message->createdDate();
    QString const time = messageDateText(created, true, a_today).toHtmlEscaped();
    LOG_TRACE << L"message from " << (sender ? sender->uin() : QString()).toStdWString() << L" to "
              << (a_message->to() ? a_message->to()->uin() : QString()).toStdWString();

    // Called for each variable found, so the message body is converted only if the template names
    // it. Values are escaped here because they land in HTML; the body is the exception, being HTML
    // already. Returning false leaves the variable in the output as written.
    return fillVariables(a_html, [&](QString const& a_name, QString* a_value) {
        if (a_name == QLatin1String("sender"))
            *a_value = name.toHtmlEscaped();
        else if (a_name == QLatin1String("senderScreenName"))
            *a_value = (sender ? sender->uin() : QString()).toHtmlEscaped();
        else if (a_name == QLatin1String("time") || a_name == QLatin1String("time{}"))
            *a_value = time;
        else if (a_name == QLatin1String("messageClasses"))
            *a_value = a_message->isIncoming() ? QStringLiteral("incoming") : QStringLiteral("outgoing");
        else if (a_name == QLatin1String("shortTime"))
            *a_value = created.time().toString(Qt::TextDate).toHtmlEscaped();
        else if (a_name == QLatin1String("service"))
            *a_value = (sender ? sender->protocolName() : QString()).toHtmlEscaped();
        else if (a_name == QLatin1String("senderStatusIcon"))
            *a_value = QStringLiteral("TODO");
        else if (a_name == QLatin1String("userIconPath"))
            *a_value = iconPath.toHtmlEscaped();
        else if (a_name == QLatin1String("textbackgroundcolor{}"))
            *a_value = QStringLiteral("inherit");
        else if (a_name == QLatin1String("messageDirection"))
            *a_value = QStringLiteral("ltr");
        else if (a_name == QLatin1String("message")) {
            // Declared outside the call so that the table outlives the conversion that uses its
            // convertor.
            Ptr<ISmileTable const> table;
            *a_value = shownMessageHtml(displayHtml(a_message->formattedtext(), defaultSmileConvertor(m_core, &table),
                m_gui ? m_gui->getSmileSet() : nullptr));
        } else
            return false;
        return true;
    });
}

// Knows fewer variables than fillMessage, so one such as "%service%" stays in the output. Both
// sender names give the contact's caption, which is empty without a contact. The text is treated
// as plain, with no smiles or links made from it.
QString CMessageStyle::replaceVariantsinStatus(
    Ptr<IZylContact> const& a_contact, Ptr<IMessage> const& a_message, QString const& a_html) const
{
    QString const caption = (a_contact ? a_contact->caption() : QString()).toHtmlEscaped();
    QDateTime const created = a_message->createdDate();
    QString const time = dateFormat(created).toHtmlEscaped();
    return fillVariables(a_html, [&](QString const& a_name, QString* a_value) {
        if (a_name == QLatin1String("sender") || a_name == QLatin1String("senderScreenName"))
            *a_value = caption;
        else if (a_name == QLatin1String("time") || a_name == QLatin1String("time{}"))
            *a_value = time;
        else if (a_name == QLatin1String("shortTime"))
            *a_value = created.time().toString(Qt::TextDate).toHtmlEscaped();
        else if (a_name == QLatin1String("messageDirection"))
            *a_value = QStringLiteral("ltr");
        else if (a_name == QLatin1String("message"))
            *a_value = statusMessageText(a_message->text());
        else
            return false;
        return true;
    });
}

QString CMessageStyle::dateFormat(QDateTime const& a_time)
{
    // True selects the theme's form, in which a time of today has no word before it, as in
    // "14:05:09".
    return messageDateText(a_time, true);
}
