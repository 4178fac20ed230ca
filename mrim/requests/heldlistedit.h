#pragma once

#include "requests/mrimquery.h"

#include <functional>

namespace NZylNetwork::NMailRu {

// A list edit asked for between the sign-on and the arrival of the server's
// list: the edit is made from the list and started once the list is in,
// and its end is this query's. It fails when the connection ends first, or
// when no list comes in time.
class CHeldListEdit : public CMrimQuery
{
    Q_OBJECT
public:
    // a_make answers the edit, made from the list as it then is.
    CHeldListEdit(CMailRuConnection* a_session, std::function<CQuery*()> a_make);

    void start() override;
    // The list is in: the edit is made and started.
    void release();

private:
    std::function<CQuery*()> m_make;
};

} // namespace NZylNetwork::NMailRu
