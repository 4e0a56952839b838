/*
 * Tests the RenderDevice base through RecordingDevice, which keeps each draw, viewport, clear,
 * projection and release as an entry in Calls, in order. Vertices sent between Begin and End
 * gather into one batch, drawn at End or when it fills, while points are drawn one at a time.
 * DeviceResourceList links device records through their next and previous fields and tracks which
 * list holds each one. Geometry bindings and device textures register such records, and either
 * side of a binding may be destroyed first.
 */
#include "engine/RenderDevice.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/DeviceGeometry.h"
#include "engine/DeviceResourceList.h"
#include "engine/DeviceTexture.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/RecordingDevice.h"
#include "engine/Texture.h"
#include "engine/TextureManager.h"

namespace {

using Op = RecordingDevice::Op;

// Places a vertex on the x axis so that its x shows the order in which it was sent.
RenderVertex At(float x)
{
    RenderVertex vertex;
    vertex.position.Set(x, 0.0f, 0.0f);
    return vertex;
}

// Each vertex is a local whose address is passed; the recorded calls still hold the positions
// after the loop, so the device keeps its own copies.
void SendVertices(RenderDevice& device, int count)
{
    for (int i = 0; i < count; ++i) {
        const RenderVertex vertex = At(static_cast<float>(i));
        device.Vertex(&vertex);
    }
}

TEST(RenderDeviceTest, ABatchIsDrawnAtItsEnd)
{
    RecordingDevice device;
    device.Begin(RenderDevice::kLines);
    SendVertices(device, 4);
    EXPECT_TRUE(device.Calls().empty());
    // Nothing is drawn before End; End draws the four vertices as one kDrawPrimitives call of the
    // begun type and returns the batch type to kNone.
    device.End();
    ASSERT_EQ(device.Calls().size(), 1u);
    const auto& call = device.Calls()[0];
    EXPECT_EQ(call.op, Op::kDrawPrimitives);
    EXPECT_EQ(call.type, RenderDevice::kLines);
    ASSERT_EQ(call.count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(call.vertices[i].position.x, static_cast<float>(i));
    EXPECT_EQ(device.BatchType(), RenderDevice::kNone);

    // Every buffered type draws under its own type.
    for (int type = RenderDevice::kLineStrip; type <= RenderDevice::kQuads; ++type) {
        device.ClearCalls();
        device.Begin(type);
        SendVertices(device, 3);
        device.End();
        ASSERT_EQ(device.Calls().size(), 1u);
        EXPECT_EQ(device.Calls()[0].type, type);
        EXPECT_EQ(device.Calls()[0].count, 3);
    }
}

TEST(RenderDeviceTest, AFullBatchIsDrawnAndTheRestDropped)
{
    RecordingDevice device;
    device.Begin(RenderDevice::kLines);
    SendVertices(device, 1023);
    EXPECT_TRUE(device.Calls().empty());
    // The 1024th vertex fills the batch and draws it at once; it is the first vertex of the second
    // call, hence x = 0 at index 1023.
    SendVertices(device, 1);
    ASSERT_EQ(device.Calls().size(), 1u);
    EXPECT_EQ(device.Calls()[0].count, 1024);
    EXPECT_EQ(device.Calls()[0].vertices[1023].position.x, 0.0f);
    EXPECT_EQ(device.Calls()[0].vertices[1022].position.x, 1022.0f);
    EXPECT_EQ(device.BatchType(), RenderDevice::kNone);
    // After the full draw the batch type is kNone, so these six are dropped and End draws nothing
    // more.
    SendVertices(device, 6);
    device.End();
    EXPECT_EQ(device.Calls().size(), 1u);
    EXPECT_EQ(device.MaxBatch(), 1024);
}

TEST(RenderDeviceTest, PointsAreDrawnOneByOne)
{
    RecordingDevice device;
    device.Begin(RenderDevice::kPoints);
    // Each point is drawn as it arrives, one kDrawPoints call per vertex, and End adds nothing.
    SendVertices(device, 3);
    ASSERT_EQ(device.Calls().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(device.Calls()[i].op, Op::kDrawPoints);
        EXPECT_EQ(device.Calls()[i].count, 1);
        EXPECT_EQ(device.Calls()[i].vertices[0].position.x, static_cast<float>(i));
    }
    device.End();
    EXPECT_EQ(device.Calls().size(), 3u);
    EXPECT_EQ(device.BatchType(), RenderDevice::kNone);
}

TEST(RenderDeviceTest, VerticesOutsideABatchAreIgnored)
{
    RecordingDevice device;
    SendVertices(device, 2);
    device.End();
    // Vertices sent with no Begin, or after a Begin with kNone or an out-of-range type, draw
    // nothing.
    for (int type : {RenderDevice::kNone, 8, -1}) {
        device.Begin(type);
        SendVertices(device, 2);
        device.End();
    }
    EXPECT_TRUE(device.Calls().empty());
    // A new Begin drops what an unfinished batch held.
    device.Begin(RenderDevice::kLines);
    SendVertices(device, 5);
    // Beginning again while five vertices wait discards them; only the two sent afterwards are
    // drawn.
    device.Begin(RenderDevice::kLines);
    SendVertices(device, 2);
    device.End();
    ASSERT_EQ(device.Calls().size(), 1u);
    EXPECT_EQ(device.Calls()[0].count, 2);
}

TEST(RenderDeviceTest, SharedStateAndNamedServices)
{
    RecordingDevice device;
    EXPECT_EQ(device.GetViewport().width, 0);
    // SetViewport stores the rectangle, which GetViewport reads back, and records a kApplyViewport
    // call.
    device.SetViewport(1, 2, 300, 200);
    ASSERT_EQ(device.Calls().size(), 1u);
    EXPECT_EQ(device.Calls()[0].op, Op::kApplyViewport);
    EXPECT_EQ(device.Calls()[0].viewport.width, 300);
    EXPECT_EQ(device.GetViewport().x, 1);
    EXPECT_EQ(device.GetViewport().height, 200);

    device.ClearAll();
    EXPECT_EQ(device.Calls().back().op, Op::kClear);
    EXPECT_EQ(device.Calls().back().type, 15);

    device.capabilities = 0x0Cu;
    // HasCapabilities answers with those asked bits that are set: 0x0C & 0x06 = 0x04.
    EXPECT_EQ(device.HasCapabilities(0x06u), 0x04u);
    device.value = 42u;
    EXPECT_EQ(device.Value(), 42u);
    device.SetAmbient(Vector3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(device.ambient, Vector3(0.1f, 0.2f, 0.3f));
    EXPECT_STREQ(device.name1.c_str(), "NULL");

    // The default material is made once, and the same pointer comes back on every call.
    const Material* material = device.DefaultMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(device.DefaultMaterial(), material);
    EXPECT_EQ(material->blendSrc, 1);
    EXPECT_EQ(material->flags, 0u);
}

TEST(RenderDeviceTest, RecordingDeviceProjectsThroughTransformViewAndProjection)
{
    RecordingDevice device;
    device.SetViewport(0, 0, 200, 100);
    device.SetPerspective(1.0f, 2.0f, 1.0f, 100.0f);
    Matrix view;
    view.SetIdentity();
    view[3].Set(0.0f, 0.0f, -10.0f);
    device.SetView(view);
    struct Case {
        Vector3 point;
        Vector3 screen;
    };
    // At depth 10 the view spans 10 up and down and 20 across.
    const Case perspective[] = {
        {{0, 0, 0}, {100, 50, 10}},
        {{10, 0, 0}, {150, 50, 10}},
        {{0, 5, 0}, {100, 75, 10}},
        {{0, 0, -20}, {100, 50, -10}},
    };
    // Expected screen points are the 200 x 100 viewport position in x and y with depth in z; the
    // last point, on the axis, still lands at the centre, with depth -10.
    for (const Case& test : perspective) {
        Vector3 screen;
        device.Project(test.point, screen);
        EXPECT_EQ(screen, test.screen);
    }
    // The object transform applies first.
    Matrix shift;
    shift.SetIdentity();
    shift[3].Set(10.0f, 0.0f, 0.0f);
    // With a shift of 10 along x as the object transform, the origin projects exactly as (10, 0,
    // 0) did before.
    device.SetTransform(shift);
    Vector3 screen;
    device.Project(Vector3(), screen);
    EXPECT_EQ(screen, Vector3(150.0f, 50.0f, 10.0f));
    // Every Project call is recorded with its input and results: four from the table and one after
    // the shift, so entry 1 is the (10, 0, 0) case.
    const auto projections = device.CallsOf(Op::kProject);
    ASSERT_EQ(projections.size(), 5u);
    EXPECT_EQ(projections[1].point, Vector3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(projections[1].values[0], 150.0f);

    device.SetTransform(view);
    device.SetView(view);
    // Under the parallel projection depth 5 comes through unchanged and x = 50 maps to 150 on the
    // 200-wide viewport, while y = 50 maps to 50, below the centre value 100.
    device.SetParallel(-100.0f, 100.0f, 100.0f, -100.0f, 1.0f, 1200.0f);
    device.SetViewport(0, 0, 200, 200);
    device.Project(Vector3(50.0f, 50.0f, 5.0f), screen);
    EXPECT_EQ(screen, Vector3(150.0f, 50.0f, 5.0f));
}

// A record that counts its deletions.
class Counted : public DeviceResource {
public:
    explicit Counted(int& deleted) : deleted_(deleted) {}
    ~Counted() override { ++deleted_; }

private:
    int& deleted_;
};

// Walks the list from Head along next, checking that each previous link points back, that Tail is
// the last node and that Count matches, and returns the records in order.
std::vector<BaseObject*> Records(const DeviceResourceList& list)
{
    std::vector<BaseObject*> result;
    const BaseObject* previous = nullptr;
    for (BaseObject* node = list.Head(); node; node = node->next) {
        EXPECT_EQ(node->previous, previous);
        result.push_back(node);
        previous = node;
    }
    EXPECT_EQ(list.Tail(), previous);
    EXPECT_EQ(static_cast<std::size_t>(list.Count()), result.size());
    return result;
}

TEST(RenderDeviceTest, ResourceListRemovesOnlyItsOwnRecords)
{
    int deleted = 0;
    DeviceResourceList list;
    DeviceResourceList other;
    auto* a = new Counted(deleted);
    auto* b = new Counted(deleted);
    auto* c = new Counted(deleted);
    auto* d = new Counted(deleted);
    EXPECT_TRUE(list.Add(a));
    EXPECT_TRUE(list.Add(b));
    EXPECT_TRUE(list.Add(c));
    // Add appends at the tail and returns false for a record already listed and for null.
    EXPECT_FALSE(list.Add(b));
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_TRUE(other.Add(d));
    EXPECT_EQ(Records(list), (std::vector<BaseObject*>{a, b, c}));

    // A record of another list, or of none, is left alone.
    EXPECT_FALSE(list.Remove(d));
    Counted loose(deleted);
    EXPECT_FALSE(list.Remove(&loose));
    EXPECT_FALSE(list.Remove(nullptr));
    EXPECT_EQ(Records(other), std::vector<BaseObject*>{d});
    EXPECT_EQ(Records(list), (std::vector<BaseObject*>{a, b, c}));
    EXPECT_EQ(list.Contains(d), 0);
    EXPECT_EQ(list.Contains(b), 1);

    // Remove unlinks b and clears both its links but does not delete it: the test deletes b and a
    // itself, and the counter reaches 2 before DeleteAll deletes c.
    EXPECT_TRUE(list.Remove(b));
    EXPECT_EQ(Records(list), (std::vector<BaseObject*>{a, c}));
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(b->previous, nullptr);
    delete b;
    EXPECT_TRUE(list.Remove(a));
    EXPECT_EQ(Records(list), std::vector<BaseObject*>{c});
    delete a;
    EXPECT_EQ(deleted, 2);
    list.DeleteAll();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(Records(list), std::vector<BaseObject*>{});
    other.DeleteAll();
    EXPECT_EQ(deleted, 4);
}

// A record alone in its list has no links, like a free one: only its list tells them apart. Were it taken
// into a second list, both lists would delete it.
TEST(RenderDeviceTest, ARecordAloneInAnotherListIsRefused)
{
    int deleted = 0;
    auto* sole = new Counted(deleted);
    {
        DeviceResourceList list;
        DeviceResourceList other;
        ASSERT_TRUE(other.Add(sole));
        EXPECT_EQ(sole->List(), &other);
        // Links alone cannot show that sole is held, since it has none; List() names its list, so
        // both lists refuse it.
        EXPECT_FALSE(list.Add(sole));
        EXPECT_FALSE(other.Add(sole));
        EXPECT_EQ(list.Contains(sole), 0);
        EXPECT_EQ(other.Contains(sole), 1);
        EXPECT_EQ(Records(list), std::vector<BaseObject*>{});
        EXPECT_EQ(Records(other), std::vector<BaseObject*>{sole});

        // Once out of its list it may go into another.
        EXPECT_TRUE(other.Remove(sole));
        EXPECT_EQ(sole->List(), nullptr);
        EXPECT_TRUE(list.Add(sole));
        EXPECT_EQ(Records(list), std::vector<BaseObject*>{sole});
        EXPECT_EQ(Records(other), std::vector<BaseObject*>{});
    }
    // sole is deleted once on leaving the scope: list, which held it, deleted it, and other,
    // emptied by Remove, deleted nothing.
    EXPECT_EQ(deleted, 1);
}

// Records removed newest first, and from the middle, leave the head, the tail and the links right.
TEST(RenderDeviceTest, ResourceListUnlinksFromEitherEnd)
{
    int deleted = 0;
    DeviceResourceList list;
    std::vector<Counted*> records;
    for (int i = 0; i < 5; ++i) {
        records.push_back(new Counted(deleted));
        ASSERT_TRUE(list.Add(records.back()));
    }
    // Removing the tail, a middle record and the head, in that order, leaves head, tail and links
    // matching.
    EXPECT_TRUE(list.Remove(records[4]));
    EXPECT_TRUE(list.Remove(records[2]));
    EXPECT_TRUE(list.Remove(records[0]));
    EXPECT_EQ(Records(list), (std::vector<BaseObject*>{records[1], records[3]}));
    EXPECT_TRUE(list.Add(records[2]));
    EXPECT_EQ(Records(list), (std::vector<BaseObject*>{records[1], records[3], records[2]}));
    delete records[0];
    delete records[4];
    // Records 0 and 4 were removed, so the test deletes them; DeleteAll deletes the other three,
    // five in all.
    list.DeleteAll();
    EXPECT_EQ(deleted, 5);
}

TEST(RenderDeviceTest, BindingAGeometryReleasesItsOlderRecord)
{
    RecordingDevice first;
    RecordingDevice second;
    Geometry geometry(3, 1);
    // With no device Bind fails, and Unbind with nothing bound reports 0.
    EXPECT_EQ(geometry.Bind(nullptr), 0);
    EXPECT_EQ(geometry.Unbind(), 0);

    // Binding creates a DeviceGeometry record that points to both sides and is listed in the
    // device's resources.
    EXPECT_EQ(geometry.Bind(&first), 1);
    DeviceGeometry* record = geometry.deviceGeometry;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->geometry, &geometry);
    EXPECT_EQ(record->device, &first);
    EXPECT_EQ(first.Resources().Contains(record), 1);

    // Binding again, to the same device or another, releases the older record first.
    EXPECT_EQ(geometry.Bind(&first), 1);
    EXPECT_EQ(first.Resources().Count(), 1);
    EXPECT_EQ(first.CallsOf(Op::kReleaseDeviceGeometry).size(), 1u);
    EXPECT_EQ(geometry.Bind(&second), 1);
    EXPECT_EQ(first.Resources().Count(), 0);
    EXPECT_EQ(second.Resources().Count(), 1);
    EXPECT_EQ(geometry.deviceGeometry->device, &second);

    // Unbind releases the record and clears the geometry's pointer, so a second Unbind reports 0.
    EXPECT_EQ(geometry.Unbind(), 1);
    EXPECT_EQ(geometry.deviceGeometry, nullptr);
    EXPECT_EQ(second.Resources().Count(), 0);
    EXPECT_EQ(geometry.Unbind(), 0);
    EXPECT_EQ(first.ReleaseDeviceGeometry(nullptr), 0);
}

TEST(RenderDeviceTest, EitherSideOfABindingMayGoFirst)
{
    RecordingDevice device;
    {
        Geometry geometry(3, 1);
        geometry.Bind(&device);
        EXPECT_EQ(device.Resources().Count(), 1);
    }
    // Destroying the geometry first takes its record off the device's list.
    EXPECT_EQ(device.Resources().Count(), 0);

    Geometry geometry(3, 1);
    {
        RecordingDevice shortLived;
        geometry.Bind(&shortLived);
    }
    // Destroying the device first clears the geometry's pointer, so a later Unbind finds nothing.
    EXPECT_EQ(geometry.deviceGeometry, nullptr);
    EXPECT_EQ(geometry.Unbind(), 0);

    // Reallocating releases the binding too.
    geometry.Bind(&device);
    // Allocate drops the binding, and the device's record with it.
    geometry.Allocate(4, 0);
    EXPECT_EQ(geometry.deviceGeometry, nullptr);
    EXPECT_EQ(device.Resources().Count(), 0);
}

TEST(RenderDeviceTest, TexturesArePreparedThroughTheTextureInterface)
{
    struct Case {
        const char* name;
        int createResult;
        int loadResult;
        int expected;
        int loadCalls;
    };
    // Prepare calls create once in every case and load only after create succeeds; it reports 1
    // only when both do.
    const Case cases[] = {
        {"both work", 1, 1, 1, 1},
        {"create fails", 0, 1, 0, 0},
        {"load fails", 1, 0, 0, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RecordingDevice device;
        device.textures.preferredFormat = 32;
        device.textures.createResult = test.createResult;
        device.textures.loadResult = test.loadResult;
        Texture texture("blank", 4, 4, 24, 0);
        EXPECT_EQ(texture.Prepare(&device), test.expected);
        // The texture takes the interface's preferred format 32 even when create or load fails.
        EXPECT_EQ(texture.Format(), 32);
        EXPECT_EQ(device.textures.createCalls, 1);
        EXPECT_EQ(device.textures.loadCalls, test.loadCalls);
    }
    Texture texture("blank", 4, 4, 24, 0);
    // With no device, or a device with no texture interface, Prepare reports 0 and the texture
    // keeps format 24.
    EXPECT_EQ(texture.Prepare(nullptr), 0);
    RecordingDevice device;
    device.textureInterface = nullptr;
    EXPECT_EQ(texture.Prepare(&device), 0);
    EXPECT_EQ(texture.Format(), 24);
}

TEST(RenderDeviceTest, DeviceTextureRecordsTheChosenFormat)
{
    RecordingDevice device;
    device.textures.preferredFormat = 15;
    Texture texture("blank", 8, 8, 24, 0);
    // The record sets itself as the texture's deviceTexture and takes its flags, the texture's
    // size and the interface's preferred format; with no texture the size reads 0.
    DeviceTexture record(&texture, &device, 5u);
    EXPECT_EQ(texture.deviceTexture, &record);
    EXPECT_EQ(record.Flags(), 5u);
    EXPECT_EQ(record.TextureWidth(), 8);
    EXPECT_EQ(record.TextureHeight(), 8);
    EXPECT_EQ(record.deviceFormat, 15);
    DeviceTexture none(nullptr, &device, 0u);
    EXPECT_EQ(none.TextureWidth(), 0);

    TextureManager manager;
    Texture second("second", 2, 2, 24, 0);
    manager.Add(&texture);
    manager.Add(&second);
    // PrepareAll loads each added texture once; with no device it loads nothing.
    manager.PrepareAll(&device);
    EXPECT_EQ(device.textures.loadCalls, 2);
    manager.PrepareAll(nullptr);
    EXPECT_EQ(device.textures.loadCalls, 2);
    manager.Clear();
}

} // namespace
