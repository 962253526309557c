// GL textures: one 2D texture object, its load flags, and the 1x1 white texture.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vexa::gl {

struct ImageData;

// How a texture is sampled: mipmapped, clamped at the edges, filtered linearly.
struct TextureDesc {
    bool mipmaps = false;
    bool clamp = false;
    bool linear = true;
};

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Defines level 0 (pixels may be null: allocated only) and the sampling of desc; with mipmaps
    // and pixels the chain is generated. The texture is left bound to the active unit.
    void create(int32_t width, int32_t height, GLenum internalFormat, GLenum format, GLenum type,
                const void* pixels, const TextureDesc& desc);
    // Replaces the whole of level 0; the size stays, mip levels are not regenerated.
    void update(const void* pixels, GLenum format, GLenum type);
    // Binds to GL_TEXTURE_2D of unit; the active unit stays changed.
    void bind(int unit) const;

    // From image files (texture_load.cpp). load decodes and creates at once, false and untouched
    // when the file does not decode; createFromImage creates from pixels decoded earlier;
    // uploadSliced fills level 0 and the CPU mips in row slices with a flush and a yield after each.
    bool load(const std::filesystem::path& file, const TextureDesc& desc);
    void createFromImage(const ImageData& image, const TextureDesc& desc);
    void uploadSliced(const ImageData& image, const TextureDesc& desc, int rowsPerSlice);

    GLuint id = 0;                     // GL name, 0 until created
    Texture* variant2001 = nullptr;    // the cache's 2001 variant, drawn instead when set; not owned
    std::string name;                  // cache key, empty outside the cache
    int32_t width = 0;                 // level 0 size in pixels
    int32_t height = 0;
    bool hasAlpha = false;             // the source image had an alpha channel
    bool hasMipmaps = false;           // a full mipmap chain is present
    std::filesystem::path path;        // the file the pixels came from
};

// Sets wrap and filters of the texture bound to GL_TEXTURE_2D from desc.
void applyTextureDesc(const TextureDesc& desc);

// A 1x1 opaque white RGBA8 texture, repeating, linear, no mipmaps.
std::unique_ptr<Texture> createWhiteTexture();

}  // namespace vexa::gl
