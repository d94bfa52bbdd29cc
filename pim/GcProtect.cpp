#include "pim/GcProtect.h"

#include "pim/RubyBoundary.h"
#include "pim/TarnModule.h"

#include <unordered_map>

namespace pim {

namespace {

// Values pinned by native code, with the number of holds of each.
struct PinSet {
  std::unordered_map<VALUE, size_t> counts;
};

void markPins(void* data) {
  for (const auto& entry : static_cast<PinSet*>(data)->counts) rb_gc_mark(entry.first);
}

size_t pinSetSize(const void* data) {
  return sizeof(PinSet) + static_cast<const PinSet*>(data)->counts.size() * 2 * sizeof(VALUE);
}

const rb_data_type_t kPinSetType = {
    "Tarn native pins", {markPins, nullptr, pinSetSize, nullptr, {nullptr}}, nullptr, nullptr, 0};

// The holder object is registered with the collector once and lives for the process.
VALUE g_pinHolder = Qfalse;
PinSet* g_pins = nullptr;

PinSet& pins() {
  if (!g_pins) {
    g_pins = new PinSet;
    // The address is registered before the holder is stored in it: the registration allocates,
    // and a collection it starts would free a holder that nothing else refers to yet (with every
    // value pinned from then on).
    rb_gc_register_address(&g_pinHolder);
    g_pinHolder = TypedData_Wrap_Struct(rb_cObject, &kPinSetType, g_pins);
  }
  return *g_pins;
}

bool needsPin(VALUE value) { return !RB_SPECIAL_CONST_P(value); }

void pin(VALUE value) { ++pins().counts[value]; }

void unpin(VALUE value) {
  auto& counts = pins().counts;
  auto it = counts.find(value);
  if (it == counts.end()) return;
  if (--it->second == 0) counts.erase(it);
}

}  // namespace

void gcProtect(VALUE value) {
  if (!needsPin(value)) return;
  VALUE table = tarnHashConstant("GC_PROTECT");
  pin(value);
  protect([&] { return rb_hash_aset(table, value, value); });
}

void gcUnprotect(VALUE value) {
  if (!needsPin(value)) return;
  unpin(value);
  VALUE table = tarnConstant("GC_PROTECT");
  // A table that a script rebound to something else than a Hash holds nothing of ours.
  if (RB_TYPE_P(table, T_HASH)) protect([&] { return rb_hash_delete(table, value); });
}

VALUE newGcProtectTable() {
  VALUE table = rb_hash_new();
  protect([&] { return rb_funcall(table, rb_intern("compare_by_identity"), 0); });
  return table;
}

void pinForever(VALUE value) {
  if (needsPin(value)) pin(value);
}

}  // namespace pim
