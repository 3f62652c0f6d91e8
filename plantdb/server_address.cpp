#include "plantdb/server_address.h"

#include <regex>

namespace plantdb {

bool isServerAddress(std::string_view value) {
    return value.rfind("postgresql://", 0) == 0 || value.rfind("postgres://", 0) == 0 ||
           value.find('=') != std::string_view::npos;
}

std::string displayedAddress(std::string_view value) {
    if (!isServerAddress(value)) return std::string(value);
    std::string text(value);
    // postgresql://user:secret@host/... and ?password=secret / password = 'secret' keywords.
    static const std::regex uriPassword(R"(^(postgres(?:ql)?://[^:@/?]*):[^@/?]*@)");
    static const std::regex keywordPassword(
        R"((^|[\s?&])(password\s*=\s*)('(?:[^'\\]|\\.)*'|[^\s&]*))", std::regex::icase);
    text = std::regex_replace(text, uriPassword, "$1:***@");
    return std::regex_replace(text, keywordPassword, "$1$2***");
}

}  // namespace plantdb
