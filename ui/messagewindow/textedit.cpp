/*
 * Runs a chat input editor that follows the settings and swaps smiles for their codes at the
 * clipboard. The constructor, the settings signal and a key pressed in an empty document all lead
 * to onSettingChanged, so first set-up and later changes take the same path. Text copied or pasted
 * goes through clipboardtext as plain text, while dropped files are handed on by signal. The
 * plug-in, core, application and settings may each be missing, and the lookups then give null or
 * an invalid value.
 */
#include "textedit.h"

#include "clipboardtext.h"
#include "smilehandler.h"
#include <weftline/reference/asserter.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/gui/iguiplugin.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>
#include <zyl/zylutils/filelist.h>

#include <QAbstractTextDocumentLayout>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace {

constexpr int kMinimumHeight = 30;

} // namespace

CTextEdit::CTextEdit(Ptr<IGuiPlugin> const& a_plugin, QWidget* a_parent)
    : QTextEdit(a_parent)
    , m_plugin(a_plugin)
{
    if (Ptr<ISettingsPlugin> const plugin = settings())
        ZYL_ASSERT(connect(plugin->getQObject(), SIGNAL(settingChanged(QString, QString, QVariant)), this,
            SLOT(onSettingChanged(QString, QString, QVariant))));
    ZYL_ASSERT(connect(this, &QTextEdit::textChanged, this, &CTextEdit::editTextChanged));
    clearMessage();
    applyTextSettings();
    // The first smile handler is made by the same branch that serves a later change of the set;
    // the value is not read there, so an empty one will do.
    onSettingChanged(NSettings::NMessageWindow::smileSet, NSettings::NMessageWindow::groupName, QVariant());
    setAcceptDrops(true);
    setMinimumHeight(kMinimumHeight);
}

CTextEdit::~CTextEdit()
{
    // Runs before the base class lets go of the document; the pointer may be null when no smile
    // set was found.
    delete m_smileHandler;
}

void CTextEdit::clearMessage()
{
    document()->clear();
}

bool CTextEdit::isEmpty() const
{
    // Spaces and line breaks alone count as empty, so "  " gives true.
    return document()->toPlainText().trimmed().isEmpty();
}

void CTextEdit::onSettingChanged(QString const& a_settingName, QString const& a_settingGroup, QVariant const&)
{
    // Within the text group the setting's name is not looked at: any change applies background,
    // font and colour together. applyTextSettings relies on this when it passes an empty name.
    if (a_settingGroup == NSettings::NText::groupName) {
        QPalette colours = palette();
        colours.setBrush(
            QPalette::All, QPalette::Base, QBrush(textSetting(NSettings::NText::backgroundColor).value<QColor>()));
        setPalette(colours);
        QFont configured = currentFont();
        // Starting from the current font matters: a string that does not parse, such as an empty
        // one, leaves that font as it was.
        configured.fromString(textSetting(NSettings::NText::familyFont).toString());
        document()->setDefaultFont(configured);
        // The default font does not reach characters that carry a font of their own, so the whole
        // text is selected for the font and colour calls that follow.
        selectAll();
        setCurrentFont(configured);
        applyConfiguredColor();
    } else if (a_settingGroup == NSettings::NMessageWindow::groupName
        && a_settingName == NSettings::NMessageWindow::smileSet) {
        replaceSmileHandler();
    }
}

void CTextEdit::insertSmile(QString const& a_code)
{
    // As if typed and pasted: the smile table names the smile, so that it
    // leaves as its code; without a table the code stays text.
    clipboardtext::insertPlain(m_plugin ? m_plugin->core() : Ptr<IZylCore>(), textCursor(), a_code);
    applyConfiguredColor();
}

void CTextEdit::insertText(QString const& a_text)
{
    // textCursor() is a copy, but it edits the shared document and the widget's own cursor moves
    // along, so it need not be set back. A selection is replaced.
    textCursor().insertText(a_text);
    applyConfiguredColor();
}

void CTextEdit::setFontFamily(QString const& a_family)
{
    // Like the setters below, changes one trait on a copy of the current font, so that the others
    // are kept.
    QFont current = currentFont();
    current.setFamily(a_family);
    setCurrentFont(current);
}

void CTextEdit::setFontSize(double a_size)
{
    QFont current = currentFont();
    // Qt ignores a size of zero or less, and the current size then stays.
    current.setPointSizeF(a_size);
    setCurrentFont(current);
}

void CTextEdit::setFontBold(bool a_bold)
{
    QFont current = currentFont();
    current.setWeight(a_bold ? QFont::Bold : QFont::Normal);
    setCurrentFont(current);
}

void CTextEdit::setFontItalic(bool a_italic)
{
    QFont current = currentFont();
    current.setStyle(a_italic ? QFont::StyleItalic : QFont::StyleNormal);
    setCurrentFont(current);
}

