# The demo's model session (tools/demo.d/model-render.rb) on a generated model of a real model's
# size: 50 000 faces in 200 definitions, 2 000 instances of them on a grid over a ground face, five
# textured materials, with a small picture so that the ray caster's time stays low under the
# sanitizers. A full collection, forced as the session writes its first renderer plugin, shows that
# the session keeps the scene it writes through. (The sample house at the demo's size:
# sample_house_render_test.rb, run beside this one.)
require_relative "model_session"

class ModelRenderTest < Minitest::Test
  include ModelSession

  DEFINITIONS = 200
  FACES_PER_DEFINITION = 250 # 25 x 5 cells of two triangles
  INSTANCES = 2_000
  COLUMNS = 50 # of the grid of instances, 1.5 apart
  WIDTH = 32
  HEIGHT = 24

  # Loaded before the session: one full collection when the session makes its first renderer plugin.
  GC_HOOK = <<~RUBY
    TracePoint.new(:c_call) do |tp|
      next unless tp.method_id == :new_render_plugin
      tp.disable
      GC.start(full_mark: true, immediate_sweep: true)
      warn "gc hook: collected"
    end.enable
  RUBY

  # A definition: a bumpy tile of 1 x 1, its triangles in the material of the definition.
  def tile(index)
    material = 1 + index % 4
    faces = []
    (0...25).each do |i|
      (0...5).each do |j|
        corner = ->(di, dj) { x = (i + di) / 25.0; y = (j + dj) / 5.0; [x, y, 0.2 * Math.sin(3 * x + 5 * y + index)] }
        a, b, c, d = corner.(0, 0), corner.(1, 0), corner.(1, 1), corner.(0, 1)
        faces << { "front" => material, "outer" => [a, b, c] } << { "front" => material, "outer" => [a, c, d] }
      end
    end
    { "id" => 100 + index, "name" => "Tile #{index}", "entities" => { "faces" => faces } }
  end

  def generated_model
    colours = [[200, 40, 30], [40, 160, 60], [30, 60, 200], [220, 180, 40], [90, 150, 70]]
    materials = colours.each_with_index.map do |rgb, i|
      { "id" => i + 1, "name" => "Paint #{i + 1}",
        "texture" => { "width" => 2, "height" => 1, "bitsPerPixel" => 24, "pixels" => rgb + rgb.map { |v| v - 20 } } }
    end
    instances = (0...INSTANCES).map do |n|
      x = 1.5 * (n % COLUMNS)
      y = 1.5 * (n / COLUMNS)
      { "definition" => 100 + n % DEFINITIONS, "transform" => [1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, 0] }
    end
    rows = INSTANCES / COLUMNS
    ground = { "front" => 5, "outer" => [[-2, -2, -0.5], [1.5 * COLUMNS + 1, -2, -0.5],
                                         [1.5 * COLUMNS + 1, 1.5 * rows + 1, -0.5], [-2, 1.5 * rows + 1, -0.5]] }
    { "materials" => materials, "definitions" => (0...DEFINITIONS).map { |i| tile(i) },
      "entities" => { "faces" => [ground], "instances" => instances } }
  end

  def test_the_session_renders_a_large_model
    model = File.join(@stage.dir, "large.json")
    File.write(model, JSON.generate(generated_model))
    hook = File.join(@stage.dir, "gc-hook.rb")
    File.write(hook, GC_HOOK)
    lines, err, pixels = run_session(model, WIDTH, HEIGHT, "#{WIDTH}x#{HEIGHT}", ruby_options: ["-r", hook])
    assert_includes err, "gc hook: collected", "the collection ran during the session"
    triangles = DEFINITIONS * FACES_PER_DEFINITION + 2
    assert_includes lines, "Tarn.parse_model: #{DEFINITIONS + 1} templates, #{DEFINITIONS + 1} with faces, " \
                           "#{triangles} triangles (materials: front | back where the sides differ)"
    assert_includes lines, "Tarn.create_mesh: #{DEFINITIONS + 1} meshes in the renderer, " \
                           "#{DEFINITIONS * 3 * FACES_PER_DEFINITION + 4} vertices, #{triangles} triangles"
    assert_includes lines, "nodes: #{INSTANCES + 1} placed meshes"
    assert(lines.any? { |l| l.start_with?("Tarn.start_render: events beforeRenderStarted, renderStarted") })
    exported = lines.find { |l| l.start_with?("Tarn.export_scene:") }
    assert_match(/ #{INSTANCES + 1} Node/, exported)

    # The scene's colours in a good part of the picture (the empty backdrop, here the sky above the
    # grid, is grey).
    coloured = pixels.count { |rgb| rgb.uniq.size > 1 }
    assert_operator coloured, :>, pixels.size / 4, "the scene shows in the picture"
  end
end
