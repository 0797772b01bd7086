// Loading a group: every row writes its slot (or copy), so a second load replaces every text of
// the first. The per-window dispatchers hold the language-index rules in one place.
#include "common/UiText.h"

#include "common/Settings.h"
#include "common/UiTextGeo.h"
#include "common/UiTextMain.h"
#include "common/UiTextTools.h"

namespace {

// Every slot back to "" and every copy emptied: the state before the first load.
void ClearUiTexts() {
  for (const UiTextGroup& group : UiTextGroups())
    for (const UiTextRow& row : group.rows) {
      if (row.slot) *row.slot = "";
      if (row.copy) row.copy->clear();
    }
}

[[maybe_unused]] const bool kResetRegistered = RegisterGlobalsReset(&ClearUiTexts);

}  // namespace

std::span<const UiTextGroup> UiTextGroups() {
  static const UiTextGroup groups[] = {kMainTextGroup, kGeoTextGroup, kMarkTextGroup, kShapefileTextGroup,
                                       kFavTrackTextGroup};
  return groups;
}

const char* UiTextFor(const UiTextRow& row, int language) {
  return UiTextFor(row, language, g_bImperial);
}

const char* UiTextFor(const UiTextRow& row, int language, bool imperial) {
  bool alternative = (row.form == UiTextForm::Units && imperial) || (row.form == UiTextForm::Password && g_bNoPassword);
  const UiTexts& texts = alternative ? row.alt : row.texts;
  const char* text = texts[kLangEn];
  if (language > kLangEn && language < kUiLanguageCount && texts[language]) text = texts[language];
  return text ? text : "";
}

void LoadUiTextGroup(const UiTextGroup& group, int language) {
  if (language < 0 || language >= group.languages) language = kLangEn;
  for (const UiTextRow& row : group.rows) {
    const char* text = UiTextFor(row, language);
    if (row.slot) *row.slot = text;
    if (row.copy) row.copy->assign(text);
  }
}

// The index is compared as unsigned, so negative values fall to English like values past the
// group's languages.
namespace {
using Loader = void (*)();
template <size_t N>
void LoadFor(int language, const Loader (&loaders)[N]) {
  auto index = static_cast<unsigned>(language);
  loaders[index < N ? index : 0u]();  // 0: English
}
}  // namespace

void LoadMainTexts(int language) {
  LoadFor(language, {LoadMainTextsEn, LoadMainTextsZhTw, LoadMainTextsZhCn, LoadMainTextsDe, LoadMainTextsJa});
}
void LoadGeoTexts(int language) {
  LoadFor(language, {LoadGeoTextsEn, LoadGeoTextsZhTw, LoadGeoTextsZhCn, LoadGeoTextsDe, LoadGeoTextsJa});
}
void LoadMarkTexts(int language) {
  LoadFor(language, {LoadMarkTextsEn, LoadMarkTextsZhTw, LoadMarkTextsZhCn, LoadMarkTextsDe, LoadMarkTextsJa});
}
void LoadShapefileTexts(int language) {
  LoadFor(language, {LoadShapefileTextsEn, LoadShapefileTextsZhTw, LoadShapefileTextsZhCn});
}
void LoadFavTrackTexts(int language) {
  LoadFor(language, {LoadFavTrackTextsEn, LoadFavTrackTextsZhTw, LoadFavTrackTextsZhCn});
}
