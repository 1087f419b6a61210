// The protocol both programs speak with the host application's windows: the
// identity of one character published in a named shared block, and one
// message sent to every host window while the block exists.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

/// The character in the block has just been installed (the answer is ignored).
inline constexpr uint32_t WM_CHARACTER_INSTALLED = 0x0400 + 7;    // 1031
/// Is the character in the block running in this host? Nonzero = running.
inline constexpr uint32_t WM_CHARACTER_RUNNING = 0x0400 + 8;      // 1032
/// The character in the block has just been removed (the answer is ignored).
inline constexpr uint32_t WM_CHARACTER_UNINSTALLED = 0x0400 + 9;  // 1033

/// The name of the notification block.
inline constexpr char kHostBlockName[] = "Orveladesk Installer Mapping Object";
/// Class and title ("オルベラデスク", code page 932) of a host window.
inline constexpr char kHostWindowClass[] = "TfmActWin";
inline constexpr char kHostWindowTitle[] =
    "\x83\x49\x83\x8b\x83\x78\x83\x89\x83\x66\x83\x58\x83\x4e";  // オルベラデスク

/// Publishes "<vendor>|<type>" (no terminator of its own, two zero bytes
/// behind it) in the notification block, sends `message` to every host
/// window while the block exists, and returns the sum of their answers as a
/// signed 32-bit number (wrapping on overflow). 0 when there is no host
/// window or the block cannot be set up, in which case nothing is sent.
/// Each window's answer is waited for a bounded time only (the desktop's
/// SendToWindow); a window that gives none is passed over. For telling the
/// host (installed, uninstalled), where the answer does not matter.
int32_t NotifyHost(uint32_t message, std::string_view vendor, std::string_view type);

/// NotifyHost for a question (WM_CHARACTER_RUNNING): the sum of the
/// answers, or nullopt when a host window gave no answer in the time
/// allowed. Every host window is asked all the same. A question left
/// unanswered is no "not running": the caller stops what it was about to do.
std::optional<int32_t> AskHost(uint32_t message, std::string_view vendor, std::string_view type);
