// Model::parse: one glTF file into the model records and the CPU-side staging, mirrored into
// the game's left-handed frame.
#include "models/model_data.h"
#include "core/base/env_switch.h"

#include "core/base/log.h"
#include "models/glb_container.h"
#include "models/gltf_accessor.h"
#include "models/gltf_convert.h"
#include "models/gltf_library.h"
#include "models/gltf_references.h"
#include "models/gltf_validate.h"
#include "models/model_json.h"
#include "models/model_material.h"
#include "platform/file_read.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace vexa::scene {

namespace {

using nlohmann::json;

bool traceBodyLow() {
    static EnvSwitch on("VEXA_TRACE_BODYLOW");
    return on.set();
}

// The parser decodes no images: every image is accepted as it is and never used.
bool ignoreImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                 void*) {
    return true;
}

// As std::min and std::max per component, written out so that the loops over vertices keep it
// inline.
inline void grow(Vec3& lo, Vec3& hi, const Vec3& p) {
    lo.x = p.x < lo.x ? p.x : lo.x;
    lo.y = p.y < lo.y ? p.y : lo.y;
    lo.z = p.z < lo.z ? p.z : lo.z;
    hi.x = hi.x < p.x ? p.x : hi.x;
    hi.y = hi.y < p.y ? p.y : hi.y;
    hi.z = hi.z < p.z ? p.z : hi.z;
}

