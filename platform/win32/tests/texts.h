// Japanese names and texts of the Windows-side tests, as Shift-JIS bytes
// (from scripts/sjis-literal; the text is in the comment beside each) and,
// where a test compares what the system shows, as UTF-16.
#pragma once

namespace wintest::texts {

// Names whose second byte is 0x5C, the backslash: a path routine that walks
// bytes instead of characters cuts them in two.
inline constexpr char kHyou[] = "\x95\x5c";                          // 表
inline constexpr char kSofuto[] = "\x83\x5c\x83\x74\x83\x67";        // ソフト
inline constexpr char kYoteihyou[] = "\x97\x5c\x92\xe8\x95\x5c";     // 予定表
inline constexpr wchar_t kHyouWide[] = L"\u8868";                    // 表
inline constexpr wchar_t kSofutoWide[] = L"\u30bd\u30d5\u30c8";      // ソフト
inline constexpr wchar_t kYoteihyouWide[] = L"\u4e88\u5b9a\u8868";   // 予定表

/// The captions the library gives its boxes, as the box must show them.
inline constexpr wchar_t kErrorCaptionWide[] = L"\u30a8\u30e9\u30fc";  // エラー
inline constexpr wchar_t kConfirmCaptionWide[] = L"\u78ba\u8a8d";      // 確認

/// A message with a line break.
inline constexpr char kCannotOpen[] =  // ファイルを開けません。\r\n表
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x81\x42"
    "\r\n\x95\x5c";
inline constexpr wchar_t kCannotOpenWide[] =
    L"\u30d5\u30a1\u30a4\u30eb\u3092\u958b\u3051\u307e\u305b\u3093\u3002\r\n\u8868";

/// Fullwidth Ａ and katakana ア (0x83 0x41: its second byte is an 'A').
inline constexpr char kFullwidthA[] = "\x82\x60";  // Ａ
inline constexpr char kFullwidthSmallA[] = "\x82\x81";  // ａ
inline constexpr char kKatakanaA[] = "\x83\x41";   // ア

}  // namespace wintest::texts
