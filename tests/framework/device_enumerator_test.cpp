/*
 * Checks how the device enumerator filters and orders what a scripted Direct3D reports. Each test
 * scripts adapters into ScriptedDirect3D, runs Enumerate through the fixture, then walks the
 * adapter, device kind and combination tree with the helpers below. RecordingApp's acceptFlags
 * decide which vertex-processing behaviours pass the caps check.
 */
#include "framework/device_enumerator.h"

#include "recording_app.h"
#include "scripted_direct3d.h"

#include <gtest/gtest.h>

// D3DDISPLAYMODE has no equality of its own; comparing all four fields lets whole vectors of modes
// be checked with EXPECT_EQ.
static bool operator==(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b)
{
    return a.Width == b.Width && a.Height == b.Height && a.RefreshRate == b.RefreshRate && a.Format == b.Format;
}

namespace {

// Copies each kept mode by value in stored order, so the test checks order as well as content.
std::vector<D3DDISPLAYMODE> ModesOf(const AdapterRecord& adapter)
{
    std::vector<D3DDISPLAYMODE> modes;
    for (UINT i = 0; i < adapter.displayModes.Count(); ++i)
        modes.push_back(*static_cast<D3DDISPLAYMODE*>(adapter.displayModes.GetItem(i)));
    return modes;
}

// Assumes the list holds items of type T by value; each one is dereferenced and copied out for
// EXPECT_EQ.
template <typename T>
std::vector<T> Items(const PtrArray& list)
{
    std::vector<T> items;
    for (UINT i = 0; i < list.Count(); ++i)
        items.push_back(*static_cast<T*>(list.GetItem(i)));
    return items;
}

// Flattens adapter, then device kind, then combination, keeping that nesting order;
// CombinationListsFollowTheirOrders indexes the result in pairs and relies on it.
std::vector<DeviceCombination*> CombinationsOf(const DeviceEnumerator& enumerator)
{
    std::vector<DeviceCombination*> all;
    for (UINT a = 0; a < enumerator.adapters->Count(); ++a) {
        auto* adapter = static_cast<AdapterRecord*>(enumerator.adapters->GetItem(a));
        for (UINT k = 0; k < adapter->deviceKinds.Count(); ++k) {
            auto* kind = static_cast<DeviceKindRecord*>(adapter->deviceKinds.GetItem(k));
            for (UINT c = 0; c < kind->combinations.Count(); ++c)
                all.push_back(static_cast<DeviceCombination*>(kind->combinations.GetItem(c)));
        }
    }
    return all;
}

class DeviceEnumeratorTest : public FrameworkTest {
protected:
    // Gives the scripted Direct3D to both the application and its enumerator and installs
    // AcceptDeviceByApp, so acceptFlags take part; WithoutDirect3DFails skips this and sees an
    // enumerator with no Direct3D.
    HRESULT Enumerate()
    {
        app.d3d = &d3d;
        app.enumerator.d3d = &d3d;
        app.enumerator.acceptDevice = AcceptDeviceByApp;
        return app.enumerator.Enumerate();
    }
    // Callers assert that an adapter was kept before using this.
    AdapterRecord& FirstAdapter() { return *static_cast<AdapterRecord*>(app.enumerator.adapters->GetItem(0)); }

