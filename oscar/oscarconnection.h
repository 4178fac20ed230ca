#pragma once

#include <zyl/network/baseconnection.h>

namespace NZylNetwork::NOscar {

// The OSCAR session of one account. Until it can sign on, every operation
// fails as not connected.
class COscarConnection : public CBaseConnection
{
    Q_OBJECT
public:
    // A Qt child of the protocol.
    COscarConnection(IAccountInternal* a_account, CBaseProtocol* a_protocol);
    ~COscarConnection() override;

    // A uin one of the plug-in's protocols accepts.
    bool isValidUin(QString const& a_uin) const override;
    void requestAutorization(QString const& a_uin, QString const& a_reason) override;

protected:
    CQuery* connect() override;
    void disconnect(quint64 a_cookie) override;
    CQuery* createChangeStatusRequest() override;
    CQuery* createChangeExStatusRequest() override;
    CQuery* createAddGroupRequest(QString const& a_name) override;
    CQuery* createRenameGroupRequest(QVariant const& a_gid, QString const& a_name, QString const& a_oldName) override;
    CQuery* createRemoveGroupRequest(QVariant const& a_gid) override;
    CQuery* createAddContactRequest(QString const& a_uin, QVariant const& a_gid, QString const& a_caption) override;
    CQuery* createModifyContactRequest(QString const& a_uin, QHash<QString, QVariant> const& a_props) override;
    CQuery* createMoveContactRequest(QString const& a_uin, QVariant const& a_toGid, QVariant const& a_fromGid) override;
    CQuery* createRemoveContactRequest(QString const& a_uin, QVariant const& a_gid) override;
    CMessageSendQuery* createSendMessageRequest(
        QString const& a_uin, QHash<QString, QVariant> const& a_record) override;
    // No offer without a session.
    CBaseRequest* createSendFilesRequest(QString const& a_uin, QStringList const& a_files) override;
    CQuery* createSearchRequest(QHash<QString, QVariant> const& a_criteria, quint16 a_page) override;
    CQuery* createAvatarRequest(QString const& a_uin) override;
    CQuery* createUploadAvatarRequest(QByteArray const& a_image) override;
    CQuery* createSetInfoRequest(QHash<QString, QVariant> const& a_info) override;
    void authorizeContact(QString const& a_uin, bool a_grant, QString const& a_reason) override;

private:
    // A query on this connection that fails with 9.
    CQuery* notConnected();
};

} // namespace NZylNetwork::NOscar
