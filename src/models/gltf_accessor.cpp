/*
 * Turns the accessors of a parsed model into floats or 32-bit unsigned integers. Each reader has a
 * quick road that copies or widens bytes straight from the buffer when their stored form allows
 * it. Everything else goes through readComponents, which unpacks normalised, sparse and viewless
 * accessors by way of double. Both roads get their pointers from viewBytes and checkRange, so a
 * bad index or range ends in a ModelError before the bytes are read.
 */
#include "models/gltf_accessor.h"

#include "models/gltf_library.h"

#include <algorithm>
#include <cstring>

namespace vexa::scene {

namespace {

// Accessors without a buffer view are zeros of any count; this bounds what such a file can
// make the loader allocate.
constexpr size_t kMaxViewlessCount = size_t(1) << 24;

// Size in bytes; 0 marks a type that cannot be read, which readComponents turns into an error both
// for the elements and for sparse indices.
int componentSize(int type) {
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
    }
}

// One component at p as a double: the raw integer, or the float; normalised on request.
double readComponent(const unsigned char* p, int type, bool normalized) {
    // The wider types are copied out with memcpy because p need not be aligned for them. A double
    // holds each 32-bit integer and each float exactly, so one return type serves values and
    // sparse indices alike.
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const int8_t v = static_cast<int8_t>(p[0]);
        // The signed types reach one step further below zero than above: -128 / 127 is about
        // -1.008 and is raised to -1. The 16-bit case does the same for -32768.
        return normalized ? std::max(double(v) / 127.0, -1.0) : double(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? double(p[0]) / 255.0 : double(p[0]);
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? std::max(double(v) / 32767.0, -1.0) : double(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? double(v) / 65535.0 : double(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return normalized ? double(v) / 4294967295.0 : double(v);
    }
    // Stands for float: readComponents has already refused the types whose componentSize is 0. The
    // normalized flag has no effect on floats.
    default: {
        float v;
        std::memcpy(&v, p, 4);
        return double(v);
    }
    }
}

// The bytes of a view, checked against its buffer.
const unsigned char* viewBytes(const tinygltf::Model& gm, int viewIndex, size_t& length, size_t& stride) {
    if (viewIndex < 0 || viewIndex >= static_cast<int>(gm.bufferViews.size())) {
        throw ModelError("an accessor's buffer view is out of range");
    }
    const tinygltf::BufferView& view = gm.bufferViews[static_cast<size_t>(viewIndex)];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(gm.buffers.size())) {
        throw ModelError("a buffer view's buffer is out of range");
    }
    const std::vector<unsigned char>& data = gm.buffers[static_cast<size_t>(view.buffer)].data;
    // The length is compared with what is left after the offset, since offset plus length could
    // wrap around. With a buffer of 100 bytes and an offset of 90, a length of 20 exceeds the 10
    // left and throws.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) {
        throw ModelError("a buffer view reaches past its buffer");
    }
    length = view.byteLength;
    // May be 0, meaning tightly packed; elementBytes replaces it with the element size.
    stride = view.byteStride;
    return data.data() + view.byteOffset;
}

// Checks that count elements of elementSize bytes at offset with stride fit in length.
void checkRange(size_t offset, size_t stride, size_t count, size_t elementSize, size_t length) {
    // Zero elements pass whatever the offset; returning here also keeps count - 1 below from
    // wrapping.
    if (count == 0) {
        return;
    }
    if (offset > length || elementSize > length - offset) {
        throw ModelError("an accessor reaches past its buffer view");
    }
    // The bytes over which the starts of the later elements may spread. With length 100, offset 4,
    // elements of 12 bytes and stride 16, room is 84 and 84 / 16 is 5, so six elements fit: the
    // sixth covers bytes 84 to 95. The last element needs only its own size, not a whole stride,
    // and dividing avoids a product that could overflow.
    const size_t room = length - offset - elementSize;
    if (stride != 0 && count - 1 > room / stride) {
        throw ModelError("an accessor reaches past its buffer view");
    }
}

