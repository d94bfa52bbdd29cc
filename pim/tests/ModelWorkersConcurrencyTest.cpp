// The worker run of the traversal: the same templates with 1, 2 and 7 workers, over the fixture
// model and a generated one with more definitions than workers (also under ThreadSanitizer).
#include "pim/ModelWorkers.h"

#include "SketchupModel.h"

#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace pim {
namespace {

// Reads each definition of a model into mesh tables with a given number of workers and requires
// the tables to be identical however many workers share the job. A model is loaded from JSON,
// runWorkers splits its definitions into ranges and returns one set of tables a definition, and
// expectSame compares two such runs. The run with one worker is the reference for those with two
// and seven.
sketchup::Model* loadModel(const std::string& path) {
  SUModelRef model = SU_INVALID;
  char error[256] = "";
  EXPECT_EQ(SU_ERROR_NONE, SUStandInModelLoad(path.c_str(), &model, error, sizeof error)) << error;
  return static_cast<sketchup::Model*>(model.ptr);
}

// Every definition of the model read by the workers, as parse_model's worker road does.
std::vector<std::unique_ptr<OwnedMeshTables>> runWorkers(sketchup::Model* model, size_t workers) {
  std::vector<SUComponentDefinitionRef> definitions;
  for (const auto& d : model->definitions) {
    SUComponentDefinitionRef ref = SU_INVALID;
    ref.ptr = d.get();
    definitions.push_back(ref);
  }
  // The tables receive the results and outlive the run; the records and the pointers to them are
  // needed only until this function returns. Index i means the same definition in all these
  // vectors.
  std::vector<std::unique_ptr<OwnedMeshTables>> tables;
  std::vector<MeshTemplateRecord> records;
  std::vector<MeshTemplateRecord*> templates;
  for (size_t i = 0; i < definitions.size(); ++i)
    tables.push_back(std::make_unique<OwnedMeshTables>());
  for (auto& t : tables) records.push_back(t->record());
  // Pointers are taken only once the records vector is complete, because a later push_back could
  // move the records and leave the pointers dangling.
  for (auto& r : records) templates.push_back(&r);
  std::vector<WorkerRange> ranges = splitWorkerRanges(definitions.size(), workers);
  // All ranges point at the same two vectors and differ only in the indices they cover, so neither
  // vector may change while the workers run.
  for (WorkerRange& range : ranges) {
    range.model.ptr = model;
    range.definitions = &definitions;
    range.templates = &templates;
  }
  WorkerRun run(ranges);
  run.start();
  // The run has to be waited for before the records are read. The expected count is the number of
  // workers asked for, including those whose range is empty.
  EXPECT_EQ(workers, run.wait());
  // The id, stored as a Ruby fixnum, shows that template i was filled from definition i and not
  // from a neighbour.
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(RB_INT2FIX(model->definitions[i]->id), records[i].id) << "template " << i;
  }
  return tables;
}

void expectSame(const std::vector<std::unique_ptr<OwnedMeshTables>>& a,
                const std::vector<std::unique_ptr<OwnedMeshTables>>& b, size_t workers) {
  // A size mismatch leaves this function at once, so the indexing below stays within both vectors.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("definition " + std::to_string(i) + " with " + std::to_string(workers) +
                 " workers");
    EXPECT_EQ(a[i]->points.entries, b[i]->points.entries);
    EXPECT_EQ(a[i]->normals.entries, b[i]->normals.entries);
    EXPECT_EQ(a[i]->frontUvs.entries, b[i]->frontUvs.entries);
    EXPECT_EQ(a[i]->backUvs.entries, b[i]->backUvs.entries);
    EXPECT_EQ(a[i]->faces.entries, b[i]->faces.entries);
    EXPECT_EQ(a[i]->materialIds.entries, b[i]->materialIds.entries);
    EXPECT_EQ(a[i]->edgeVisibility.entries, b[i]->edgeVisibility.entries);
    EXPECT_EQ(a[i]->materialTable.single, b[i]->materialTable.single);
    EXPECT_EQ(a[i]->materialTable.doubleSided, b[i]->materialTable.doubleSided);
    EXPECT_EQ(a[i]->materialTable.inherit, b[i]->materialTable.inherit);
  }
}

TEST(PimModelWorkersConcurrency, FixtureAlikeWithOneTwoAndSevenWorkers) {
  sketchup::Model* house = loadModel(std::string(PIM_MODELS) + "/house.json");
  ASSERT_NE(nullptr, house);
  // Checking the wall's six indices first keeps the comparisons from passing merely because each
  // run came back empty.
  const auto one = runWorkers(house, 1);
  EXPECT_EQ(6u, one[1]->faces.entries.size()) << "the wall: two triangles";
  expectSame(one, runWorkers(house, 2), 2);
  expectSame(one, runWorkers(house, 7), 7);
}

// 40 definitions of a few faces each, with materials, hidden edges and holes' worth of vertices.
TEST(PimModelWorkersConcurrency, GeneratedModelAlikeWithOneTwoAndSevenWorkers) {
  plat::testing::ScopedTempFolder folder("pim-workers");
  std::ofstream file(folder.file("many.json"));
  file << R"({"materials": [{"id": 1}, {"id": 2}], "definitions": [)";
  for (int d = 0; d < 40; ++d) {
    file << (d ? "," : "") << R"({"id": )" << 100 + d << R"(, "entities": {"faces": [)";
    // Definition d gets d % 5 + 1 faces, so the work differs from one definition to the next.
    for (int f = 0; f <= d % 5; ++f) {
      // f stays below 5, so each face of the model has a height of its own (d = 3, f = 2 gives 32)
      // and points that land in the wrong template show up.
      const int z = d * 10 + f;
      file << (f ? "," : "") << R"({"front": )" << (f % 2 ? "1" : "null") << R"(, "back": )"
           << (d % 3 ? "2" : "null") << R"(, "hiddenEdges": [)" << f % 4 << R"(], "outer": [[0,0,)"
           << z << "],[" << 2 + f << ",0," << z << "],[" << 2 + f << ",3," << z << "],[0,"
           << 3 + d % 4 << "," << z << "]]}";
    }
    file << "]}}";
  }
  file << "]}";
  // Closing flushes the text to disk before the loader opens the file.
  file.close();
  sketchup::Model* model = loadModel(folder.file("many.json"));
  ASSERT_NE(nullptr, model);
  const auto one = runWorkers(model, 1);
  // Definition 4 has 4 % 5 + 1 = 5 quads, each split into two triangles of three indices: 30 in
  // all.
  EXPECT_EQ(6u * 5, one[4]->faces.entries.size()) << "five quads";
  expectSame(one, runWorkers(model, 2), 2);
  expectSame(one, runWorkers(model, 7), 7);
}

}  // namespace
}  // namespace pim
