// The update channel file and its signature as the update check reads them from a server: the
// channel's parser, and the signature check on the same bytes.
#include "fuzz_input.h"

#include "update/update_formats.h"
#include "update/update_hash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = vexa::fuzz::inputText(data, size);
    vexa::update::ChannelInfo channel;
    std::string error;
    vexa::update::parseChannelFile(text, channel, error);
    // The first 128 bytes stand for a signature, the rest for the signed file.
    const std::string signature = text.substr(0, std::min<size_t>(128, text.size()));
    vexa::update::verifyChannelSignature(text, signature, std::string(64, 'a'));
    return 0;
}
