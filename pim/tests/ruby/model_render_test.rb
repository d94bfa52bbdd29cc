# The demo's model session (tools/demo.d/model-render.rb) on the demo's generated model of a real
# model's size (tools/demo.d/large-model.rb): 50 000 faces in 200 definitions, 2 000 instances of
# them on a grid over a ground face, five textured materials, with a small picture so that the ray
# caster's time stays low under the sanitizers. A full collection, forced as the session writes its
# first renderer plugin, shows that the session keeps the scene it writes through. (The sample house
# at the demo's size: sample_house_render_test.rb, run beside this one.)
require_relative "model_session"
require PimPaths.env("PIM_LARGE_MODEL")

class ModelRenderTest < Minitest::Test
  include ModelSession

  DEFINITIONS = 200
  FACES_PER_DEFINITION = LargeModel::FACES_PER_DEFINITION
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

  def test_the_session_renders_a_large_model
    model = File.join(@stage.dir, "large.json")
    File.write(model, JSON.generate(LargeModel.model(definitions: DEFINITIONS, instances: INSTANCES, columns: COLUMNS)))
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
