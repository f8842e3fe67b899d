// The display form of a text, as Python's repr shows a string, for quoting
// texts and characters inside failure messages.
#pragma once

#include <string>
#include <string_view>

namespace um {

/// Between apostrophes (quotation marks when only an apostrophe occurs
/// inside), with the backslash and the chosen quote escaped, \t \n \r, and the
/// shortest of \xNN, \uNNNN, \UNNNNNNNN for characters that are not printable.
std::u32string display_form(std::u32string_view text);

}  // namespace um
