#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// The account's side of ICQ authorisation, family 0x0013. Names go as UTF-8
// behind their one-byte length.

// 13/18, the account asks Uin for authorisation with the optional
// MessageText.
class CAuthRequestCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

// 13/1A, the answer to Uin's request: Params 1 grants, 0 denies, with the
// optional MessageText as the reason.
class CPleaseAutorizeCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

// 13/14, authorisation granted to Uin in advance.
class CGrantAutorizationCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NOscar
