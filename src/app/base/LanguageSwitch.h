// Language switching beyond the main window: the seams through which the tool windows relabel
// themselves (installed by those windows; null until they exist) and the font that keeps each
// language in its own glyph shapes (fontconfig would pick the CJK fallback by the process locale).
#pragma once

using ToolWindowLanguageFn = void (*)(int language);
extern ToolWindowLanguageFn g_pfnGeoLanguage;        // geotagging window and its report window
extern ToolWindowLanguageFn g_pfnShapefileLanguage;  // shapefile tool

// The CJK family each language is drawn with: Noto Sans CJK TC, SC, JP; nullptr for English and German.
const char* LanguageCjkFamily(int language);
// Sets the application font for the language: the language's CJK family first (it has Latin glyphs
// too), then the start-up families. English and German get the start-up font back.
void ApplyLanguageFont(int language);
