#pragma once

#include <cstddef>
#include <string_view>

// Letter case of ASCII protocol text (HTTP header names and tokens).
namespace qremote::ascii {

constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// `text` equals `lowerCase` (already in lower case) in any letter case.
constexpr bool equalsLower(std::string_view text, std::string_view lowerCase)
{
    if (text.size() != lowerCase.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lower(text[i]) != lowerCase[i])
            return false;
    }
    return true;
}

} // namespace qremote::ascii