uint8_t colorByte(float c) {
    return static_cast<uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The accessors of the attributes the game reads, -1 for an absent one. Found in one pass over
// the primitive's attributes: a lookup by name would make a string of the name each time.
struct AttributeAccessors {
    int position = -1;
    int normal = -1;
    int texcoord = -1;
    int color = -1;
    int joints = -1;
    int weights = -1;
    int corrective = -1;
    int wind = -1;
};

AttributeAccessors findAttributes(const tinygltf::Primitive& p) {
    AttributeAccessors found;
    for (const auto& [name, accessor] : p.attributes) {
        if (name == "POSITION") {
            found.position = accessor;
        } else if (name == "NORMAL") {
            found.normal = accessor;
        } else if (name == "TEXCOORD_0") {
            found.texcoord = accessor;
        } else if (name == "COLOR_0") {
            found.color = accessor;
        } else if (name == "JOINTS_0") {
            found.joints = accessor;
        } else if (name == "WEIGHTS_0") {
            found.weights = accessor;
        } else if (name == "_COR") {
            found.corrective = accessor;
        } else if (name == "_WIND") {
            found.wind = accessor;
        }
    }
    return found;
}

// The attribute's accessor when the primitive has it with n elements and the wanted element
// type; -1 when absent or of another count or type.
int attribute(const tinygltf::Model& gm, int accessor, size_t n, std::initializer_list<int> types) {
    if (accessor < 0 || accessorCount(gm, accessor) != n) {
        return -1;
    }
    const int components = accessorComponents(gm, accessor);
    return std::find(types.begin(), types.end(), components) != types.end() ? accessor : -1;
}

// A weight byte as the fraction the skin sample reads, k / 255 for every byte k.
struct ByteFractions {
    float value[256];
    ByteFractions() {
        for (int k = 0; k < 256; ++k) {
            value[k] = float(k) / 255.0f;
        }
    }
};

// The packed bytes of one vertex's four joints and weights. A part's vertices carry a few dozen
// distinct sets of joints and weights, each met many times and not always one after another, so
// the packings made so far are kept in a small table found by a hash of the input's bits. The
// packing is a function of those bits, so a set met again is the same packing.
class WeightPacker {
public:
    void pack(const uint32_t joints[4], const float weights[4], Vertex& v) {
        uint32_t input[8];
        std::memcpy(input, joints, 4 * sizeof(uint32_t));
        std::memcpy(input + 4, weights, 4 * sizeof(float));
        // The words are folded side by side and mixed once: a chain of one multiply per word
        // would hold each vertex up for its whole length.
        const uint32_t jointWord = joints[0] ^ (joints[1] << 8) ^ (joints[2] << 16) ^ (joints[3] << 24);
        const uint32_t weightWord = (input[4] ^ rotate(input[5], 7)) ^ (rotate(input[6], 14) ^ rotate(input[7], 21));
        uint32_t hash = (jointWord ^ weightWord) * 0x85EBCA6Bu;
        Entry& entry = entries[(hash ^ (hash >> 15)) & (kEntries - 1)];
        // One test for the eight words: a test per word would be mispredicted at every change.
        uint32_t differs = entry.valid ? 0u : 1u;
        for (int k = 0; k < 8; ++k) {
            differs |= input[k] ^ entry.input[k];
        }
        if (differs != 0) {
            std::copy(input, input + 8, entry.input);
            packSkinWeights(joints, weights, entry.jointBytes, entry.weightBytes, entry.dominant);
            entry.valid = true;
        }
        std::copy(entry.jointBytes, entry.jointBytes + 4, v.joints);
        std::copy(entry.weightBytes, entry.weightBytes + 4, v.weights);
        v.joint = entry.dominant;
    }

private:
    static uint32_t rotate(uint32_t x, int bits) { return (x << bits) | (x >> (32 - bits)); }

    struct Entry {
        uint32_t input[8];  // the joints, then the weights' bits
        uint8_t jointBytes[4];
        uint8_t weightBytes[4];
        uint32_t dominant;
        bool valid;
    };
    static constexpr size_t kEntries = 64;
    // Zeroed, so that pack's comparison never reads an unset word of an entry not yet valid.
    Entry entries[kEntries] = {};
};

// How many vertices of a primitive carry each dominant joint: an array for the joints a vertex's
// bytes can name, a map for the larger indices only odd files hold.
class DominantCounts {
public:
    void add(uint32_t joint) {
        if (joint < small.size()) {
            small[joint] += 1;
        } else {
            large[joint] += 1;
        }
    }

    // The joint carried by the most vertices; equal counts keep the lower joint. -1 for none.
    int32_t mostCommon() const {
        int32_t best = -1;
        size_t bestCount = 0;
        for (size_t joint = 0; joint < small.size(); ++joint) {
            if (small[joint] > bestCount) {
                bestCount = small[joint];
                best = static_cast<int32_t>(joint);
            }
        }
        for (const auto& [joint, count] : large) {
            if (count > bestCount) {
                bestCount = count;
                best = static_cast<int32_t>(joint);
            }
        }
        return best;
    }

private:
    std::array<size_t, 256> small{};
    std::map<uint32_t, size_t> large;
};

// Everything the file gives, read into fresh records so that a failure leaves the caller's
// model and staging as they were.
class Reader {
public:
    // folder: the parent folder of the model's file.
    Reader(const tinygltf::Model& gm_, const std::filesystem::path& path, const std::filesystem::path& parent)
        : gm(gm_) {
        model.name = path.stem().string();
        folder = parent.filename().string();
    }

    void read() {
        reserveSkinPoints();
        readMaterials();
        for (size_t m = 0; m < gm.meshes.size(); ++m) {
            readMesh(static_cast<int>(m));
        }
        readNodes();
        readSkins();
        buildJointBoxes();
        buildSkinSample();
        readAnimations();
        computeBounds();
    }

    Model model;
    ModelStaging staging;

private:
    void readMaterials() {
        model.materials.reserve(gm.materials.size());
        staging.textureNames.reserve(gm.materials.size());
        for (const tinygltf::Material& source : gm.materials) {
            auto material = std::make_unique<Material>();
            std::string texture;
            readModelMaterial(source, *material, texture);
            model.materials.push_back(std::move(material));
            staging.textureNames.push_back(texture);
        }
    }

    // One allocation for the skinned vertices of every primitive.
    void reserveSkinPoints() {
        size_t skinned = 0;
        for (const tinygltf::Mesh& mesh : gm.meshes) {
            for (const tinygltf::Primitive& p : mesh.primitives) {
                const AttributeAccessors found = findAttributes(p);
                if (found.position >= 0 && found.joints >= 0) {
                    skinned += accessorCount(gm, found.position);
                }
            }
        }
        dominantJoints.reserve(skinned);
        skinPoints.reserve(skinned);
    }

    void readMesh(int m) {
        const tinygltf::Mesh& source = gm.meshes[size_t(m)];
        Mesh mesh;
        mesh.name = source.name;
        mesh.transparent = readExtras(source.extras, source.extras_json_string, [](const auto& x) {
            // A mesh not opaque is transparent whatever its name says; the name is read only then.
            const auto& legacy = member(x, "legacy");
            return isObject(legacy) &&
                   (!boolOr(legacy, "opaque", true) || boolOr(legacy, "transparentByName", false));
        });
        for (size_t j = 0; j < source.primitives.size(); ++j) {
            readPrimitive(m, static_cast<int>(j), source.primitives[j], mesh);
        }
        model.meshes.push_back(std::move(mesh));
    }

    void readPrimitive(int m, int j, const tinygltf::Primitive& p, Mesh& mesh) {
        const AttributeAccessors found = findAttributes(p);
        const int position = found.position;
        if (position < 0 || p.indices < 0 || accessorComponents(gm, position) != 3) {
            return;
        }
        const size_t n = accessorCount(gm, position);
        const int normal = attribute(gm, found.normal, n, {3});
        const int texcoord = attribute(gm, found.texcoord, n, {2});
        const int color = attribute(gm, found.color, n, {3, 4});
        const int joints = attribute(gm, found.joints, n, {4});
        const int weights = attribute(gm, found.weights, n, {4});
        const int corrective = attribute(gm, found.corrective, n, {4});
        const int wind = attribute(gm, found.wind, n, {4});
        if (accessorComponents(gm, p.indices) != 1) {
            return;
        }

        std::vector<uint32_t> indices = readAccessorUints(gm, p.indices);
        for (uint32_t index : indices) {
            if (index >= n) {
                logWarn("model {}: primitive {} of mesh {} skipped: index {} past its {} vertices", model.name, j,
                        m, index, n);
                return;
            }
        }
        for (size_t k = 2; k < indices.size(); k += 3) {
            std::swap(indices[k - 1], indices[k]);
        }

        PrimitiveStaging staged;
        staged.mesh = m;
        staged.primitive = static_cast<int32_t>(mesh.primitives.size());
        staged.vertices.resize(n);
        if (n > 0) {
            // Positions, normals and texture coordinates go straight into the vertices.
            Vertex& first = staged.vertices[0];
            readAccessorFloatsInto(gm, position, first.position, sizeof(Vertex));
            if (normal >= 0) {
                readAccessorFloatsInto(gm, normal, first.normal, sizeof(Vertex));
            }
            if (texcoord >= 0) {
                readAccessorFloatsInto(gm, texcoord, first.uv, sizeof(Vertex));
            }
        }
        const std::vector<float> colors = color >= 0 ? readAccessorFloats(gm, color) : std::vector<float>();
        const int colorComponents = color >= 0 ? accessorComponents(gm, color) : 0;
        const std::vector<uint32_t> jointValues = joints >= 0 ? readAccessorUints(gm, joints) : std::vector<uint32_t>();
        const std::vector<float> weightValues = joints >= 0 && weights >= 0 ? readAccessorFloats(gm, weights)
                                                                             : std::vector<float>();

        // One pass per attribute: each loop is short and without branches of its own.
        Primitive prim;
        Vec3 lo{1e30f, 1e30f, 1e30f};
        Vec3 hi{-1e30f, -1e30f, -1e30f};
        for (Vertex& v : staged.vertices) {
            v.position[2] = -v.position[2];  // into the game's left-handed frame, as gltfVec3
            grow(lo, hi, Vec3{v.position[0], v.position[1], v.position[2]});
        }
        if (normal >= 0) {
            for (Vertex& v : staged.vertices) {
                v.normal[2] = -v.normal[2];
            }
        }
        if (color >= 0) {
            for (size_t l = 0; l < n; ++l) {
                Vertex& v = staged.vertices[l];
                const size_t c = l * size_t(colorComponents);
                for (int k = 0; k < 3; ++k) {
                    v.color[k] = colorByte(colors[c + size_t(k)]);
                }
                v.color[3] = colorByte(colorComponents == 4 ? colors[c + 3] : 1.0f);
            }
        }
        if (joints >= 0) {
            prim.mainJoint = readSkinWeights(jointValues, weights >= 0 ? weightValues.data() : nullptr, staged.vertices);
        }
        staged.indices = std::move(indices);

        if (corrective >= 0) {
            const std::vector<float> cor = readAccessorFloats(gm, corrective);
            staged.extra.resize(n);
            for (size_t l = 0; l < n; ++l) {
                staged.extra[l] = {cor[l * 4], cor[l * 4 + 1], -cor[l * 4 + 2], cor[l * 4 + 3]};
            }
        } else if (wind >= 0) {
            const std::vector<float> w = readAccessorFloats(gm, wind);
            staged.extra.resize(n);
            for (size_t l = 0; l < n; ++l) {
                staged.extra[l] = {w[l * 4], w[l * 4 + 1], w[l * 4 + 2], w[l * 4 + 3]};
            }
        }
        if (!p.targets.empty()) {
            readCorrective(p, n, staged, prim);
        }

        prim.key = folder + "/" + model.name + ":" + mesh.name + (j != 0 ? "#" + std::to_string(j) : std::string());
        prim.indexCount = static_cast<uint32_t>(staged.indices.size());
        prim.indices32 = true;
        prim.hasNormals = normal >= 0;
        prim.hasColors = color >= 0;
        prim.hasTexcoords = texcoord >= 0;
        prim.skinned = joints >= 0;
        prim.hasWind = found.corrective < 0 && wind >= 0;
        if (n > 0) {
            prim.boundsMin = lo;
            prim.boundsMax = hi;
            // The mesh's bounds take the primitive's whole: min and max pick, so this is the
            // same as growing them by every vertex.
            mesh.boundsMin = {std::min(mesh.boundsMin.x, lo.x), std::min(mesh.boundsMin.y, lo.y),
                              std::min(mesh.boundsMin.z, lo.z)};
            mesh.boundsMax = {std::max(mesh.boundsMax.x, hi.x), std::max(mesh.boundsMax.y, hi.y),
                              std::max(mesh.boundsMax.z, hi.z)};
        }
        if (staged.corrective.empty()) {
            prim.driverCount = 0;
        }
        prim.material = p.material;
        mesh.primitives.push_back(std::move(prim));
        staging.primitives.push_back(std::move(staged));
    }

    // Packs the joints and weights (1, 0, 0, 0 without weights) into the vertices, and adds each
    // vertex to the joint boxes' and the skin sample's points. Gives the primitive's main joint:
    // the dominant joint most of its vertices carry, -1 without vertices.
    int32_t readSkinWeights(const std::vector<uint32_t>& jointValues, const float* weightValues,
                            std::vector<Vertex>& vertices) {
        static const ByteFractions fractions;
        static const float unweighted[4] = {1, 0, 0, 0};
        DominantCounts dominantCounts;
        WeightPacker packer;
        for (size_t l = 0; l < vertices.size(); ++l) {
            Vertex& v = vertices[l];
            packer.pack(&jointValues[l * 4], weightValues ? weightValues + l * 4 : unweighted, v);
            dominantJoints.push_back(v.joint);
            SkinPoint& point = skinPoints.emplace_back();
            point.position = {v.position[0], v.position[1], v.position[2]};
            for (int k = 0; k < 4; ++k) {
                point.weights[k] = fractions.value[v.weights[k]];
                point.joints[k] = v.joints[k];
            }
            dominantCounts.add(v.joint);
        }
        return dominantCounts.mostCommon();
    }

    void readCorrective(const tinygltf::Primitive& p, size_t n, PrimitiveStaging& staged, Primitive& prim) {
        // Whether the extras name the targets correctives, and whether the two make a pair.
        const std::pair<bool, bool> named = readExtras(p.extras, p.extras_json_string, [](const auto& x) {
            const auto& rc = member(x, "rh_corrective");
            return std::pair<bool, bool>(isObject(rc), isObject(rc) && boolOr(rc, "pair", false));
        });
        if (!named.first) {
            return;
        }
        prim.pairedTargets = named.second;
        std::vector<float> positionDeltas[2];
        std::vector<float> normalDeltas[2];
        const size_t targets = std::min<size_t>(p.targets.size(), 2);
        for (size_t t = 0; t < targets; ++t) {
            for (const auto& [name, index] : p.targets[t]) {
                if (accessorCount(gm, index) != n || accessorComponents(gm, index) != 3) {
                    continue;
                }
                if (name == "POSITION") {
                    positionDeltas[t] = readAccessorFloats(gm, index);
                } else if (name == "NORMAL") {
                    normalDeltas[t] = readAccessorFloats(gm, index);
                }
            }
        }
        if (positionDeltas[0].empty()) {
            return;
        }
        staged.corrective.resize(n);
        auto delta = [](const std::vector<float>& d, size_t l) {
            return d.empty() ? Vec3() : gltfVec3(d[l * 3], d[l * 3 + 1], d[l * 3 + 2]);
        };
        for (size_t l = 0; l < n; ++l) {
            const Vec3 d0 = delta(positionDeltas[0], l);
            const Vec3 d1 = delta(positionDeltas[1], l);
            const Vec3 nd = delta(normalDeltas[0], l) + delta(normalDeltas[1], l);
            const float len0 = d0.length();
            const float len1 = d1.length();
            const float share = len0 + len1 > 1e-9f ? len0 / (len0 + len1) : 1.0f;
            const Vec3 sum = d0 + d1;
            staged.corrective[l] = {sum.x, sum.y, sum.z, share, nd.x, nd.y, nd.z, 0.0f};
        }
        // The drivers are read only for targets that are used, as a file's broken drivers fail the
        // load only then. The read starts afresh each time readExtras runs it.
        readExtras(p.extras, p.extras_json_string, [&prim](const auto& x) {
            prim.driverCount = 0;
            const auto& drivers = member(member(x, "rh_corrective"), "drivers");
            for (size_t k = 0; k < arraySize(drivers) && prim.driverCount < 2; ++k) {
                const auto& d = element(drivers, k);
                if (!isObject(d)) {
                    break;
                }
                CorrectiveDriver& driver = prim.drivers[prim.driverCount];
                driver = CorrectiveDriver();
                driver.joint = intOr(d, "joint", -1);
                driver.parent = intOr(d, "parent", -1);
                driver.dir = jsonVec3Mirrored(d, "dir");
                driver.out = jsonVec3Mirrored(d, "out");
                const auto& deg = member(d, "deg");
                if (arraySize(deg) == 2 && isNumber(element(deg, 0)) && isNumber(element(deg, 1))) {
                    driver.degrees[0] = jsonNumber(element(deg, 0));
                    driver.degrees[1] = jsonNumber(element(deg, 1));
                }
                prim.driverCount += 1;
            }
            return 0;
        });
    }

    void readNodes() {
        model.nodes.resize(gm.nodes.size());
        for (size_t i = 0; i < gm.nodes.size(); ++i) {
            for (int child : gm.nodes[i].children) {
                model.nodes[size_t(child)].parent = static_cast<int32_t>(i);
            }
        }
        for (size_t i = 0; i < gm.nodes.size(); ++i) {
            const tinygltf::Node& source = gm.nodes[i];
            Node& node = model.nodes[i];
            node.name = source.name;
            node.children.assign(source.children.begin(), source.children.end());
            if (source.matrix.size() == 16) {
                float m[16];
                for (int k = 0; k < 16; ++k) {
                    m[k] = static_cast<float>(source.matrix[size_t(k)]);
                }
                node.hasMatrix = true;
                node.matrix = gltfMatrix(m);
            }
            if (source.translation.size() == 3) {
                node.translation = gltfVec3(float(source.translation[0]), float(source.translation[1]),
                                            float(source.translation[2]));
            }
            if (source.rotation.size() == 4) {
                node.rotation = gltfQuat(float(source.rotation[0]), float(source.rotation[1]),
                                         float(source.rotation[2]), float(source.rotation[3]));
            }
            if (source.scale.size() == 3) {
                node.scale = {float(source.scale[0]), float(source.scale[1]), float(source.scale[2])};
            }
            node.mesh = source.mesh;
            node.skin = source.skin;
            readNodeExtras(source, node);
            if (node.parent == -1) {
                model.roots.push_back(static_cast<int32_t>(i));
            }
        }
    }

    // A node's extras: kept as text when they hold anything, and their "holdOffset" (16 numbers
    // in glTF's order) when it is given.
    static void readNodeExtras(const tinygltf::Node& source, Node& node) {
        struct Extras {
            bool any = false;
            bool hasHoldOffset = false;
            float holdOffset[16] = {};
        };
        const Extras extras = readExtras(source.extras, source.extras_json_string, [](const auto& x) {
            Extras read;
            read.any = hasMembers(x);
            const auto& hold = member(x, "holdOffset");
            if (arraySize(hold) == 16) {
                for (size_t k = 0; k < 16; ++k) {
                    read.holdOffset[k] = jsonNumber(element(hold, k));
                }
                read.hasHoldOffset = true;
            }
            return read;
        });
        if (extras.any) {
            // The library's text is the compact dump of this same object (sorted keys, no
            // spaces), the form the node keeps: no second dump.
            node.extras = source.extras_json_string;
        }
        if (extras.hasHoldOffset) {
            node.holdOffset = gltfMatrix(extras.holdOffset);
            node.hasHoldOffset = true;
        }
    }

    void readSkins() {
        for (const tinygltf::Skin& source : gm.skins) {
            Skin skin;
            skin.joints.assign(source.joints.begin(), source.joints.end());
            skin.inverseBind.assign(skin.joints.size(), Mat4());
            if (source.inverseBindMatrices >= 0) {
                if (accessorComponents(gm, source.inverseBindMatrices) != 16 ||
                    accessorCount(gm, source.inverseBindMatrices) < skin.joints.size()) {
                    throw ModelError("a skin's inverse bind matrices do not match its joints");
                }
                const std::vector<float> m = readAccessorFloats(gm, source.inverseBindMatrices);
                for (size_t k = 0; k < skin.joints.size(); ++k) {
                    skin.inverseBind[k] = gltfMatrix(&m[k * 16]);
                }
            }
            model.skins.push_back(std::move(skin));
        }
    }

    void buildJointBoxes() {
        if (model.skins.empty()) {
            return;
        }
        const Skin& skin = model.skins[0];
        std::vector<bool> seen(skin.joints.size(), false);
        std::vector<Vec3> lo(skin.joints.size());
        std::vector<Vec3> hi(skin.joints.size());
        for (size_t i = 0; i < skinPoints.size(); ++i) {
            const uint32_t joint = dominantJoints[i];
            if (joint >= skin.joints.size()) {
                continue;
            }
            const Vec3 q = skin.inverseBind[joint].transformPoint(skinPoints[i].position);
            if (!seen[joint]) {
                seen[joint] = true;
                lo[joint] = hi[joint] = q;
            } else {
                grow(lo[joint], hi[joint], q);
            }
        }
        for (size_t k = 0; k < skin.joints.size(); ++k) {
            if (seen[k]) {
                model.jointBoxes.push_back({static_cast<int32_t>(k), skin.joints[k], lo[k], hi[k]});
            }
        }
        dominantJoints.clear();
    }

    void buildSkinSample() {
        if (model.skins.empty() || skinPoints.empty()) {
            return;
        }
        if (traceBodyLow()) {
            model.buildSkinSample(skinPoints, true);
            return;
        }
        const int root = model.findBipedRoot();
        if (root < 0) {
            return;
        }
        const tinygltf::Node& source = gm.nodes[size_t(root)];
        if (readExtras(source.extras, source.extras_json_string,
                       [](const auto& x) { return boolOr(x, "heightFromClip", false); })) {
            model.buildSkinSample(skinPoints, false);
        }
    }

    void readAnimations() {
        for (const tinygltf::Animation& source : gm.animations) {
            Animation anim;
            anim.name = source.name;
            anim.keyFramesPerSecond = readExtras(source.extras, source.extras_json_string,
                                                 [](const auto& x) { return numberOr(x, "keyFramesPerSecond", 0.0f); });
            for (const tinygltf::AnimationChannel& c : source.channels) {
                if (c.target_node < 0) {
                    continue;
                }
                const tinygltf::AnimationSampler& s = source.samplers[size_t(c.sampler)];
                Channel channel;
                channel.node = c.target_node;
                int components = 0;
                if (c.target_path == "translation") {
                    channel.path = 0;
                    components = 3;
                } else if (c.target_path == "rotation") {
                    channel.path = 1;
                    components = 4;
                } else if (c.target_path == "scale") {
                    channel.path = 2;
                    components = 3;
                } else {
                    continue;  // morph weights
                }
                if (accessorComponents(gm, s.input) != 1 || accessorComponents(gm, s.output) != components) {
                    continue;
                }
                channel.times = readAccessorFloats(gm, s.input);
                readKeyValues(s.output, channel);
                if (!channel.times.empty()) {
                    anim.duration = std::max(anim.duration, channel.times.back());
                }
                anim.channels.push_back(std::move(channel));
            }
            model.animations.push_back(std::move(anim));
        }
    }

    // A channel's key values: three floats a key read straight into its vectors (a translation
    // then mirrored as gltfVec3 does), four a rotation through gltfQuat. Keys without a view
    // (zeros of any count) go through readAccessorFloats, which bounds their count first.
    void readKeyValues(int accessor, Channel& channel) {
        static_assert(sizeof(Vec3) == 3 * sizeof(float), "a Vec3 is three floats");
        if (channel.path == 1 || gm.accessors[size_t(accessor)].bufferView < 0) {
            const std::vector<float> out = readAccessorFloats(gm, accessor);
            const size_t components = channel.path == 1 ? 4 : 3;
            const size_t keys = out.size() / components;
            (channel.path == 1 ? channel.quatValues.reserve(keys) : channel.vec3Values.reserve(keys));
            for (size_t k = 0; k < keys; ++k) {
                const float* v = &out[k * components];
                if (channel.path == 0) {
                    channel.vec3Values.push_back(gltfVec3(v[0], v[1], v[2]));
                } else if (channel.path == 1) {
                    channel.quatValues.push_back(gltfQuat(v[0], v[1], v[2], v[3]));
                } else {
                    channel.vec3Values.push_back({v[0], v[1], v[2]});
                }
            }
            return;
        }
        channel.vec3Values.resize(accessorCount(gm, accessor));
        if (!channel.vec3Values.empty()) {
            readAccessorFloatsInto(gm, accessor, &channel.vec3Values[0].x, sizeof(Vec3));
        }
        if (channel.path == 0) {
            for (Vec3& v : channel.vec3Values) {
                v.z = -v.z;
            }
        }
    }

    void computeBounds() {
        Pose pose = model.restPose();
        model.worldMatrices(pose, Mat4());
        for (size_t k = 0; k < model.nodes.size(); ++k) {
            const int meshIndex = model.nodes[k].mesh;
            if (meshIndex < 0) {
                continue;
            }
            const Mesh& mesh = model.meshes[size_t(meshIndex)];
            if (mesh.boundsMin.x > mesh.boundsMax.x) {
                continue;
            }
            const bool skinned = !mesh.primitives.empty() && mesh.primitives[0].skinned;
            for (int corner = 0; corner < 8; ++corner) {
                const Vec3 p{(corner & 1) ? mesh.boundsMax.x : mesh.boundsMin.x,
                             (corner & 2) ? mesh.boundsMax.y : mesh.boundsMin.y,
                             (corner & 4) ? mesh.boundsMax.z : mesh.boundsMin.z};
                grow(model.boundsMin, model.boundsMax, skinned ? p : pose.world[k].transformPoint(p));
            }
        }
    }

    const tinygltf::Model& gm;
    std::string folder;                  // the model file's folder name, for the primitive keys
    std::vector<uint32_t> dominantJoints;  // per skinned vertex (skinPoints), its dominant joint
    std::vector<SkinPoint> skinPoints;    // every skinned vertex, for the skin sample
};

// The file's bytes go into a buffer each thread keeps from one parse to the next. A new buffer
// would be the parse's first large allocation, and before one the C library merges every small
// block freed since (the last parse's glTF data and model: thousands); kept, those blocks serve the
// parser's own small allocations instead. A buffer past 1 MiB is given back after its parse.
class KeptFileBuffer {
public:
    KeptFileBuffer() : bytes(threadBuffer()) {}
    ~KeptFileBuffer() {
        if (bytes.capacity() > kKept) {
            std::vector<unsigned char>().swap(bytes);
        }
    }
    KeptFileBuffer(const KeptFileBuffer&) = delete;
    KeptFileBuffer& operator=(const KeptFileBuffer&) = delete;

    std::vector<unsigned char>& bytes;

private:
    static constexpr size_t kKept = size_t(1) << 20;

    static std::vector<unsigned char>& threadBuffer() {
        thread_local std::vector<unsigned char> buffer;
        return buffer;
    }
};

// The parser's error text on one line: its lines joined, the last line end dropped.
std::string parserProblem(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    for (char& c : text) {
        c = c == '\n' ? ' ' : c;
    }
    return text.empty() ? "the parser gave no reason" : text;
}

}  // namespace

