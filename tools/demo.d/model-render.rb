# The Ruby session of the model step (70-model-render.sh): the host's part, then what the product's
# scripts do with a model, reduced to what the picture needs.
#
#   ruby model-render.rb <sketchup stand-in dir> <module> <loader> <model> <sdk library> <work dir>
#                        [<width>x<height> of the picture, 640x480 when not given] [frame]
#
# The camera looks at the sample house; with "frame" it looks at the whole model from the front
# left, above (for models of another size).
#
# 1. The SketchUp stand-in's classes, Tarn defined, the module required and started (Tarn.init).
# 2. The model opened; Tarn.parse_model gives one mesh template per definition and "Model".
# 3. Into the live renderer: each texture through Tarn.export_texture, a material per model
#    material whose diffuse colour is the mean of its texture's pixels as the renderer got them, a
#    mesh per template through Tarn.create_mesh, a node per placed instance (its accumulated
#    transformation), a camera view and a dome light.
# 4. Tarn.start_render: the stand-in SDK renders; the renderer's events reach Ruby while it pumps.
# 5. Tarn.export_scene writes the live renderer's plugins (the stand-in SDK writes them as JSON).
# 6. The module keeps the live picture in the frame buffer and has no call that saves it, so the
#    session reads the live renderer's scene back plugin by plugin (Tarn.get_render_param) into a
#    scene file of the stand-in SDK, and a second renderer made through the SDK's C entries
#    (Fiddle) loads it, renders it at the same size and compresses its picture to PNG:
#    <work dir>/model.png.
$stdout.sync = true
sketchup_dir, module_path, loader, model_path, sdk_path, work, picture_size, view = ARGV
abort "usage: model-render.rb SKETCHUP_DIR MODULE LOADER MODEL SDK WORK [WIDTHxHEIGHT [frame]]" unless work
abort "model-render: the view is \"frame\" or none, not #{view}" unless [nil, "frame"].include?(view)
width, height = (picture_size || "640x480").split("x", 2).map { |n| Integer(n, 10, exception: false) }
unless width&.positive? && height&.positive?
  abort "model-render: the picture size is WIDTHxHEIGHT, not #{picture_size}"
end

$LOAD_PATH.unshift(sketchup_dir)
require "sketchup"
module Tarn; end
require module_path
require "fiddle"
require "json"

def fail_with(text)
  warn "model-render: #{text}"
  exit 1
end

# Waits, pumping the host's messages, until the block is true (a time-out that only ends a hung
# session: a large model's render takes long under the sanitizers).
def pump_until(what, seconds = 300)
  deadline = Process.clock_gettime(Process::CLOCK_MONOTONIC) + seconds
  until yield
    fail_with("timed out waiting for #{what}") if Process.clock_gettime(Process::CLOCK_MONOTONIC) > deadline
    Tarn.pump_message
    sleep 0.01 # the renderer's thread works meanwhile
  end
end

fail_with("Tarn.init failed") unless Tarn.init(loader)
model = Sketchup.open_file(model_path)

# The product's material sync answers a material id with the model's material.
module Tarn
  class MaterialSync
    def self.find_skp_material_by_id(id) = Sketchup.active_model.materials.find { |m| m.entityID == id }
  end
end

# Plugin names of the scene files: no blanks.
def plugin_name(*parts) = "/" + parts.map { |p| p.to_s.gsub(/\s+/, "_") }.join("/")

definitions = model.definitions.to_a
puts "model #{File.basename(model_path)}: #{model.materials.to_a.size} materials, " \
     "#{definitions.size} definitions (#{definitions.first(8).map(&:name).join(', ')}#{definitions.size > 8 ? ', ...' : ''})"

# --- the model's templates ---
templates = Tarn.parse_model(model)
label = ->(key) { key == "Model" ? "Model" : definitions.find { |d| d.entityID == key }.name }
material_names = lambda do |t|
  t.materials.map { |m| m.is_a?(Array) ? m.map { |x| x&.name || "none" }.join(" | ") : (m&.name || "none") }
