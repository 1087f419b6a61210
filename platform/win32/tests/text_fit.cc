/*
 * Checks whether each visible static text and push button of a window fits its control, and
 * rebuilds in this process the fonts needed to measure another process's windows. TextMisfits
 * measures each label with DrawTextW in the format StaticFormat or ButtonFormat derives from the
 * style, and checks the control's placement; WholeTexts and Describe turn the results into a gtest
 * message. TemplateTwins makes hidden copies of the program's dialogs, whose layout SameLayout
 * compares, and MessageFont supplies the message-box font.
 */
#include "platform/win32/tests/text_fit.h"

#include <commctrl.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/win32/tests/ui_driver.h"

namespace wintest {
namespace {

namespace ui = wintest::ui;

// Returns FALSE for every message, leaving all handling to the dialog manager.
INT_PTR CALLBACK TwinProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

/// The DrawText format a static control draws its text with; nullopt for a
/// static that shows no text (a frame, an icon, a bitmap).
std::optional<UINT> StaticFormat(LONG style) {
  UINT format;
  switch (style & SS_TYPEMASK) {
    case SS_LEFT: format = DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK; break;
    case SS_CENTER: format = DT_CENTER | DT_EXPANDTABS | DT_WORDBREAK; break;
    case SS_RIGHT: format = DT_RIGHT | DT_EXPANDTABS | DT_WORDBREAK; break;
    case SS_SIMPLE: format = DT_LEFT | DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: format = DT_LEFT | DT_EXPANDTABS; break;
    default: return std::nullopt;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  if ((style & SS_TYPEMASK) != SS_SIMPLE) {
    // These bits change the format of every text static but SS_SIMPLE, e.g. SS_LEFT |
    // SS_CENTERIMAGE gives DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_SINGLELINE | DT_VCENTER.
    if (style & SS_CENTERIMAGE) format |= DT_SINGLELINE | DT_VCENTER;
    if (style & SS_EDITCONTROL) format |= DT_EDITCONTROL;
  }
  return format;
}

/// The format a push button draws its label with; nullopt for other
/// buttons (check boxes, group boxes, ...), which none of the windows has.
std::optional<UINT> ButtonFormat(LONG style) {
  const LONG type = style & BS_TYPEMASK;
  if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return std::nullopt;
  // A BS_MULTILINE label wraps at the control's width; any other is one centred line.
  return DT_CENTER | ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
}

std::string Size(LONG width, LONG height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

std::string Describe(const Misfit& misfit) {
  return ui::Utf8(misfit.window) + ": control " + std::to_string(misfit.id) + " \"" +
         ui::Utf8(misfit.text) + "\": " + misfit.problem;
}

std::string Describe(const std::vector<Misfit>& misfits) {
  std::string text;
  for (const Misfit& m : misfits) text += Describe(m) + "\n";
  return text;
}

// Loaded as a data file, so the resources are readable without running the program's code; if
// loading fails module_ stays null and every Twin is null.
TemplateTwins::TemplateTwins(const std::wstring& program)
    : module_(LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
  // The progress bar's class, for a template that holds one.
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&classes);
}

TemplateTwins::~TemplateTwins() {
  for (auto& [id, twin] : twins_)
    if (twin) DestroyWindow(twin);
  if (module_) FreeLibrary(module_);
}

HWND TemplateTwins::Twin(int id) {
  if (auto it = twins_.find(id); it != twins_.end()) return it->second;
  // The entry is made before any check, so an id that fails stays cached as null and later calls
  // return null at once.
  HWND& twin = twins_[id];
  if (!module_) return nullptr;
  HRSRC resource = FindResourceW(module_, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));  // RT_DIALOG
  HGLOBAL loaded = resource ? LoadResource(module_, resource) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = resource ? SizeofResource(module_, resource) : 0;
  // A dialog template is a few kilobytes; anything past 64 KB is not one.
  if (!bytes || size < sizeof(DLGTEMPLATE) || size > 0x10000) return nullptr;
  // A copy on a DWORD boundary, without WS_VISIBLE: the twin is never shown.
  std::vector<DWORD> copy(size / sizeof(DWORD) + 1);
  memcpy(copy.data(), bytes, size);
  const WORD* words = reinterpret_cast<const WORD*>(copy.data());
  // A DLGTEMPLATEEX begins with version 1 and 0xFFFF, then helpID and exStyle, so its style is the
  // fourth DWORD; a DLGTEMPLATE begins with its style.
  const bool extended = words[0] == 1 && words[1] == 0xFFFF;  // DLGTEMPLATEEX
  DWORD* style = extended ? &copy[3] : &copy[0];
  *style &= ~static_cast<DWORD>(WS_VISIBLE);
  // Created from the copy with no owner, so the dialog manager makes the template's font here in
  // this process.
  twin = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                    reinterpret_cast<LPCDLGTEMPLATEW>(copy.data()), nullptr,
                                    TwinProc, 0);
  return twin;
}

HFONT TemplateTwins::Font(int id) {
  HWND twin = Twin(id);
  return twin ? reinterpret_cast<HFONT>(SendMessageW(twin, WM_GETFONT, 0, 0)) : nullptr;
}

MessageFont::MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // On failure font_ stays null, and TextMisfits then measures in SYSTEM_FONT.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
}

