#include "render/pipeline/classic_pipeline.h"

#include "core/base/log.h"
#include "models/material.h"
#include "models/model_data.h"
#include "gl/software_renderer.h"
#include "render/pipeline/blend_mode.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace vexa::render {
namespace {

static_assert(sizeof(Mat4) == 64, "bone matrices are uploaded as one float array");

bool drawable(const DrawRecord& record) {
    return record.material && record.vertices && record.vertexCount > 0 && record.indices && record.indexCount > 0;
}

bool drawable(const DrawRecord& record, int pass) {
    return record.pass == pass && drawable(record);
}

bool drawable(const MeshInstance& instance) {
    return instance.primitive && instance.material && instance.primitive->vertexArray;
}

int64_t instanceTriangles(const std::vector<MeshInstance>& instances) {
    int64_t triangles = 0;
    for (const MeshInstance& instance : instances) {
        if (drawable(instance)) {
            triangles += instance.primitive->indexCount / 3;
        }
    }
    return triangles;
}

// The triangles a frame of this world submits at most: its instances of both passes and its records.
int64_t frameTriangles(const RenderWorld& world) {
    int64_t triangles = instanceTriangles(world.meshInstances) + instanceTriangles(world.secondMeshInstances);
    for (const DrawRecord& record : world.drawRecords) {
        if (drawable(record)) {
            triangles += record.indexCount / 3;
        }
    }
    return triangles;
}

// The texture a material draws with: its variant2001 where it has one; none without texture
// coordinates to read it by.
const gl::Texture* textureOf(const scene::Material& material, bool hasTexcoords) {
    const gl::Texture* texture = material.texture;
    if (texture && texture->variant2001) {
        texture = texture->variant2001;
    }
    return hasTexcoords ? texture : nullptr;
}

// A blended or alpha-tested texture without mipmaps, its alpha read: filtered with its colours
// weighted by their alpha.
bool alphaWeighted(const scene::Material& material, const gl::Texture& texture) {
    const bool alphaMatters = material.blend == 1 || material.blend == 2 || material.blend == 4 || material.alphaTest;
    return alphaMatters && !texture.hasMipmaps;
}

// The case of "classic.mesh" a material draws with under lightCount lights: what its pixels read
// of its texture decides the pixel stage's.
ClassicMeshCase meshCase(const scene::Material& material, bool hasTexcoords, bool skinned, int lightCount,
                         bool spotLights) {
    ClassicMeshCase c;
    c.skinned = skinned;
    c.lightCount = lightCount;
    c.spotLights = spotLights;
    c.sphereMap = material.sphereMap;
    c.alphaTest = material.blend == 1 || material.alphaTest;
    // Colour operations past 1 take the lit colour alone; alpha sources past 2 multiply the
    // texture's alpha by the factor's, but only 0 and 3 read it through the alpha-weighted filter.
    if (const gl::Texture* texture = textureOf(material, hasTexcoords)) {
        c.textureColor = material.colorOp <= 1;
        c.textureAlpha = material.alphaSource == 0 || material.alphaSource >= 3;
        const bool weightable = material.alphaSource == 0 || material.alphaSource == 3;
        c.alphaWeighted = weightable && alphaWeighted(material, *texture);
    }
    return c;
}

// The bones an instance is drawn with: its own, at most kMaxBones; 0 draws it unskinned.
int skinBones(const MeshInstance& instance) {
    const bool skinned = instance.primitive->skinned && instance.bones && instance.boneCount > 0;
    return skinned ? std::min(instance.boneCount, ClassicPipeline::kMaxBones) : 0;
}

// The top three rows of each bone matrix, column by column, as glUniformMatrix4x3fv takes them.
void affineColumns(const Mat4* bones, int count, float* out) {
    for (int b = 0; b < count; ++b) {
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 3; ++row) {
                *out++ = bones[b].m[column * 4 + row];
            }
        }
    }
}

void setCulling(const scene::Material& material) {
    if (material.twoSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
    }
}

// Grows a buffer to twice what is needed when it is too small; it never shrinks.
void ensureCapacity(gl::Buffer& buffer, GLenum target, int64_t bytes) {
    if (bytes > buffer.size) {
        buffer.data(target, nullptr, bytes * 2, GL_DYNAMIC_DRAW);
    }
}

