#include "uninstaller/memorylist.h"

#include <algorithm>

#include "myutils/MyUtils.h"

namespace uninstaller {

int MemoryListView::AddString(int list_id, std::string_view text) {
  if (list_id != kCharacterList) return -1;
  // After every item that sorts before it or equal to it.
  std::string key = LowerStr(text);
  auto at = std::upper_bound(items_.begin(), items_.end(), key,
                             [](const std::string& k, const Item& item) {
                               return k < LowerStr(item.text);
                             });
  int index = static_cast<int>(at - items_.begin());
  items_.insert(at, Item{std::string(text), 0});
  if (selected_ >= index) ++selected_;
  return index;
}

void MemoryListView::SetItemData(int list_id, int index, uintptr_t data) {
  if (list_id == kCharacterList && InRange(index)) items_[index].data = data;
}

uintptr_t MemoryListView::GetItemData(int list_id, int index) {
  return list_id == kCharacterList && InRange(index) ? items_[index].data : 0;
}

std::string MemoryListView::GetText(int list_id, int index) {
  return list_id == kCharacterList && InRange(index) ? items_[index].text : std::string();
}

int MemoryListView::GetCount(int list_id) {
  return list_id == kCharacterList ? static_cast<int>(items_.size()) : 0;
}

int MemoryListView::GetCaretIndex(int list_id) { return list_id == kCharacterList ? caret_ : 0; }

bool MemoryListView::IsSelected(int list_id, int index) {
  return list_id == kCharacterList && InRange(index) && index == selected_;
}

void MemoryListView::DeleteString(int list_id, int index) {
  if (list_id != kCharacterList || !InRange(index)) return;
  items_.erase(items_.begin() + index);
  if (selected_ == index)
    selected_ = -1;
  else if (selected_ > index)
    --selected_;
  if (caret_ > index || caret_ >= static_cast<int>(items_.size()))
    caret_ = std::max(0, caret_ - 1);
}

void MemoryListView::Select(int index) {
  if (!InRange(index)) {
    selected_ = -1;
    return;
  }
  caret_ = selected_ = index;
}

}  // namespace uninstaller
