/*
 * Keeps a list edit back until the list is there: start begins the wait, release makes and
 * launches the edit, and the edit's outcome is passed on as this query's own.
 */
#include "requests/heldlistedit.h"

#include "mailruconnection.h"

namespace NZylNetwork::NMailRu {

CHeldListEdit::CHeldListEdit(CMailRuConnection* a_session, std::function<CQuery*()> a_make)
    : CMrimQuery(a_session)
    , m_make(std::move(a_make))
{
}

void CHeldListEdit::start()
{
    failUnlessAnswered();
}

void CHeldListEdit::release()
{
    // After a failed wait the late list must not start the edit.
    if (hasEnded())
        return;
    CQuery* const edit = m_make();
    QObject::connect(edit, &CQuery::complete, this, [this] {
        if (!hasEnded())
            emit complete();
    });
    QObject::connect(edit, &CQuery::failed, this,
        [this, edit] { failWith(edit->hasErrors() ? edit->lastError() : NErrors::UnknownError); });
    edit->launch();
}

} // namespace NZylNetwork::NMailRu
