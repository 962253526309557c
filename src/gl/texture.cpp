/*
 * Creates, refills, binds and deletes one 2D texture object. create makes the GL name on first use
 * and binds it before calling applyTextureDesc, which acts on whatever texture is bound. update
 * reuses the size that create stored, so create has to come first.
 */
#include "gl/texture.h"

namespace vexa::gl {

// Textures that never got a GL name skip the GL call, so they can be destroyed without a context.
Texture::~Texture() {
    if (id != 0) {
        glDeleteTextures(1, &id);
    }
}

void applyTextureDesc(const TextureDesc& desc) {
    const GLint wrap = desc.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    GLint minFilter = desc.linear ? GL_LINEAR : GL_NEAREST;
    if (desc.mipmaps) {
        minFilter = desc.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, desc.linear ? GL_LINEAR : GL_NEAREST);
}

void Texture::create(int32_t w, int32_t h, GLenum internalFormat, GLenum format, GLenum type, const void* pixels,
                     const TextureDesc& desc) {
    if (id == 0) {
        glGenTextures(1, &id);
    }
    width = w;
    height = h;
    glBindTexture(GL_TEXTURE_2D, id);
    // GL's default alignment of 4 expects padded rows: a tightly packed row of 3 RGB pixels is 9
    // bytes, but would be read as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, format, type, pixels);
    applyTextureDesc(desc);
    // Without pixels the caller supplies the levels itself.
    hasMipmaps = desc.mipmaps && pixels != nullptr;
    if (hasMipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
}

void Texture::update(const void* pixels, GLenum format, GLenum type) {
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, pixels);
}

void Texture::bind(int unit) const {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, id);
}

std::unique_ptr<Texture> createWhiteTexture() {
    static const unsigned char white[4] = {255, 255, 255, 255};
    auto texture = std::make_unique<Texture>();
    texture->create(1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, white, TextureDesc{});
    return texture;
}

}  // namespace vexa::gl
