#pragma once

#include "requests/oscarquery.h"

#include <QByteArray>
#include <QString>

namespace NZylNetwork::NOscar {

// A person's buddy icon, fetched by its hash over the avatar connection.
// start() only marks it ready: the avatar connection sends it (_start) when
// its turn comes. A reply naming the person asked for, in any letter case
// or spacing, with a picture completes it; anything else fails it.
class CAvatarRequest : public COscarQuery
{
    Q_OBJECT
public:
    // A Qt child of the avatar connection.
    explicit CAvatarRequest(COscarConnection* a_session);

    void setUin(QString const& a_uin) { m_uin = a_uin; }
    void setHash(QByteArray const& a_hash) { m_hash = a_hash; }
    void setImageData(QByteArray const& a_data) { m_imageData = a_data; }
    QString uin() const { return m_uin; }
    QByteArray imageData() const { return m_imageData; }
    bool isReady() const { return m_started; }

    // Sends the request.
    virtual void _start();
    void onResponse(OscarPacket* a_packet) override;

signals:
    void ready();

public slots:
    void start() override;

private:
    QString m_uin;
    QByteArray m_hash;
    QByteArray m_imageData;
    bool m_started = false;
};

// The own icon's upload. It starts only when the list edit that stores its
// hash completes (start() from another query's signal); 10/03 completes it,
// anything else with its request id fails it.
class CUploadAvatarRequest : public CAvatarRequest
{
    Q_OBJECT
public:
    explicit CUploadAvatarRequest(COscarConnection* a_session);

    void _start() override;
    void onResponse(OscarPacket* a_packet) override;

public slots:
    void start() override;
};

} // namespace NZylNetwork::NOscar