void CTextEdit::setFontUnderline(bool a_underline)
{
    QFont current = currentFont();
    current.setUnderline(a_underline);
    setCurrentFont(current);
}

void CTextEdit::setFontColor(QColor const& a_color)
{
    setTextColor(a_color);
}

void CTextEdit::setBackgroundColor(QColor const& a_color)
{
    QTextCharFormat format = currentCharFormat();
    // An invalid colour means no background at all, so the property is removed rather than set.
    if (a_color.isValid())
        format.setBackground(QBrush(a_color));
    else
        format.clearBackground();
    setCurrentCharFormat(format);
    setFocus(Qt::OtherFocusReason);
    repaint();
}

void CTextEdit::keyPressEvent(QKeyEvent* a_event)
{
    // The modifiers must be Ctrl alone: Ctrl+Shift+Z does not match and goes on to the base class.
    if (a_event->key() == Qt::Key_Z && a_event->modifiers() == Qt::ControlModifier) {
        undo();
        a_event->accept();
        return;
    }
    // Tab moves the focus to the parent instead of entering a tab character. Shift+Tab arrives
    // from Qt as Key_Backtab, hence the two keys.
    if (a_event->key() == Qt::Key_Tab || a_event->key() == Qt::Key_Backtab) {
        if (QWidget* const parent = parentWidget())
            parent->setFocus(a_event->key() == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        a_event->accept();
        return;
    }
    // Must come before the base class inserts the character, so that the first one typed already
    // has the configured font and colour.
    if (document()->isEmpty())
        applyTextSettings();
    QTextEdit::keyPressEvent(a_event);
}

void CTextEdit::focusInEvent(QFocusEvent* a_event)
{
    QTextEdit::focusInEvent(a_event);
    emit focused();
}

void CTextEdit::dragEnterEvent(QDragEnterEvent* a_event)
{
    // Any content is let in here; files and text are told apart in dropEvent.
    a_event->acceptProposedAction();
}

void CTextEdit::dragMoveEvent(QDragMoveEvent* a_event)
{
    a_event->acceptProposedAction();
}

void CTextEdit::dropEvent(QDropEvent* a_event)
{
    QStringList const files = utils::fs::fileListFromMimeData(a_event->mimeData());
    if (files.isEmpty()) {
        // Without files the base class takes the drop and inserts it through insertFromMimeData,
        // so dropped codes are treated like pasted ones.
        QTextEdit::dropEvent(a_event);
        return;
    }
    a_event->acceptProposedAction();
    emit filesDroped(files);
}

QMimeData* CTextEdit::createMimeDataFromSelection() const
{
    auto* const data = new QMimeData;
    QTextDocument selection;
    // documentToPlain takes a whole document, so the selection is first copied into a scratch one.
    // Only plain text is put in the result, which the caller owns.
    QTextCursor(&selection).insertFragment(textCursor().selection());
    data->setText(clipboardtext::documentToPlain(m_plugin ? m_plugin->core() : Ptr<IZylCore>(), selection));
    return data;
}

void CTextEdit::insertFromMimeData(QMimeData const* a_source)
{
    if (!a_source || !a_source->hasText())
        return;
    clipboardtext::insertPlain(m_plugin ? m_plugin->core() : Ptr<IZylCore>(), textCursor(), a_source->text());
}

void CTextEdit::editTextChanged()
{
    emit textExists(!isEmpty());
}

Ptr<ISettingsPlugin> CTextEdit::settings() const
{
    Ptr<IZylCore> const core = m_plugin ? m_plugin->core() : Ptr<IZylCore>();
    Ptr<IZylApplication> const application = core ? core->application() : Ptr<IZylApplication>();
    return application ? application->settings() : Ptr<ISettingsPlugin>();
}

QVariant CTextEdit::textSetting(QString const& a_key) const
{
    Ptr<ISettingsPlugin> const plugin = settings();
    return plugin ? plugin->setting(a_key, NSettings::NText::groupName) : QVariant();
}

void CTextEdit::applyTextSettings()
{
    // The empty name is enough, as the text group is matched by group alone.
    onSettingChanged(QString(), NSettings::NText::groupName, QVariant(QString()));
}

void CTextEdit::replaceSmileHandler()
{
    delete m_smileHandler;
    // Cleared at once because the return below may leave no successor; the destructor or the next
    // call would otherwise delete the old handler again.
    m_smileHandler = nullptr;
    Ptr<IGuiCore> const gui = m_plugin ? m_plugin->guiCore() : Ptr<IGuiCore>();
    ISmileSet* const smiles = gui ? gui->getSmileSet() : nullptr;
    if (!smiles)
        return;
    m_smileHandler = new CMessageTextSmileHandler(this, smiles);
    // Takes over the drawing and sizing of image objects in this document from Qt's own handler.
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, m_smileHandler);
}

void CTextEdit::applyConfiguredColor()
{
    setTextColor(textSetting(NSettings::NText::color).value<QColor>());
}
