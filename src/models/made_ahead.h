// Models made ahead: a parse on a background loader worker, the buffers on its GL thread, the
// result held in one process-wide map until a Model::load of the same path takes it.
#pragma once

#include "models/model_data.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vexa::scene {

// Always held by shared pointer: the map entry, the jobs working on it and a load that took it.
struct Model::Ahead {
    bool done = false;              // the work is over, whatever its outcome (under the map mutex)
    bool ok = false;                // parsed (and uploaded when the GL thread could take it)
    std::unique_ptr<Model> model;   // the model being made
    ModelStaging staging;           // its vertex data; buffers made on the loader's GL thread
    double parseMs = 0.0;           // the parse on the worker
    double buffersMs = 0.0;         // the upload on the GL thread; 0 when none ran
};

// The map key of a path: lexically normal, so "a/./b.glb" and "a//b.glb" meet.
std::string madeAheadKey(const std::filesystem::path& path);

}  // namespace vexa::scene
