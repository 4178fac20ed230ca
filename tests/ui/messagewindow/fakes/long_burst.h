#pragma once

#include <weftline/reference/ptr.h>

class CMessageWebView;
class IContact;

// A burst of a_count incoming messages of a_length characters from the
// contact, numbered on from a_first, five to a turn of the event loop as a
// busy connection hands them over, until the page has taken the last;
// what a turn deletes later goes at its end, as in the program's loop.
void sendLongBurst(CMessageWebView* a_view, Ptr<IContact> const& a_contact, int a_first, int a_count, int a_length);
