// Tarn::ThirdParty::RPC (one piece of RPC content per object, wrapping a RenderableObject and its
// id) and Tarn.export_rpc, which exports the content into the live renderer.
//
// - RPC.new(id): ArgumentError "invalid self" for a receiver without its record; StandardError
//   "RenderableObject is not valid" when the RPC content library gave no instance (the library is
//   missing); the id (a String only) is stored, then StandardError "Invalid RPC id: <id>" when the
//   library does not know it.
// - RPC.api_enabled?: true when the module's RPC client holds no API object, false when it holds
//   one.
// - Tarn.export_rpc(rpc, x, y, z): ArgumentError "invalid self" unless rpc is an RPC object; x, y
//   and z any numbers, kept as single precision. The base name N = "/RPC-<id>-Vector(x, y, z)" is
//   answered as a new String (not tagged UTF-8); the content is exported under it into the live
//   renderer (made when missing) unless the renderer already has a plugin named N. nil when the
//   export fails (what it made so far stays).
#pragma once

#include "pim/RubyApi.h"

namespace pim {

// Defines the module Tarn::ThirdParty and its class RPC.
void defineThirdPartyRpcClass(VALUE tarn);

VALUE tarnExportRpc(VALUE self, VALUE rpc, VALUE x, VALUE y, VALUE z);

}  // namespace pim
