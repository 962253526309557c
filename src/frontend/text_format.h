// A translated text used as a format. A translation is outside text: it may hold plain text,
// "{{", "}}" and the fields "{}", "{0}", "{1}", but never a format spec, whose width or precision
// could make a line of any size.
#pragma once

#include <string>

namespace vexa::frontend {

// The first field of text that carries a format spec (a ':'), "" when none does.
std::string formatSpecField(const std::string& text);

}  // namespace vexa::frontend
