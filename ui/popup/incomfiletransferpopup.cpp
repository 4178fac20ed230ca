/*
 * Asks whether to take offered files: the question gives the sender, the total size and the save
 * folder as rich text, and a separate plain label lists the files. m_saveFolder starts from the
 * shared inbox setting, and chooseSaveFolder() replaces it, stores it and redraws the question.
 * Accepting needs a folder; with one at hand the request is accepted and a CFileTransferPopup
 * follows the transfer.
 */
#include "incomfiletransferpopup.h"

#include "popupshared.h"

#include "filetransferpopup.h"
#include "requestsender.h"
#include <weftline/reference/asserter.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/popup/folderchooser.h>
#include <zyl/popup/ipopuphost.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QDir>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace {

QString const kSaveAsLink = QStringLiteral("saveAs");
constexpr int kKilobyteShift = 10;

// The folder exists afterwards, or the result is empty.
QString existingFolder(QString const& a_folder)
{
    // mkpath() also succeeds for a folder that is already there, so an empty result means no path
    // was given or it could not be made.
    if (a_folder.isEmpty() || !QDir().mkpath(a_folder))
        return QString();
    return a_folder;
}

} // namespace

CIncomFileTransferPopup::CIncomFileTransferPopup(Ptr<IRequest> const& a_request, Ptr<IGuiCore> const& a_guiCore)
    : CRequestPopup(a_request, a_guiCore)
{
    Ptr<ISettingsPlugin> const settings = application() ? application()->settings() : nullptr;
    if (settings)
        m_saveFolder = existingFolder(
            settings->sharedSetting(NSettings::NProfile::inbox, NSettings::NMain::groupName).toString());
    // Comes after the folder is read, because message() writes m_saveFolder into the question.
    showMessage();
    // Names from the network: plain text, below the question.
    QString const files = requestFilesLine(a_request, fontMetrics(), requestLineWidth(*this, *gridLayout()));
    if (!files.isEmpty()) {
        auto* const names = new QLabel(this);
        names->setObjectName(QStringLiteral("offeredFiles"));
        names->setTextFormat(Qt::PlainText);
        names->setText(files);
        gridLayout()->addWidget(names, 1, 0, 1, 2);
        fitToContents();
    }
    ZYL_ASSERT(connect(questionLabel(), SIGNAL(linkActivated(QString)), this, SLOT(onLink(QString))));
}

QString CIncomFileTransferPopup::title() const
{
    return QString();
}

QString CIncomFileTransferPopup::message() const
{
    if (!request())
        return QString();
    // Read as unsigned: 2^63 bytes and more are sizes too, a negative figure
    // is none.
    quint64 const size = parameter(NRequests::filesSize).toString().toULongLong();
    QString sizeText;
    // Whole kilobytes, rounded down but at least 1: 10240 bytes give 10, 1536 give 1, and 500
    // would give 0 but is raised to 1. A missing or unreadable size is 0 and leaves the text out.
    if (size > 0)
        sizeText = tr("Размер файла(ов) <strong> %1 Kb.</strong>").arg(std::max<quint64>(size >> kKilobyteShift, 1));
    return tr("<p>Пользователь <a href=\"userInfo\">%1</a> передает вам файл(ы)<br/>%2</p><p><br /><a "
              "href=\"saveAs\">Сохранить в:</a>&nbsp;<em>%3</em></p><p>Принять?</p>")
        .arg(senderName().toHtmlEscaped(), sizeText, m_saveFolder.toHtmlEscaped());
}

QString CIncomFileTransferPopup::confirmMessage() const
{
    return m_saveFolder;
}

QString CIncomFileTransferPopup::rejectMessage() const
{
    return QString();
}

void CIncomFileTransferPopup::onRequestAccept()
{
    // No folder yet: the user chooses one now, as "Сохранить в:" would have
    // asked; a cancel leaves the question open.
    if (m_saveFolder.isEmpty() && !chooseSaveFolder())
        return;
    Ptr<IGuiCore> const gui = guiCore();
    // m_saveFolder is filled by now, so confirmMessage() has a folder to return.
    CRequestPopup::onRequestAccept();
    // A gui core that is null or no pop-up host fails the cast: the request stays accepted, only
    // without a progress pop-up.
    if (auto* const host = dynamic_cast<IPopupHost*>(gui.get()))
        host->showPopup(new CFileTransferPopup(requestPtr(), gui, m_saveFolder));
}

void CIncomFileTransferPopup::onLink(QString const& a_link)
{
    if (a_link == NPopup::kUserInfoLink) {
        openSenderInfo();
        return;
    }
    if (a_link == kSaveAsLink)
        chooseSaveFolder();
}

bool CIncomFileTransferPopup::chooseSaveFolder()
{
    QString const chosen = NPopup::chooseFolder();
    if (chosen.isEmpty())
        return false;
    // Checked before anything is stored: when the folder cannot be made, m_saveFolder and the
    // setting keep their former values.
    if (existingFolder(chosen).isEmpty()) {
        if (Ptr<IGuiCore> const gui = guiCore())
            gui->popupWarning(tr("Ошибка"), tr("Не удалось создать папку для сохранения файлов"));
        return false;
    }
    m_saveFolder = chosen;
    if (Ptr<ISettingsPlugin> const settings = application() ? application()->settings() : nullptr)
        settings->setSharedSetting(NSettings::NProfile::inbox, m_saveFolder, NSettings::NMain::groupName);
    // The question still names the former folder until it is built again.
    showMessage();
    return true;
}
