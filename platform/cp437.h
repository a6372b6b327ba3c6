// Code page 437: how bytes from the board are shown, and which typed
// characters the PC keyboard could have produced.
#pragma once

#include <string>
#include <string_view>

namespace zev {

char32_t Cp437ToUnicode(unsigned char byte);
// The byte for a printable character, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t codePoint);
// Board bytes and typed names as UTF-8 screen text.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace zev
