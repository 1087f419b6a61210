#include "installer/frontend.h"

#include "installer/sequence.h"

namespace installer {
namespace {

TFrontEnd* front_end = nullptr;

}  // namespace

void TFrontEnd::ShowTextFile(std::string_view path) { ShowInNotepad(path); }

void TFrontEnd::Note(std::string_view) {}

TFrontEnd* SetFrontEnd(TFrontEnd* value) {
  TFrontEnd* before = front_end;
  front_end = value;
  return before;
}

TFrontEnd& Front() { return *front_end; }

}  // namespace installer
