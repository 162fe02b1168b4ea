#pragma once
// Language setting and translated resource strings. Plain C++ so that every program, the add-in
// included, shares one lookup; the Qt part adds QString overloads.
#include <string>

namespace common {

// The per-user data folder with a trailing '/', then "locale.ini".
std::string GetLanguageParamsFileName();
// "RU" or "EN": [Locale] Lang of locale.ini, cached for the rest of the run; anything odd gives "RU".
std::string GetLanguage();
// The next GetLanguage reads locale.ini again: a test that starts the program over in another
// language within one run.
void RereadLanguage();
// What GetLanguage makes of the given locale.ini, read afresh each time.
std::string ReadLanguage(const std::string& fileName);
// Writes [Locale] Lang=; the cached value stays, so a change takes effect at the next start.
void SetLanguage(const std::string& lang);

// Binds the message catalogue of a program: <programDir>/locale/<lang>/LC_MESSAGES/<domain>.mo,
// lang being "en" for EN. With "RU" (the source language) no catalogue is loaded.
void BindTranslation(const std::string& domain, const std::string& programDir, const std::string& language);
// The resource string in the current language (UTF-8); the Russian source text when untranslated.
std::string GetRes(const char* text);

} // namespace common