end
with_faces = templates.reject { |_, t| t.empty? }
puts "Tarn.parse_model: #{templates.size} templates, #{with_faces.size} with faces, " \
     "#{with_faces.values.sum { |t| t.faces.size / 3 }} triangles (materials: front | back where the sides differ)"
listed = templates.size > 20 ? templates.first(8) : templates
listed.each do |key, t|
  if t.empty?
    puts format("  %-8s no faces of its own", label.(key))
  else
    puts format("  %-8s %2d triangles, materials %s%s", label.(key), t.faces.size / 3,
                material_names.(t).join(", "), t.inherit? ? " (instances may pass theirs on)" : "")
  end
end
puts "  ... and #{templates.size - listed.size} more" if listed.size < templates.size

# --- the live renderer's scene ---
# Parameters given as texts go through the active scene of the bridge. The scene lives as long as
# its Ruby object (pim/README.md): the session keeps the object in this variable until it ends.
scene = Tarn::Scene.new("house")
scene.activate
created = []
make = lambda do |cls, name|
  made = Tarn.new_render_plugin(cls, name)
  fail_with("new_render_plugin #{cls} #{name} refused") unless made
  created << made
  made
end
set = lambda do |plugin, param, text|
  fail_with("set_render_param #{plugin} #{param} = #{text} refused") unless Tarn.set_render_param(plugin, param, text)
end
color = ->(rgb) { format("Color(%.4f, %.4f, %.4f)", *rgb) }

# Materials: the texture exported, then its pixels read back (blue, green, red, alpha bytes of one
# integer, as SketchUp's texture data) and averaged; the sRGB mean decoded for the renderer.
materials = {}
puts "materials: textures through Tarn.export_texture, their pixels read back from the renderer"
model.materials.each do |m|
  mean = [0.5, 0.5, 0.5, 1.0] # a material without a texture
  if m.texture
    texture = plugin_name("Texture", m.name)
    Tarn.export_texture(m.texture, texture)
    created << texture
    pixels = Tarn.get_render_param(texture, "pixels").to_s.scan(/-?\d+/).map { |v| v.to_i & 0xffffffff }
    fail_with("no pixels in #{texture}") if pixels.empty?
    mean = [16, 8, 0, 24].map { |shift| pixels.sum { |p| (p >> shift) & 0xff } / (255.0 * pixels.size) }
  end
  linear = Tarn.decode_from_srgb(*mean[0, 3])
  brdf = make.("BRDFTarnMtl", plugin_name("BRDF", m.name))
  set.(brdf, "diffuse", color.(linear))
  set.(brdf, "opacity", format("%.4f", mean[3])) if mean[3] < 1.0
  single = make.("MtlSingleBRDF", plugin_name("Material", m.name))
  set.(single, "brdf", brdf)
  materials[m.name] = single
  size = m.texture ? "texture #{m.texture.image_width}x#{m.texture.image_height}" : "no texture"
  puts format("  material %-10s %s, mean colour %s%s", m.name, size, mean[0, 3].map { |c| (c * 255).round }.inspect,
              mean[3] < 1.0 ? format(", opacity %.2f", mean[3]) : "")
end
default_brdf = make.("BRDFTarnMtl", "/BRDF/Default")
set.(default_brdf, "diffuse", color.([0.5, 0.5, 0.5]))
default_material = make.("MtlSingleBRDF", "/Material/Default")
set.(default_material, "brdf", default_brdf)

# Meshes, and the material of each node: the front material of each of the template's materials
# (the default where a face has none), several through a multi-material.
meshes = {}
node_material = {}
with_faces.each do |key, t|
  name = label.(key)
  mesh = plugin_name("Geometry", name)
  Tarn.create_mesh(mesh, t.points, t.faces, t.normals, t.front_uvs, t.back_uvs, t.material_ids,
                   t.edge_visibility, false)
  fail_with("create_mesh #{mesh} made nothing") unless Tarn.has_render_plugin?(mesh)
  created << mesh
  meshes[key] = mesh
  used = t.materials.map { |m| materials[(m.is_a?(Array) ? m.first : m)&.name] || default_material }
  if used.size == 1
    node_material[key] = used.first
  else
    multi = make.("MtlMulti", plugin_name("Material", name, "multi"))
    set.(multi, "mtls_list", "List(#{used.join(',')})")
    set.(multi, "ids_list", "List(#{(0...used.size).to_a.join(',')})")
    node_material[key] = multi
  end
