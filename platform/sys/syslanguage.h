#pragma once

#include <QString>

#include <optional>

namespace qsys {

// The English name of the language of the system's default locale, for example
// "Persian" or "English". The program's own locale setting does not change it.
QString Get_SysLanguageName();

// Replaces the system's answer, for tests; std::nullopt asks the system again.
void setSysLanguageNameOverride(std::optional<QString> name);

} // namespace qsys
