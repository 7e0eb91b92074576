// SPDX-License-Identifier: GPL-3.0-or-later
// Names for parametrised test cases: letters and digits, the rest '_'.
#pragma once

#include <cctype>
#include <string>

namespace rovedaru::test {

inline std::string TestName(std::string text) {
    for (char& ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return text;
}

}  // namespace rovedaru::test
