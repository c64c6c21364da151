/*
 * Builds a sphere as plain vertex and index arrays in memory and wraps them in an ID3DXMesh.
 * D3DXCreateSphere checks its arguments, lets BuildSphereGeometry fill the arrays, and hands them
 * to D3DXMesh. The mesh draws them with DrawIndexedPrimitiveUP. Its lock calls hand out pointers
 * into those same arrays and only set a flag, and drawing is refused while either flag is set.
 */
#include "platform/d3dx9/d3dx9_mesh.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "platform/win32/com_object.h"
#include "platform/win32/debug_log.h"
#include "platform/win32/out_of_memory.h"

namespace {

// Each vertex is a position followed by a normal, in the order BuildSphereGeometry pushes them.
constexpr DWORD kSphereFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

// One subset (0) drawn from memory: the device copies the data at each draw,
// so the mesh needs no device resources and survives resets as it is.
class D3DXMesh final : public ComObject<ID3DXMesh> {
public:
    D3DXMesh(IDirect3DDevice9* targetDevice, SphereGeometry built) : device(targetDevice), geometry(std::move(built))
    {
        device->AddRef();
    }

    // Refused while either lock is held. Only subset 0 exists; any other id draws nothing and
    // still succeeds.
    HRESULT DrawSubset(DWORD attribId) override
    {
        REFUSE_IF(vertexLocked, D3DERR_INVALIDCALL, DrawnWhileVerticesLocked);
        REFUSE_IF(indexLocked, D3DERR_INVALIDCALL, DrawnWhileIndicesLocked);
        if (attribId != 0) {
            return D3D_OK;
        }
        // The FVF is set on every draw, because other drawing code may change the device's FVF
        // between calls.
        device->SetFVF(kSphereFvf);
        return device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, GetNumVertices(), GetNumFaces(),
                                              geometry.indices.data(), D3DFMT_INDEX16, geometry.vertices.data(),
                                              sizeof(MeshVertex));
    }

    // Three indices per triangle: 8 slices and 4 stacks give 144 indices, which is 48 faces.
    DWORD GetNumFaces() override { return static_cast<DWORD>(geometry.indices.size() / 3); }
    DWORD GetNumVertices() override { return static_cast<DWORD>(geometry.vertices.size()); }
    DWORD GetFVF() override { return kSphereFvf; }
    DWORD GetNumBytesPerVertex() override { return sizeof(MeshVertex); }

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override
    {
        REFUSE_IF(ppDevice == nullptr, D3DERR_INVALIDCALL, NoDeviceOut);
        device->AddRef();
        *ppDevice = device;
        return D3D_OK;
    }

    // The lock flags are ignored. The pointer goes straight into the vector, so writes through it
    // show up in the next DrawSubset with no copy.
    HRESULT LockVertexBuffer(DWORD, LPVOID* data) override
    {
        return Lock(&vertexLocked, geometry.vertices.data(), data);
    }
    HRESULT UnlockVertexBuffer() override { return Unlock(&vertexLocked); }
    HRESULT LockIndexBuffer(DWORD, LPVOID* data) override { return Lock(&indexLocked, geometry.indices.data(), data); }
    HRESULT UnlockIndexBuffer() override { return Unlock(&indexLocked); }

private:
    ~D3DXMesh() override { device->Release(); }

    // Only one lock at a time per buffer; a second Lock before Unlock is refused.
    static HRESULT Lock(bool* locked, void* bits, LPVOID* data)
    {
        REFUSE_IF(data == nullptr, D3DERR_INVALIDCALL, NoLockOut);
        REFUSE_IF(*locked, D3DERR_INVALIDCALL, AlreadyLocked);
        *locked = true;
        *data = bits;
        return D3D_OK;
    }

    static HRESULT Unlock(bool* locked)
    {
        REFUSE_IF(!*locked, D3DERR_INVALIDCALL, NotLocked);
        *locked = false;
        return D3D_OK;
    }

    IDirect3DDevice9* device;
    SphereGeometry geometry;
    bool vertexLocked = false;
    bool indexLocked = false;
};

}  // namespace

