// printf-style formatting into a std::string of whatever length the text needs.
#pragma once

#include <cstdarg>
#include <string>

#include "tutils/FormatAttr.h"

// The formatted text; a null format or a formatting failure gives the empty text.
std::string formatToString(const char* format, va_list args);
std::string formatString(const char* format, ...) TUTILS_PRINTF_FORMAT(1, 2);
