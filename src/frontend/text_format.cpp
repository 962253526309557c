#include "frontend/text_format.h"

namespace vexa::frontend {

std::string formatSpecField(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') {
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            ++i;  // "{{" is a brace of the text
            continue;
        }
        const size_t end = text.find('}', i);
        const std::string field = text.substr(i, end == std::string::npos ? std::string::npos : end - i + 1);
        if (field.find(':') != std::string::npos) {
            return field;
        }
        if (end == std::string::npos) {
            break;  // an open field: the formatter refuses it
        }
        i = end;
    }
    return "";
}

}  // namespace vexa::frontend
