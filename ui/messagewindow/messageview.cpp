/*
 * Shows messages as one rich text document in which each message is a run of date, sender, body
 * and line break. The message list gives the order and the stored run lengths give the place, so a
 * message that arrives late is written at the sum of the lengths before it. That sum holds only
 * while nothing but addMessage and clear changes the text.
 */
#include "messageview.h"

#include "document_writer.h"
#include "ismile_set.h"
#include "linkpolicy.h"
#include "resourceless_document.h"
#include "smilehandler.h"
#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/gui/iguicore.h>
#include <zyl/gui/iguiplugin.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontact.h>

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QTextCursor>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kSmileRepaint { 100 };

} // namespace

CMessageView::CMessageView(Ptr<IPlugin> const& a_plugin, QWidget* a_parent)
    : QTextBrowser(a_parent)
    , CBaseMessageView(a_plugin)
{
    tags()->set_tag(L"object", L"MessageView");
    ZYL_ASSERT(connect(&m_timer, &QTimer::timeout, this, &CMessageView::onTimer));
    m_timer.start(timeSeam::scaled(kSmileRepaint));
    ZYL_ASSERT(m_core);
    if (m_gui)
        m_gui->setupScrollBar(this);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Links go through the same rule as in the conversation page: a relative
    // link must never load a file into the view.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    ZYL_ASSERT(connect(this, &QTextBrowser::anchorClicked, this, &CMessageView::onAnchorClicked));
    setFocusPolicy(Qt::StrongFocus);
    // On a QTextBrowser this replaces the interaction flags set above with the browser's own,
    // which include links by mouse; without those anchorClicked would not come.
    setReadOnly(true);
    // Messages name pictures that a peer chose: the view reads no file, no
    // device and no network for them, and shows the smile set's alone.
    setDocument(new textconvertor::CResourcelessDocument(this));
    // Undo and the smile handler below belong to the document and its layout, so both must be set
    // after setDocument.
    document()->setUndoRedoEnabled(false);
    m_smiles = m_gui ? m_gui->getSmileSet() : nullptr;
    if (m_smiles)
        document()->documentLayout()->registerHandler(
            QTextFormat::ImageObject, new CMessageTextSmileHandler(this, m_smiles));
}

QTextCharFormat CMessageView::statusFormat(bool a_outgoing)
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Normal);
    format.setForeground(QColor(a_outgoing ? QStringLiteral("#F06000") : QStringLiteral("#4179BE")));
    return format;
}

// Prefers the caption of the zylContact or zylAccount behind the sender, then the sender's own;
// without a sender the name is empty.
QString CMessageView::senderName(Ptr<IMessage> const& a_message) const
{
    Ptr<ITalker> const sender = a_message->from();
    if (!sender)
        return QString();
    if (Ptr<IContact> const contact = dyn_cast<IContact>(sender)) {
        if (Ptr<IZylContact> const zylContact = contact->zylContact())
            return zylContact->caption();
    } else if (Ptr<IAccount> const account = dyn_cast<IAccount>(sender)) {
        if (Ptr<IZylAccount> const zylAccount = account->zylAccount())
            return zylAccount->caption();
    }
    return sender->caption();
}

void CMessageView::addMessage(Ptr<IMessage> const& a_message)
{
    int const after = insertMessage(a_message);
    if (after == -2)
        return;
    // The index is that of the message before the new one, so -1 leaves the position at 0. After
    // runs of 31 and 20 characters the new one starts at 51.
    int position = 0;
    for (int i = 0; i <= after; ++i)
        position += m_blockLengths.value(m_messages.at(i).first);

    QTextDocument* const text = document();
    int const before = text->characterCount();
    QTextCursor cursor(text);
    cursor.setPosition(position);
    QTextCharFormat header;
    header.setForeground(Qt::gray);
    cursor.insertText(dateFormat(a_message->createdDate()) + QStringLiteral("  "), header);
    cursor.insertText(senderName(a_message) + QStringLiteral(": "), statusFormat(a_message->isOutgoing()));
    QTextCharFormat body;
    body.setForeground(Qt::black);
    cursor.setCharFormat(body);
    textconvertor::insertInternal(cursor, a_message->formattedtext(),
        [smiles = m_smiles](QString const& a_name) { return smiles && smiles->smile(a_name); });
    // The end comes from the document's growth. An empty document already counts 1 character, so
    // 30 inserted ones give 31 - 1 and the line break goes in at 30; the stored length is then 31.
    QTextCursor end(text);
    end.setPosition(position + text->characterCount() - before);
    end.insertText(QStringLiteral("\n"), body);
    // The loop above looks lengths up by the entry's number in m_messages, so this key must equal
    // the new entry's number.
    m_blockLengths.insert(m_messages.size(), text->characterCount() - before);
}

void CMessageView::clear()
{
    // Text and list must be emptied together: entries left listed would still add their lengths to
    // later positions.
    QTextBrowser::clear();
    clearMessages();
}

void CMessageView::onTimer()
{
    viewport()->update();
}

void CMessageView::onAnchorClicked(QUrl const& a_url)
{
    QUrl const link = openableLink(a_url);
    if (link.isEmpty()) {
        LOG_DEBUG << L"A link of the history is not opened: " << a_url.toString().toStdWString();
        return;
    }
    QDesktopServices::openUrl(link);
}

void CMessageView::focusInEvent(QFocusEvent* a_event)
{
    emit focused();
    QTextBrowser::focusInEvent(a_event);
}

HistoryViewFactory plainHistoryViews()
{
    return [](Ptr<IGuiPlugin> const& a_plugin, QWidget* a_parent) -> IHistoryView* {
        // The view belongs to a_parent; with a null parent the caller has to delete it.
        return new CMessageView(Ptr<IPlugin>(a_plugin), a_parent);
    };
}
