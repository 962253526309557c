/*
 * Turns fans and strips of vertex numbers into plain triangles, pushed behind whatever the vector
 * already holds.
 */
#include "render/fx/index_lists.h"

namespace vexa::fx {

void appendFan(std::vector<uint16_t>& indices, const uint16_t* list, int n) {
    for (int i = 2; i < n; ++i) {
        indices.push_back(list[0]);
        indices.push_back(list[i - 1]);
        indices.push_back(list[i]);
    }
}

void appendStrip(std::vector<uint16_t>& indices, const uint16_t* list, int n) {
    for (int i = 0; i + 2 < n; ++i) {
        indices.push_back(list[i]);
        // Entries a, b, c, d give (a, b, c) and then (b, d, c).
        if (i % 2 == 0) {
            indices.push_back(list[i + 1]);
            indices.push_back(list[i + 2]);
        } else {
            indices.push_back(list[i + 2]);
            indices.push_back(list[i + 1]);
        }
    }
}

}  // namespace vexa::fx
