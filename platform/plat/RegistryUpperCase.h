// The upper case of one UTF-16 unit by the simple upper-case mapping of Unicode, the rule by which
// registry names compare without regard to case. Units that are no letter of a cased script, and
// the surrogates, are their own upper case.
#pragma once

namespace plat {

char16_t registryUpperCase(char16_t unit);

}  // namespace plat