// Throws on a bad index, -1 included, while accessorComponents and accessorCount answer 0. The
// reference points into gm and lasts only as long as its accessors do.
const tinygltf::Accessor& accessorAt(const tinygltf::Model& gm, int index) {
    if (index < 0 || index >= static_cast<int>(gm.accessors.size())) {
        throw ModelError("an accessor index is out of range");
    }
    return gm.accessors[static_cast<size_t>(index)];
}

// The first element of an accessor with a buffer view, its whole range checked; stride is the
// view's, or the element size for tightly packed data.
const unsigned char* elementBytes(const tinygltf::Model& gm, const tinygltf::Accessor& a, size_t elementSize,
                                  size_t& stride) {
    size_t length = 0;
    const unsigned char* bytes = viewBytes(gm, a.bufferView, length, stride);
    if (stride == 0) {
        stride = elementSize;
    }
    // Must come before callers size their output from a.count: once it passes, the view's length
    // bounds the count. The pointer returned leads into the model's own buffer, nothing is copied.
    checkRange(a.byteOffset, stride, a.count, elementSize, length);
    return bytes + a.byteOffset;
}

// Plain floats in a view, the common case, copied without conversion.
bool plainFloats(const tinygltf::Accessor& a) {
    // Sparse accessors are excluded because their substitutes lie in other views. The normalized
    // flag is not looked at, as it changes nothing for floats.
    return a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && a.bufferView >= 0 && !a.sparse.isSparse &&
           tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)) > 0;
}

// Element by element, with a size the compiler knows: each copy is then a move or two, not a
// library call.
template <size_t Size>
void copyStrided(unsigned char* dest, size_t destStride, const unsigned char* src, size_t srcStride, size_t count) {
    for (size_t e = 0; e < count; ++e) {
        std::memcpy(dest + e * destStride, src + e * srcStride, Size);
    }
}

// Copies count elements of elementSize bytes between two strided arrays; one copy when both are packed.
void copyElements(unsigned char* dest, size_t destStride, const unsigned char* src, size_t srcStride, size_t count,
                  size_t elementSize) {
    // An empty vector's data pointer may be null, which memcpy must not be given even for zero
    // bytes.
    if (count == 0) {
        return;
    }
    if (destStride == elementSize && srcStride == elementSize) {
        std::memcpy(dest, src, count * elementSize);
        return;
    }
    // Positions and normals (12 bytes), texture coordinates (8) and colours (16) into vertices.
    switch (elementSize) {
    case 8: copyStrided<8>(dest, destStride, src, srcStride, count); return;
    case 12: copyStrided<12>(dest, destStride, src, srcStride, count); return;
    case 16: copyStrided<16>(dest, destStride, src, srcStride, count); return;
    default: break;
    }
    // The remaining sizes, such as 4 for a scalar or 64 for a 4x4 float matrix, take the size at
    // run time.
    for (size_t e = 0; e < count; ++e) {
        std::memcpy(dest + e * destStride, src + e * srcStride, elementSize);
    }
}

// count unsigned integers of size bytes each, packed, widened to 32 bits.
void widen(const unsigned char* p, int size, size_t count, uint32_t* out) {
    // size is 1, 2 or 4 here, as readAccessorUints calls this for unsigned types only. Four-byte
    // values already have the output's form, so a plain copy does.
    if (size == 4) {
        std::memcpy(out, p, count * 4);
    } else if (size == 2) {
        for (size_t i = 0; i < count; ++i) {
            uint16_t v;
            std::memcpy(&v, p + i * 2, 2);
            out[i] = v;
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            out[i] = p[i];
        }
    }
}

