# Tarn::Scene over the real tarncefapi: names, deletion (by the object and behind its back), the
# walks with their lock, the error texts, collection by the garbage collector, files written by the
# scene model loaded back through the class, and material_used? against the live renderer. Each
# case runs in a child interpreter of a staged tree; the product's Tarn::Scene::Plugin is a small
# class of the test's main script.
require_relative "pim_test_helper"

class SceneClassTest < Minitest::Test
  MAIN = <<~RUBY
    module Tarn
      class Scene
        class Plugin
          PLUGINS_INFO = { BRDFDiffuse: { "label" => "Diffuse" } }.freeze
          attr_reader :args
          def initialize(*args) = @args = args
        end
      end
    end
  RUBY

  # The C interface of the library the module bound, for what the class does not offer.
  CHILD_HELPERS = <<~RUBY
    require "fiddle"
    require "json"
    CEF = Fiddle.dlopen(File.join(ENV.fetch("PIM_STAGE_FOLDER"), "tarncefapi.so"))
    def cef(name, args, ret, gvl: true)
      Fiddle::Function.new(CEF[name], args, ret, need_gvl: gvl)
    end
    SCENE_GET = cef("TarnCef_sceneGet", [Fiddle::TYPE_VOIDP], Fiddle::TYPE_VOIDP)
    SCENE_DELETE = cef("TarnCef_sceneDelete", [Fiddle::TYPE_VOIDP], Fiddle::TYPE_INT)
    SCENE_NEW = cef("TarnCef_sceneNew", [Fiddle::TYPE_VOIDP, Fiddle::TYPE_INT], Fiddle::TYPE_VOIDP)
    # Called without the interpreter's lock, so a scene lock held by the Ruby thread blocks only it.
    SCENE_LOCK = cef("TarnCef_sceneLock", [Fiddle::TYPE_VOIDP], Fiddle::TYPE_VOID, gvl: false)
    SCENE_UNLOCK = cef("TarnCef_sceneUnlock", [Fiddle::TYPE_VOIDP], Fiddle::TYPE_VOID, gvl: false)
    SAVE_TNMAT = cef("TarnCef_sceneSaveTNmat", [Fiddle::TYPE_VOIDP] * 3, Fiddle::TYPE_INT)
    SAVE_TNOPT = cef("TarnCef_sceneSaveTNopt", [Fiddle::TYPE_VOIDP] * 2, Fiddle::TYPE_INT)
    def scene_ptr(name) = SCENE_GET.call(name)

    # True when another thread can take and give back the scene's lock within the time.
    def lock_free?(name)
      scene = scene_ptr(name)
      t = Thread.new { SCENE_LOCK.call(scene); SCENE_UNLOCK.call(scene); :done }
      t.join(10) ? true : false
    end

    def error_of
      yield
      "no error"
    rescue Exception => e
      "\#{e.class}: \#{e.message}"
    end
  RUBY

  def setup
    @stage = PimStage.new(exports: :real)
    @stage.write_script("main.rb", MAIN)
  end

  def teardown = @stage.remove

  def run_child(code, env = {})
    out, err, status = @stage.run("Tarn.init(#{@stage.init_path.dump})\n#{CHILD_HELPERS}\n#{code}\nexit!(0)\n",
                                  env: { "PIM_STAGE_FOLDER" => @stage.folder }.merge(env))
    assert status.success?, "stdout: #{out}\nstderr: #{err}"
    out.lines.map(&:chomp)
  end

  def test_names_deletion_and_lookup
    lines = run_child(<<~RUBY)
      a = Tarn::Scene.new("a")
      b = Tarn::Scene.new("a", false)
      c = Tarn::Scene.new("a", nil)
      puts [a.name, b.name, c.name].join(",")
      p a.delete!
      puts error_of { a.name }
      puts error_of { a.each { } }
      # Deleted behind the object's back, and a new scene of the same name made meanwhile: the
      # object does not take the newcomer for its own.
      SCENE_DELETE.call(scene_ptr("a#0"))
      SCENE_NEW.call("a#0", 0)
      puts error_of { b.name }
      p c.activate
    RUBY
    assert_equal "a,a#0,a#1", lines[0]
    assert_equal "true", lines[1]
    assert_equal 'StandardError: Scene referenced by id "___deleted___a" is NULL!', lines[2]
    assert_equal 'StandardError: Scene referenced by id "___deleted___a" is NULL!', lines[3]
    assert_equal 'StandardError: Scene referenced by id "a#0" is NULL!', lines[4]
    assert_equal "true", lines[5]
  end

  def test_walks_yield_plugin_objects_and_release_the_lock
    lines = run_child(<<~RUBY)
      s = Tarn::Scene.new("walk")
      p s.send(:create_default_plugin, "BRDFDiffuse", "Diffuse", false)
      p s.send(:create_default_plugin, :SettingsOutput, "/Output", true)
      seen = []
      s.each { |pl| seen << [pl.class, pl.instance_variables.sort, pl.instance_variable_get(:@klass),
                             pl.instance_variable_get(:@name), pl.instance_variable_get(:@info),
                             pl.instance_variable_get(:@scene).equal?(s)] }
      seen.each { |x| p x }
      p s.grep(:BRDFDiffuse) { |pl| p pl.instance_variable_get(:@name) }.equal?(s)
      puts error_of { s.each }
      s.each { |pl| break }
      p lock_free?("walk")
      puts error_of { s.each { |pl| raise "inside" } }
      p lock_free?("walk")
      catch(:out) { s.grep("SettingsOutput") { throw :out } }
      p lock_free?("walk")
    RUBY
    assert_equal ['"/Diffuse"', '"/Output"'], lines[0, 2]
    ivars = "[:@info, :@klass, :@name, :@scene]"
    assert_equal "[Tarn::Scene::Plugin, #{ivars}, :BRDFDiffuse, \"/Diffuse\", {\"label\"=>\"Diffuse\"}, true]", lines[2]
    assert_equal "[Tarn::Scene::Plugin, #{ivars}, :SettingsOutput, \"/Output\", nil, true]", lines[3]
    assert_equal ['"/Diffuse"', "true"], lines[4, 2]
    assert_equal "ArgumentError: Block expected", lines[6]
    assert_equal "true", lines[7], "a break released the scene's lock"
    assert_equal "RuntimeError: inside", lines[8]
    assert_equal "true", lines[9], "a raise released the scene's lock"
    assert_equal "true", lines[10], "a throw released the scene's lock"
  end

  # A block that changes the scene it walks (deleting the plugin it was given, one further on, or
  # every plugin) still sees each plugin that is there when its turn comes, exactly once.
  def test_walks_survive_blocks_that_change_the_scene
    lines = run_child(<<~RUBY)
      s = Tarn::Scene.new("changing")
      fill = -> { %w[/A /B /C /D].each { |n| s.send(:create_default_plugin, "BRDFDiffuse", n, false) } }
      fill.call
      seen = []
      s.each { |pl| seen << pl.instance_variable_get(:@name); s.delete_plugin(pl.instance_variable_get(:@name)) }
      p [seen, s.has_plugin?("/A"), s.has_plugin?("/D")]
      fill.call
      seen = []
      s.grep("BRDFDiffuse") { |pl| seen << pl.instance_variable_get(:@name); s.delete_plugin("/C") }
      p seen
      seen = []
      s.each { |pl| seen << pl.instance_variable_get(:@name); s.clear! }
      p seen
      p lock_free?("changing")
    RUBY
    assert_equal '[["/A", "/B", "/C", "/D"], false, false]', lines[0], "the yielded plugin deleted"
    assert_equal '["/A", "/B", "/D"]', lines[1], "a later plugin deleted"
    assert_equal '["/A"]', lines[2], "the scene cleared"
    assert_equal "true", lines[3]
  end

  # The UI deletes a plugin and makes it again on its own thread (as the bridge's poll thread does)
  # while Ruby reads and writes it through the class: each call answers for the plugin as it is
  # there or as it is gone, never from a freed one (AddressSanitizer ends the child on such a read).
  def test_plugin_calls_while_another_thread_deletes_and_remakes_the_plugin
    lines = run_child(<<~RUBY)
      $LOAD_PATH.unshift(ENV.fetch("PIM_TEST_SUPPORT_DIR"))
      require "pim_test_support"
      raise "binding failed" unless PimTest.bind_tarncefapi(File.join(ENV.fetch("PIM_STAGE_FOLDER"), "tarncefapi.so"))
      s = Tarn::Scene.new("churn")
      s.send(:create_default_plugin, "BRDFDiffuse", "/Churn", false)
      text = ->(v) { v.nil? || v.is_a?(String) }
      checks = {
        "set_param" => -> { s.set_param("/Churn", "roughness", 0.5).nil? },
        "get_param" => -> { text.(s.get_param("/Churn", "roughness")) },
        "set_userdata_param" => -> { s.set_userdata_param("/Churn", "note", "n").nil? },
        "get_userdata_param" => -> { [nil, "n"].include?(s.get_userdata_param("/Churn", "note")) },
        "get_plugin_klass" => -> { [nil, "BRDFDiffuse"].include?(s.get_plugin_klass("/Churn")) },
        "get_plugin_type" => -> { [nil, "brdf"].include?(s.get_plugin_type("/Churn")) },
        "[]" => -> { (x = s["/Churn"]).nil? || x.instance_variable_get(:@name) == "/Churn" },
        "get_plugin_params" => -> { (h = s.get_plugin_params("/Churn")).nil? || h.is_a?(Hash) },
        "get_plugin_structure" => -> { (h = s.get_plugin_structure("/Churn")).nil? || h.is_a?(Hash) },
        "set_plugin_structure" => lambda {
          error_of { s.set_plugin_structure("/Churn", { "roughness" => 0.25 }) } =~
            /\\A(no error|StandardError: \\/Churn not found in scene!)\\z/
        },
        "set_no_export" => -> { [true, false].include?(s.set_no_export("/Churn", false)) },
        "get_no_export" => -> { [true, false].include?(s.get_no_export("/Churn")) },
      }
      wrong = Hash.new(0)
      yields = PimTest.churn_plugin("churn", "/Churn", "BRDFDiffuse", 4000) do
        checks.each { |name, check| wrong[name] += 1 unless check.call }
      end
      p yields.positive?, wrong, s.get_plugin_klass("/Churn"), lock_free?("churn")
    RUBY
    assert_equal ["true", "{}", '"BRDFDiffuse"', "true"], lines
  end

  # set_plugin_structure converts every value (to_s) after the look-up and before the setting; a
  # value whose to_s deletes the plugin ends the setting as a plugin not found, with nothing set.
  def test_set_plugin_structure_with_a_value_that_deletes_the_plugin
    lines = run_child(<<~RUBY)
      s = Tarn::Scene.new("structure")
      s.send(:create_default_plugin, "BRDFDiffuse", "/Gone", false)
      s.send(:create_default_plugin, "BRDFDiffuse", "/Kept", false)
      deleting = Object.new
      deleting.define_singleton_method(:to_s) { s.delete_plugin("/Gone"); "0.75" }
      puts error_of { s.set_plugin_structure("/Gone", { "roughness" => deleting, "x" => 1 }) }
      touching = Object.new
      touching.define_singleton_method(:to_s) { s.get_param("/Kept", "roughness") && "0.5" }
      p s.set_plugin_structure("/Kept", { "roughness" => touching }), s.get_param("/Kept", "roughness")
      p s.has_plugin?("/Gone"), lock_free?("structure")
    RUBY
    assert_equal ["StandardError: /Gone not found in scene!", "true", '"0.5"', "false", "true"], lines
  end

  # Hash arguments are read pair by pair from the Hash itself: a subclass whose to_a answers
  # something else than an Array of pairs sets what the Hash holds.
  def test_hash_arguments_are_read_from_the_hash_itself
    lines = run_child(<<~RUBY)
      odd = [Class.new(Hash) { def to_a = 5 }, Class.new(Hash) { def to_a = [7, [1]] }]
      s = Tarn::Scene.new("hashes")
      s.send(:create_default_plugin, "BRDFDiffuse", "/Diffuse", false)
      Tarn.new_render_plugin("SettingsOutput", "out")
      odd.each_with_index do |klass, i|
        values = klass.new
        values["roughness"] = "0.\#{i + 1}"
        p s.set_plugin_structure("/Diffuse", values), s.get_param("/Diffuse", "roughness")
        sizes = klass.new
        sizes[:img_width] = 320 + i
        p Tarn.set_render_plugin("out", sizes), Tarn.get_render_param("out", "img_width")
      end
    RUBY
    assert_equal ["true", '"0.1"', "true", '"320"', "true", '"0.2"', "true", '"321"'], lines
  end

  def test_methods_and_their_error_texts
    cases = [
      ['Tarn::Scene.new', "ArgumentError: Expected (1..2) arguments"],
      ['Tarn::Scene.new("x", true, 1)', "ArgumentError: Expected (1..2) arguments"],
      ['Tarn::Scene.new(:sym)', "StandardError: Expected String but got Symbol"],
      ['Tarn::Scene.allocate.name', 'StandardError: Scene referenced by id "" is NULL!'],
      ['$s.grep("X")', "ArgumentError: Block expected"],
      ['$s.get_param(5, "a")', "StandardError: Expected String but got Integer"],
      ['$s.get_param("/Diffuse", BasicObject.new)', "StandardError: Could not convert BasicObject to String"],
      ['$s.set_plugin_structure("/Diffuse", nil)', "ArgumentError: Scene::setPlugin was passed nil for values"],
      ['$s.set_plugin_structure("/Diffuse", [["a", "b"]])', "TypeError: Expected Hash but got Array"],
      ['$s.set_plugin_structure("/None", {})', "StandardError: /None not found in scene!"],
      ['$s.create_plugin', "ArgumentError: At least 1 parameter expected"],
      ['$s.create_plugin_from_json', "ArgumentError: Tarn::Scene.create_plugin_from_json expects at least 1 parameter"],
      ['$s.update_plugin_from_json', "ArgumentError: Tarn::Scene.update_plugin_from_json expects at least 1 parameter"],
      ['$s.create_plugin_from_json("{")', :json_error],
      ['$s.duplicate_plugin', "ArgumentError: Expected 1..2 arguments"],
      ['$s.duplicate_plugin("/None")', "StandardError: Failed to duplicate plugin"],
      ['$s.get_plugin_structure(:sym)', "StandardError: Expected String but got Symbol"],
    ]
    code = +<<~RUBY
      $s = Tarn::Scene.new("errors")
      $s.send(:create_default_plugin, "BRDFDiffuse", "/Diffuse", false)
    RUBY
    cases.each { |call, _| code << "puts error_of { #{call} }\n" }
    lines = run_child(code)
    cases.zip(lines).each do |(call, expected), line|
      if expected == :json_error
        assert_match(/\AStandardError: /, line, call)
      else
        assert_equal expected, line, call
      end
    end
  end

  def test_plugin_values_and_json
    lines = run_child(<<~RUBY)
      s = Tarn::Scene.new("values")
      s.send(:create_default_plugin, "BRDFDiffuse", "/Diffuse", false)
      p s.set_param("/Diffuse", "roughness", 0.25), s.get_param("/Diffuse", "roughness")
      p s.set_param("/None", "roughness", 1), s.get_param("/None", "roughness"), s.get_param("/Diffuse", "nothing")
      p s.set_userdata_param("/Diffuse", :note, "hello"), s.get_userdata_param("/Diffuse", "note")
      p s.get_plugin_params("/Diffuse").keys.first.class, s.get_plugin_structure("/Diffuse").keys.first.class
      p s.get_plugin_params("/Diffuse")[:roughness], s.get_plugin_params("/None")
      p s.set_plugin_structure("/Diffuse", {}), s.set_plugin_structure("/Diffuse", {"roughness" => 0.5})
      p s.get_param("/Diffuse", "roughness")
      p s.has_plugin?("/Diffuse"), s.has_plugin?("/None"), s["/None"]
      p s.get_plugin_klass("/Diffuse"), s.get_plugin_type("/Diffuse"), s.get_plugin_klass("/None")
      copy = s.duplicate_plugin("/Diffuse")
      p copy.instance_variable_get(:@name), s.get_unique_name("/Diffuse"), s.get_unique_name("x"), s.get_unique_name("")
      p s.rename_plugin("/Diffuse#1", "/Renamed")
      p s.set_no_export("/Renamed", 1), s.get_no_export("/Renamed"), s.get_no_export("/None"), s.set_no_export("/None", true)
      p s.delete_plugin("/Renamed"), s.delete_plugin("/Renamed")
      json = s.get_plugin_json("/Diffuse")
      p JSON.parse(json)["class"], s.get_plugin_json("/None")
      p s.get_plugin_json_with_dependencies("/Diffuse").keys, s.get_plugin_json_with_dependencies("/None")
      t = Tarn::Scene.new("copy")
      p t.create_plugin_from_json(json), t.get_param("/Diffuse", "roughness")
      p t.update_plugin_from_json(json.sub("0.5", "0.75")), t.get_param("/Diffuse", "roughness")
      p s.create_plugin("BRDFDiffuse").args[1..], s.create_plugin(1, 2, 3, 4).args[1..]
      p s.find_file(""), s.find_file("/no/such/file.png")
      p s.clear!, s.has_plugin?("/Diffuse")
    RUBY
    expected = [
      "nil", '"0.25"',
      "nil", "nil", "nil",
      "nil", '"hello"',
      "Symbol", "String",
      '"0.25"', "nil",
      "true", "true",
      '"0.5"',
      "true", "false", "nil",
      '"BRDFDiffuse"', '"brdf"', "nil",
      '"/Diffuse#1"', '"/Diffuse#2"', '""', '""',
      "true",
      "true", "true", "false", "false",
      "true", "false",
      '"BRDFDiffuse"', "nil",
      '["/Diffuse"]', "{}",
      '"/Diffuse"', '"0.5"',
      '"/Diffuse"', '"0.75"',
      '["BRDFDiffuse", "BRDFDiffuse", nil, false]', "[1, 2, 3, 4]",
      '""', '"/no/such/file.png"',
      "nil", "false",
    ]
    assert_equal expected, lines
  end

  # A material renamed, its frame deleted and the material copied through the module: after each,
  # a write on the BRDF leaves its "diffuse" on a frame of its own that the scene holds, and no
  # missing frame becomes its texture.
  def test_the_texture_frame_link_follows_renames_deletions_and_copies
    lines = run_child(<<~RUBY)
      s = Tarn::Scene.new("frames")
      s.send(:create_default_plugin, "MtlSingleBRDF", "/Mat", false)
      check = lambda do |brdf|
        s.set_param(brdf, "refract_ior", "1.5")
        link = s.get_param(brdf, "diffuse")
        p [link, s.has_plugin?(link), s.get_userdata_param(brdf, "diffuse_tex")]
      end
      p s.rename_plugin("/Mat", "/Wall")
      check.call("/Wall/TarnBRDF")
      p s.delete_plugin("/Wall/TarnBRDF/diffuse")
      check.call("/Wall/TarnBRDF")
      s.duplicate_plugin("/Wall", "/Copy")
      check.call("/Copy/TarnBRDF")
      p s.rename_plugin("/Wall", "/Mat")
      check.call("/Mat/TarnBRDF")
    RUBY
    assert_equal ["true", '["/Wall/TarnBRDF/diffuse", true, ""]',
                  "true", '["/Wall/TarnBRDF/diffuse", true, ""]',
                  '["/Copy/TarnBRDF/diffuse", true, ""]',
                  "true", '["/Mat/TarnBRDF/diffuse", true, ""]'], lines
  end

  # A collected object takes its scene with it; the files the scene model writes load back.
  def test_collection_and_files_of_the_scene_model
    dir = @stage.dir
    lines = run_child(<<~RUBY)
      def make_garbage = 5.times { Tarn::Scene.new("gc") }
      make_garbage
      4.times { GC.start(full_mark: true, immediate_sweep: true) }
      p scene_ptr("gc").null?

      s = Tarn::Scene.new("writer")
      s.send(:create_default_plugin, "BRDFDiffuse", "/Diffuse", false)
      s.set_param("/Diffuse", "roughness", 0.125)
      s.send(:create_default_plugin, "MtlSingleBRDF", "/Material", false)
      s.set_param("/Material", "brdf", "/Diffuse")
      s.send(:create_default_plugin, "SettingsOutput", "/SettingsOutput", false)
      s.set_param("/SettingsOutput", "img_width", 1234)
      p SAVE_TNMAT.call(scene_ptr("writer"), "/Material", #{File.join(dir, 'm.tnmat').dump})
      p SAVE_TNOPT.call(scene_ptr("writer"), #{File.join(dir, 'o.tnopt').dump})
      r = Tarn::Scene.new("reader")
      p r.load_xml(File.read(#{File.join(dir, 'm.tnmat').dump}))
      p r.get_param("/Diffuse", "roughness")
      p r.load_tnopt(#{File.join(dir, 'o.tnopt').dump}), r.get_param("/SettingsOutput", "img_width")
      p r.load_tnopt(#{File.join(dir, 'none.tnopt').dump})
    RUBY
    assert_equal "true", lines[0], "the collected objects' scenes are gone"
    assert_equal %w[1 1], lines[1, 2]
    assert_equal ['"/Material"', '"0.125"', "true", '"1234"', "false"], lines[3, 5]
  end

  # The path arguments of the class refuse a text with a NUL byte whole: cut at the byte, each
  # would name a file or folder that the text does not (here ones that exist).
  def test_paths_with_a_nul_byte_are_refused_whole
    dir = @stage.dir
    maps = File.join(dir, "maps")
    FileUtils.mkdir_p(maps)
    File.write(File.join(maps, "brick.png"), "")
    lines = run_child(<<~RUBY)
      w = Tarn::Scene.new("writer")
      w.send(:create_default_plugin, "SettingsOutput", "/SettingsOutput", false)
      SAVE_TNOPT.call(scene_ptr("writer"), #{File.join(dir, 'o.tnopt').dump})
      s = Tarn::Scene.new("paths")
      puts error_of { s.load_tnopt(#{File.join(dir, 'o.tnopt').dump} + "\\0.x") }
      puts error_of { s.add_search_path(#{maps.dump} + "\\0.x") }
      puts error_of { s.find_file(#{File.join(maps, 'brick.png').dump} + "\\0.x") }
      puts error_of { s.set_scene_path(#{File.join(dir, 'scene.tnscene').dump} + "\\0.x") }
      p s.has_plugin?("/SettingsOutput"), s.find_file("brick.png")
      s.add_search_path(#{maps.dump})
      p s.find_file("textures/brick.png") # another text: the search's answers are kept per text
    RUBY
    assert_equal ["ArgumentError: string contains null byte"] * 4, lines[0, 4]
    assert_equal ["false", '"brick.png"'], lines[4, 2], "no options loaded, no search folder added"
    assert_equal "#{maps}\\brick.png".dump, lines[6], "found in the folder added whole"
  end

  # A name or value holding a NUL byte is refused whole, as a path is: nothing acts on the text
  # before the byte (delete_plugin("/R\0x") would delete /R), and the scene stays as it was.
  def test_names_and_values_with_a_nul_byte_are_refused_whole
    calls = [
      'Tarn::Scene.new("nul\0x")',
      's.delete_plugin("/R\0x")',
      's.rename_plugin("/R", "/S\0x")',
      's.rename_plugin("/R\0x", "/S")',
      's.set_param("/R", "roughness", "0.5\0x")',
      's.set_param("/R", "roughness\0x", "0.5")',
      's.set_userdata_param("/R", "note", "b\0x")',
      's.set_plugin_structure("/R", { "roughness" => 0.75, "color" => "x\0y" })',
      's.get_param("/R\0x", "roughness")',
      's.has_plugin?("/R\0x")',
      's.duplicate_plugin("/R", "/D\0x")',
      's.grep("BRDFDiffuse\0x") { }',
      's.create_plugin_from_json(s.get_plugin_json("/R").sub("/R", "/J") + "\0junk")',
      's.send(:create_default_plugin, "BRDFDiffuse", "/N\0x", false)',
    ]
    code = +<<~RUBY
      s = Tarn::Scene.new("nul")
      s.send(:create_default_plugin, "BRDFDiffuse", "/R", false)
      s.set_param("/R", "roughness", "0.25")
      s.set_userdata_param("/R", "note", "a")
    RUBY
    calls.each { |call| code << "puts error_of { #{call} }\n" }
    code << <<~RUBY
      p s.get_param("/R", "roughness"), s.get_userdata_param("/R", "note")
      names = []
      s.each { |plugin| names << plugin.instance_variable_get(:@name) }
      p names, Tarn::Scene.new("nul").name
    RUBY
    lines = run_child(code)
    calls.each_with_index do |call, i|
      assert_equal "ArgumentError: string contains null byte", lines[i], call
    end
    assert_equal ['"0.25"', '"a"', '["/R"]', '"nul#0"'], lines[calls.size..], "nothing changed"
  end

  # material_used?: a material of the active scene counts when it, or a scene material that refers
  # to it, is a Node's material, directly or through a two-sided material and a multi-material.
  def test_material_used_by_nodes_of_the_live_renderer
    scene_file = File.join(@stage.dir, "nodes.tnscene")
    File.write(scene_file, <<~SCENE)
      plugin MtlSingleBRDF /Material
      plugin MtlSingleBRDF /Other
      plugin MtlSingleBRDF /Direct
      plugin MtlSingleBRDF /Unused
      plugin MtlSingleBRDF /Lonely
      plugin MtlSkp2Sided /TwoSided
      front = /Material
      back = /Material
      plugin MtlMulti /Multi
      mtls_list = List(/Other, /TwoSided)
      plugin Node /NodeA
      material = /Multi
      plugin Node /NodeB
      material = /Direct
      plugin Node /NodeC
      material = /Lonely
    SCENE
    cases = {
      "/Diffuse" => true,   # referred to by /Material, inside /TwoSided, inside /Multi
      "/Material" => true,
      "/Other" => true,     # inside /Multi
      "/Direct" => true,    # a node's own material
      "/Unused" => false,
      "/Lonely" => false,   # a node uses a renderer plugin of that name, but the scene has none
      "/Nothing" => false,
    }
    lines = run_child(<<~RUBY)
      puts error_of { Tarn.material_used?("/Material") }
      s = Tarn::Scene.new("live")
      s.send(:create_default_plugin, "BRDFDiffuse", "/Diffuse", false)
      %w[/Material /Other /Direct /Unused].each { |n| s.send(:create_default_plugin, "MtlSingleBRDF", n, false) }
      s.set_param("/Material", "brdf", "/Diffuse")
      p Tarn.render_tnscene(#{scene_file.dump})
      p Tarn.render_tnscene(#{File.join(@stage.dir, 'missing.tnscene').dump})
      #{cases.keys.inspect}.each { |name| p Tarn.material_used?(name) }
    RUBY
    assert_equal "StandardError: Could not get instance of TarnRenderer", lines[0]
    assert_equal %w[true false], lines[1, 2]
    assert_equal cases.values.map(&:to_s), lines[3..]
  end

  # init_render fills the live renderer from the scene after the "before" callbacks; a deleted scene
  # is refused before anything happens.
  def test_init_render_fills_the_live_renderer_from_the_scene
    lines = run_child(<<~RUBY)
      Tarn.on(:beforeRenderInitialized) { puts "before: \#{Tarn.has_render_plugin?("/Diffuse")}" }
      Tarn.new_render_plugin("SettingsOutput", "out")
      p Tarn.set_render_param("out", "img_width", 640) # no active scene: refused
      gone = Tarn::Scene.new("gone")
      gone.delete!
      puts error_of { Tarn.init_render(gone) }
      p Tarn.render_mode
      s = Tarn::Scene.new("live")
      s.send(:create_default_plugin, "BRDFDiffuse", "/Diffuse", false)
      p Tarn.init_render(s)
      p Tarn.has_render_plugin?("/Diffuse"), Tarn.get_render_plugin_klass("/Diffuse")
    RUBY
    assert_equal ["false", 'StandardError: Scene referenced by id "___deleted___gone" is NULL!',
                  "0", "before: false", "true", "true", '"BRDFDiffuse"'], lines
  end

  # A "before" callback that deletes the scene, or ends the live renderer, leaves init_render the
  # lookup's error or a new renderer, not what it freed.
  def test_init_render_after_callbacks_that_free_what_it_uses
    lines = run_child(<<~RUBY)
      t = Tarn::Scene.new("kept")
      t.send(:create_default_plugin, "BRDFDiffuse", "/Kept", false)
      s = Tarn::Scene.new("doomed", false) # "kept" stays the active scene
      s.send(:create_default_plugin, "BRDFDiffuse", "/Diffuse", false)
      action = :delete
      Tarn.on(:beforeRenderInitialized) { action == :delete ? s.delete! : Tarn.app_quit }
      puts error_of { Tarn.init_render(s) }
      action = :quit
      p Tarn.init_render(t), Tarn.has_render_plugin?("/Kept")
    RUBY
    assert_equal ['StandardError: Scene referenced by id "___deleted___doomed" is NULL!', "true",
                  "true"], lines
  end
end