// What uploadLights takes from these lists: the first eight enabled lights, and whether one of
// them is a spot light.
void countLights(const std::vector<Light>& list, int& count, bool& spot) {
    for (const Light& light : list) {
        if (count == ClassicPipeline::kMaxLights) {
            return;
        }
        if (light.enabled) {
            spot = spot || light.type == 2;
            ++count;
        }
    }
}

}  // namespace

bool ClassicPipeline::init() {
    if (!meshPrograms.build()) {
        return false;
    }
    if (!overlay.init() || !post.init()) {
        return false;
    }
    vertexArray.bind();
    vertexBuffer.data(GL_ARRAY_BUFFER, nullptr, kInitialVertexBytes, GL_DYNAMIC_DRAW);
    gl::vertexAttrib(0, 3, GL_FLOAT, false, sizeof(DrawVertex), offsetof(DrawVertex, x));
    // GL_BGRA as the size reads a 0xAARRGGBB value (bytes B, G, R, A) as red, green, blue, alpha.
    gl::vertexAttrib(3, GL_BGRA, GL_UNSIGNED_BYTE, true, sizeof(DrawVertex), offsetof(DrawVertex, color));
    gl::vertexAttrib(2, 2, GL_FLOAT, false, sizeof(DrawVertex), offsetof(DrawVertex, u));
    indexBuffer.data(GL_ELEMENT_ARRAY_BUFFER, nullptr, kInitialIndexBytes, GL_DYNAMIC_DRAW);
    batchVertices_.reserve(size_t(kInitialVertexBytes) / sizeof(DrawVertex));
    batchIndices_.reserve(size_t(kInitialIndexBytes) / sizeof(uint16_t));
    glBindVertexArray(0);
    white = gl::createWhiteTexture();
    softwareFlush = gl::isSoftwareRenderer();
    logInfo("ClassicPipeline ready");
    return true;
}

// Builds the cases of "classic.mesh" this frame's items draw with under its lights before the
// frame is drawn (none for a frame without a 3D item), here on the main thread; a case the frame
// reaches all the same (a draw that skipped prepare) is built where it is first used.
bool ClassicPipeline::prepare(RenderWorld& world, float& progress) {
    int count = 0;
    bool spot = false;
    countLights(world.lights, count, spot);
    const auto prepareInstances = [&](const std::vector<MeshInstance>& instances) {
        for (const MeshInstance& instance : instances) {
            if (drawable(instance)) {
                meshPrograms.get(meshCase(*instance.material, instance.primitive->hasTexcoords,
                                          skinBones(instance) > 0, count, spot));
            }
        }
    };
    prepareInstances(world.meshInstances);
    for (const DrawRecord& record : world.drawRecords) {
        if (drawable(record)) {
            meshPrograms.get(meshCase(*record.material, true, false, count, spot));
        }
    }
    // The second pass draws with the scene's lights followed by its own.
    if (!world.secondMeshInstances.empty()) {
        countLights(world.secondLights, count, spot);
        prepareInstances(world.secondMeshInstances);
    }
    progress = 1.0f;
    return true;
}

bool ClassicPipeline::preload(const RenderWorld::Preload&, float, float& progress) {
    progress = 1.0f;
    return true;
}

void ClassicPipeline::render(RenderWorld& world, int width, int height) {
    drawCalls = 0;
    triangles = 0;
    flushes = 0;
    trianglesSinceFlush_ = 0;
    trianglesLeft_ = softwareFlush ? frameTriangles(world) : 0;  // only the flushes read it
    post.begin(world, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(world.clearColor[0], world.clearColor[1], world.clearColor[2], world.clearColor[3]);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | (world.clearColorEnabled ? GL_COLOR_BUFFER_BIT : 0));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    setCamera(world.view, world.projection, world.cameraPos);
    scene_.ambient = world.ambient;
    scene_.fogColor = world.fogColor;
    scene_.fogRange[0] = world.fogStart;
    scene_.fogRange[1] = world.fogEnd;
    frameFog_ = world.fogEnabled;
    uploadLights(world.lights);

    drawMeshInstances(world.meshInstances, 0);
    drawRecordPass(world, 0);
    drawRecordPass(world, 1);
    drawMeshInstances(world.meshInstances, 1);
    drawRecordPass(world, 2);
    setBlendMode(0, true);

    overlay.draw(world, width, height);
    secondPass(world);
    post.end(world, width, height);
    glBindVertexArray(0);
}

