// The language of the windows. German is the language the texts are written
// in; English comes from the translation built into the programs, so no
// installed file can be missing. The user's locale never picks the language:
// only the command line does.
#pragma once

#include <QString>

#include <optional>
#include <string_view>

enum class TLanguage { German, English };

// "de" or "en"; nothing for any other name.
std::optional<TLanguage> LanguageFromName(std::string_view Name);

// Makes the application's texts come in Language from now on: windows made
// afterwards are in that language. German needs no translation.
// Returns false when the built-in translation cannot be loaded.
bool InstallLanguage(TLanguage Language);

// A text in Language before (or without) the application object: Source as
// marked for translation under Context.
QString TranslatedText(TLanguage Language, const char* Context, const char* Source);
