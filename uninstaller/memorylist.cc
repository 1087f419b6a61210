/*
 * Keeps the list dialog's texts in a vector sorted by lower-cased text, with focus and selection
 * indexes that adding, removing and selecting shift so they stay on the same items.
 */
#include "uninstaller/memorylist.h"

#include <algorithm>

#include "myutils/MyUtils.h"

namespace uninstaller {

int TMemoryListView::AddCharacter(std::string_view text) {
  // After every item that sorts before it or equal to it.
  std::string key = LowerStr(text);
  // upper_bound puts equal keys after the existing ones: adding "b" to {"B"} gives index 1.
  auto at = std::upper_bound(texts_.begin(), texts_.end(), key,
                             [](const std::string& k, const std::string& item) {
                               return k < LowerStr(item);
                             });
  int index = static_cast<int>(at - texts_.begin());
  texts_.insert(at, std::string(text));
  if (selected_ >= index) ++selected_;
  return index;
}

std::string TMemoryListView::CharacterText(int index) {
  return InRange(index) ? texts_[index] : std::string();
}

int TMemoryListView::SelectedCharacter() {
  return InRange(focus_) && focus_ == selected_ ? focus_ : -1;
}

void TMemoryListView::RemoveCharacterAt(int index) {
  if (!InRange(index)) return;
  texts_.erase(texts_.begin() + index);
  if (selected_ == index)
    selected_ = -1;
  else if (selected_ > index)
    --selected_;
  // The focus follows its item up, or falls back onto the new last item when it was past the end;
  // it never goes below 0.
  if (focus_ > index || focus_ >= static_cast<int>(texts_.size()))
    focus_ = std::max(0, focus_ - 1);
}

void TMemoryListView::Select(int index) {
  if (!InRange(index)) {
    selected_ = -1;
    return;
  }
  focus_ = selected_ = index;
}

}  // namespace uninstaller
