#include "installer/frontend.h"

#include "installer/sequence.h"

namespace installer {
namespace {

TFrontEnd* front_end = nullptr;

}  // namespace

void TFrontEnd::ShowTextFile(std::string_view path) { ShowInNotepad(path); }

void SetFrontEnd(TFrontEnd* value) { front_end = value; }

TFrontEnd& Front() { return *front_end; }

}  // namespace installer
