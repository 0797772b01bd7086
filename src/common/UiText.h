// The table of translatable UI texts: one row per text slot, one column per language, split into
// window groups (UiTextMain.h, UiTextGeo.h, UiTextTools.h). A loader points every slot of its group
// at that language's text; slots are plain `const char*` (UTF-8) so the table stays data, not code.
#pragma once

#include <array>
#include <span>
#include <string>

enum UiLanguage : int { kLangEn = 0, kLangZhTw = 1, kLangZhCn = 2, kLangDe = 3, kLangJa = 4 };
inline constexpr int kUiLanguageCount = 5;

// One text per language, in UiLanguage order; groups with fewer languages leave the rest null.
using UiTexts = std::array<const char*, kUiLanguageCount>;

// Which flag picks between the two forms of a row, read each time a loader runs.
enum class UiTextForm : unsigned char {
  Fixed,     // one form
  Units,     // texts: metric, alt: imperial (g_bImperial)
  Password,  // texts: password set, alt: no password (g_bNoPassword)
};

struct UiTextRow {
  const char** slot = nullptr;  // a text slot ...
  std::string* copy = nullptr;  // ... or a string that receives a copy (report chart and axis titles)
  UiTextForm form = UiTextForm::Fixed;
  UiTexts texts{};
  UiTexts alt{};
};

constexpr UiTextRow Row(const char** slot, UiTexts texts) {
  return {slot, nullptr, UiTextForm::Fixed, texts, {}};
}
constexpr UiTextRow Row(std::string* copy, UiTexts texts) {
  return {nullptr, copy, UiTextForm::Fixed, texts, {}};
}
constexpr UiTextRow UnitRow(const char** slot, UiTexts metric, UiTexts imperial) {
  return {slot, nullptr, UiTextForm::Units, metric, imperial};
}
constexpr UiTextRow UnitRow(std::string* copy, UiTexts metric, UiTexts imperial) {
  return {nullptr, copy, UiTextForm::Units, metric, imperial};
}
constexpr UiTextRow PasswordRow(const char** slot, UiTexts withPassword, UiTexts noPassword) {
  return {slot, nullptr, UiTextForm::Password, withPassword, noPassword};
}

struct UiTextGroup {
  const char* name;
  std::span<const UiTextRow> rows;
  int languages;  // 5, or 3 for the groups without German and Japanese
};

// The five groups, for code that walks every slot (tests, diagnostics).
std::span<const UiTextGroup> UiTextGroups();

// Points every slot of the group at the texts of one language (English when the group has no
// texts for it). Reads g_bImperial and g_bNoPassword now.
void LoadUiTextGroup(const UiTextGroup& group, int language);

// The text a row gives for a language under the current flags (English fallback as above).
const char* UiTextFor(const UiTextRow& row, int language);
// The same in the given units instead of g_bImperial's (texts of something drawn in them earlier).
const char* UiTextFor(const UiTextRow& row, int language, bool imperial);

// Language index to loader, as every window picks it: 1..4 their languages, 0 and any other value
// (negative ones too) English. The shapefile and favourite-track groups have only English and the
// two Chinese languages, so German and Japanese get English there.
void LoadMainTexts(int language);
void LoadGeoTexts(int language);
void LoadMarkTexts(int language);
void LoadShapefileTexts(int language);
void LoadFavTrackTexts(int language);
