/*
 * Checks indices and byte ranges of a parsed glTF model and stops at the first fault, leaving its
 * description in error. One Validator holds references to the model and the error text, and its
 * checks return true or end through fail. Byte ranges come down to fits, which compares without
 * letting a sum wrap. Buffer views are fitted into their buffers before accessors are fitted into
 * views, so together the two steps bound an accessor by the data its buffer really holds.
 */
#include "models/gltf_validate.h"

#include "models/gltf_library.h"
#include "models/gltf_references.h"

#include <initializer_list>

namespace vexa::scene {

namespace {

// The bytes of one component; 0 for a type glTF does not have.
size_t componentBytes(int type) {
    // The library gives a negative size for a type it does not know, yet has sizes for int and
    // double, so those two are ruled out by name.
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(type));
    const bool gltf = type != TINYGLTF_COMPONENT_TYPE_INT && type != TINYGLTF_COMPONENT_TYPE_DOUBLE;
    return size > 0 && gltf ? size_t(size) : 0;
}

// count elements of size bytes, stride apart from offset, fit in length bytes (no overflow).
bool fits(size_t offset, size_t stride, size_t count, size_t size, size_t length) {
    // With no elements only the offset must lie within the length, its end included. Returning
    // here also keeps count - 1 below from wrapping.
    if (count == 0) {
        return offset <= length;
    }
    // The offset is tested first, since length - offset would wrap for a larger one.
    if (offset > length || size > length - offset) {
        return false;
    }
    // Needs a stride above zero, which the callers provide. With offset 4, stride 12, size 8 and
    // length 36, (36 - 4 - 8) / 12 = 2, so three elements fit, the last ending at byte 36; with
    // length 35 the quotient is 1 and a third is refused.
    return count - 1 <= (length - offset - size) / stride;
}

struct Validator {
    const tinygltf::Model& gm;
    std::string& error;

    bool fail(const char* what) {
        error = what;
        return false;
    }

    bool textures() {
        for (const tinygltf::Texture& t : gm.textures) {
            if (!optionalIndex(t.sampler, gm.samplers.size())) {
                return fail("a texture names a missing sampler");
            }
            if (!optionalIndex(t.source, gm.images.size())) {
                return fail("a texture names a missing image");
            }
        }
        for (const tinygltf::Image& image : gm.images) {
            if (!optionalIndex(image.bufferView, gm.bufferViews.size())) {
                return fail("an image names a missing buffer view");
            }
        }
        for (const tinygltf::Material& m : gm.materials) {
            for (const int index : {m.pbrMetallicRoughness.baseColorTexture.index,
                                    m.pbrMetallicRoughness.metallicRoughnessTexture.index, m.normalTexture.index,
                                    m.occlusionTexture.index, m.emissiveTexture.index}) {
                if (!optionalIndex(index, gm.textures.size())) {
                    return fail("a material names a missing texture");
                }
            }
        }
        return true;
    }

    bool nodesAndScenes() {
        for (const tinygltf::Node& n : gm.nodes) {
            if (!optionalIndex(n.camera, gm.cameras.size())) {
                return fail("a node names a missing camera");
            }
        }
        return optionalIndex(gm.defaultScene, gm.scenes.size()) || fail("the default scene is missing");
    }

    // The view at index, or null when there is none.
    const tinygltf::BufferView* view(int index) const {
        // optionalIndex lets -1 through, so the sign is tested first; otherwise -1 would become a
        // subscript.
        return index >= 0 && optionalIndex(index, gm.bufferViews.size()) ? &gm.bufferViews[size_t(index)] : nullptr;
    }

    bool bufferViews() {
        for (const tinygltf::BufferView& v : gm.bufferViews) {
            if (v.buffer < 0 || !optionalIndex(v.buffer, gm.buffers.size())) {
                return fail("a buffer view names a missing buffer");
            }
            // Treats the view as byteLength elements of one byte, so an empty view passes even
            // when it starts right at the buffer's end.
            if (!fits(v.byteOffset, 1, v.byteLength, 1, gm.buffers[size_t(v.buffer)].data.size())) {
                return fail("a buffer view reaches past its buffer");
            }
        }
        return true;
    }

    bool sparse(const tinygltf::Accessor& a, size_t elementSize) {
        if (!a.sparse.isSparse) {
            return true;
        }
        if (a.sparse.count < 0 || static_cast<size_t>(a.sparse.count) > a.count) {
            return fail("a sparse accessor has more values than its accessor");
        }
        const size_t count = static_cast<size_t>(a.sparse.count);
        const int indexType = a.sparse.indices.componentType;
        if (indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
            return fail("a sparse accessor's indices are not unsigned integers");
        }
        const tinygltf::BufferView* indices = view(a.sparse.indices.bufferView);
        const tinygltf::BufferView* values = view(a.sparse.values.bufferView);
        if (!indices || !values) {
            return fail("a sparse accessor names a missing buffer view");
        }
        // Sparse indices and values are measured as tightly packed: the stride equals the element
        // size, and the view's own byteStride is not consulted.
        const size_t indexSize = componentBytes(indexType);
        if (a.sparse.indices.byteOffset < 0 ||
            !fits(size_t(a.sparse.indices.byteOffset), indexSize, count, indexSize, indices->byteLength)) {
            return fail("a sparse accessor's indices reach past their buffer view");
        }
        if (a.sparse.values.byteOffset < 0 ||
            !fits(size_t(a.sparse.values.byteOffset), elementSize, count, elementSize, values->byteLength)) {
            return fail("a sparse accessor's values reach past their buffer view");
        }
        return true;
    }

    bool accessors() {
        for (const tinygltf::Accessor& a : gm.accessors) {
            const size_t size = componentBytes(a.componentType);
            const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
            // Refusing these here keeps elementSize at 1 or more, which fits relies on when it
            // divides by the stride.
            if (size == 0 || components <= 0) {
                return fail("an accessor has an unknown component type or element type");
            }
            const size_t elementSize = size * size_t(components);
            // Without a view the accessor is zeros (then its sparse values): nothing to fit.
            if (a.bufferView >= 0) {
                const tinygltf::BufferView* v = view(a.bufferView);
                if (!v) {
                    return fail("an accessor names a missing buffer view");
                }
                // A byteStride of 0 means tightly packed. Ten float VEC3 elements then need 10 x
                // 12 = 120 bytes, while a stride of 32 needs 9 x 32 + 12 = 300, as no gap is
                // needed after the last.
                const size_t stride = v->byteStride != 0 ? v->byteStride : elementSize;
                if (!fits(a.byteOffset, stride, a.count, elementSize, v->byteLength)) {
                    return fail("an accessor reaches past its buffer view");
                }
            }
            if (!sparse(a, elementSize)) {
                return false;
            }
        }
        return true;
    }
};

}  // namespace

bool validateGltf(const tinygltf::Model& gm, std::string& error) {
    Validator check{gm, error};
    return check.bufferViews() && check.accessors() && check.textures() && check.nodesAndScenes();
}

}  // namespace vexa::scene