void ClassicPipeline::setCamera(const Mat4& view, const Mat4& projection, const Vec3& cameraPos) {
    scene_.view = view;
    scene_.projection = projection;
    scene_.cameraPos = cameraPos;
    ++sceneStamp_;
}

void ClassicPipeline::uploadLights(const std::vector<Light>& first, const std::vector<Light>* second) {
    SceneValues& v = scene_;
    int count = 0;
    auto take = [&](const std::vector<Light>& lights) {
        for (const Light& light : lights) {
            if (count == kMaxLights) {
                return;
            }
            if (!light.enabled) {
                continue;
            }
            v.lightTypes[count] = light.type;
            std::copy(light.diffuse, light.diffuse + 4, v.lightDiffuse[count]);
            std::copy(light.specular, light.specular + 4, v.lightSpecular[count]);
            std::copy(light.ambient, light.ambient + 4, v.lightAmbient[count]);
            const Vec3 dir = light.direction.normalized();
            const float pos[3] = {light.position.x, light.position.y, light.position.z};
            const float dirs[3] = {dir.x, dir.y, dir.z};
            std::copy(pos, pos + 3, v.lightPos[count]);
            std::copy(dirs, dirs + 3, v.lightDir[count]);
            const float att[4] = {light.attenuation0, light.attenuation1, light.attenuation2, light.range};
            std::copy(att, att + 4, v.lightAtt[count]);
            const float cone[3] = {std::cos(light.theta * 0.5f), std::cos(light.phi * 0.5f), light.falloff};
            std::copy(cone, cone + 3, v.lightSpot[count]);
            ++count;
        }
    };
    take(first);
    if (second) {
        take(*second);
    }
    v.lightCount = count;
    v.spotLights = std::find(v.lightTypes, v.lightTypes + count, 2) != v.lightTypes + count;
    ++sceneStamp_;
}

const ClassicMeshUniforms* ClassicPipeline::useMeshProgram(const scene::Material& material, bool hasTexcoords,
                                                           bool skinned) {
    ClassicMeshProgram* p =
        meshPrograms.get(meshCase(material, hasTexcoords, skinned, scene_.lightCount, scene_.spotLights));
    if (!p) {
        return nullptr;
    }
    if (p != current_) {
        glUseProgram(p->program.id);
        current_ = p;
        at_ = &p->at;
    }
    if (p->sceneStamp != sceneStamp_) {
        sendSceneValues(p->at);
        p->sceneStamp = sceneStamp_;
    }
    return &p->at;
}

void ClassicPipeline::sendSceneValues(const ClassicMeshUniforms& at) const {
    const SceneValues& v = scene_;
    glUniformMatrix4fv(at.view, 1, GL_FALSE, v.view.m);
    glUniformMatrix4fv(at.proj, 1, GL_FALSE, v.projection.m);
    glUniform3f(at.cameraPos, v.cameraPos.x, v.cameraPos.y, v.cameraPos.z);
    glUniform3f(at.globalAmbient, v.ambient.x, v.ambient.y, v.ambient.z);
    glUniform3f(at.fogColor, v.fogColor.x, v.fogColor.y, v.fogColor.z);
    glUniform2f(at.fogRange, v.fogRange[0], v.fogRange[1]);
    glUniform1i(at.tex0, 0);
    if (v.lightCount == 0) {
        return;
    }
    glUniform1iv(at.lightType, v.lightCount, v.lightTypes);
    glUniform4fv(at.lightDiffuse, v.lightCount, &v.lightDiffuse[0][0]);
    glUniform4fv(at.lightSpecular, v.lightCount, &v.lightSpecular[0][0]);
    glUniform4fv(at.lightAmbient, v.lightCount, &v.lightAmbient[0][0]);
    glUniform3fv(at.lightPos, v.lightCount, &v.lightPos[0][0]);
    glUniform3fv(at.lightDir, v.lightCount, &v.lightDir[0][0]);
    glUniform4fv(at.lightAtt, v.lightCount, &v.lightAtt[0][0]);
    glUniform3fv(at.lightSpot, v.lightCount, &v.lightSpot[0][0]);
}

