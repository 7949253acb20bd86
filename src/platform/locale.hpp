// Setting the run-time locale by name.
//
// The names the design environment passes are Windows-style ("english-us",
// "german", "English_United States.1252"); a table maps them to the POSIX
// locales that stand for them. A name in the table whose locale this machine
// lacks falls back to "C.UTF-8". Other names are handed to the C run-time as
// they are ("de_DE.UTF-8", "C").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva::platform {

// The POSIX locale names tried for a given name, in order (the fallback
// "C.UTF-8" last for names of the table).
std::vector<std::string> locale_candidates(std::string_view name);

// Sets the whole run-time locale (all categories). Returns the name of the
// locale now in force, or nothing when no candidate was accepted (the
// locale then stays as it was).
std::optional<std::string> set_locale_by_name(std::string_view name);

// The name of the locale in force for all categories.
std::string current_locale_name();

}  // namespace korva::platform
