// Text from outside the program (file names, key scripts) made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace pelmorvian {

// The bytes as `ls` quotes them: printable UTF-8 as it is; control characters (C0, DEL, C1 raw
// or encoded) and bytes that are not UTF-8 as \e, \0, \a, \b, \t, \n, \v, \f, \r or \xHH; a
// backslash as \\, so that no escape stands for two texts. A terminal shown the result takes
// none of it as a command.
std::string escapedForTerminal(std::string_view bytes);

// Whether the bytes are printable UTF-8 through and through: nothing in them that a terminal would
// act on, nothing escapedForTerminal escapes but backslashes.
bool isPrintable(std::string_view bytes);

// "pelmorvian-grapher: message" and a line end on stderr, the message escaped for a terminal: the
// one way the program tells of a fault.
void report(std::string_view message) noexcept;

}  // namespace pelmorvian