MessageFont::~MessageFont() {
  if (font_) DeleteObject(font_);
}

std::vector<Misfit> TextMisfits(HWND window, HFONT font) {
  std::vector<Misfit> misfits;
  const std::wstring title = ui::Text(window);
  RECT window_client{};
  GetClientRect(window, &window_client);
  // A screen DC suffices since nothing is drawn; its previous font is restored before it is
  // released.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  for (const ui::Control& control : ui::Controls(window)) {
    if (!control.visible || control.text.empty()) continue;
    std::optional<UINT> format;
    // A push button keeps two pixels around its label for its frame.
    int inset = 0;
    if (_wcsicmp(control.class_name.c_str(), L"Static") == 0) {
      format = StaticFormat(control.style);
    } else if (_wcsicmp(control.class_name.c_str(), L"Button") == 0) {
      format = ButtonFormat(control.style);
      inset = 2;
    }
    if (!format) continue;
    RECT client{};
    GetClientRect(control.window, &client);
    // The inset comes off each side: a 75x23 button leaves 71x19 for its label.
    const LONG width = client.right - 2 * inset, height = client.bottom - 2 * inset;
    RECT needed{0, 0, width, 0};
    // DT_CALCRECT only measures: a wrapping format breaks lines at width and grows bottom, while a
    // single-line one can push right past width.
    DrawTextW(dc, control.text.c_str(), -1, &needed, *format | DT_CALCRECT);
    // One Misfit serves both checks; each push copies it with its own problem, so one control can
    // be reported twice.
    Misfit misfit{title, control.id, control.text, ""};
    if (needed.right > width || needed.bottom > height) {
      misfit.problem = "the text needs " + Size(needed.right, needed.bottom) + " pixels, the control has " +
                       Size(width, height);
      misfits.push_back(misfit);
    }
    RECT placed{};
    GetWindowRect(control.window, &placed);
    // The window rectangle in screen coordinates, mapped as its two corner points into the
    // window's client coordinates.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&placed), 2);
    if (placed.left < 0 || placed.top < 0 || placed.right > window_client.right ||
        placed.bottom > window_client.bottom) {
      misfit.problem = "the control reaches past its window's client area (" +
                       Size(window_client.right, window_client.bottom) + ")";
      misfits.push_back(misfit);
    }
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return misfits;
}

::testing::AssertionResult WholeTexts(HWND window, HFONT font) {
  const std::vector<Misfit> misfits = TextMisfits(window, font);
  if (misfits.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "texts that do not fit:\n" << Describe(misfits);
}

::testing::AssertionResult SameLayout(HWND dialog, HWND twin) {
  if (!twin) return ::testing::AssertionFailure() << "no twin";
  // Controls are paired by their order in ui::Controls, so both windows must list them alike; only
  // client sizes are compared, not positions.
  const std::vector<ui::Control> real = ui::Controls(dialog), copy = ui::Controls(twin);
  if (real.size() != copy.size())
    return ::testing::AssertionFailure()
           << real.size() << " controls in the dialog, " << copy.size() << " in its twin";
  for (size_t i = 0; i < real.size(); ++i) {
    RECT a{}, b{};
    GetClientRect(real[i].window, &a);
    GetClientRect(copy[i].window, &b);
    if (a.right != b.right || a.bottom != b.bottom)
      return ::testing::AssertionFailure()
             << "control " << real[i].id << ": " << Size(a.right, a.bottom) << " in the dialog, "
             << Size(b.right, b.bottom) << " in its twin";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace wintest
