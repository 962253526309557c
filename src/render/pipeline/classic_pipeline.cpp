#include "render/pipeline/classic_pipeline.h"

#include "core/base/log.h"
#include "models/material.h"
#include "models/model_data.h"
#include "gl/software_renderer.h"
#include "render/pipeline/blend_mode.h"
#include "render/pipeline/classic_mesh_shader.h"
#include "render/pipeline/shader_sources.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace vexa::render {
namespace {

static_assert(sizeof(Mat4) == 64, "bone matrices are uploaded as one float array");

bool drawable(const DrawRecord& record, int pass) {
    return record.pass == pass && record.material && record.vertices && record.vertexCount > 0 && record.indices &&
           record.indexCount > 0;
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

}  // namespace

bool ClassicPipeline::init() {
    const std::string fragment = std::string(kTextureAlphaWeightedSource) + kClassicMeshFragmentSource;
    if (!meshProgram.build("classic.mesh", kClassicMeshVertexSource, fragment)) {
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
    glBindVertexArray(0);
    white = gl::createWhiteTexture();
    softwareFlush = gl::isSoftwareRenderer();
    logInfo("ClassicPipeline ready");
    return true;
}

bool ClassicPipeline::prepare(RenderWorld&, float& progress) {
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
    trianglesSinceFlush_ = 0;
    post.begin(world, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(world.clearColor[0], world.clearColor[1], world.clearColor[2], world.clearColor[3]);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | (world.clearColorEnabled ? GL_COLOR_BUFFER_BIT : 0));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    glUseProgram(meshProgram.id);
    setCamera(world.view, world.projection, world.cameraPos);
    setUniformVec3("uGlobalAmbient", world.ambient);
    setUniformVec3("uFogColor", world.fogColor);
    setUniformVec2("uFogRange", world.fogStart, world.fogEnd);
    setUniformInt("uTex0", 0);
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
    setUniformMat4("uView", view);
    setUniformMat4("uProj", projection);
    setUniformVec3("uCameraPos", cameraPos);
}

void ClassicPipeline::uploadLights(const std::vector<Light>& first, const std::vector<Light>* second) {
    int types[kMaxLights];
    float diffuse[kMaxLights][4];
    float specular[kMaxLights][4];
    float ambient[kMaxLights][4];
    float position[kMaxLights][3];
    float direction[kMaxLights][3];
    float attenuation[kMaxLights][4];
    float spot[kMaxLights][3];
    int count = 0;
    auto take = [&](const std::vector<Light>& lights) {
        for (const Light& light : lights) {
            if (count == kMaxLights) {
                return;
            }
            if (!light.enabled) {
                continue;
            }
            types[count] = light.type;
            std::copy(light.diffuse, light.diffuse + 4, diffuse[count]);
            std::copy(light.specular, light.specular + 4, specular[count]);
            std::copy(light.ambient, light.ambient + 4, ambient[count]);
            const Vec3 dir = light.direction.normalized();
            const float pos[3] = {light.position.x, light.position.y, light.position.z};
            const float dirs[3] = {dir.x, dir.y, dir.z};
            std::copy(pos, pos + 3, position[count]);
            std::copy(dirs, dirs + 3, direction[count]);
            const float att[4] = {light.attenuation0, light.attenuation1, light.attenuation2, light.range};
            std::copy(att, att + 4, attenuation[count]);
            const float cone[3] = {std::cos(light.theta * 0.5f), std::cos(light.phi * 0.5f), light.falloff};
            std::copy(cone, cone + 3, spot[count]);
            ++count;
        }
    };
    take(first);
    if (second) {
        take(*second);
    }
    setUniformInt("uLightCount", count);
    if (count == 0) {
        return;
    }
    glUniform1iv(meshProgram.uniform("uLightType"), count, types);
    glUniform4fv(meshProgram.uniform("uLightDiffuse"), count, &diffuse[0][0]);
    glUniform4fv(meshProgram.uniform("uLightSpecular"), count, &specular[0][0]);
    glUniform4fv(meshProgram.uniform("uLightAmbient"), count, &ambient[0][0]);
    glUniform3fv(meshProgram.uniform("uLightPos"), count, &position[0][0]);
    glUniform3fv(meshProgram.uniform("uLightDir"), count, &direction[0][0]);
    glUniform4fv(meshProgram.uniform("uLightAtt"), count, &attenuation[0][0]);
    glUniform3fv(meshProgram.uniform("uLightSpot"), count, &spot[0][0]);
}

void ClassicPipeline::setMaterial(const scene::Material& material, bool hasTexcoords, float alphaScale) {
    setUniformInt("uLighting", material.lighting);
    setUniformInt("uSpecularEnable", material.specularEnable);
    setUniformInt("uSphereMap", material.sphereMap);
    setUniformVec4("uMatDiffuse", material.diffuse);
    setUniformVec4("uMatAmbient", material.ambient);
    setUniformVec4("uMatSpecular", material.specular);
    setUniformVec4("uMatEmissive", material.emissive);
    setUniformFloat("uMatPower", material.power);
    setUniformInt("uColorOp", material.colorOp);
    setUniformInt("uAlphaSource", material.alphaSource);
    const uint32_t factor = material.textureFactor;
    const float factorRgba[4] = {float((factor >> 16) & 0xFF) / 255.0f, float((factor >> 8) & 0xFF) / 255.0f,
                                 float(factor & 0xFF) / 255.0f, float((factor >> 24) & 0xFF) / 255.0f};
    setUniformVec4("uTextureFactor", factorRgba);
    setUniformInt("uAlphaTest", material.blend == 1 || material.alphaTest);
    const float alphaRef = emulate16BitTextureAlpha ? std::max(material.alphaRef, 16.0f / 255.0f) : material.alphaRef;
    setUniformFloat("uAlphaRef", alphaRef);
    setUniformFloat("uAlphaScale", alphaScale);
    setUniformInt("uFogEnable", frameFog_ && material.fog);

    const gl::Texture* texture = material.texture;
    if (texture && texture->variant2001) {
        texture = texture->variant2001;
    }
    const bool useTexture = texture && hasTexcoords;
    setUniformInt("uUseTexture", useTexture);
    const bool alphaFromTexture = material.alphaSource == 0 || material.alphaSource == 3;
    const bool alphaMatters = material.blend == 1 || material.blend == 2 || material.blend == 4 || material.alphaTest;
    setUniformInt("uAlphaWeighted", useTexture && alphaFromTexture && alphaMatters && !texture->hasMipmaps);
    (useTexture ? texture : white.get())->bind(0);
}

void ClassicPipeline::setMeshState(const scene::Material& material) {
    setBlendMode(material.blend, material.depthWrite);
    setCulling(material);
}

void ClassicPipeline::drawMeshInstances(const std::vector<MeshInstance>& instances, int pass) {
    for (const MeshInstance& instance : instances) {
        const scene::Primitive* primitive = instance.primitive;
        if (!primitive || !instance.material || instance.pass != pass || !primitive->vertexArray) {
            continue;
        }
        setMeshState(*instance.material);
        setUniformMat4("uWorld", instance.world);
        // A dominant joint past the instance's own bones would read another instance's matrices
        // (or past the array): the shader clamps it to the last bone the instance has.
        const int bones = std::min(instance.boneCount, kMaxBones);
        const bool skinned = primitive->skinned && instance.bones && bones > 0;
        setUniformInt("uSkinned", skinned);
        if (skinned) {
            glUniformMatrix4fv(meshProgram.uniform("uBones"), bones, GL_FALSE, instance.bones[0].m);
            setUniformInt("uBoneLimit", bones - 1);
        }
        setUniformInt("uHasColor", primitive->hasColors);
        setUniformInt("uHasNormal", primitive->hasNormals);
        setMaterial(*instance.material, primitive->hasTexcoords, instance.alphaScale);
        primitive->vertexArray->bind();
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(primitive->indexCount),
                       primitive->indices32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        countDraw(primitive->indexCount);
    }
    glEnable(GL_CULL_FACE);
}

void ClassicPipeline::countDraw(int64_t indexCount) {
    ++drawCalls;
    triangles += indexCount / 3;
    trianglesSinceFlush_ += indexCount / 3;
    if (softwareFlush && trianglesSinceFlush_ >= kTrianglesPerFlush) {
        glFlush();
        trianglesSinceFlush_ = 0;
    }
}

void ClassicPipeline::drawRecordPass(const RenderWorld& world, int pass) {
    if (std::none_of(world.drawRecords.begin(), world.drawRecords.end(),
                     [pass](const DrawRecord& record) { return drawable(record, pass); })) {
        return;
    }
    vertexArray.bind();
    setUniformInt("uSkinned", 0);
    setUniformInt("uHasColor", 1);
    setUniformInt("uHasNormal", 0);
    for (const DrawRecord& record : world.drawRecords) {
        if (!drawable(record, pass)) {
            continue;
        }
        setMeshState(*record.material);
        const int64_t vertexBytes = int64_t(sizeof(DrawVertex)) * record.vertexCount;
        const int64_t indexBytes = int64_t(sizeof(uint16_t)) * record.indexCount;
        ensureCapacity(vertexBuffer, GL_ARRAY_BUFFER, vertexBytes);
        ensureCapacity(indexBuffer, GL_ELEMENT_ARRAY_BUFFER, indexBytes);
        vertexBuffer.subData(record.vertices, vertexBytes, 0);
        indexBuffer.subData(record.indices, indexBytes, 0);
        setUniformMat4("uWorld", record.world);
        setMaterial(*record.material, true, record.alphaScale);
        glDrawElements(GL_TRIANGLES, record.indexCount, GL_UNSIGNED_SHORT, nullptr);
        countDraw(record.indexCount);
    }
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
}

void ClassicPipeline::secondPass(RenderWorld& world) {
    if (world.secondMeshInstances.empty()) {
        return;
    }
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(meshProgram.id);
    setCamera(world.secondView, world.secondProjection, world.secondCameraPos);
    if (!world.secondLights.empty()) {
        uploadLights(world.lights, &world.secondLights);
    }
    drawMeshInstances(world.secondMeshInstances, 0);
    drawMeshInstances(world.secondMeshInstances, 1);
    setBlendMode(0, true);
}

void ClassicPipeline::setUniformInt(const char* name, int value) { glUniform1i(meshProgram.uniform(name), value); }

void ClassicPipeline::setUniformFloat(const char* name, float value) {
    glUniform1f(meshProgram.uniform(name), value);
}

void ClassicPipeline::setUniformVec2(const char* name, float x, float y) {
    glUniform2f(meshProgram.uniform(name), x, y);
}

void ClassicPipeline::setUniformVec3(const char* name, const Vec3& v) {
    glUniform3f(meshProgram.uniform(name), v.x, v.y, v.z);
}

void ClassicPipeline::setUniformVec4(const char* name, const float* v) { glUniform4fv(meshProgram.uniform(name), 1, v); }

void ClassicPipeline::setUniformMat4(const char* name, const Mat4& m) {
    glUniformMatrix4fv(meshProgram.uniform(name), 1, GL_FALSE, m.m);
}

}  // namespace vexa::render
