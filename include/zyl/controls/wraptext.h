#pragma once

class QCheckBox;

namespace NControls {

// Lets a check box's text wrap onto more lines where its room is narrower
// than the text: the text moves into a word-wrapped label beside the box,
// a click on which clicks the box. The box must lie in a layout.
void wrapText(QCheckBox* a_box);

} // namespace NControls
