// Texture creation from image files and decoded images.
#include "gl/image_data.h"
#include "gl/texture.h"

#include <algorithm>

namespace vexa::gl {

bool Texture::load(const std::filesystem::path& file, const TextureDesc& desc) {
    ImageData image;
    if (!image.load(file)) {
        return false;
    }
    // Reached only after a successful decode, so a bad file leaves an existing texture as it was.
    createFromImage(image, desc);
    return true;
}

void Texture::createFromImage(const ImageData& image, const TextureDesc& desc) {
    create(image.width, image.height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.get(), desc);
    // The upload is RGBA whatever the source held, so the format cannot tell whether there was
    // real alpha; the flag carries that.
    hasAlpha = image.hasAlpha;
    path = image.path;
}

void Texture::uploadSliced(const ImageData& image, const TextureDesc& desc, int rowsPerSlice) {
    create(image.width, image.height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, nullptr, desc);
    if (desc.mipmaps) {
        int32_t w = image.width;
        int32_t h = image.height;
        // Storage for the whole chain is defined before any pixels arrive. An 8x2 image gets
        // levels 1 to 3 of 4x1, 2x1 and 1x1; max keeps the shorter side from reaching 0.
        for (int level = 1; w > 1 || h > 1; ++level) {
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
    }
    uploadLevelSliced(rowsPerSlice, 0, image.width, image.height, image.pixels.get());
    if (desc.mipmaps && !image.mips.empty()) {
        int32_t w = image.width;
        int32_t h = image.height;
        // mips[0] belongs to level 1, so the sizes are halved before each upload, in step with the
        // allocation above.
        for (size_t k = 0; k < image.mips.size(); ++k) {
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            uploadLevelSliced(rowsPerSlice, int(k) + 1, w, h, image.mips[k].data());
        }
    } else if (desc.mipmaps) {
        // Generation reads level 0, so it has to follow that level's upload.
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    // create left this false because it was given no pixels.
    hasMipmaps = desc.mipmaps;
    hasAlpha = image.hasAlpha;
    path = image.path;
}

}  // namespace vexa::gl
