// GltfWriter: builds glTF 2.0 files from code, as a binary .glb or as a .gltf whose buffer is a
// base64 data URI. Header-only so the model tests can build small files the same way.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace content {

// Collects a glTF document and its binary data side by side, then turns them into a file on
// request. Callers first add data, which appends bytes to bin and a view or accessor to doc, and
// use the returned indices to link later parts such as meshes and nodes. glb and gltf work on
// copies and add the buffer entry themselves, so they can be called repeatedly and more can be
// added in between.
class GltfWriter {
public:
    static constexpr int kFloat = 5126;
    static constexpr int kUint = 5125;
    static constexpr int kUshort = 5123;
    static constexpr int kUbyte = 5121;

    GltfWriter() { doc = {{"asset", {{"version", "2.0"}, {"generator", "vexa-content"}}}}; }

    // Raw bytes as one buffer view (aligned to 4); returns its index.
    int addView(const void* data, size_t size, int stride = 0) {
        // Float and uint data must start at a multiple of 4. If bin holds 10 bytes, two zeros go
        // in and the new view starts at 12.
        while (bin.size() % 4 != 0) {
            bin.push_back(0);
        }
        nlohmann::json view = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", size}};
        if (stride > 0) {
            view["byteStride"] = stride;
        }
        const auto* bytes = static_cast<const uint8_t*>(data);
        bin.insert(bin.end(), bytes, bytes + size);
        // The first push_back turns the missing entry into an array, so arrays that are never used
        // don't appear in the file.
        doc["bufferViews"].push_back(view);
        return static_cast<int>(doc["bufferViews"].size()) - 1;
    }

    // An accessor over a view; returns its index.
    int addAccessor(int view, int componentType, size_t count, const char* type, bool normalized = false,
                    size_t byteOffset = 0) {
        nlohmann::json a = {{"componentType", componentType}, {"count", count}, {"type", type}};
        // A negative view leaves the reference out, which glTF reads as an accessor full of zeros.
        if (view >= 0) {
            a["bufferView"] = view;
        }
        if (byteOffset > 0) {
            a["byteOffset"] = byteOffset;
        }
        if (normalized) {
            a["normalized"] = true;
        }
        doc["accessors"].push_back(a);
        return static_cast<int>(doc["accessors"].size()) - 1;
    }

    int floats(const std::vector<float>& values, const char* type, int components) {
        const int view = addView(values.data(), values.size() * sizeof(float));
        // count is in elements, not floats: 12 floats as VEC3 with 3 components make 4. components
        // must match type and not be 0.
        return addAccessor(view, kFloat, values.size() / size_t(components), type);
    }

    int indices(const std::vector<uint32_t>& values) {
        const int view = addView(values.data(), values.size() * sizeof(uint32_t));
        return addAccessor(view, kUint, values.size(), "SCALAR");
    }

    int bytes(const std::vector<uint8_t>& values, const char* type, int components, bool normalized) {
        const int view = addView(values.data(), values.size());
        return addAccessor(view, kUbyte, values.size() / size_t(components), type, normalized);
    }

    // Appends to one of the document's arrays ("nodes", "meshes", ...) and returns the index.
    int add(const char* array, const nlohmann::json& value) {
        doc[array].push_back(value);
        return static_cast<int>(doc[array].size()) - 1;
    }

    std::vector<uint8_t> glb() const {
        nlohmann::json d = withBuffer();
        std::string json = d.dump();
        // Chunks must end on a multiple of 4. JSON is padded with spaces, which parsers skip, and
        // the binary with zeros.
        while (json.size() % 4 != 0) {
            json.push_back(' ');
        }
        std::vector<uint8_t> body = bin;
        while (body.size() % 4 != 0) {
            body.push_back(0);
        }
        std::vector<uint8_t> out;
        // 12 bytes of file header, then 8 of chunk header before each chunk. An empty body gets no
        // chunk and adds nothing.
        const uint32_t total = uint32_t(12 + 8 + json.size() + (body.empty() ? 0 : 8 + body.size()));
        put(out, 0x46546C67);  // "glTF"
        put(out, 2);
        put(out, total);
        put(out, uint32_t(json.size()));
        put(out, 0x4E4F534A);  // "JSON"
        out.insert(out.end(), json.begin(), json.end());
        if (!body.empty()) {
            put(out, uint32_t(body.size()));
            put(out, 0x004E4942);  // "BIN"
            out.insert(out.end(), body.begin(), body.end());
        }
        return out;
    }

    std::string gltf() const {
        nlohmann::json d = withBuffer();
        if (!bin.empty()) {
            d["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64(bin);
        }
        return d.dump(1);
    }

    nlohmann::json doc;         // the document without its buffer
    std::vector<uint8_t> bin;   // the one buffer

private:
    nlohmann::json withBuffer() const {
        nlohmann::json d = doc;
        if (!bin.empty()) {
            // byteLength is the size before glb pads the chunk, so 10 bytes of data are stated as
            // 10 though the chunk holds 12.
            d["buffers"] = nlohmann::json::array({{{"byteLength", bin.size()}}});
        }
        return d;
    }

    static void put(std::vector<uint8_t>& out, uint32_t v) {
        // Lowest byte first, as glb requires, whatever the machine's own byte order.
        for (int i = 0; i < 4; ++i) {
            out.push_back(uint8_t(v >> (8 * i)));
        }
    }

    static std::string base64(const std::vector<uint8_t>& data) {
        static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (size_t i = 0; i < data.size(); i += 3) {
            const uint32_t b0 = data[i];
            const uint32_t b1 = i + 1 < data.size() ? data[i + 1] : 0;
            const uint32_t b2 = i + 2 < data.size() ? data[i + 2] : 0;
            const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
            out.push_back(table[(v >> 18) & 63]);
            out.push_back(table[(v >> 12) & 63]);
            // Three bytes give four letters. A last group of one byte ends in two = signs and one
            // of two bytes in a single one.
            out.push_back(i + 1 < data.size() ? table[(v >> 6) & 63] : '=');
            out.push_back(i + 2 < data.size() ? table[v & 63] : '=');
        }
        return out;
    }
};

}  // namespace content