end
# Each vertex is one "Vector(" of the list's text ("ListVector(...)", which is not one).
vertices = meshes.values.sum { |m| Tarn.get_render_param(m, "vertices").to_s.scan(/\bVector\(/).size }
triangles = meshes.values.sum { |m| Tarn.get_render_param(m, "faces").to_s.scan(/-?\d+/).size / 3 }
puts "Tarn.create_mesh: #{meshes.size} meshes in the renderer, #{vertices} vertices, #{triangles} triangles"

# Nodes: the model's own faces where they are, each instance's definition at the product of the
# transformations down to it.
nodes = []
place = lambda do |key, transformation, path|
  return unless meshes.key?(key)
  node = make.("Node", plugin_name("Node", *path))
  set.(node, "geometry", meshes[key])
  set.(node, "material", node_material[key])
  Tarn.set_render_transform_param(node, transformation)
  nodes << [path.join("/"), transformation.origin.to_a]
end
walk = lambda do |entities, transformation, path|
  entities.each do |e|
    next unless e.is_a?(Sketchup::ComponentInstance) || e.is_a?(Sketchup::Group)
    next if e.hidden?
    inner = transformation * e.transformation
    step = path + ["#{e.definition.name}-#{e.entityID}"]
    place.(e.definition.entityID, inner, step)
    walk.(e.definition.entities, inner, step)
  end
end
place.("Model", Geom::Transformation.new, ["Model"])
walk.(model.entities, Geom::Transformation.new, [])
puts "nodes: #{nodes.size} placed meshes"
shown = nodes.size > 20 ? nodes.first(8) : nodes
shown.each { |path, origin| puts format("  %-36s at (%s)", path, origin.map { |v| format("%g", v) }.join(", ")) }
puts "  ... and #{nodes.size - shown.size} more" if shown.size < nodes.size

# A camera looking at the houses from the front left, above; a white dome light.
eye = [24.0, -22.0, 14.0]
target = [8.0, 3.0, 2.0]
if view == "frame"
  # The box of the nodes' origins, one unit further for what they place.
  origins = nodes.map { |_, origin| origin }
  lo = (0..2).map { |k| origins.map { |o| o[k] }.min }
  hi = (0..2).map { |k| origins.map { |o| o[k] }.max + 1.0 }
  target = lo.zip(hi).map { |a, b| (a + b) / 2 }
  size = lo.zip(hi).map { |a, b| b - a }.max
  eye = [target[0] - 0.35 * size, target[1] - 0.95 * size, target[2] + 0.65 * size]
end
sub = ->(a, b) { a.zip(b).map { |x, y| x - y } }
unit = ->(v) { l = Math.sqrt(v.sum { |x| x * x }); v.map { |x| x / l } }
cross = ->(a, b) { [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]] }
back = unit.(sub.(eye, target))
right = unit.(cross.([0.0, 0.0, 1.0], back))
up = cross.(back, right)
view = make.("RenderView", "/RenderView")
Tarn.set_render_transform_param(view, Geom::Transformation.new(right + [0] + up + [0] + back + [0] + eye + [1]))
set.(view, "fov", "0.9")
dome = make.("LightDome", "/Light/Dome")
set.(dome, "color", color.([1.0, 1.0, 1.0]))
set.(dome, "intensity", "1.0")
set.(dome, "enabled", "1")
Tarn.set_render_size(width, height)

# --- the render ---
events = []
%i[beforeRenderStarted renderStarted imageReady renderLast].each { |e| Tarn.on(e) { events << e } }
Tarn.start_render({})
pump_until("the render") { Tarn.is_render_finished && events.include?(:renderLast) }
puts "Tarn.start_render: events #{events.join(', ')}; renderer state #{Tarn.render_status.inspect} (1: finished)"

