// Model2001Binding: the asset folder's own ("2001") version of an "x" model that the overlay
// replaces, its nodes matched by name to the model in use, for the classic pipeline to draw.
#pragma once

#include "core/math/mat4.h"
#include "models/model_data.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vexa {
class Assets;
struct Settings;
}  // namespace vexa

namespace vexa::gl {
class TextureCache;
}  // namespace vexa::gl

namespace vexa::scene {

// The world matrix of node in m's rest pose; a negative (or unknown) node gives the identity.
Mat4 modelNodeRestMatrix(const Model& m, int node);

class Model2001Binding {
public:
    Model2001Binding();
    ~Model2001Binding();
    Model2001Binding(const Model2001Binding&) = delete;
    Model2001Binding& operator=(const Model2001Binding&) = delete;

    // (Re)binds to the 2001 model of the "x" model called name, loaded beside inUse. Stays
    // empty without an overlay file, without the asset folder's file, or when it fails to load.
    // The services are the game's (the context's pointers); settings is kept for active().
    void bind(const Assets* assets, gl::TextureCache* textures, const Settings* gameSettings,
              const Model& inUse, std::string_view name);
    // A 2001 model is bound and the settings' render pipeline is "classic".
    bool active() const;
    // world x the node's correction, or world itself for a node without one.
    Mat4 nodeMatrix(int node, const Mat4& world) const;

    std::unique_ptr<Model> model;   // the 2001 model; empty when none is bound
    std::vector<int32_t> nodeMap;   // per node of the model in use: the 2001 node of its name, or -1
    std::vector<Mat4> fixes;        // per node of the model in use: from its rest to the 2001 node's
    const Settings* settings = nullptr;  // the game's settings, not owned
};

}  // namespace vexa::scene
