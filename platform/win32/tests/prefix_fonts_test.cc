// The fonts every Wine prefix of the project is given (scripts/wine-prefix.sh):
// the faces the dialog templates and the message boxes ask for resolve to the
// IPA Gothic fonts, and the caption buttons' Marlett is there. On Windows the
// faces are the system's own, and the tests say so by skipping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/tests/ui_driver.h"
#include "platform/win32/windows_support.h"

namespace {

namespace ui = wintest::ui;

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

/// A font of this face and character set, selected into a screen DC for
/// the time of `use`.
template <typename Use>
auto WithFont(const std::wstring& face, BYTE charset, Use use) {
  LOGFONTW wanted{};
  wanted.lfHeight = -12;
  wanted.lfCharSet = charset;
  face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&wanted);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  auto result = use(dc);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return result;
}

/// The bytes of the font file the system gives for a face name (a face
/// replaced by another reports its own name, but reads the other's file).
std::string FontFile(const std::wstring& face) {
  return WithFont(face, SHIFTJIS_CHARSET, [](HDC dc) {
    std::string bytes;
    DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
    if (size == GDI_ERROR) return bytes;
    bytes.resize(size);
    if (GetFontData(dc, 0, 0, bytes.data(), size) != size) bytes.clear();
    return bytes;
  });
}

/// The family name of the font the system gives for a face name.
std::wstring FamilyOf(const std::wstring& face, BYTE charset) {
  return WithFont(face, charset, [](HDC dc) {
    std::wstring family;
    if (UINT size = GetOutlineTextMetricsW(dc, 0, nullptr)) {
      std::vector<char> buffer(size);
      auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
      if (GetOutlineTextMetricsW(dc, size, metrics))
        family = reinterpret_cast<const wchar_t*>(
            buffer.data() + reinterpret_cast<uintptr_t>(metrics->otmpFamilyName));
    }
    return family;
  });
}

struct Replacement {
  const char8_t* face;  // as a template or the message font names it
  const char8_t* font;  // the font that must draw it
};

const Replacement kReplacements[] = {
    {u8"ＭＳ Ｐゴシック", u8"IPAPGothic"}, {u8"ＭＳ ゴシック", u8"IPAGothic"},
    {u8"MS PGothic", u8"IPAPGothic"},     {u8"MS Gothic", u8"IPAGothic"},
    {u8"MS UI Gothic", u8"IPAPGothic"},
};

TEST(WinePrefixFonts, TheJapaneseFacesAreDrawnByTheIpaGothicFonts) {
  if (!UnderWine()) GTEST_SKIP() << "Windows has these faces itself";
  for (const Replacement& r : kReplacements) {
    const std::string expected = FontFile(ui::Wide(r.font));
    ASSERT_FALSE(expected.empty()) << ui::Utf8(ui::Wide(r.font)) << " is not installed";
    EXPECT_TRUE(FontFile(ui::Wide(r.face)) == expected)
        << ui::Utf8(ui::Wide(r.face)) << " is not drawn by " << ui::Utf8(ui::Wide(r.font));
  }
}

TEST(WinePrefixFonts, MarlettDrawsTheCaptionButtons) {
  if (!UnderWine()) GTEST_SKIP() << "Windows has Marlett itself";
  EXPECT_EQ(ui::Utf8(FamilyOf(L"Marlett", SYMBOL_CHARSET)), "Marlett");
}

}  // namespace
