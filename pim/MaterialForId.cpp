/*
 * Turns Integer ids into materials by calling the scripts' class, which is cached after the first
 * successful lookup.
 */
#include "pim/MaterialForId.h"

#include "pim/RubyBoundary.h"

namespace pim {

namespace {

VALUE g_materialSync = Qfalse;  // registered with the collector once found

}  // namespace

VALUE materialForId(VALUE id) {
  if (!RB_INTEGER_TYPE_P(id)) return id;
  if (g_materialSync == Qfalse) {
    // If the lookup raises, the cache stays Qfalse and the next call looks again.
    VALUE found = protect([] { return rb_path2class("Tarn::MaterialSync"); });
    g_materialSync = found;
    rb_gc_register_address(&g_materialSync);
  }
  return protect(
      [&] { return rb_funcall(g_materialSync, rb_intern("find_skp_material_by_id"), 1, id); });
}

}  // namespace pim