void ClassicPipeline::setMaterial(const scene::Material& material, bool hasTexcoords, float alphaScale) {
    const ClassicMeshUniforms& at = *at_;
    glUniform1i(at.lighting, material.lighting);
    glUniform1i(at.specularEnable, material.specularEnable);
    glUniform4fv(at.matDiffuse, 1, material.diffuse);
    glUniform4fv(at.matAmbient, 1, material.ambient);
    glUniform4fv(at.matSpecular, 1, material.specular);
    glUniform4fv(at.matEmissive, 1, material.emissive);
    glUniform1f(at.matPower, material.power);
    glUniform1i(at.colorOp, material.colorOp);
    glUniform1i(at.alphaSource, material.alphaSource);
    const uint32_t factor = material.textureFactor;
    const float factorRgba[4] = {float((factor >> 16) & 0xFF) / 255.0f, float((factor >> 8) & 0xFF) / 255.0f,
                                 float(factor & 0xFF) / 255.0f, float((factor >> 24) & 0xFF) / 255.0f};
    glUniform4fv(at.textureFactor, 1, factorRgba);
    const float alphaRef = emulate16BitTextureAlpha ? std::max(material.alphaRef, 16.0f / 255.0f) : material.alphaRef;
    glUniform1f(at.alphaRef, alphaRef);
    glUniform1f(at.alphaScale, alphaScale);
    glUniform1i(at.fogEnable, frameFog_ && material.fog);

    const gl::Texture* texture = textureOf(material, hasTexcoords);
    (texture ? texture : white.get())->bind(0);
}

void ClassicPipeline::setMeshState(const scene::Material& material) {
    setBlendMode(material.blend, material.depthWrite);
    setCulling(material);
}

void ClassicPipeline::drawMeshInstances(const std::vector<MeshInstance>& instances, int pass) {
    current_ = nullptr;  // other GL work may have changed the program since the last pass
    for (const MeshInstance& instance : instances) {
        if (instance.pass != pass || !drawable(instance)) {
            continue;
        }
        const scene::Primitive* primitive = instance.primitive;
        // A dominant joint past the instance's own bones would read another instance's matrices
        // (or past the array): the shader clamps it to the last bone the instance has.
        const int bones = skinBones(instance);
        const bool skinned = bones > 0;
        const ClassicMeshUniforms* found = useMeshProgram(*instance.material, primitive->hasTexcoords, skinned);
        if (!found) {
            continue;  // the case's build failed (logged): the instance is not drawn
        }
        const ClassicMeshUniforms& at = *found;
        setMeshState(*instance.material);
        glUniformMatrix4fv(at.world, 1, GL_FALSE, instance.world.m);
        if (skinned) {
            affineColumns(instance.bones, bones, boneColumns_.data());
            glUniformMatrix4x3fv(at.bones, bones, GL_FALSE, boneColumns_.data());
            glUniform1i(at.boneLimit, bones - 1);
        }
        glUniform1i(at.hasColor, primitive->hasColors);
        glUniform1i(at.hasNormal, primitive->hasNormals);
        setMaterial(*instance.material, primitive->hasTexcoords, instance.alphaScale);
        primitive->vertexArray->bind();
        if (indexRuns && !primitive->runs.empty() && primitive->runBuffer && primitive->indexBuffer) {
            drawRuns(*primitive);
            continue;
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(primitive->indexCount),
                       primitive->indices32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        countDraw(primitive->indexCount);
    }
    glEnable(GL_CULL_FACE);
}

// The run buffer is the element buffer only for these draws: the vertex array gets the
// primitive's own index buffer back, so every other draw of it sees what the model bound.
void ClassicPipeline::drawRuns(const scene::Primitive& primitive) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, primitive.runBuffer->id);
    for (const scene::IndexRun& run : primitive.runs) {
        const auto offset = reinterpret_cast<const void*>(uintptr_t(run.first) * sizeof(uint16_t));
        glDrawRangeElementsBaseVertex(GL_TRIANGLES, 0, run.vertexSpan, GLsizei(run.count), GL_UNSIGNED_SHORT, offset,
                                      GLint(run.baseVertex));
        countDraw(run.count);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, primitive.indexBuffer->id);
}

void ClassicPipeline::countDraw(int64_t indexCount) {
    ++drawCalls;
    triangles += indexCount / 3;
    trianglesSinceFlush_ += indexCount / 3;
    trianglesLeft_ -= indexCount / 3;
    // Once what waits is as much as what is left, the flushes come at half the rest each time, so
    // the frame's last batch, which the rasterisers fill after the submitting is done, stays small.
    const bool nearTheEnd = trianglesSinceFlush_ >= kFewestTrianglesPerFlush && trianglesSinceFlush_ >= trianglesLeft_;
    if (softwareFlush && (trianglesSinceFlush_ >= kTrianglesPerFlush || nearTheEnd)) {
        glFlush();
        ++flushes;
        trianglesSinceFlush_ = 0;
    }
}

