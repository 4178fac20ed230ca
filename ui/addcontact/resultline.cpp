/*
 * Derives the label's visibility from whether the text is empty.
 */
#include "resultline.h"

#include <QLabel>

void sayResult(QLabel* a_line, QString const& a_text)
{
    a_line->setText(a_text);
    a_line->setVisible(!a_text.isEmpty());
}
