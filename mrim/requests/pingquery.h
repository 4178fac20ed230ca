#pragma once

#include "requests/mrimquery.h"

namespace NZylNetwork::NMailRu {

// Sends one ping (0x1006) and completes; no answer is expected.
class CPingQuery : public CMrimQuery
{
    Q_OBJECT
public:
    using CMrimQuery::CMrimQuery;

public slots:
    void start() override;
};

} // namespace NZylNetwork::NMailRu
