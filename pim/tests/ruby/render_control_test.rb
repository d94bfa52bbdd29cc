# Render control against the stand-in renderer SDK: what the module passes to the SDK (the SDK's
# call log), the progress texts the UI receives (the tarncefapi stand-in's log), the renderer events
# that reach Ruby, and the frame buffer's saved state across two processes. Each case runs the
# module in a child interpreter of a staged tree.
require_relative "pim_test_helper"

class RenderControlTest < Minitest::Test
  include StagedModule

  # Helpers the child interpreters share: pumping, waiting and the logs.
  CHILD_HELPERS = WAIT_HELPERS + <<~RUBY
    def sdk_log
      path = ENV.fetch("TARNSDK_CALL_LOG")
      File.exist?(path) ? File.readlines(path).map { |l| JSON.parse(l) } : []
    end

    def ui_texts
      path = ENV.fetch("PIM_STANDIN_LOG")
      return [] unless File.exist?(path)
      File.readlines(path).map { |l| JSON.parse(l) }
          .select { |r| r["call"] == "windowSendMessage" }.map { |r| r["args"][2] }
    end

    def finished = Tarn.is_render_finished
  RUBY

  def setup
    super
    @sdk_log = File.join(@stage.dir, "sdk-calls.jsonl")
  end

  def run_child(code, env = {})
    env = { "TARNSDK_CALL_LOG" => @sdk_log }.merge(env)
    out, err, status = @stage.run("require 'json'\n#{CHILD_HELPERS}\nTarn.init(#{@stage.init_path.dump})\n#{code}",
                                  env: env)
    assert status.success?, "stdout: #{out}\nstderr: #{err}"
    out.lines.map(&:chomp)
  end

  def sdk_calls(name = nil)
    return [] unless File.exist?(@sdk_log)
    calls = File.readlines(@sdk_log).map { |l| JSON.parse(l) }
    name ? calls.select { |c| c["call"] == name }.map { |c| c["args"] } : calls
  end

  def ui_texts
    @stage.calls.select { |name, _| name == "windowSendMessage" }.map do |_, args|
      assert_equal %w[assetEditor updateProgress], args[0, 2]
      args[2]
    end
  end

  def jq(filter, input)
    out, status = Open3.capture2({ "LD_PRELOAD" => nil }, "jq", "-c", filter, stdin_data: input)
    assert status.success?, "jq refused #{input}"
    out
  end

  # The render script's lines: a status, two log lines (one the UI never sees), a pause until the
  # test lets the render go on, a second status, a report of the same status beyond 100 %, done.
  def test_progress_reaches_the_ui_as_the_renderer_reports_it
    go = File.join(@stage.dir, "go")
    script = File.join(@stage.dir, "render.script")
    File.write(script, <<~SCRIPT)
      progress 1 4 Loading
      log 2 Scene "A" loaded
      log 1 The 'linear workflow' option is on
      wait #{go}
      progress 2 4 Rendering
      progress 150 100 Rendering
    SCRIPT
    lines = run_child(<<~RUBY, "TARNSDK_RENDER_SCRIPT" => script)
      events = []
      %w[beforeRenderStarted renderStarted imageReady renderLast].each do |name|
        Tarn.on(name.to_sym) { events << name }
      end
      Tarn.start_render({})
      # A tick sends the queued line with the first report's percentage.
      pump_until! { ui_texts.any? { |t| t.include?('"message"') } }
      File.write(#{go.dump}, "")
      # No pumping until the render has ended: no tick of the timer comes between.
      wait_until! { ui_texts.any? { |t| t.include?("Finished") } }
      pump_until! { events.include?("renderLast") }
      puts events.join(",")
    RUBY
    assert_equal "beforeRenderStarted,renderStarted,imageReady,renderLast", lines.last
    texts = ui_texts.chunk_while { |a, b| a == b && a.start_with?('{"percentage"') }.map(&:first)
    queued = "{\"level\":2,\"message\":\"Scene \\\"A\\\" loaded\"}\n"
    expected = [
      '{"status":"Loading","percentage":25}',
      %({"percentage":25,"message":#{queued.to_json}}),
      '{"percentage":25}',
      '{"status":"Rendering","percentage":50}',
      '{"percentage":150}',
      '{"status":"Finished","percentage":100.0,"isSequenceDone":false}',
    ]
    expected.delete_at(2) unless texts.include?('{"percentage":25}') # no tick while paused
    assert_equal expected, texts
    texts.each { |t| assert_equal JSON.parse(t), JSON.parse(jq(".", t)) }
    lines_in_message = jq('.message | split("\n") | map(select(length > 0) | fromjson)', texts[1])
    assert_equal [{ "level" => 2, "message" => "Scene \"A\" loaded" }], JSON.parse(lines_in_message)
  end

  # start_render({}): a production render with the thread count 0 and the fixed flags, exported
  # first with the module's export settings; the "before" callbacks ran before any option changed.
  def test_start_render_sets_the_options_exports_renders_and_shows_the_frame_buffer
    export = File.join(@stage.dir, "export.tnscene")
    lines = run_child(<<~RUBY, "DEV_EXPORT_PATH" => export)
      Tarn.on(:beforeRenderStarted) { puts "before: " + sdk_log.map { |c| c["call"] }.join(",") }
      Tarn.start_render({})
      pump_until! { finished }
      puts Tarn.render_mode
    RUBY
    assert_equal "before: ", lines[0], "the callbacks ran before the renderer was configured"
    assert_equal "-1", lines[1]
    calls = sdk_calls.map { |c| c["call"] }
    assert_equal %w[setRenderOptions exportScene render showFrameBuffer], calls - %w[getTfbState]
    options = sdk_calls("setRenderOptions").first.first
    # first, second, texts, mode, fourth, real, fifth, thread count, spare, flag bytes A and B
    assert_equal [0, 0, "", "", -1, -1, -1, -1, 0, 0, 0b1111, 0b11], options
    path, settings, extra = sdk_calls("exportScene").first
    assert_equal export, path
    assert_equal "01000000" "00000000" "01000000" "00000000" "00000000" "00000000", settings
    assert_equal 0, extra
    assert File.exist?(export), "the stand-in wrote the scene"
    assert_equal [[1, 1]], sdk_calls("showFrameBuffer")
  end

  def test_render_modes_flags_and_thread_counts
    cases = [
      # options                               mode  flag byte A  threads  exported
      ["{}",                                   -1,   0b1111,      0,       true],
      ["{renderMode: 1}",                      0,    0b1111,      0,       false],
      ["{renderMode: 101}",                    0,    0b1111,      0,       false],
      ["{renderMode: 5, numThreads: 4}",       5,    0b1111,      4,       false],
      ["{renderMode: nil, keepRTRunning: false}", -1, 0b0111,     0,       true],
      ["{keepRTRunning: nil}",                 -1,   0b1111,      0,       true],
      ["{keepRTRunning: 0}",                   -1,   0b1111,      0,       true],
    ]
    export = File.join(@stage.dir, "export.tnscene")
    run_child(cases.map { |c| "Tarn.start_render(#{c[0]}); pump_until! { finished }\n" }.join,
              "DEV_EXPORT_PATH" => export)
    # The calls of each render, from its options to the next render's options.
    renders = sdk_calls.slice_before { |c| c["call"] == "setRenderOptions" }.to_a
    assert_equal cases.size, renders.size
    cases.zip(renders).each do |(options, mode, flags, threads, exported), calls|
      set = calls.first["args"].first
      assert_equal [mode, flags, threads], [set[4], set[10], set[8]], options
      assert_equal exported, calls.any? { |c| c["call"] == "exportScene" }, options
    end
  end

  def test_refused_arguments
    cases = [
      ["Tarn.start_render(5)", "StandardError", "Expected Hash but got Fixnum"],
      ["Tarn.start_render({numThreads: 1.5})", "StandardError", "Expected Fixnum but got Float"],
      ["Tarn.start_render({renderMode: '1'})", "StandardError", "Expected Fixnum but got String"],
      ["Tarn.start_render_sequence(0, {start: 1})", "TypeError", "Expected Array but got Hash"],
      ["Tarn.start_render_sequence(0, [{start: 1, end: 2}])", "TypeError", nil],
      ["Tarn.start_render_sequence(0, [5])", "TypeError", nil],
      ["Tarn.export_scene", "StandardError", "Export path has not been set"],
      ["Tarn.render_tnscene(:file)", "StandardError", "Expected String but got Symbol"],
      ["Tarn.set_render_plugin('out', 5)", "StandardError", "Expected 2nd argument to be a Hash"],
      ["Tarn.set_render_size(800, 600.0)", "StandardError", "Expected Fixnum but got Float"],
    ]
    code = +"Tarn.new_render_plugin('SettingsOutput', 'out')\n"
    cases.each do |call, _, _|
      code << "begin; #{call}; puts 'no error'; rescue Exception => e; puts [e.class, e.message].inspect; end\n"
    end
    lines = run_child(code)
    cases.zip(lines).each do |(call, klass, message), line|
      got_class, got_message = eval(line) # rubocop:disable Security/Eval -- our own inspect output
      assert_equal klass, got_class.to_s, call
      assert_equal message, got_message, call if message
    end
    assert_empty sdk_calls("renderSequence"), "a refused sequence never reached the renderer"
  end

  # A path with a NUL byte names no file: cut at the byte, it would name another one. Each is
  # refused whole, and nothing reaches the file it would have named.
  def test_paths_with_a_nul_byte_are_refused_whole
    dir = @stage.dir
    scene = File.join(dir, "scene.tnscene")
    File.write(scene, "plugin SettingsOutput /FromFile\n")
    named = %w[a.tnscene b.tnscene c.map].to_h { |name| [name, File.join(dir, name)] }
    calls = [
      "Tarn.render_tnscene(#{(scene + "\0.x").dump})",
      "Tarn.export_scene(#{(named['a.tnscene'] + "\0.x").dump})",
      "Tarn.export_scene_path = #{(named['b.tnscene'] + "\0.x").dump}",
      "Tarn.save_gi_map('caustics', #{(named['c.map'] + "\0.x").dump})",
    ]
    code = +"Tarn.new_render_plugin('SettingsOutput', 'out')\n"
    calls.each do |call|
      code << "begin; #{call}; puts 'no error'; rescue => e; puts \"\#{e.class}: \#{e.message}\"; end\n"
    end
    # A production render exports to the export path when one is set.
    code << "p Tarn.has_render_plugin?('/FromFile'), Tarn.export_scene_path\n"
    code << "Tarn.start_render({}); pump_until! { finished }\n"
    lines = run_child(code)
    calls.zip(lines).each { |call, line| assert_equal "ArgumentError: string contains null byte", line, call }
    assert_equal %w[false nil], lines[calls.size, 2], "no scene loaded, no export path set"
    named.each_value { |path| refute File.exist?(path), "#{path} was written" }
    assert_empty sdk_calls("load") + sdk_calls("saveCausticsFile") + sdk_calls("exportScene")
  end

  # A script that rebinds Tarn::CALLBACKS to something else than a Hash: the render functions that
  # run the "before" callbacks raise TypeError before the renderer is configured or started.
  def test_render_functions_refuse_a_rebound_callback_table
    lines = run_child(<<~RUBY)
      Tarn.send(:remove_const, :CALLBACKS)
      Tarn.const_set(:CALLBACKS, [])
      ["Tarn.start_render({})", "Tarn.start_render_sequence(0, [{start: 1, end: 2, step: 1}])"].each do |call|
        eval(call)
        puts "no error"
      rescue => e
        puts "\#{e.class}: \#{e.message}"
      end
    RUBY
    assert_equal ["TypeError: Tarn::CALLBACKS must be a Hash, not Array"] * 2, lines
    assert_empty sdk_calls("setRenderOptions") + sdk_calls("render") + sdk_calls("renderSequence")
  end

  def test_queries_before_the_renderer_exists_and_plugins
    lines = run_child(<<~RUBY)
      p [Tarn.was_render_cancelled, Tarn.render_status, Tarn.render_mode, Tarn.is_render_finished,
         Tarn.tfb_visible?, Tarn.active_dr_hosts, Tarn.save_gi_map("caustics", "x")]
      p Tarn.render_status # still none: the queries made no renderer
      begin; Tarn.has_render_plugin?("x"); rescue => e; p e.message; end
      p Tarn.new_render_plugin("SettingsOutput", "out")
      p Tarn.new_render_plugin("SettingsOutput", "out")
      p Tarn.get_render_plugin_klass("out"), Tarn.get_render_plugin_klass("none")
      p Tarn.set_render_param("none", "img_width", 640)
      p Tarn.get_render_param("out", "img_width"), Tarn.get_render_param("none", "img_width")
      p Tarn.has_render_plugin?("out"), Tarn.delete_render_plugin("out"), Tarn.delete_render_plugin("out")
      p Tarn.add_dr_hosts("10.0.0.1;10.0.0.2"), Tarn.active_dr_hosts, Tarn.remove_dr_hosts("10.0.0.1")
      p Tarn.active_dr_hosts
      p Tarn.save_gi_map("caustics", #{File.join(@stage.dir, 'c.map').dump}), Tarn.save_gi_map("photons", "p")
    RUBY
    assert_equal "[nil, nil, nil, false, false, nil, false]", lines[0]
    assert_equal "nil", lines[1]
    assert_equal '"Could not get instance of TarnRenderer"', lines[2]
    assert_equal ['"out"', "nil", '"SettingsOutput"', "nil", "nil", "nil", "nil"], lines[3, 7]
    assert_equal ["true", "true", "false"], lines[10, 3]
    assert_equal ["true", '"10.0.0.1;10.0.0.2"', "true", '"10.0.0.2"'], lines[13, 4]
    assert_equal ["true", "false"], lines[17, 2]
  end

  def test_sequences_sizes_regions_and_export
    target = File.join(@stage.dir, "chosen.tnscene")
    lines = run_child(<<~RUBY)
      Tarn.on(:sequenceDone) { $sequence_done = true }
      Tarn.new_render_plugin("SettingsOutput", "out")
      Tarn.start_render_sequence(101, [{start: 1, end: 10, step: 1}, {start: 20, end: 30, step: 2}])
      pump_until! { $sequence_done }
      puts "sequence done"
      p Tarn.get_render_param("out", "img_file_needFrameNumber")
      p Tarn.set_render_size(800, 600), Tarn.set_render_size(800, 600)
      Tarn.clear_renderer
      Tarn.start_render({renderMode: 0}); pump_until! { finished }
      Tarn.set_render_size(640, 480)
      Tarn.start_render({renderMode: 0}); pump_until! { finished }
      p Tarn.export_scene(#{target.dump}), Tarn.render_mode
      p Tarn.export_scene(#{File.join(@stage.dir, 'no', 'such', 'folder', 'x').dump})
      Tarn.export_scene_path = #{target.dump}
      p Tarn.export_scene_path, Tarn.export_scene
      Tarn.export_scene_path = nil
      p Tarn.export_scene_path
    RUBY
    assert_includes lines, "sequence done"
    seq_options = sdk_calls("setRenderOptions").first.first
    assert_equal [0, 0b0111], [seq_options[4], seq_options[10]], "mode 0, keepRTRunning cleared"
    assert_equal [[[[1, 10, 1], [20, 30, 2]], 2]], sdk_calls("renderSequence")
    rest = lines - ["sequence done"]
    assert_equal "\"1\"", rest[0]
    assert_equal ["true", "true"], rest[1, 2]
    assert_equal [[800, 600, 3], [800, 600, 0], [640, 480, 3]], sdk_calls("setImageSizeEx")
    # The region saved by clear_renderer reached the next render; the size change forgot it.
    assert_equal 1, sdk_calls("setRenderRegion").size
    assert_equal 1, sdk_calls("setCropRegion").size
    assert_equal ["true", "-1"], rest[3, 2]
    assert_equal "false", rest[5]
    assert_equal [target.dump, "true"], rest[6, 2]
    assert_equal "nil", rest[8]
    assert_equal [[target, nil], [target, nil]],
                 sdk_calls("exportScene").map { |a| a[0, 2] }.select { |a| a[0] == target }
  end

  # A "before" callback that ends the live renderer (app_quit) leaves the render functions a new
  # renderer to configure and start, not the one it released.
  def test_before_callbacks_that_release_the_renderer
    lines = run_child(<<~RUBY)
      quits = 0
      Tarn.on(:beforeRenderStarted) { quits += 1; Tarn.app_quit }
      Tarn.on(:sequenceDone) { $sequence_done = true }
      p Tarn.start_render({})
      pump_until! { finished }
      p Tarn.start_render_sequence(-1, [{start: 1, end: 2, step: 1}])
      pump_until! { $sequence_done }
      p quits
    RUBY
    assert_equal %w[nil nil 2], lines, "each callback released the renderer of its call"
    assert_equal 1, sdk_calls("render").size
    assert_equal 1, sdk_calls("renderSequence").size
  end

  # The frame buffer's state: written by app_quit, handed back byte for byte by the next process's
  # first show, once.
  def test_frame_buffer_state_survives_the_process
    first = run_child(<<~RUBY)
      p Tarn.tfb_visible?
      p Tarn.show_tfb(true), Tarn.tfb_visible?
      Tarn.app_focus_change(false)
      p Tarn.tfb_visible?
      Tarn.app_focus_change(true)
      p Tarn.tfb_visible?
      Tarn.app_quit
      puts Tarn::QUILL_GROUP_CACHE
    RUBY
    assert_equal %w[false true true false true], first[0, 5]
    state = File.join(first[5], "FrameBufferState.fbs")
    assert File.size(state) > 256
    assert_equal [[0, 1]], sdk_calls("showFrameBuffer").last(1), "app_quit hid the frame buffer"
    assert_empty sdk_calls("setTfbState"), "no file to restore in the first process"

    File.delete(@sdk_log)
    dump = File.join(@stage.dir, "received.fbs")
    second = run_child(<<~RUBY, "TARNSDK_TFB_DUMP" => dump)
      p Tarn.show_tfb(false)
      p Tarn.show_tfb(true), Tarn.show_tfb(true)
      Tarn.show_tfb(false); Tarn.app_focus_change(false); Tarn.app_focus_change(true)
      p Tarn.tfb_visible?
    RUBY
    assert_equal %w[true true true false], second
    assert_equal [[File.size(state), 2]], sdk_calls("setTfbState"), "given back once"
    _, status = Open3.capture2e({ "LD_PRELOAD" => nil }, "cmp", state, dump)
    assert status.success?, "the renderer got the saved bytes back"
  end

  # A cache folder constant rebound to a text with a NUL byte names no folder: the state is neither
  # saved into the folder the text would name when cut, nor looked for there.
  def test_frame_buffer_state_needs_a_cache_folder_without_a_nul_byte
    lines = run_child(<<~RUBY)
      cache = Tarn::QUILL_GROUP_CACHE
      Tarn.send(:remove_const, :QUILL_GROUP_CACHE)
      Tarn.const_set(:QUILL_GROUP_CACHE, cache + "\\0elsewhere")
      File.binwrite(File.join(cache, "FrameBufferState.fbs"), "saved before")
      Tarn.show_tfb(true)
      File.delete(File.join(cache, "FrameBufferState.fbs"))
      Tarn.app_quit
      puts cache
    RUBY
    assert_empty sdk_calls("setTfbState"), "nothing read from the folder the cut text names"
    refute File.exist?(File.join(lines.last, "FrameBufferState.fbs")), "nothing saved there"
  end

  # A state file of an implausible size is refused; the next show tries again.
  def test_implausible_state_files_are_not_handed_over
    lines = run_child(<<~RUBY)
      File.binwrite(File.join(Tarn::QUILL_GROUP_CACHE, "FrameBufferState.fbs"), "")
      Tarn.show_tfb(true)
      File.binwrite(File.join(Tarn::QUILL_GROUP_CACHE, "FrameBufferState.fbs"), "abc")
      Tarn.show_tfb(true)
      Tarn.show_tfb(true)
      puts "ok"
    RUBY
    assert_equal ["ok"], lines
    assert_equal [[3, 2]], sdk_calls("setTfbState")
  end
end
