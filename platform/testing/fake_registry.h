// A registry held in memory, for tests: keys by root and path (compared as
// given, no case folding), each with values stored exactly as
// RegQueryValueExA delivers them. It records the values asked for and
// counts the keys open, so a test sees that every key opened was closed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace platform::testing {

class FakeRegistry : public Registry {
 public:
  /// Creates the key when missing and sets one of its values: `data` is what
  /// a query gives (for a string, its terminating NUL included).
  void SetValue(RegHandle root, std::string key, std::string name, std::string data,
                uint32_t type = kRegSz) {
    keys_[{root, std::move(key)}][std::move(name)] = {type, std::move(data)};
  }
  /// Deletes a key and its values; keys open on it find nothing afterwards.
  void RemoveKey(RegHandle root, const std::string& key) { keys_.erase({root, key}); }

  RegKey OpenKey(RegHandle root, std::string_view subkey, uint32_t) override {
    KeyName name{root, std::string(subkey)};
    // Below an opened key: the path below its root.
    if (auto parent = opened_.find(root); parent != opened_.end())
      name = {parent->second.first, parent->second.second + "\\" + std::string(subkey)};
    if (!keys_.count(name)) return RegKey();
    const RegHandle handle = next_handle_++;
    opened_[handle] = std::move(name);
    return RegKey(*this, handle);
  }
  std::optional<std::string> QueryValue(RegHandle key, std::string_view name,
                                        uint32_t* type) override {
    queried.emplace_back(name);
    auto opened = opened_.find(key);
    if (opened == opened_.end()) return std::nullopt;
    auto found = keys_.find(opened->second);
    if (found == keys_.end()) return std::nullopt;
    auto value = found->second.find(name);
    if (value == found->second.end()) return std::nullopt;
    if (type) *type = value->second.first;
    return value->second.second;
  }

  /// The keys opened and not closed yet.
  size_t OpenKeys() const { return opened_.size(); }
  /// The names of the values asked for, in order.
  std::vector<std::string> queried;

 protected:
  void CloseKey(RegHandle key) override { opened_.erase(key); }

 private:
  using KeyName = std::pair<RegHandle, std::string>;
  std::map<KeyName, std::map<std::string, std::pair<uint32_t, std::string>, std::less<>>> keys_;
  std::map<RegHandle, KeyName> opened_;
  RegHandle next_handle_ = 0x1000;
};

}  // namespace platform::testing
