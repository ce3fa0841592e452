#pragma once

#include <string>
#include <string_view>

namespace tarven::json {

// Appends `text` to `out` as the inside of a JSON string: the quotation mark and the reverse
// solidus escaped, control characters as \b \f \n \r \t or \u00xx, every other byte as it is.
// The pending file and the browser host's replies are written so.
void appendString(std::string& out, std::string_view text);

}  // namespace tarven::json