    ScriptedDirect3D d3d;
    RecordingApp app;
};

TEST_F(DeviceEnumeratorTest, WithoutDirect3DFails)
{
    EXPECT_EQ(app.enumerator.Enumerate(), E_FAIL);
}

TEST_F(DeviceEnumeratorTest, KeepsLargeEnoughModesOfAllowedFormatsSorted)
{
    // The desktop is 1024x768; 320x240 and 640x400 are too small and the A8R8G8B8 mode is in a
    // format the enumerator drops.
    d3d.adapters.push_back({Mode(1024, 768, 60),
                            {Mode(800, 600, 75), Mode(800, 600, 60, D3DFMT_R5G6B5), Mode(800, 600, 60),
                             Mode(320, 240, 60), Mode(640, 400, 70), Mode(1024, 768, 60, D3DFMT_A8R8G8B8),
                             Mode(640, 480, 60, D3DFMT_R5G6B5), Mode(1024, 768, 60)},
                            {{D3DDEVTYPE_HAL, ScriptedDirect3D::CapableCaps()}}});
    ASSERT_EQ(Enumerate(), S_OK);
    ASSERT_EQ(app.enumerator.adapters->Count(), 1u);
    // Sorted by width, then height, then format, then refresh rate: the three 800x600 modes come
    // out as X8R8G8B8 at 60 and 75, then R5G6B5 at 60.
    std::vector<D3DDISPLAYMODE> expected = {Mode(640, 480, 60, D3DFMT_R5G6B5), Mode(800, 600, 60), Mode(800, 600, 75),
                                            Mode(800, 600, 60, D3DFMT_R5G6B5), Mode(1024, 768, 60)};
    EXPECT_EQ(ModesOf(FirstAdapter()), expected);
    // Every adapter format of a combination is the format of a kept mode.
    for (DeviceCombination* combination : CombinationsOf(app.enumerator))
        EXPECT_TRUE(combination->adapterFormat == D3DFMT_X8R8G8B8 || combination->adapterFormat == D3DFMT_R5G6B5);
}

TEST_F(DeviceEnumeratorTest, AdapterWithoutUsableModesIsDroppedWindowedIncluded)
{
    // One mode is too small and the other in a dropped format, so the adapter is dropped entirely,
    // windowed use included, and ChooseStartSettings has nothing to pick.
    d3d.adapters.push_back({Mode(600, 400, 60),
                            {Mode(600, 400, 60), Mode(640, 480, 60, D3DFMT_A8R8G8B8)},
                            {{D3DDEVTYPE_HAL, ScriptedDirect3D::CapableCaps()}}});
    ASSERT_EQ(Enumerate(), S_OK);
    EXPECT_EQ(app.enumerator.adapters->Count(), 0u);
    EXPECT_EQ(app.ChooseStartSettings(), D3DAPPERR_NOCOMPATIBLEDEVICES);
}

TEST_F(DeviceEnumeratorTest, DeviceWithoutHardwareTransformOffersOnlySoftware)
{
    D3DCAPS9 caps = ScriptedDirect3D::CapableCaps();
    // Only the pure-device bit is set, without hardware transform and lighting, so neither
    // hardware kind may be offered.
    caps.DevCaps = D3DDEVCAPS_PUREDEVICE;
    d3d.adapters.push_back({Mode(800, 600, 60), {Mode(800, 600, 60)}, {{D3DDEVTYPE_HAL, caps}}});
    ASSERT_EQ(Enumerate(), S_OK);
    auto combinations = CombinationsOf(app.enumerator);
    ASSERT_FALSE(combinations.empty());
    for (DeviceCombination* combination : combinations)
        EXPECT_EQ(Items<VertexProcessingKind>(combination->vertexProcessingKinds),
                  std::vector<VertexProcessingKind>{VertexProcessingKind::Software});
}

TEST_F(DeviceEnumeratorTest, SceneCheckRemovesKindsAndDropsEmptyCombinations)
{
    d3d.adapters.push_back(
        {Mode(800, 600, 60), {Mode(800, 600, 60)}, {{D3DDEVTYPE_HAL, ScriptedDirect3D::CapableCaps()}}});
    // Only the hardware vertex-processing flag passes the application's check, so the pure and
    // software kinds are removed.
    app.acceptFlags = {D3DCREATE_HARDWARE_VERTEXPROCESSING};
    ASSERT_EQ(Enumerate(), S_OK);
    for (DeviceCombination* combination : CombinationsOf(app.enumerator))
        EXPECT_EQ(Items<VertexProcessingKind>(combination->vertexProcessingKinds),
                  std::vector<VertexProcessingKind>{VertexProcessingKind::Hardware});

    // An application whose accepted set holds none of the enumerator's flags refuses every kind;
    // each emptied combination is dropped, and with them the adapter.
    RecordingApp refusing;
    refusing.acceptFlags = {0xDEAD};
    refusing.enumerator.d3d = &d3d;
    refusing.enumerator.acceptDevice = AcceptDeviceByApp;
    ASSERT_EQ(refusing.enumerator.Enumerate(), S_OK);
    EXPECT_EQ(refusing.enumerator.adapters->Count(), 0u);
}

TEST_F(DeviceEnumeratorTest, CombinationListsFollowTheirOrders)
{
    d3d.adapters.push_back(
        {Mode(800, 600, 60), {Mode(800, 600, 60)}, {{D3DDEVTYPE_HAL, ScriptedDirect3D::CapableCaps()}}});
    // Scripted in reverse of the expected order, so the result shows the enumerator's own order.
    d3d.depthFormats = {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D16};
    app.enumerator.usesDepthBuffer = true;
    ASSERT_EQ(Enumerate(), S_OK);

    auto combinations = CombinationsOf(app.enumerator);
    // X8R8G8B8 adapter: the three 32-bit back buffers, full screen then windowed.
    ASSERT_EQ(combinations.size(), 6u);
    // Each back-buffer format yields a full-screen and then a windowed combination, hence i / 2
    // here and i % 2 below.
    const D3DFORMAT backBuffers[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10};
    for (size_t i = 0; i < combinations.size(); ++i) {
        DeviceCombination* combination = combinations[i];
        EXPECT_EQ(combination->backBufferFormat, backBuffers[i / 2]);
        EXPECT_EQ(combination->windowed, i % 2 == 1);
        EXPECT_EQ(Items<D3DFORMAT>(combination->depthStencilFormats),
                  (std::vector<D3DFORMAT>{D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D32}));
        EXPECT_EQ(Items<D3DMULTISAMPLE_TYPE>(combination->multisampleTypes),
                  std::vector<D3DMULTISAMPLE_TYPE>{D3DMULTISAMPLE_NONE});
        EXPECT_EQ(Items<VertexProcessingKind>(combination->vertexProcessingKinds),
                  (std::vector<VertexProcessingKind>{VertexProcessingKind::PureHardware, VertexProcessingKind::Hardware,
                                                     VertexProcessingKind::Software}));
        // Windowed combinations offer only these three intervals; full screen adds two to four.
        std::vector<UINT> intervals = {D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_DEFAULT,
                                       D3DPRESENT_INTERVAL_ONE};
        if (!combination->windowed)
            intervals.insert(intervals.end(),
                             {D3DPRESENT_INTERVAL_TWO, D3DPRESENT_INTERVAL_THREE, D3DPRESENT_INTERVAL_FOUR});
        EXPECT_EQ(Items<UINT>(combination->presentIntervals), intervals);
    }
}

TEST_F(DeviceEnumeratorTest, CombinationWithoutDepthFormatIsDropped)
{
    d3d.adapters.push_back(
        {Mode(800, 600, 60), {Mode(800, 600, 60)}, {{D3DDEVTYPE_HAL, ScriptedDirect3D::CapableCaps()}}});
    // A depth buffer is required but no depth format is scripted, so every combination is dropped
    // and no adapter is left.
    d3d.depthFormats = {};
    app.enumerator.usesDepthBuffer = true;
    ASSERT_EQ(Enumerate(), S_OK);
    EXPECT_EQ(app.enumerator.adapters->Count(), 0u);
}

}  // namespace