// Every component of the accessor as doubles, sparse substitutions applied.
std::vector<double> readComponents(const tinygltf::Model& gm, int index) {
    const tinygltf::Accessor& a = accessorAt(gm, index);
    const int size = componentSize(a.componentType);
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    // The library answers with a negative count for an element type it does not know, so this must
    // precede the casts to size_t.
    if (size == 0 || components <= 0) {
        throw ModelError("an accessor has an unknown component type or element type");
    }
    const size_t elementSize = size_t(size) * size_t(components);
    std::vector<double> out;
    if (a.bufferView >= 0) {
        size_t stride = 0;
        const unsigned char* bytes = elementBytes(gm, a, elementSize, stride);
        // Allocated only after elementBytes has accepted the count.
        out.resize(a.count * size_t(components));
        for (size_t e = 0; e < a.count; ++e) {
            const unsigned char* p = bytes + e * stride;
            for (int c = 0; c < components; ++c) {
                out[e * size_t(components) + size_t(c)] = readComponent(p + size_t(c) * size_t(size), a.componentType,
                                                                        a.normalized);
            }
        }
    } else {
        if (a.count > kMaxViewlessCount) {
            throw ModelError("an accessor without data is too large");
        }
        out.assign(a.count * size_t(components), 0.0);
    }
    // Substitutions go on top of the view's values, or of the zeros when there is no view. Each
    // one replaces a whole element, and if an index occurs twice the later entry wins.
    if (a.sparse.isSparse && a.sparse.count > 0) {
        const size_t sparseCount = static_cast<size_t>(a.sparse.count);
        const int indexSize = componentSize(a.sparse.indices.componentType);
        // Indices must be of an unsigned type. The offsets are tested for negatives before the
        // casts to size_t below, where -4 would become a huge number.
        if (indexSize == 0 || a.sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
            a.sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_BYTE ||
            a.sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_SHORT || a.sparse.indices.byteOffset < 0 ||
            a.sparse.values.byteOffset < 0) {
            throw ModelError("a sparse accessor is malformed");
        }
        size_t indexLength = 0, indexStride = 0, valueLength = 0, valueStride = 0;
        const unsigned char* indexBytes = viewBytes(gm, a.sparse.indices.bufferView, indexLength, indexStride);
        const unsigned char* valueBytes = viewBytes(gm, a.sparse.values.bufferView, valueLength, valueStride);
        // Both arrays are read as tightly packed: the element's own size serves as stride, here
        // and in the loop, and the strides viewBytes reports are not applied.
        checkRange(size_t(a.sparse.indices.byteOffset), size_t(indexSize), sparseCount, size_t(indexSize), indexLength);
        checkRange(size_t(a.sparse.values.byteOffset), elementSize, sparseCount, elementSize, valueLength);
        for (size_t s = 0; s < sparseCount; ++s) {
            const double target = readComponent(indexBytes + a.sparse.indices.byteOffset + s * size_t(indexSize),
                                                a.sparse.indices.componentType, false);
            // Tested before it is used to write into out: with a count of 10, index 9 passes and
            // 10 throws.
            if (target >= double(a.count)) {
                throw ModelError("a sparse accessor's index is out of range");
            }
            const size_t e = static_cast<size_t>(target);
            const unsigned char* p = valueBytes + a.sparse.values.byteOffset + s * elementSize;
            for (int c = 0; c < components; ++c) {
                // The substitutes share the accessor's component type and normalisation, so they
                // are decoded just as the base values are.
                out[e * size_t(components) + size_t(c)] = readComponent(p + size_t(c) * size_t(size), a.componentType,
                                                                        a.normalized);
            }
        }
    }
    return out;
}

}  // namespace

// An index outside the model gives 0 instead of throwing, so -1 may be passed for an absent
// attribute.
int accessorComponents(const tinygltf::Model& gm, int accessor) {
    if (accessor < 0 || accessor >= static_cast<int>(gm.accessors.size())) {
        return 0;
    }
    return tinygltf::GetNumComponentsInType(static_cast<uint32_t>(gm.accessors[size_t(accessor)].type));
}

// The count as the file states it, not yet compared with any view; the readers do that.
size_t accessorCount(const tinygltf::Model& gm, int accessor) {
    if (accessor < 0 || accessor >= static_cast<int>(gm.accessors.size())) {
        return 0;
    }
    return gm.accessors[size_t(accessor)].count;
}

