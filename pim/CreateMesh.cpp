/*
 * Turns the Ruby arguments into native records and passes them to buildStaticMesh. The tables are
 * checked first, then the two map channels are built, then the name is converted. The live
 * renderer is asked for last, so an argument of the wrong class raises before a renderer is
 * created for it.
 */
#include "pim/CreateMesh.h"

#include "pim/IntTable.h"
#include "pim/LiveRenderer.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyText.h"
#include "pim/StaticMesh.h"
#include "pim/VectorTable.h"

#include <string>
#include <vector>

namespace pim {

VALUE tarnCreateMesh(VALUE, VALUE name, VALUE points, VALUE faces, VALUE normals, VALUE frontUvs,
                     VALUE backUvs, VALUE materialIds, VALUE edgeVisibility, VALUE dynamic) {
  return rubyEntry([&] {
    // These are references into the records of the Ruby tables, so the table objects must stay
    // alive until the mesh is built.
    const IntTableRecord& faceTable = intTableRecord(faces);
    const IntTableRecord& materialTable = intTableRecord(materialIds);
    const IntTableRecord& edgeTable = intTableRecord(edgeVisibility);
    const VectorTableRecord& pointTable = vectorTableRecord(points);
    const VectorTableRecord& normalTable = vectorTableRecord(normals);
    const VectorTableRecord& frontTable = vectorTableRecord(frontUvs);
    const VectorTableRecord& backTable = vectorTableRecord(backUvs);
    std::vector<Tarn::Value> channels;
    appendMapChannel(channels, frontTable, faceTable, 1);
    appendMapChannel(channels, backTable, faceTable, 2);
    // The strict conversion: the name's bytes only from a String.
    const std::string meshName = toStdString(name, false);
    // Compared with Qfalse because a Ruby truth test would also count nil as false.
    const bool isDynamic = dynamic != Qfalse;
    buildStaticMesh(liveRendererOrCreate(), meshName, pointTable, faceTable, normalTable, &channels,
                    materialTable, edgeTable, isDynamic);
    return Qnil;
  });
}

}  // namespace pim
