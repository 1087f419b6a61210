// The utility library's own Japanese texts, as the Shift-JIS bytes the
// programs show. Each literal comes from scripts/sjis-literal; its text is in
// the comment beside it.
#pragma once

namespace myutils::texts {

/// Caption of every error box.
inline constexpr char kErrorCaption[] = "\x83\x47\x83\x89\x81\x5b";  // エラー
/// Caption of every question or notice.
inline constexpr char kConfirmCaption[] = "\x8a\x6d\x94\x46";  // 確認

/// Start-up, when the system gives no whole path of the running program (or
/// none in code page 932).
inline constexpr char kProgramPathFailed[] =
    "\x82\xb1\x82\xcc\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xcc\x83\x70\x83\x58\x82\xf0"
    "\x8e\xe6\x93\xbe\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42";
    // このプログラムのパスを取得できませんでした。

/// Start-up, when an argument has a character that code page 932 cannot
/// hold exactly; the argument follows on the next line.
inline constexpr char kUnusableArgument[] =
    "\x83\x52\x83\x7d\x83\x93\x83\x68\x83\x89\x83\x43\x83\x93\x82\xcc\x88\xf8\x90\x94\x82\xc9"
    "\x8e\x67\x97\x70\x82\xc5\x82\xab\x82\xc8\x82\xa2\x95\xb6\x8e\x9a\x82\xaa\x8a\xdc\x82\xdc"
    "\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42";
    // コマンドラインの引数に使用できない文字が含まれています。

}  // namespace myutils::texts
