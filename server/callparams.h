#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

// The params of a call body of the plain form every client sends:
// {"params": [...]} with strings, true, false and null only, and strings
// without \u escapes. True with `params` set as nlohmann::json::parse() would
// give them; false (and `params` untouched) for any other body, which is then
// left to the full parser: a faster path, never a different answer.
bool quickCallParams(std::string_view body, nlohmann::json *params);
