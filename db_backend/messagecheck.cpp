/*
 * Accepts a message only when both its texts are present and pass the UTF-8 check.
 */
#include <zyl/textconvertor/utf8_check.h>

#include <zyl/db_backend/backend.h>

namespace NHistory::db {

bool isMessageCorrect(zyl::Message const& a_msg)
{
    // An empty text is not null and goes on to the check.
    if (a_msg.formattedText.isNull() || a_msg.text.isNull())
        return false;
    return isUtf8Correct(a_msg.formattedText.toUtf8()) && isUtf8Correct(a_msg.text.toUtf8());
}

} // namespace NHistory::db
