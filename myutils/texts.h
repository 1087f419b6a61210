// The utility library's own Japanese texts, as the Shift-JIS bytes the
// programs show. Each literal comes from scripts/sjis-literal; its text is in
// the comment beside it.
#pragma once

namespace myutils::texts {

/// Caption of every error box.
inline constexpr char kErrorCaption[] = "\x83\x47\x83\x89\x81\x5b";  // エラー
/// Caption of every question or notice.
inline constexpr char kConfirmCaption[] = "\x8a\x6d\x94\x46";  // 確認

}  // namespace myutils::texts
