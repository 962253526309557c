// Writes seeds for the update fuzz targets into the folder it is given: a channel file, a
// manifest and a small .xz object of the kinds the update service serves.
#include <lzma.h>

#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::string hash = "0123456789abcdef0123456789abcdef";
    std::ofstream(folder / "stable.json")
        << R"({"product": "TheVexaDemo", "version": "1.0.1", "manifest": "releases/1.0.1.json", "manifest_hash": ")"
        << hash << R"(", "notes": {"en": "New", "it": "Nuovo"}})" << "\n";
    std::ofstream(folder / "1.0.1.json") << R"({"product": "TheVexaDemo", "version": "1.0.1", "files": {"data/a.txt": [5, ")"
                                         << hash << R"(", 60], "keep.txt": [4, ")" << hash << R"("]}})";
    const std::string text = "a small file of the game, repeated, repeated, repeated";
    std::string object(lzma_stream_buffer_bound(text.size()), '\0');
    size_t size = 0;
    lzma_easy_buffer_encode(6, LZMA_CHECK_CRC32, nullptr, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                            reinterpret_cast<uint8_t*>(object.data()), &size, object.size());
    std::ofstream(folder / "object.xz", std::ios::binary) << object.substr(0, size);
    return 0;
}