export = File.join(work, "house-export.tnscene")
fail_with("export_scene failed") unless Tarn.export_scene(export)
plugins = JSON.parse(File.read(export))["plugins"]
by_class = plugins.group_by { |p| p["class"] }.map { |cls, list| "#{list.size} #{cls}" }
puts "Tarn.export_scene: #{File.basename(export)}, #{plugins.size} plugins: #{by_class.join(', ')}"
missing = created - plugins.map { |p| p["name"] }
fail_with("not in the exported scene: #{missing.join(', ')}") unless missing.empty?

# --- the picture ---
# The live scene read back as texts of the stand-in SDK's scene files. A list of lists (a mesh's
# map channels) has no text form there and is left out: the picture does not use it.
scene_file = File.join(work, "house-copy.tnscene")
File.open(scene_file, "w") do |out|
  out.puts "# the live renderer's scene, read back through Tarn.get_render_param"
  plugins.each do |p|
    out.puts "plugin #{p['class']} #{p['name']}"
    p["props"].each_key do |prop|
      next if prop == "map_channels"
      text = Tarn.get_render_param(p["name"], prop)
      out.puts "#{prop} = #{text}" if text
    end
  end
end

sdk = Fiddle.dlopen(sdk_path)
entry = ->(name, args, result) { Fiddle::Function.new(sdk[name], args, result) }
P = Fiddle::TYPE_VOIDP
I = Fiddle::TYPE_INT
create = entry.("Tarn_TarnRenderer_create", [P, P], P)
load_scene = entry.("Tarn_TarnRenderer_load", [P, P, I], I)
set_size = entry.("Tarn_TarnRenderer_setImageSizeEx", [P, I, I, I], I)
render = entry.("Tarn_TarnRenderer_render", [P], I)
state = entry.("Tarn_TarnRenderer_getState", [P], I)
get_image = entry.("Tarn_TarnRenderer_getImage", [P], P)
to_png = entry.("TarnImage_compressToPng", [P, I, P, I], Fiddle::TYPE_SIZE_T)
free = entry.("C_memory_free", [P], Fiddle::TYPE_VOID)
release = entry.("Tarn_TarnRenderer_release", [P], Fiddle::TYPE_VOID)

options = Fiddle::Pointer.malloc(56, Fiddle::RUBY_FREE) # the SDK's options record, all zero
options[0, 56] = "\0" * 56
code = Fiddle::Pointer.malloc(8, Fiddle::RUBY_FREE)
code[0, 8] = "\0" * 8
renderer = create.(options, code)
fail_with("the SDK made no renderer (#{code[0, 8].unpack1('q')})") if renderer.null?
load_error = entry.("Tarn_TarnRenderer_getLastParserErrorText", [P], P)
loaded = load_scene.(renderer, scene_file, 1)
unless loaded.zero?
  why = load_error.(renderer)
  fail_with("the SDK refused the scene file (#{loaded})#{why.null? || why.to_s.empty? ? '' : ": #{why}"}")
end
fail_with("the SDK refused the size #{width}x#{height}") unless set_size.(renderer, width, height, 3).zero?
render.(renderer)
deadline = Process.clock_gettime(Process::CLOCK_MONOTONIC) + 300
sleep 0.01 while state.(renderer) >= 5 && Process.clock_gettime(Process::CLOCK_MONOTONIC) < deadline
fail_with("the second render did not finish (state #{state.(renderer)})") unless state.(renderer) == 1
image = get_image.(renderer)
fail_with("no picture") if image.null?
buffer = Fiddle::Pointer.malloc(8, Fiddle::RUBY_FREE)
buffer[0, 8] = "\0" * 8
bytes = to_png.(image, 0, buffer, 0)
png = Fiddle::Pointer.new(buffer[0, 8].unpack1("Q"))
fail_with("no PNG bytes") if bytes.zero? || png.null?
picture = File.join(work, "model.png")
File.binwrite(picture, png[0, bytes])
free.(png)
free.(image)
release.(renderer)
puts "picture: a second renderer of the stand-in SDK loaded #{File.basename(scene_file)} " \
     "(#{plugins.size} plugins), rendered it at #{width}x#{height} and wrote " \
     "#{File.basename(picture)} (#{bytes} bytes)"
puts "  (the stand-in SDK ray casts the #{nodes.size} nodes' meshes from the render view, each face " \
     "in the diffuse colour of its material, lit by one light)"