void setParseOptions(tinygltf::TinyGLTF& loader) {
    loader.SetImageLoader(ignoreImage, nullptr);
    loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
}

bool Model::parse(const std::filesystem::path& path, ModelStaging& staging) {
    const std::string p = path.string();
    KeptFileBuffer buffer;
    std::vector<unsigned char>& bytes = buffer.bytes;
    // The whole of a regular file no larger than 4 GiB, the most the parser takes.
    if (!readRegularFile(path, bytes, 0xFFFFFFFFull)) {
        logError("cannot load model {}", p);
        return false;
    }
    std::string problem;
    try {
        tinygltf::TinyGLTF loader;
        setParseOptions(loader);
        tinygltf::Model gm;
        std::string err;
        std::string warn;
        const std::filesystem::path parent = path.parent_path();
        const std::string baseDir = parent.string();
        bool loaded = false;
        if (isGlb(bytes.data(), bytes.size())) {
            if (!checkGlbContainer(bytes.data(), bytes.size(), problem)) {
                logError("cannot load model {} ({})", p, problem);
                return false;
            }
            loaded = loader.LoadBinaryFromMemory(&gm, &err, &warn, bytes.data(),
                                                 static_cast<unsigned int>(bytes.size()), baseDir);
        } else {
            loaded = loader.LoadASCIIFromString(&gm, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<unsigned int>(bytes.size()), baseDir);
        }
        if (!loaded) {
            logError("cannot load model {} ({})", p, parserProblem(err));
            return false;
        }
        if (!checkGltfReferences(gm, problem) || !validateGltf(gm, problem)) {
            logError("cannot load model {} ({})", p, problem);
            return false;
        }
        Reader reader(gm, path, parent);
        reader.read();
        *this = std::move(reader.model);
        for (PrimitiveStaging& prim : reader.staging.primitives) {
            staging.primitives.push_back(std::move(prim));
        }
        for (std::string& texture : reader.staging.textureNames) {
            staging.textureNames.push_back(std::move(texture));
        }
    } catch (const std::exception& e) {
        logError("cannot load model {} ({})", p, e.what());
        return false;
    }
    logInfo("model {}: {} nodes, {} meshes, {} skins, {} animations", name, nodes.size(), meshes.size(), skins.size(),
            animations.size());
    return true;
}

}  // namespace vexa::scene
