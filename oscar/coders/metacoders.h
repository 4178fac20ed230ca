#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// Subtypes of the ICQ meta requests 15/02.
constexpr unsigned short kMetaDirectoryQuery = 4000;
constexpr unsigned short kMetaEmailLookup = 4240;
constexpr unsigned short kMetaSetInfo = 4050;
// The reply subtype of an e-mail lookup.
constexpr unsigned short kMetaEmailReply = 4250;

// A directory query (Type 4000) or an e-mail lookup (4240): the meta
// envelope of Uin and RequestCode around the search text Params, and for a
// query its page SearchOption and field SearchKey.
class CInfoRequestCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;

    qint64 writeSearchData(QIODevice* a_device);
    qint64 writeRequestData(QIODevice* a_device);
    qint64 writeRequestParams(QIODevice* a_device);
    qint64 writeSearchParam(QIODevice* a_device, QString const& a_text);
};

// The own-information update (4050): one entry 0x0055 per known key of the
// Params map whose text is not empty, in ascending key order so that the
// bytes do not depend on the map's order.
class CSetInfoCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;

    qint64 writeParams(QIODevice* a_device);
    qint64 writeMetadata(QIODevice* a_device);
    qint64 writeIcqData(QIODevice* a_device);
    qint64 writeInfoData(QIODevice* a_device);
};

} // namespace NZylNetwork::NOscar
