/*
 * Ties a Ruby object to a native record holding one RPC content object and its id, and exports
 * that content on request. Ruby allocates the record first, initialize then gives it the id, and
 * tarnExportRpc reads both to build a plugin name and run the export. That name acts as the key
 * that stops the same content and vector from being exported twice.
 */
#include "pim/RpcClass.h"

#include "pim/LiveRenderer.h"
#include "pim/PluginEntry.h"
#include "pim/RPCClient.h"
#include "pim/RenderableObject.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyText.h"
#include "pim/TarnVector.h"

#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"
#include "scene/ValueText.h"

#include <string>

namespace pim {

namespace {

// The native record of a Tarn::ThirdParty::RPC.
struct RpcRecord {
  ArchVisionPluginSample::RenderableObject object;
  std::string id;
};

// Runs when Ruby collects the object; deleting the record also destroys its RenderableObject,
// which deletes the library instance.
void freeRecord(void* data) { delete static_cast<RpcRecord*>(data); }

// Reports the memory to Ruby: the record plus the id's character buffer, but not what the library
// holds.
size_t recordSize(const void* data) {
  return sizeof(RpcRecord) + static_cast<const RpcRecord*>(data)->id.capacity();
}

// Freeing immediately, during the collector's sweep, requires that freeRecord never call back into
// Ruby.
const rb_data_type_t kRpcType = {"Tarn::ThirdParty::RPC",
                                 {nullptr, freeRecord, recordSize, nullptr, {nullptr}},
                                 nullptr,
                                 nullptr,
                                 RUBY_TYPED_FREE_IMMEDIATELY};

VALUE g_class = Qfalse;

// The record exists before initialize runs, and building it already asks the library for an
// instance, which is why initialize can test IsValid at once.
VALUE allocate(VALUE klass) { return TypedData_Wrap_Struct(klass, &kRpcType, new RpcRecord); }

RpcRecord& recordOf(VALUE self) {
  // The type check comes first because DATA_PTR may only be read from a data object; export_rpc
  // passes an arbitrary Ruby value here.
  if (!rb_typeddata_is_kind_of(self, &kRpcType) || DATA_PTR(self) == nullptr) {
    raiseRuby(rb_eArgError, "invalid self");
  }
  return *static_cast<RpcRecord*>(DATA_PTR(self));
}

VALUE initialize(VALUE self, VALUE id) {
  return rubyEntry([&] {
    RpcRecord& record = recordOf(self);
    if (!record.object.IsValid()) raiseRuby(rb_eStandardError, "RenderableObject is not valid");
    record.id = toStdString(id, false);
    // SetRPCById takes a reference to a pointer, so a named variable is needed. It points into the
    // record's own id, which outlives the call.
    const char* text = record.id.c_str();
    if (!record.object.SetRPCById(text)) {
      raiseRuby(rb_eStandardError, "Invalid RPC id: " + record.id);
    }
    return self;
  });
}

VALUE apiEnabled(VALUE) {
  ArchVisionPluginSample::PluginEntry* entry = ArchVisionPluginSample::PluginEntry::Instance();
  ArchVisionPluginSample::RPCClient* client = entry ? entry->Client() : nullptr;
  return toRubyBool(!client || client->api() == nullptr);
}

// Any Ruby number as a double (Ruby's TypeError for anything else), kept in single precision.
float numberOf(VALUE value) {
  double out = 0;
  protect([&] {
    out = rb_num2dbl(value);
    return Qnil;
  });
  return float(out);
}

}  // namespace

void defineThirdPartyRpcClass(VALUE tarn) {
  VALUE thirdParty = rb_define_module_under(tarn, "ThirdParty");
  g_class = rb_define_class_under(thirdParty, "RPC", rb_cObject);
  // Registers the variable as a collector root, so the class stays alive even if a script removes
  // its constant.
  rb_gc_register_address(&g_class);
  rb_define_alloc_func(g_class, allocate);
  rb_define_method(g_class, "initialize", RUBY_METHOD_FUNC(initialize), 1);
  rb_define_singleton_method(g_class, "api_enabled?", RUBY_METHOD_FUNC(apiEnabled), 0);
}

VALUE tarnExportRpc(VALUE, VALUE rpc, VALUE x, VALUE y, VALUE z) {
  return rubyEntry([&] {
    RpcRecord& record = recordOf(rpc);
    Tarn::Vector vector;
    vector.x = numberOf(x);
    vector.y = numberOf(y);
    vector.z = numberOf(z);
    Tarn::TarnRenderer& renderer = liveRendererOrCreate();
    // The name carries both id and vector, so one content object seen along another vector gets
    // its own plugins.
    const std::string name = "/RPC-" + record.id + "-" +
                             TarnCef::vectorToText(TarnCefVector{vector.x, vector.y, vector.z});
    // A null handle counts as not present, so the export is still tried and decides the outcome.
    const int64_t present = renderer.handle() ? TarnSdkApi.Tarn_TarnRenderer_getPluginID(
                                                    renderer.handle(), name.c_str())
                                              : -1;
    if (present == -1 || present == 0) {
      if (!record.object.ExportToRenderer(&renderer, &name, &vector)) return Qnil;
    }
    return rb_str_new(name.data(), long(name.size()));
  });
}

}  // namespace pim
