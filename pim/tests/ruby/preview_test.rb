# The IES and HDR previews against the stand-in renderer SDK: the PNG files they write, the
# callbacks that later run with the caller's extra value and the path, what the module passed to
# the SDK (its call log), and the refusals. Each case runs the module in a child interpreter of a
# staged tree; the SDK's test hooks are called through Fiddle on the library the module loaded.
require_relative "pim_test_helper"

class PreviewTest < Minitest::Test
  include StagedModule

  CHILD_HELPERS = WAIT_HELPERS + <<~RUBY
    require "fiddle"

    # A test hook of the stand-in SDK the module loaded.
    def sdk_hook(name, args, result = Fiddle::TYPE_VOID)
      library = Fiddle.dlopen(ENV.fetch("PIM_SDK_LIBRARY"))
      Fiddle::Function.new(library[name], args, result)
    end

    def refuse_property(klass, property)
      sdk_hook("TarnSdkTest_refuseProperty", [Fiddle::TYPE_VOIDP, Fiddle::TYPE_VOIDP])
        .call(klass, property)
    end

    def fail_create(on)
      sdk_hook("TarnSdkTest_failCreate", [Fiddle::TYPE_INT, Fiddle::TYPE_LONG_LONG]).call(on ? 1 : 0, 0)
    end

    def live_allocations = sdk_hook("TarnSdkTest_liveAllocations", [], Fiddle::TYPE_LONG).call

    $ready = []
    Tarn.on(:iesPreviewReady) { |extra, path| $ready << [:ies, extra, path] }
    Tarn.on(:hdrPreviewReady) { |extra, path| $ready << [:hdr, extra, path] }
  RUBY

  def setup
    super
    @sdk_log = File.join(@stage.dir, "sdk-calls.jsonl")
  end

  def path(name) = File.join(@stage.dir, name)

  def run_child(code, env = {})
    env = { "TARNSDK_CALL_LOG" => @sdk_log,
            "PIM_SDK_LIBRARY" => File.join(@stage.sdk_folder, "TarnSDKLibrary.so") }.merge(env)
    out, err, status = @stage.run("Tarn.init(#{@stage.init_path.dump})\n#{CHILD_HELPERS}\n#{code}",
                                  env: env)
    assert status.success?, "stdout: #{out}\nstderr: #{err}"
    out.lines.map(&:chomp)
  end

  def sdk_calls(name)
    return [] unless File.exist?(@sdk_log)
    File.readlines(@sdk_log).map { |l| JSON.parse(l) }.select { |c| c["call"] == name }.map { |c| c["args"] }
  end

  # [red, green, blue, alpha] of every pixel of a PNG, as ImageMagick reads them (0..255).
  def png_pixels(file)
    out, status = Open3.capture2({ "LD_PRELOAD" => nil }, "convert", file, "-depth", "8", "txt:-")
    assert status.success?, "convert could not read #{file}"
    out.lines.drop(1).map do |line|
      values = line[/\(([^)]*)\)/, 1].split(",").map(&:to_f)
      values.size == 3 ? values + [255.0] : values
    end
  end

  def pngcheck(file)
    out, status = Open3.capture2e({ "LD_PRELOAD" => nil }, "pngcheck", file)
    assert status.success?, "pngcheck refused #{file}: #{out}"
    out
  end

  def test_preview_ies_writes_the_wall_with_its_brightness_as_alpha_and_calls_back
    first = path("first.png")
    second = path("second.png")
    lines = run_child(<<~RUBY)
      allocations = live_allocations
      p Tarn.preview_ies("/lights/a.ies", #{first.dump}, "tag-1")
      pump_until! { $ready.size == 1 }
      p Tarn.preview_ies("/lights/b.ies", #{second.dump})
      pump_until! { $ready.size == 2 }
      p $ready
      p Tarn::GC_PROTECT.size, live_allocations - allocations
    RUBY
    assert_equal ["true", "true"], lines[0, 2]
    assert_equal [[:ies, "tag-1", first], [:ies, nil, second]].inspect, lines[2]
    assert_equal %w[0 0], lines[3..4], "extra values released, pictures freed"

    assert_match(/RGB\+alpha/, pngcheck(first))
    pixels = png_pixels(first)
    refute_empty pixels
    pixels.each do |r, g, b, a|
      assert_in_delta (r + g + b) / 3.0, a, 1.0, "alpha follows the brightness of #{[r, g, b]}"
    end
    assert pixels.any? { |r, g, b, _| r != b }, "the wall's colour reached the picture"
    assert pixels.any? { |*, a| a < 250 }, "darker pixels are not opaque"

    # The scene loaded once, its colour mapping set once; each request set its file.
    scene = File.join(@stage.folder, "scenes", "ies", "ies_wall.tnscene")
    assert_equal [[scene, 1]], sdk_calls("load").map { |a| a[0, 2] }
    sets = sdk_calls("setPropertyValueByID")
    assert_equal [["_SettingsColorMapping", "gamma", "1.0", 0],
                  ["LightIES", "ies_file", "/lights/a.ies", 0],
                  ["LightIES", "ies_file", "/lights/b.ies", 0]], sets
    assert_equal [[1, first, 1], [1, second, 1]], sdk_calls("TarnImage_compressToPngFile")
    assert_equal 2, sdk_calls("render").size
  end

  def test_preview_hdr_sets_the_size_every_time_and_a_refused_file_leaves_the_mapping_alone
    png = path("hdr.png")
    lines = run_child(<<~RUBY)
      refuse_property("BitmapBuffer", "file")
      p Tarn.preview_hdr("/env/refused.hdr", "spherical", 64, 32, #{png.dump}, :refused)
      refuse_property(nil, nil)
      p Tarn.preview_hdr("/env/sky.hdr", :angular, 128.9, 2**32 + 48, #{png.dump}, "sky")
      pump_until! { $ready.size == 1 }
      p $ready, Tarn::GC_PROTECT.size
    RUBY
    assert_equal ["false", "true"], lines[0, 2]
    assert_equal [[:hdr, "sky", png]].inspect, lines[2]
    assert_equal "0", lines[3], "the refused request's extra value was released when replaced"
    # Ruby's integer conversion of 128.9; 2**32 + 48 kept to 32 bits.
    assert_equal [[64, 32, 3], [128, 48, 3]], sdk_calls("setImageSizeEx")

    names = %w[RenderView SettingsCamera SettingsEnvironment BitmapBuffer UVWGenEnvironment TexBitmap]
    assert_equal names.map { |n| [n, n, 0] }, sdk_calls("newPlugin")
    assert_equal [["TexBitmap", "bitmap", 0], ["TexBitmap", "uvwgen", 0],
                  ["SettingsEnvironment", "bg_tex", 0]], sdk_calls("setPropertyBytesValueByID")
    assert_equal [["RenderView", "transform",
                   "Transform(Matrix(Vector(0,1,0), Vector(0,0,1), Vector(1,0,0)),Vector(0,0,0))", 0],
                  ["RenderView", "fov", "6.28318530718", 0],
                  ["SettingsCamera", "type", "1", 0],
                  ["BitmapBuffer", "file", "/env/refused.hdr", 3],
                  ["BitmapBuffer", "file", "/env/sky.hdr", 0],
                  ["UVWGenEnvironment", "mapping_type", "angular", 0]], sdk_calls("setPropertyValueByID")
    assert_equal 1, sdk_calls("render").size, "only the accepted request rendered"
    assert_equal [[0, png, 1]], sdk_calls("TarnImage_compressToPngFile")
    assert_match(/RGB/, pngcheck(png))
    refute_match(/RGBA|alpha/, pngcheck(png), "the environment picture has no alpha channel")
  end

  def test_argument_errors_raise_before_any_renderer_is_made
    cases = [
      ["Tarn.preview_ies", "ArgumentError", "preview_ies expects at least 2 arguments"],
      ["Tarn.preview_ies('a.ies')", "ArgumentError", "preview_ies expects at least 2 arguments"],
      ["Tarn.preview_ies(nil, :png)", "StandardError", "Expected String but got Symbol"],
      ["Tarn.preview_ies(nil, 'x.png')", "StandardError", "Expected String but got NilClass"],
      ["Tarn.preview_ies(\"a\\0b.ies\", 'x.png')", "ArgumentError", "string contains null byte"],
      ["Tarn.preview_hdr('a.hdr', 'm', 1, 2)", "ArgumentError", "preview_hdr expects at least 5 arguments"],
      ["Tarn.preview_hdr(nil, 'm', 1, 2, :png)", "StandardError", "Expected String but got Symbol"],
      ["Tarn.preview_hdr(:hdr, 'm', 1, 2, 'x.png')", "StandardError", "Expected String but got Symbol"],
      ["Tarn.preview_hdr('a.hdr', 'm', 'wide', 2, 'x.png')", "TypeError", nil],
    ]
    code = cases.map do |call, _, _|
      "begin; #{call}; puts 'no error'; rescue Exception => e; puts [e.class, e.message].inspect; end\n"
    end.join
    lines = run_child(code + "p Tarn::GC_PROTECT.size\n")
    cases.zip(lines).each do |(call, klass, message), line|
      got_class, got_message = eval(line) # rubocop:disable Security/Eval -- our own inspect output
      assert_equal klass, got_class.to_s, call
      assert_equal message, got_message, call if message
    end
    assert_equal "0", lines.last
    assert_empty sdk_calls("load") + sdk_calls("newPlugin") + sdk_calls("setImageSizeEx")
  end

  def test_a_refused_renderer_raises_before_any_sdk_call_and_a_later_request_makes_one
    png = path("late.png")
    lines = run_child(<<~RUBY)
      fail_create(true)
      ["Tarn.preview_ies('a.ies', 'x.png', 'e1')", "Tarn.preview_hdr('a.hdr', 'm', 4, 4, 'x.png', 'e2')"].each do |call|
        begin; eval(call); puts 'no error'; rescue => e; p [e.class, e.message]; end
      end
      p Tarn::GC_PROTECT.size
      fail_create(false)
      p Tarn.preview_ies("b.ies", #{png.dump})
      pump_until! { $ready.size == 1 }
    RUBY
    assert_equal [[StandardError, "Could not get instance of TarnRenderer"].inspect] * 2, lines[0, 2]
    assert_equal ["0", "true"], lines[2, 2]
    assert_equal 1, sdk_calls("load").size, "the scene was loaded by the request that made the renderer"
    assert_empty sdk_calls("newPlugin") + sdk_calls("setImageSizeEx")
    assert File.exist?(png)
  end

  # Requests that render nothing return false and keep their item pending until the next request
  # replaces it; a PNG that cannot be written runs no callback.
  def test_refusals_and_unwritable_pictures_run_no_callback
    no_light = File.join(@stage.folder, "scenes", "ies", "ies_wall.tnscene")
    good = path("good.png")
    lines = run_child(<<~RUBY)
      refuse_property("LightIES", "ies_file")
      p Tarn.preview_ies("a.ies", #{good.dump}, "refused")
      refuse_property(nil, nil)
      p Tarn.preview_ies("a.ies", #{path('no/such/folder/x.png').dump}, "unwritten")
      pump_until! { File.readlines(ENV["TARNSDK_CALL_LOG"]).grep(/compressToPngFile/).size == 1 }
      p Tarn.preview_ies("b.ies", #{good.dump}, "written")
      pump_until! { $ready.size == 1 }
      p $ready, Tarn::GC_PROTECT.size
    RUBY
    assert_equal %w[false true true], lines[0, 3]
    assert_equal [[:ies, "written", good]].inspect, lines[3]
    assert_equal "0", lines[4]
    assert_equal [0, 1], sdk_calls("TarnImage_compressToPngFile").map(&:last)

    # A scene without "LightIES": false, nothing rendered.
    File.write(no_light, "plugin SettingsColorMapping _SettingsColorMapping\ngamma = 2.2\n")
    File.delete(@sdk_log)
    lines = run_child("p Tarn.preview_ies('a.ies', #{good.dump})")
    assert_equal ["false"], lines
    assert_empty sdk_calls("render")
  end

  # A second request while the first one's render runs replaces its item at once: the one render
  # that runs calls back once, for the second request; the first item is released unposted.
  def test_a_request_replaced_while_rendering_calls_back_once
    go = path("go")
    script = path("hold.script")
    File.write(script, "wait #{go}\n")
    first = path("first.png")
    second = path("second.png")
    third = path("third.png")
    lines = run_child(<<~RUBY, "TARNSDK_RENDER_SCRIPT" => script)
      p Tarn.preview_ies("a.ies", #{first.dump}, "first")
      p Tarn.preview_ies("b.ies", #{second.dump}, "second")
      p Tarn::GC_PROTECT.keys
      File.write(#{go.dump}, "")
      pump_until! { $ready.size == 1 }
      # A later render starts only after the held one ended: anything it posted arrives first.
      p Tarn.preview_ies("c.ies", #{third.dump}, "third")
      pump_until! { $ready.size >= 2 }
      p $ready, Tarn::GC_PROTECT.size
    RUBY
    assert_equal %w[true true], lines[0, 2]
    assert_equal ["second"].inspect, lines[2], "the replaced item released its extra value at once"
    assert_equal "true", lines[3]
    assert_equal [[:ies, "second", second], [:ies, "third", third]].inspect, lines[4]
    assert_equal "0", lines[5]
    refute File.exist?(first), "the replaced request wrote nothing"
  end
end
