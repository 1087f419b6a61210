/*
 * Default bodies for TFrontEnd's two non-pure calls: text files open in Notepad, and notes are
 * dropped.
 */
#include "installer/frontend.h"

#include "installer/sequence.h"

namespace installer {

void TFrontEnd::ShowTextFile(std::string_view path) { ShowInNotepad(path); }

void TFrontEnd::Note(std::string_view) {}

}  // namespace installer
