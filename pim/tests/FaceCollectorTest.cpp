// The C API road of face reading: faces of the stand-in host's model files into template records,
// without Ruby.
#include "pim/FaceCollector.h"
#include "pim/ModelWorkers.h"

#include "SketchupModel.h"

#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <fstream>
#include <string>
#include <vector>

namespace pim {
namespace {

sketchup::Model* loadModel(const std::string& path) {
  SUModelRef model = SU_INVALID;
  char error[256] = "";
  EXPECT_EQ(SU_ERROR_NONE, SUStandInModelLoad(path.c_str(), &model, error, sizeof error)) << error;
  return static_cast<sketchup::Model*>(model.ptr);
}

sketchup::Model* fixture(const char* name) {
  return loadModel(std::string(PIM_MODELS) + "/" + name);
}

sketchup::ComponentDefinition* definition(sketchup::Model* model, int32_t id) {
  for (const auto& d : model->definitions) {
    if (d->id == id) return d.get();
  }
  ADD_FAILURE() << "no definition " << id;
  return nullptr;
}

SUComponentDefinitionRef refOf(sketchup::ComponentDefinition* d) {
  SUComponentDefinitionRef ref = SU_INVALID;
  ref.ptr = d;
  return ref;
}

// Reads one definition through the C API road into fresh tables.
void readDefinition(sketchup::ComponentDefinition* d, OwnedMeshTables& tables,
                    const EditTransform* transform = nullptr) {
  MeshTemplateRecord record = tables.record();
  FaceCollector collector;
  collector.meshTemplate = &record;
  SUEntitiesRef entities = SU_INVALID;
  ASSERT_EQ(SU_ERROR_NONE, SUComponentDefinitionGetEntities(refOf(d), &entities));
  const SUAttributeDictionaryRef info =
      findAttributeDictionary(SUComponentDefinitionToEntity(refOf(d)), "TarnInfo");
  collectFaces(collector, entities, nullptr, info, transform);
}

std::vector<Vector3f> v3(std::initializer_list<Vector3f> list) { return list; }

TEST(PimFaceCollector, FixtureDefinitionsThroughTheCApi) {
  sketchup::Model* house = fixture("house.json");
  ASSERT_NE(nullptr, house);
  // The window: one triangle with the same material on both sides; every edge visible.
  OwnedMeshTables window;
  readDefinition(definition(house, 100), window);
  EXPECT_EQ(v3({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), window.points.entries);
  EXPECT_EQ(v3({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}), window.normals.entries);
  EXPECT_EQ(v3({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}), window.backUvs.entries);
  EXPECT_EQ(std::vector<int32_t>({7}), window.edgeVisibility.entries);
  EXPECT_EQ(std::vector<int32_t>({0, 1, 2}), window.faces.entries);
  EXPECT_EQ(std::vector<int32_t>({0}), window.materialIds.entries);
  EXPECT_EQ(1u, window.materialTable.single.count(materialIdValue(12)));
  EXPECT_FALSE(window.materialTable.inherit);

  // The wall: the quad's diagonal is no visible edge; front coordinates divided by q; the hidden
  // face and the one on a hidden layer are dropped before their materials are fetched.
  OwnedMeshTables wall;
  readDefinition(definition(house, 200), wall);
  EXPECT_EQ(v3({{0, 0, 1}, {1, 0, 1}, {2, 1.5f, 1}, {0, 1.5f, 1}}), wall.frontUvs.entries);
  EXPECT_EQ(std::vector<int32_t>({0b110011}), wall.edgeVisibility.entries);
  EXPECT_EQ(std::vector<int32_t>({0, 1, 2, 0, 2, 3}), wall.faces.entries);
  EXPECT_EQ(1, wall.materialTable.count);

  // A "TarnInfo" class of its own gives no faces; "TarnClipper" keeps them (the dictionary is
  // found by name behind another dictionary), a front-only material sets the inherit flag.
  OwnedMeshTables lamp, clipper;
  readDefinition(definition(house, 300), lamp);
  EXPECT_TRUE(lamp.points.entries.empty());
  EXPECT_EQ(0, lamp.materialTable.count);
  readDefinition(definition(house, 400), clipper);
  EXPECT_EQ(v3({{0, 0, 1}, {2, 0, 1}, {0, 2, 1}}), clipper.frontUvs.entries);
  EXPECT_EQ(v3({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}), clipper.backUvs.entries);
  EXPECT_EQ(1u, clipper.materialTable.doubleSided.count({materialIdValue(13), Qnil}));
  EXPECT_TRUE(clipper.materialTable.inherit);
}

TEST(PimFaceCollector, HiddenEdgesAndTheEditTransform) {
  // The quad's last edge is hidden: only three of its four border edges carry a bit.
  sketchup::Model* model = fixture("hidden-edge.json");
  OwnedMeshTables host;
  readDefinition(definition(model, 10), host);
  EXPECT_EQ(std::vector<int32_t>({0b010011}), host.edgeVisibility.entries);

  // A pure translation by (1, 0, 0) moves every point and leaves the normals.
  sketchup::Model* house = fixture("house.json");
  const EditTransform moved = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
  OwnedMeshTables clipper;
  readDefinition(definition(house, 400), clipper, &moved);
  EXPECT_EQ(v3({{1, 0, 2}, {3, 0, 2}, {1, 2, 2}}), clipper.points.entries);
  EXPECT_EQ(v3({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}), clipper.normals.entries);
  // A rotation about z by 90 degrees maps normals by the linear part (not renormalised).
  const EditTransform turned = {0, 2, 0, -2, 0, 0, 0, 0, 2, 0, 0, 0};
  OwnedMeshTables wall;
  readDefinition(definition(house, 200), wall, &turned);
  EXPECT_EQ((Vector3f{0, 8, 6}), wall.points.entries[2]);
  EXPECT_EQ(v3({{2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}}), wall.normals.entries);
}

// Edges past 30 open the next integer of edge_visibility; a second face's corners start after the
// first face's vertices; faces that cannot be read (an unreadable layer) are dropped whole.
TEST(PimFaceCollector, ThirtyEdgesAnInteger) {
  plat::testing::ScopedTempFolder folder("pim-edges");
  std::string twelve = "[";
  for (int i = 0; i < 12; ++i) {
    twelve += std::string(i ? "," : "") + "[" + std::to_string(i % 2 ? 10 - i : i) + "," +
              std::to_string(i * i) + ",0]";
  }
  twelve += "]";
  const std::string triangle = "[[0,0,1],[1,0,1],[0,1,1]]";
  std::ofstream(folder.file("edges.json"))
      << R"({"definitions": [
        {"id": 1, "entities": {"faces": [{"outer": )"
      << twelve << R"(}]}},
        {"id": 2, "entities": {"faces": [{"outer": )"
      << twelve << R"(}, {"layer": null, "outer": )" << triangle << R"(}, {"outer": )" << triangle
      << R"(}]}}]})";
  sketchup::Model* model = loadModel(folder.file("edges.json"));
  ASSERT_NE(nullptr, model);
  // A fan of 10 triangles: the first triangle's edges 0 and 1, then edge 1 of each, and the last
  // triangle's edges 1 and 2 lie on the border.
  int32_t fan = 0b11;
  for (int t = 1; t < 10; ++t) fan |= 1 << (3 * t + 1);
  fan |= 1 << 29;
  OwnedMeshTables ten;
  readDefinition(definition(model, 1), ten);
  EXPECT_EQ(std::vector<int32_t>({fan}), ten.edgeVisibility.entries);
  OwnedMeshTables eleven;
  readDefinition(definition(model, 2), eleven);
  EXPECT_EQ(std::vector<int32_t>({fan, 0b111}), eleven.edgeVisibility.entries);
  ASSERT_EQ(33u, eleven.faces.entries.size());
  EXPECT_EQ(std::vector<int32_t>({12, 13, 14}),
            std::vector<int32_t>(eleven.faces.entries.begin() + 30, eleven.faces.entries.end()));
  EXPECT_EQ(15u, eleven.points.entries.size());
  EXPECT_EQ(11u, eleven.materialIds.entries.size());
  EXPECT_EQ(size_t((eleven.faces.entries.size() + 29) / 30), eleven.edgeVisibility.entries.size());
}

TEST(PimFaceCollector, AttributeDictionariesAndTexts) {
  sketchup::Model* house = fixture("house.json");
  const SUEntityRef clipper = SUComponentDefinitionToEntity(refOf(definition(house, 400)));
  EXPECT_TRUE(SUIsInvalid(findAttributeDictionary(clipper, "NoSuch")));
  EXPECT_TRUE(SUIsInvalid(findAttributeDictionary(clipper, "TarnInf")));
  const SUAttributeDictionaryRef info = findAttributeDictionary(clipper, "TarnInfo");
  ASSERT_FALSE(SUIsInvalid(info));
  EXPECT_EQ(static_cast<sketchup::AttributeDictionary*>(info.ptr)->name, "TarnInfo");
  EXPECT_EQ("", utf8Text(SUStringRef SU_INVALID));
}

// (n definitions, w workers) -> (first, end) of every range.
TEST(PimModelWorkers, SplitIntoRanges) {
  struct Case {
    const char* name;
    size_t n, w;
    std::vector<std::pair<size_t, size_t>> ranges;
  };
  const Case cases[] = {
      {"no definitions", 0, 3, {{0, 0}, {0, 0}, {0, 0}}},
      {"fewer than workers: range 0 takes all",
       2,
       7,
       {{0, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}},
      {"the remainder goes to range 0", 11, 3, {{0, 5}, {5, 8}, {8, 11}}},
      {"even", 6, 2, {{0, 3}, {3, 6}}},
      {"one worker", 4, 1, {{0, 4}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<size_t, size_t>> got;
    for (const WorkerRange& r : splitWorkerRanges(c.n, c.w)) {
      got.emplace_back(r.first, r.end);
      EXPECT_EQ(c.n, r.total) << c.name;
    }
    EXPECT_EQ(c.ranges, got) << c.name;
  }
  EXPECT_GE(workerCount(), 1u);
}

// The worker count follows the processors the process may run on: one worker on a machine of one
// or two, one fewer than the processors above that. The calling thread's own processor set is
// narrowed for each row (the count reads it) and given back afterwards.
TEST(PimModelWorkers, WorkerCountFollowsTheProcessorsTheProcessMayUse) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &all)) cpus.push_back(i);
  const struct { size_t processors, workers; } rows[] = {{1, 1}, {2, 1}, {3, 2}, {4, 3}};
  for (const auto& row : rows) {
    if (row.processors > cpus.size()) continue;  // the machine has fewer
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    for (size_t k = 0; k < row.processors; ++k) CPU_SET(cpus[k], &narrowed);
    ASSERT_EQ(::sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
    EXPECT_EQ(workerCount(), row.workers) << row.processors << " processors";
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  }
}

}  // namespace
}  // namespace pim