// Records of a pass that follow one another with one material and alpha scale are drawn as one
// batch: their vertices are moved into world space here and drawn with an identity world matrix,
// in the records' order, so blending meets the same triangles in the same order. A draw call and
// its material's uniforms cost the submitting thread more than a few transformed corners.
void ClassicPipeline::drawRecordPass(const RenderWorld& world, int pass) {
    const std::vector<DrawRecord>& records = world.drawRecords;
    if (std::none_of(records.begin(), records.end(),
                     [pass](const DrawRecord& record) { return drawable(record, pass); })) {
        return;
    }
    vertexArray.bind();
    current_ = nullptr;
    size_t i = 0;
    while (i < records.size()) {
        if (!drawable(records[i], pass)) {
            ++i;
            continue;
        }
        const DrawRecord& first = records[i];
        i = gatherRecordBatch(records, i, pass);
        drawRecordBatch(first);
    }
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
}

// Appends the records from start on that join start's batch (records of other passes in between
// are passed over) and returns the first record after them.
size_t ClassicPipeline::gatherRecordBatch(const std::vector<DrawRecord>& records, size_t start, int pass) {
    const DrawRecord& first = records[start];
    batchVertices_.clear();
    batchIndices_.clear();
    size_t i = start;
    for (; i < records.size(); ++i) {
        const DrawRecord& record = records[i];
        if (!drawable(record, pass)) {
            continue;
        }
        const bool joins = record.material == first.material && record.alphaScale == first.alphaScale;
        const bool fits = batchVertices_.size() + size_t(record.vertexCount) <= kMaxBatchVertices;
        if (i != start && (!joins || !fits)) {
            break;
        }
        const auto base = uint16_t(batchVertices_.size());
        for (int32_t v = 0; v < record.vertexCount; ++v) {
            DrawVertex corner = record.vertices[v];
            const Vec3 p = record.world.transformPoint({corner.x, corner.y, corner.z});
            corner.x = p.x;
            corner.y = p.y;
            corner.z = p.z;
            batchVertices_.push_back(corner);
        }
        for (int32_t k = 0; k < record.indexCount; ++k) {
            batchIndices_.push_back(uint16_t(base + record.indices[k]));
        }
    }
    return i;
}

void ClassicPipeline::drawRecordBatch(const DrawRecord& first) {
    const ClassicMeshUniforms* found = useMeshProgram(*first.material, true, false);
    if (!found) {
        return;  // the case's build failed (logged): the records are not drawn
    }
    const ClassicMeshUniforms& at = *found;
    setMeshState(*first.material);
    const int64_t vertexBytes = int64_t(sizeof(DrawVertex) * batchVertices_.size());
    const int64_t indexBytes = int64_t(sizeof(uint16_t) * batchIndices_.size());
    ensureCapacity(vertexBuffer, GL_ARRAY_BUFFER, vertexBytes);
    ensureCapacity(indexBuffer, GL_ELEMENT_ARRAY_BUFFER, indexBytes);
    vertexBuffer.subData(batchVertices_.data(), vertexBytes, 0);
    indexBuffer.subData(batchIndices_.data(), indexBytes, 0);
    const Mat4 identity;
    glUniformMatrix4fv(at.world, 1, GL_FALSE, identity.m);
    glUniform1i(at.hasColor, 1);
    glUniform1i(at.hasNormal, 0);
    setMaterial(*first.material, true, first.alphaScale);
    const auto indexCount = GLsizei(batchIndices_.size());
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
    countDraw(indexCount);
}

void ClassicPipeline::secondPass(RenderWorld& world) {
    if (world.secondMeshInstances.empty()) {
        return;
    }
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    setCamera(world.secondView, world.secondProjection, world.secondCameraPos);
    if (!world.secondLights.empty()) {
        uploadLights(world.lights, &world.secondLights);
    }
    drawMeshInstances(world.secondMeshInstances, 0);
    drawMeshInstances(world.secondMeshInstances, 1);
    setBlendMode(0, true);
}

}  // namespace vexa::render