std::vector<float> readAccessorFloats(const tinygltf::Model& gm, int accessor) {
    const tinygltf::Accessor& a = accessorAt(gm, accessor);
    if (plainFloats(a)) {
        const size_t components = size_t(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)));
        const size_t elementSize = 4 * components;
        size_t stride = 0;
        const unsigned char* bytes = elementBytes(gm, a, elementSize, stride);
        std::vector<float> out(a.count * components);
        copyElements(reinterpret_cast<unsigned char*>(out.data()), elementSize, bytes, stride, a.count, elementSize);
        return out;
    }
    // Narrowing to float rounds: integers above 16777216 are not all held exactly.
    const std::vector<double> raw = readComponents(gm, accessor);
    return std::vector<float>(raw.begin(), raw.end());
}

// With three floats per element and a destStride of 32, element 2 goes to bytes 64 to 75 and the
// other 20 bytes of its record stay as they are. All checks come before the first write, so dest
// is unchanged when ModelError is thrown.
void readAccessorFloatsInto(const tinygltf::Model& gm, int accessor, float* dest, size_t destStride) {
    const tinygltf::Accessor& a = accessorAt(gm, accessor);
    // The floor of 0 keeps a negative answer for an unknown type from becoming a huge size. Such
    // an accessor is not plain, so it goes on to readAccessorFloats, which throws.
    const size_t components = size_t(std::max(0, tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type))));
    const size_t elementSize = 4 * components;
    unsigned char* out = reinterpret_cast<unsigned char*>(dest);
    if (plainFloats(a)) {
        size_t stride = 0;
        const unsigned char* bytes = elementBytes(gm, a, elementSize, stride);
        copyElements(out, destStride, bytes, stride, a.count, elementSize);
        return;
    }
    // Unpacked into a packed array first, then spread over the records. Its size divided by the
    // components gives back the element count.
    const std::vector<float> values = readAccessorFloats(gm, accessor);
    copyElements(out, destStride, reinterpret_cast<const unsigned char*>(values.data()), elementSize,
                 values.size() / std::max<size_t>(components, 1), elementSize);
}

std::vector<uint32_t> readAccessorUints(const tinygltf::Model& gm, int accessor) {
    // Unsigned integers in a view, the indices' and joints' usual form, are widened directly.
    const tinygltf::Accessor& a = accessorAt(gm, accessor);
    const int size = componentSize(a.componentType);
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    const bool unsignedType = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                              a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
                              a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    // Normalised integers must take the slow road, as they stand for fractions: a byte of 200
    // becomes about 0.78 and is cut to 0, and only 255 gives 1.
    if (unsignedType && !a.normalized && a.bufferView >= 0 && !a.sparse.isSparse && components > 0) {
        const size_t count = a.count * size_t(components);
        size_t stride = 0;
        const unsigned char* bytes = elementBytes(gm, a, size_t(size) * size_t(components), stride);
        std::vector<uint32_t> out(count);
        // Packed data is one run. Otherwise each element is a short run of its own: with four
        // bytes per element and a stride of 20, element 3 is read from byte 60 and fills out[12]
        // to out[15].
        if (stride == size_t(size) * size_t(components)) {
            widen(bytes, size, count, out.data());
        } else {
            for (size_t e = 0; e < a.count; ++e) {
                widen(bytes + e * stride, size, size_t(components), &out[e * size_t(components)]);
            }
        }
        return out;
    }
    const std::vector<double> raw = readComponents(gm, accessor);
    std::vector<uint32_t> out(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const double v = raw[i];
        // Casting a double outside the target's range is undefined, so such values become 0, as
        // does NaN, which fails both comparisons. 3.9 gives 3, -1 gives 0.
        out[i] = (v > 0.0 && v < 4294967296.0) ? static_cast<uint32_t>(v) : 0u;
    }
    return out;
}

}  // namespace vexa::scene
