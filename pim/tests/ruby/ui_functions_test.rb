# The module's UI and utility functions after Tarn.init on a staged tree with the stand-in of
# tarncefapi, which records every call towards the UI.
require_relative "pim_test_helper"

class UiFunctionsTest < Minitest::Test
  include StagedModule

  # Runs the code after Tarn.init; each line of the code's output is one inspected value.
  def run_after_init(code, env: {})
    out, err, status = @stage.run("Tarn.init(#{@stage.init_path.dump})\n" + code, env: env)
    assert status.success?, "stdout: #{out}\nstderr: #{err}"
    out.lines.map(&:chomp)
  end

  def ui_calls
    @stage.calls.reject { |name, _| %w[init setParentWindow].include?(name) }
  end

  def test_windows_flags_and_render_launch
    lines = run_after_init(<<~RUBY)
      def show(value) = puts(value.inspect)
      show Tarn.show_window(:renderWindow)
      show Tarn.hide_window("renderWindow")
      show Tarn.show_dev_tools(12)
      show Tarn.show_progress_at_render
      show(Tarn.show_progress_at_render = nil)
      show Tarn.show_progress_at_render
      Tarn.show_progress_at_render = 0
      show Tarn.show_progress_at_render
      show Tarn.refresh_enabled
      Tarn.refresh_ui
      show Tarn.send(:refresh_enabled=, false)
      Tarn.refresh_ui
      show Tarn.send(:refresh_enabled=, :yes)
      Tarn.refresh_ui
      show Tarn.launch_render(0)
      show Tarn.launch_render(nil)
      show Tarn.set_display_tfb(false)
      show Tarn.select_plugin("/Brick")
      show Tarn.set_active_scene("scene-b")
      show Tarn.set_active_scene("no such scene")
    RUBY
    assert_equal %w[true nil nil true nil false true true false :yes nil nil true nil true false], lines
    assert_equal [["windowShow", ["renderWindow"]], ["windowHide", ["renderWindow"]],
                  ["windowShowDevTools", ["12"]], ["refreshUI", []], ["refreshUI", []],
                  ["launchRender", ["rt"]], ["launchRender", ["production"]],
                  ["sceneSelectPlugin", ["/Brick"]], ["sceneSetActive", ["scene-b"]]],
                 ui_calls
  end

  def test_questions_to_tarncefapi
    file = File.join(@stage.dir, "present.txt")
    File.write(file, "x")
    lines = run_after_init(<<~RUBY, env: { "PIM_STANDIN_DR_MODE" => "2", "PIM_STANDIN_DR_HOSTS" => "10.0.0.1;10.0.0.2" })
      def show(value) = puts(value.inspect)
      show Tarn.file_exists?(#{file.dump})
      show Tarn.file_exists?(#{(file + '.missing').dump})
      show Tarn.file_writable?(#{file.dump})
      show Tarn.dr_on?
      show Tarn.enabled_dr_hosts
      show Tarn.plugin_param?(:BRDFLayered, "brdfs")
      show Tarn.plugin_param?("BRDFLayered", "weights")
      show Tarn.plugin_param?("BRDFLayered", "nothing")
      show Tarn.get_plugins_json
      show Tarn.get_version_details
      show Tarn.set_preview_param("material", "/Brick", "diffuse", "1 0 0")
    RUBY
    assert_equal ["true", "false", "true", "true", '"10.0.0.1;10.0.0.2"', "true", "false", "nil",
                  '"{\"BRDFLayered\":{\"brdfs\":\"plugin list\"}}"',
                  '"Tarn renderer 5.10.07 (stand-in SDK 3.04.02)"', "false"], lines
    assert_includes @stage.calls, ["getPreviewRenderer", ["material"]]
    lines = run_after_init("p Tarn.dr_on?, Tarn.enabled_dr_hosts",
                           env: { "PIM_STANDIN_DR_MODE" => "0", "PIM_STANDIN_DR_HOSTS" => "!fail" })
    assert_equal ["false", '""'], lines
  end

  # Arguments that do not convert raise before anything reaches tarncefapi; so do names with a NUL
  # byte, which cut at the byte would name another scene, plugin or parameter.
  def test_argument_errors
    lines = run_after_init(<<~RUBY)
      [
        -> { Tarn.select_plugin(:Brick) },
        -> { Tarn.file_exists?(nil) },
        -> { Tarn.file_writable?("a\\0b") },
        -> { Tarn.file_exists?("a\\0b") },
        -> { Tarn.show_window(BasicObject.new) },
        -> { Tarn.plugin_param?("BRDFLayered", :brdfs) },
        -> { Tarn.set_active_scene(1) },
        -> { Tarn.encode_to_srgb(1, 0, 0) },
        -> { Tarn.decode_from_srgb(0.5, 0.5, 2**70) },
        -> { Tarn.select_plugin("/Brick\\0x") },
        -> { Tarn.set_active_scene("scene-b\\0x") },
        -> { Tarn.plugin_param?("BRDFLayered", "brdfs\\0x") },
        -> { Tarn.plugin_param?("BRDFLayered\\0x", "brdfs") },
      ].each do |call|
        call.call
        puts "no error"
      rescue StandardError => e
        puts "\#{e.class}: \#{e.message.sub(/#<BasicObject:0x\\h+>/, 'BasicObject')}"
      end
    RUBY
    assert_equal ["StandardError: Expected String but got Symbol",
                  "StandardError: Expected String but got NilClass",
                  "ArgumentError: string contains null byte",
                  "ArgumentError: string contains null byte",
                  "StandardError: Could not convert BasicObject to String",
                  "StandardError: Expected String but got Symbol",
                  "StandardError: Expected String but got Integer",
                  "StandardError: Expected Float but got Fixnum",
                  "StandardError: Expected Float but got Bignum"] +
                 ["ArgumentError: string contains null byte"] * 4, lines
    assert_empty ui_calls
  end

  def test_srgb_pairs
    lines = run_after_init(<<~RUBY)
      puts Tarn.encode_to_srgb(0.5, 0.0031308, 1.0).map { |v| format("%.8f", v) }.join(" ")
      puts Tarn.decode_from_srgb(0.5, 0.04045, 0.0).map { |v| format("%.8f", v) }.join(" ")
    RUBY
    encoded = lines[0].split.map(&:to_f)
    decoded = lines[1].split.map(&:to_f)
    [0.73536, 0.04045, 0.99999994].zip(encoded) { |want, got| assert_in_delta want, got, 2e-5 }
    [0.21404, 0.0031308, 0.0].zip(decoded) { |want, got| assert_in_delta want, got, 2e-6 }
    refute_equal 1.0, encoded[2], "single-precision arithmetic"
  end

  def test_show_about_sends_the_about_data_and_shows_the_window
    run_after_init("Tarn.show_about")
    send, show = ui_calls
    assert_equal "windowSendMessage", send[0]
    assert_equal %w[aboutWindow setAboutData], send[1][0, 2]
    about = JSON.parse(send[1][2])
    assert_equal %w[href rigkit_version tarn_version platform kesto_build_date kesto_build_time
                    kesto_build_number kesto_build_hash hostapp_name hostapp_build_date
                    hostapp_build_time hostapp_build_number hostapp_build_mod hostapp_build_hash],
                 about.keys
    assert_equal "#{File.realpath(@stage.folder)}/../eula_ulk.html", about["href"]
    assert_equal ["3.04.02", "5.10.07", "win"], about.values_at("rigkit_version", "tarn_version", "platform")
    assert_equal ["Jan  2 2025", "12:34:56\t", "42", "ab\"c\\d"],
                 about.values_at("kesto_build_date", "kesto_build_time", "kesto_build_number", "kesto_build_hash")
    assert_equal "Tarn for SketchUp #{ENV['PIM_VERSION']}", about["hostapp_name"]
    assert_equal "ulk", about["hostapp_build_mod"]
    assert_match(/\A\h{7}\z/, about["hostapp_build_hash"])
    assert_equal ["windowShow", ["aboutWindow"]], show
  end
end