bool BuildSphereGeometry(float radius, UINT slices, UINT stacks, SphereGeometry* geometry)
{
    *geometry = SphereGeometry{};
    // Rejects a negative or NaN radius (the negated >= catches NaN), fewer than 2 slices or
    // stacks, and more than 65536 vertices, the most that 16-bit indices can address. The count is
    // computed in 64 bits so the product cannot wrap.
    if (!(radius >= 0.0f) || slices < 2 || stacks < 2 || 2 + uint64_t{slices} * (stacks - 1) > 65536) {
        return false;
    }
    auto& vertices = geometry->vertices;
    auto& indices = geometry->indices;
    vertices.reserve(2 + size_t{slices} * (stacks - 1));
    // The top pole sits at +z. Rings follow with theta running from pi/stacks to
    // pi*(stacks-1)/stacks, then the bottom pole, for 2 + slices*(stacks-1) vertices: 26 for 8
    // slices and 4 stacks.
    vertices.push_back({{0.0f, 0.0f, radius}, {0.0f, 0.0f, 1.0f}});
    for (UINT stack = 1; stack < stacks; ++stack) {
        const double theta = std::numbers::pi * stack / stacks;
        for (UINT slice = 0; slice < slices; ++slice) {
            const double phi = 2.0 * std::numbers::pi * slice / slices;
            const D3DXVECTOR3 normal(static_cast<float>(std::sin(theta) * std::cos(phi)),
                                     static_cast<float>(std::sin(theta) * std::sin(phi)),
                                     static_cast<float>(std::cos(theta)));
            // On a sphere the outward normal is the unit direction, and scaling it by radius gives
            // the position.
            vertices.push_back({normal * radius, normal});
        }
    }
    vertices.push_back({{0.0f, 0.0f, -radius}, {0.0f, 0.0f, -1.0f}});

    // Vertex of ring r (1..stacks-1) and slice s, with the slices wrapping round.
    const auto ring = [slices](UINT r, UINT s) { return static_cast<uint16_t>(1 + (r - 1) * slices + s % slices); };
    const auto bottom = static_cast<uint16_t>(vertices.size() - 1);
    indices.reserve(size_t{6} * slices * (stacks - 1));
    // Top cap: one triangle per slice, fanning out from vertex 0.
    for (UINT s = 0; s < slices; ++s) {
        indices.insert(indices.end(), {0, ring(1, s), ring(1, s + 1)});
    }
    // Each band between rings r and r+1 adds two triangles per slice.
    for (UINT r = 1; r + 1 < stacks; ++r) {
        for (UINT s = 0; s < slices; ++s) {
            indices.insert(indices.end(), {ring(r, s), ring(r + 1, s), ring(r + 1, s + 1)});
            indices.insert(indices.end(), {ring(r, s), ring(r + 1, s + 1), ring(r, s + 1)});
        }
    }
    // Bottom cap: one triangle per slice, fanning into the last vertex.
    for (UINT s = 0; s < slices; ++s) {
        indices.insert(indices.end(), {ring(stacks - 1, s), bottom, ring(stacks - 1, s + 1)});
    }
    return true;
}

HRESULT D3DXCreateSphere(IDirect3DDevice9* device, float radius, UINT slices, UINT stacks, ID3DXMesh** mesh,
                         ID3DXBuffer** adjacency)
{
    if (mesh != nullptr) {
        *mesh = nullptr;
    }
    if (adjacency != nullptr) {
        *adjacency = nullptr;
    }
    // Adjacency is not produced, so asking for it is refused once the outputs have been cleared.
    REFUSE_IF(adjacency != nullptr, E_NOTIMPL, AdjacencyNotEmulated);
    return OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        SphereGeometry geometry;
        REFUSE_IF(device == nullptr, D3DERR_INVALIDCALL, NoDevice);
        REFUSE_IF(mesh == nullptr, D3DERR_INVALIDCALL, NoMeshOut);
        REFUSE_IF(!BuildSphereGeometry(radius, slices, stacks, &geometry), D3DERR_INVALIDCALL, SphereCannotBeBuilt,
                  radius, slices, stacks);
        *mesh = new D3DXMesh(device, std::move(geometry));
        return D3D_OK;
    });
}
