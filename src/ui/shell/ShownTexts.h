#pragma once

class AppState;
class InterfaceFallbacks;

// The texts the window shows that do not come from its own translations, handed to the interface's
// fallbacks whenever they change, so that Qt can draw every script in them that a font of the library
// covers: the library's family and style names, the sample text, collection, smart collection and tag
// names, notices, and what the user types in any text field (a field is followed from its first focus).
// Each change of the library, and each re-sync with the fonts registered, also has the fallbacks look again
// at the characters no font covered.
// Once copies reach Qt, every widget is given its font anew (InterfaceFonts::addCopies): fields and labels
// lay their text out again with the new fallbacks instead of the boxes they measured.
namespace ShownTexts {

void follow(AppState& state, InterfaceFallbacks& fallbacks);

} // namespace ShownTexts
