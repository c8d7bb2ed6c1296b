#pragma once
// The masked edit boxes of the forms: a few character places that show a
// blank until something is typed into them ("##" with a blank prompt: a
// line edit whose maximum length is its places), or a Qt input mask
// ("99/99/9999"). As a masked box does:
// - a click into an empty box puts the caret at its first place, wherever
//   the click lands;
// - a character typed into a box that already holds all its places (blanks
//   included) takes the place at the caret, or the first blank place when
//   the caret is past the last one, instead of being dropped for want of
//   room. The box's validator still decides what it accepts.
class QLineEdit;

namespace vk {

// Gives `box` the masked box's caret and typing; call it once the box's
// input mask or maximum length is set.
void makeMaskedBox(QLineEdit* box);

}  // namespace vk
