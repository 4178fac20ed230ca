#pragma once

#include "null_services.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <vector>

// A GUI core under the application (its smart-object parent) that records
// the window requests and the sync indicator, the centred widgets and the
// warning pop-ups, and centres widgets on the work area as the real one
// does.
class CRecordingGuiCore : public CNullGuiCore
{
public:
    struct Request
    {
        QString operation;
        Ptr<ISmartObject> subject;
        QString text;
    };

    explicit CRecordingGuiCore(Ptr<IZylApplication> const& a_application);

    void openContactList(Ptr<IZylContact> const& a_contact) override;
    void openMessageWindow(Ptr<IZylContact> const& a_contact) override;
    void openSettings(SettingTabs a_tab, bool a_canChange) override;
    void openHistory(Ptr<IZylContact> const& a_contact) override;
    void openInfo(Ptr<IZylContact> const& a_contact) override;
    void openInfo(Ptr<IContact> const& a_contact) override;
    void openAddContact(QString const& a_uin) override;
    void login() override;
    void addAccount() override;
    void popupWarning(QString const& a_subject, QString const& a_message) override;
    void moveToCenter(QWidget* a_widget) override;
    void contactListStartSync(QString a_text) override;
    void contactListStopSync() override;
    Ptr<IZylCore> zylCore() override;
    Ptr<IZylApplication> application() override;
    Ptr<IImagePathResolver const> imagePathResolver() const override;

    // The requests since the last call, oldest first.
    std::vector<Request> takeRequests();
    std::vector<QPair<QString, QString>> takeWarnings();
    QList<QPointer<QWidget>> takeCentred();

private:
    void record(QString const& a_operation, Ptr<ISmartObject> const& a_subject, QString const& a_text = QString());

    std::vector<Request> m_requests;
    std::vector<QPair<QString, QString>> m_warnings;
    QList<QPointer<QWidget>> m_centred;
};
