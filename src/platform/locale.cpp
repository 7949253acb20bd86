/*
 * Turns a locale name into an ordered list of candidates and offers them to setlocale until one is
 * accepted. A table decides whether the name is translated to POSIX spellings or passed on as
 * given. The locale itself is state of the C run-time and holds for the whole process, so a change
 * reaches every thread.
 */
#include "platform/locale.hpp"

#include <clocale>

namespace korva::platform {

namespace {

// A windows key must be lower case and hold no dot, or the look-up could not match it.
struct LocaleName {
  const char* windows;  // lower case
  const char* posix;    // language_TERRITORY, without code set
};

// Windows language strings, language-country strings and the
// "Language_Country" form of full Windows locale names.
constexpr LocaleName kLocaleTable[] = {
    {"english-us", "en_US"},
    {"english-usa", "en_US"},
    {"english-american", "en_US"},
    {"american", "en_US"},
    {"american english", "en_US"},
    {"american-english", "en_US"},
    {"english_united states", "en_US"},
    {"english", "en_US"},
    {"english-uk", "en_GB"},
    {"english-gb", "en_GB"},
    {"english_united kingdom", "en_GB"},
    {"english-can", "en_CA"},
    {"english_canada", "en_CA"},
    {"english-aus", "en_AU"},
    {"english_australia", "en_AU"},
    {"english-nz", "en_NZ"},
    {"english-ire", "en_IE"},
    {"german", "de_DE"},
    {"german-swiss", "de_CH"},
    {"german-austrian", "de_AT"},
    {"german_germany", "de_DE"},
    {"french", "fr_FR"},
    {"french-canadian", "fr_CA"},
    {"french_france", "fr_FR"},
    {"spanish", "es_ES"},
    {"spanish_spain", "es_ES"},
    {"italian", "it_IT"},
    {"dutch", "nl_NL"},
    {"swedish", "sv_SE"},
    {"norwegian", "nb_NO"},
    {"danish", "da_DK"},
    {"finnish", "fi_FI"},
    {"portuguese", "pt_PT"},
    {"portuguese-brazilian", "pt_BR"},
    {"chinese", "zh_CN"},
    {"chinese-simplified", "zh_CN"},
    {"japanese", "ja_JP"},
    {"korean", "ko_KR"},
};

// Maps A to Z by hand, so that the result does not depend on the locale in force.
std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

}  // namespace

std::vector<std::string> locale_candidates(std::string_view name) {
  std::string key = lower(name);
  // "English_United States.1252": the code page does not choose the locale.
  std::size_t dot = key.find('.');
  std::string base = dot == std::string::npos ? key : key.substr(0, dot);
  for (const auto& e : kLocaleTable) {
    if (base == e.windows) {
      std::string p = e.posix;
      // "german" gives de_DE.UTF-8, de_DE.utf8, de_DE, then C.UTF-8.
      return {p + ".UTF-8", p + ".utf8", p, "C.UTF-8"};
    }
  }
  // Passes the caller's text, not key or base: "de_DE.UTF-8" must keep its case and its code set.
  return {std::string(name)};
}

std::optional<std::string> set_locale_by_name(std::string_view name) {
  for (const std::string& c : locale_candidates(name)) {
    // Copied at once, since a later setlocale call may overwrite the text.
    if (const char* r = std::setlocale(LC_ALL, c.c_str())) return std::string(r);
  }
  return std::nullopt;
}

std::string current_locale_name() {
  // A null locale argument only queries.
  const char* r = std::setlocale(LC_ALL, nullptr);
  return r ? std::string(r) : std::string();
}

}  // namespace korva::platform
