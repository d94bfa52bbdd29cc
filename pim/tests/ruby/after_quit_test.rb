# The module used after Tarn.app_quit has shut the library's bridge down and unloaded the renderer
# SDK: every call answers (a value or a Ruby error) and the interpreter goes on; nothing reaches
# the unloaded SDK.
require_relative "pim_test_helper"

class AfterQuitTest < Minitest::Test
  def setup
    @stage = PimStage.new(exports: :real)
    @stage.write_script("main.rb", PimStage::NO_PLUGINS_MAIN)
  end

  def teardown = @stage.remove

  def test_calls_after_app_quit
    out, err, status = @stage.run(<<~RUBY, timeout: 240)
      #{OUTPUT_HELPERS}
      Tarn.init(#{@stage.init_path.dump})
      s = Tarn::Scene.new("quit")
      s.send(:create_default_plugin, "BRDFDiffuse", "/m", false)
      Tarn.app_quit
      calls = {
        "scene" => -> { [s.has_plugin?("/m"), s.get_param("/m", "roughness")] },
        "walk" => -> { s.each { |pl| pl }; true },
        "second quit" => -> { Tarn.app_quit },
        "render status" => -> { Tarn.render_status },
        "is_rendering_image" => -> { Tarn.is_rendering_image },
        "init_render" => -> { Tarn.init_render },
        "start_render" => -> { Tarn.start_render },
        "set_render_size" => -> { Tarn.set_render_size(64, 48) },
        "new_render_plugin" => -> { Tarn.new_render_plugin("/x", "BRDFDiffuse") },
        "set_render_param" => -> { Tarn.set_render_param("/x", "roughness", "0.5") },
        "get_render_param" => -> { Tarn.get_render_param("/x", "roughness") },
        "export_scene" => -> { Tarn.export_scene },
        "clear_renderer" => -> { Tarn.clear_renderer },
        "cancel_render" => -> { Tarn.cancel_render },
        "preview_hdr" => -> { Tarn.preview_hdr("/nonexistent.hdr", 16, 16) },
        "refresh_ui" => -> { Tarn.refresh_ui },
        "select_plugin" => -> { Tarn.select_plugin("/m") },
        "show_window" => -> { Tarn.show_window("assetEditor") },
        "init again" => -> { Tarn.init(#{@stage.init_path.dump}) },
        "delete" => -> { s.delete! },
      }
      calls.each { |name, call| out [name, errors { call.call }] }
      out "end"
    RUBY
    assert status.success?, "stdout: #{out}\\nstderr: #{err}"
    assert_equal '"end"', out.lines.last.strip, out
  end
end
