#pragma once

class QLabel;
class QString;

// Says the outcome of a search or an add in the window's own line, which
// stays until the next one; an empty text hides the line.
void sayResult(QLabel* a_line, QString const& a_text);
