# Tarn::TNMeshFile in the module started on a staged tree with the stand-in SDK: meshes saved into a
# proxy file (read back here byte by byte), a proxy loaded into a new object and its preview drawn
# into the SketchUp stand-in's entities, the default multi-material made in the real tarncefapi's
# active scene with the colours of the shared C runtime generator, damaged files, wrong arguments
# and an object without its private renderer.
require_relative "pim_test_helper"

class ProxyMeshTest < Minitest::Test
  CHILD = OUTPUT_HELPERS + <<~'RUBY'
    require "fiddle"
    def vectors(*list) = Tarn::VectorTable.new.tap { |t| list.each { |v| t.appendVector(*v) } }
    def ints(*list) = Tarn::IntTable.new.tap { |t| list.each { |i| t.appendInt(i) } }
    # The arguments of add_mesh after the name, before the transformation: the unit square of z = 0
    # as two triangles, or other faces over its corners.
    def square(ids, faces: [0, 1, 2, 0, 2, 3], normal: [0, 0, 1])
      [vectors([0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]), ints(*faces), vectors(*[normal] * 4),
       vectors(*[[0, 0, 1]] * 4), vectors(*[[0, 0, 0]] * 4), ints(*ids)]
    end
    # A proxy file of the stand-in's format, read back: its header and its sections.
    def proxy(path)
      bytes = File.binread(path)
      magic, meshes, budget, v, t, pv, pt = bytes.unpack("a8VVQ<Q<Q<Q<")
      at = 48
      take = lambda do |n, format|
        values = bytes[at, n * 4].unpack("#{format}#{n}")
        at += n * 4
        values
      end
      { "magic" => magic, "meshes" => meshes, "budget" => budget, "vertices" => take.(3 * v, "e"),
        "faces" => take.(3 * t, "l<"), "ids" => take.(t, "l<"), "preview_vertices" => take.(3 * pv, "e"),
        "preview_faces" => take.(3 * pt, "l<"), "size" => bytes.bytesize, "end" => at }
    end
    # A proxy file written here; the counts of the header may lie.
    def write_proxy(path, vertices:, faces:, ids:, preview_faces: faces, counts: {})
      v = counts.fetch(:v, vertices.size / 3)
      t = counts.fetch(:t, faces.size / 3)
      pv = counts.fetch(:pv, vertices.size / 3)
      pt = counts.fetch(:pt, preview_faces.size / 3)
      bytes = ["TNPROXY1", 1, 1000, v, t, pv, pt].pack("a8VVQ<Q<Q<Q<")
      bytes << vertices.pack("e*") << faces.pack("l<*") << ids.pack("l<*")
      bytes << vertices.pack("e*") << preview_faces.pack("l<*")
      File.binwrite(path, bytes)
      path
    end
    MODEL = Sketchup.open_file(File.join(ENV.fetch("PIM_MODELS"), "house.json"))
    DIR = ENV.fetch("PIM_PROXY_DIR")
    SDK = Fiddle.dlopen(File.join(ENV.fetch("PIM_SDK_FOLDER"), "TarnSDKLibrary.so"))
    def sdk_hook(name, args, ret = Fiddle::TYPE_VOID) = Fiddle::Function.new(SDK[name], args, ret)
  RUBY

  def setup
    @stage = nil
  end

  def teardown
    @stage&.remove
  end

  def stage(exports = :complete)
    @stage = PimStage.new(exports: exports)
    @stage.write_script("main.rb", "")
    if exports == :real
      FileUtils.cp(File.join(ENV.fetch("PIM_MODELS"), "proxy-plugins.json"),
                   File.join(@stage.folder, "TarnPlugins.json"))
    end
    @stage
  end

  def run_child(code)
    env = { "PIM_MODELS" => ENV.fetch("PIM_MODELS"), "PIM_PROXY_DIR" => @stage.dir,
            "PIM_SDK_FOLDER" => @stage.sdk_folder, "PIM_CRT_LIBRARY" => ENV.fetch("PIM_CRT_LIBRARY") }
    stdout, stderr, status = @stage.run("Tarn.init(#{@stage.init_path.dump})\n#{CHILD}\n#{code}\nexit!(0)\n", env: env)
    assert status.success?, "stdout: #{stdout}\nstderr: #{stderr}"
    stdout.lines.map { |line| JSON.parse(line) }
  end

  # The C runtime's generator as the Windows runtime computes it, and the colour text a draw of
  # three gives (blue first, then green, then red; each a single-precision product).
  def self.colours(seed, count)
    state = seed
    draw = lambda do
      state = (state * 214_013 + 2_531_011) & 0xffff_ffff
      (state >> 16) & 0x7fff
    end
    single = ->(x) { [x].pack("e").unpack1("e") }
    scale = single.(1.0 / 32_767)
    Array.new(count) do
      blue, green, red = Array.new(3) { single.(single.(draw.()) * scale) }
      format("Color(%g, %g, %g)", red, green, blue)
    end
  end

  # Two meshes saved (the second moved by a translation of 1, 2, 3), loaded into a new object and
  # its preview drawn into a model's entities; a third rotated; nothing saved before add_mesh.
  def test_save_load_and_preview
    stage
    lines = run_child(<<~'RUBY')
      m = Tarn::TNMeshFile.new
      out m.save(File.join(DIR, "empty.tnmesh"))
      out File.exist?(File.join(DIR, "empty.tnmesh"))
      out m.make_default_multi_material("/M").inspect
      out m.add_preview_to_entities(MODEL.entities).inspect
      out m.add_mesh("/a", *square([0, 1]), nil).inspect
      out m.add_mesh("/b", *square([2, 2]), [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1]).inspect
      path = File.join(DIR, "two.tnmesh")
      out m.save(path)
      out proxy(path)
      n = Tarn::TNMeshFile.new
      out n.load(path)
      out n.add_preview_to_entities(MODEL.entities)
      mesh = MODEL.entities.filled_meshes.last
      out [MODEL.entities.filled_meshes.size, mesh.count_points, mesh.count_polygons]
      out (1..mesh.count_points).map { |i| mesh.point_at(i).to_a }
      out (1..mesh.count_polygons).map { |i| mesh.polygon_at(i) }
      # A quarter turn about z (columns (0, 1, 0), (-1, 0, 0), (0, 0, 1)) and an offset of 5 in z,
      # as 15 numbers (the 16th is not read).
      r = Tarn::TNMeshFile.new
      r.add_mesh("/r", *square([0, 0]), [0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5])
      out r.save(File.join(DIR, "turned.tnmesh"))
      out proxy(File.join(DIR, "turned.tnmesh"))["vertices"]
    RUBY
    assert_equal false, lines[0], "nothing to save"
    assert_equal false, lines[1]
    assert_equal "nil", lines[2], "no proxy loaded"
    assert_equal "nil", lines[3]
    assert_equal ["nil", "nil", true], lines[4, 3]
    file = lines[7]
    assert_equal ["TNPROXY1", 2, 1000], file.values_at("magic", "meshes", "budget")
    assert_equal [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 2, 3, 2, 2, 3, 2, 3, 3, 1, 3, 3], file["vertices"]
    assert_equal [0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7], file["faces"]
    assert_equal [0, 1, 2, 2], file["ids"]
    assert_equal file["vertices"], file["preview_vertices"]
    assert_equal file["faces"], file["preview_faces"]
    assert_equal file["size"], file["end"]
    assert_equal [true, true], lines[8, 2]
    assert_equal [1, 8, 4], lines[10]
    assert_equal file["vertices"].each_slice(3).to_a, lines[11]
    assert_equal [[1, 2, 3], [1, 3, 4], [5, 6, 7], [5, 7, 8]], lines[12], "1-based point indices"
    assert_equal true, lines[13]
    assert_equal [0, 0, 5, 0, 1, 5, -1, 1, 5, -1, 0, 5], lines[14]
  end

  # Triangles whose vertex normals point against their winding are turned; a triangle naming a
  # point the mesh does not have is left for the SDK, which refuses to save it.
  def test_winding_and_bad_triangles
    stage
    lines = run_child(<<~'RUBY')
      m = Tarn::TNMeshFile.new
      m.add_mesh("/down", *square([0, 0], normal: [0, 0, -1]), nil)
      m.add_mesh("/up", *square([0, 0], faces: [0, 2, 1, 0, 1, 2]), nil)
      out m.save(File.join(DIR, "w.tnmesh"))
      out proxy(File.join(DIR, "w.tnmesh"))["faces"]
      bad = Tarn::TNMeshFile.new
      out bad.add_mesh("/bad", *square([0, 0], faces: [0, 1, 2, 0, 9, -4]), nil).inspect
      out bad.save(File.join(DIR, "bad.tnmesh"))
    RUBY
    assert_equal true, lines[0]
    assert_equal [0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 5, 6], lines[1]
    assert_equal ["nil", false], lines[2, 2]
  end

  # Wrong arguments are refused before anything reaches the renderer.
  def test_argument_checks
    stage
    lines = run_child(<<~'RUBY')
      m = Tarn::TNMeshFile.new
      args = square([0, 0])
      [[1] * 14, [1] * 14 + ["x"], { a: 1 }, "1" * 15, 7].each do |t|
        out errors { m.add_mesh("/t", *args, t) }
      end
      out errors { m.add_mesh("/f", *args, false) }
      out errors { m.add_mesh(7, *args, nil) }
      out errors { m.add_mesh("/x", args[1], *args.drop(1), nil) }
      out errors { m.add_mesh("/x", *args.take(5), args[0], nil) }
      out errors { m.save(5) }
      out errors { m.load(nil) }
      out errors { m.load("a\0b") }
      out errors { m.add_preview_to_entities(MODEL) }
    RUBY
    message = "ArgumentError: transformation must be nil or an Array of at least 15 numbers"
    assert_equal [message] * 5, lines[0, 5]
    assert_equal "none", lines[5], "false stands for no transformation"
    assert_equal "StandardError: Expected String but got Integer", lines[6]
    assert_equal "ArgumentError: invalid self", lines[7]
    assert_equal "ArgumentError: invalid self", lines[8]
    assert_equal "StandardError: Expected String but got Integer", lines[9]
    assert_equal "StandardError: Expected String but got NilClass", lines[10]
    assert_equal "ArgumentError: string contains null byte", lines[11]
    assert_equal "ArgumentError: [TNMeshFile::addPreviewMeshToEntitiesObject] -- parameter 'entities' " \
                 "is not a Sketchup::Entities object", lines[12]
  end

  # Without a private renderer (the SDK refuses to create one) every method answers its failure
  # value; a file value the SDK refuses makes load false and leaves no GeomMeshFile behind, so the
  # reads still use the proxy loaded before.
  def test_refusals_of_the_sdk
    stage
    lines = run_child(<<~'RUBY')
      good = Tarn::TNMeshFile.new
      good.add_mesh("/a", *square([0, 1]), nil)
      path = File.join(DIR, "good.tnmesh")
      good.save(path)
      fail_create = sdk_hook("TarnSdkTest_failCreate", [Fiddle::TYPE_INT, Fiddle::TYPE_LONG_LONG])
      fail_create.call(1, 0)
      none = Tarn::TNMeshFile.new
      fail_create.call(0, 0)
      out [none.save(path).inspect, none.load(path), none.add_mesh("/a", *square([0, 0]), nil).inspect,
           none.add_preview_to_entities(MODEL.entities).inspect,
           none.make_default_multi_material("/M").inspect]
      m = Tarn::TNMeshFile.new
      out m.load(path)
      refuse = sdk_hook("TarnSdkTest_refuseProperty", [Fiddle::TYPE_VOIDP, Fiddle::TYPE_VOIDP])
      refuse.call("GeomMeshFile", "file")
      out m.load(File.join(DIR, "other.tnmesh"))
      refuse.call(nil, nil)
      out m.add_preview_to_entities(MODEL.entities)
      out MODEL.entities.filled_meshes.last.count_polygons
    RUBY
    assert_equal ["nil", false, "nil", "nil", "nil"], lines[0]
    assert_equal [true, false, true, 2], lines[1, 4]
  end

  # ids 0, 0, 2: one sub-material each for 0 and 2 in the active scene, their BRDFs' diffuse colours
  # drawn from the generator that tarncefapi's factory draws from too (seeded here), the lists of
  # ids and names, and the multi-material after the largest id. A second proxy loaded later is the
  # one read.
  def test_default_multi_material
    stage(:real)
    lines = run_child(<<~'RUBY')
      crt = Fiddle.dlopen(ENV.fetch("PIM_CRT_LIBRARY"))
      srand_crt = Fiddle::Function.new(crt["_ZN4plat8crtSrandEj"], [Fiddle::TYPE_INT], Fiddle::TYPE_VOID)
      scene = Tarn::Scene.new("proxy")
      m = Tarn::TNMeshFile.new
      m.add_mesh("/a", *square([0, 0, 2], faces: [0, 1, 2, 0, 2, 3, 1, 2, 3]), nil)
      m.save(File.join(DIR, "ids.tnmesh"))
      n = Tarn::TNMeshFile.new
      n.load(File.join(DIR, "ids.tnmesh"))
      srand_crt.call(4242)
      names = n.make_default_multi_material("/Multi")
      out names
      sub0, _, sub2, multi = names
      out [scene.get_param(multi, "ids_list"), scene.get_param(multi, "mtls_list")]
      out [sub0, sub2].map { |s| [scene.get_param(s, "material_id_color"), scene.get_userdata_param("#{s}/TarnBRDF", "diffuse_color")] }
      # A second proxy, loaded after the first: its ids are the ones read.
      write_proxy(File.join(DIR, "five.tnmesh"), vertices: [0, 0, 0, 1, 0, 0, 0, 1, 0], faces: [0, 1, 2], ids: [5])
      n.load(File.join(DIR, "five.tnmesh"))
      out n.make_default_multi_material("/Five")
    RUBY
    sub0, _, sub2, multi = lines[0]
    assert_equal 4, lines[0].size
    assert_nil lines[0][1]
    assert_equal "/Multi", multi
    assert_match(/sub-material 0\z/, sub0)
    assert_match(/sub-material 2\z/, sub2)
    assert_equal ["List(0,2)", "List(#{sub0},#{sub2})"], lines[1]
    expected = self.class.colours(4242, 4)
    assert_equal [[expected[0], expected[1]], [expected[2], expected[3]]], lines[2]
    five = lines[3]
    assert_equal 7, five.size
    assert_equal [nil] * 5, five[0, 5]
    assert_match(/sub-material 5\z/, five[5])
    assert_equal "/Five", five[6]
  end

  # Damaged proxy files: counts beyond the file, ids outside 0 to 2**20 - 1, preview triangles
  # naming no vertex. The reads fail cleanly (nil) and nothing is made in the scene.
  def test_damaged_proxy_files
    stage(:real)
    lines = run_child(<<~'RUBY')
      scene = Tarn::Scene.new("proxy")
      tri = { vertices: [0, 0, 0, 1, 0, 0, 0, 1, 0], faces: [0, 1, 2] }
      files = {
        "huge triangle count" => write_proxy(File.join(DIR, "a"), **tri, ids: [0], counts: { t: 2**40 }),
        "count wrapping to negative" => write_proxy(File.join(DIR, "b"), **tri, ids: [0], counts: { t: 2**64 - 1 }),
        "negative id" => write_proxy(File.join(DIR, "c"), **tri, ids: [-3]),
        "huge id" => write_proxy(File.join(DIR, "d"), **tri, ids: [2**30]),
        "id just past the bound" => write_proxy(File.join(DIR, "e"), **tri, ids: [2**20]),
        "huge preview count" => write_proxy(File.join(DIR, "f"), **tri, ids: [0], counts: { pv: 2**62 }),
        "short header" => File.join(DIR, "g").tap { |p| File.binwrite(p, "TNPROXY1" + "\0" * 10) },
        "missing file" => File.join(DIR, "none"),
      }
      files.each_with_index do |(label, path), i|
        m = Tarn::TNMeshFile.new
        m.load(path)
        out [label, m.make_default_multi_material("/Bad#{i}").inspect, scene.has_plugin?("/Bad#{i}"),
             m.add_preview_to_entities(MODEL.entities).inspect]
      end
      m = Tarn::TNMeshFile.new
      m.load(write_proxy(File.join(DIR, "h"), **tri, ids: [0], preview_faces: [0, 1, 2, 0, 1, 3, 2, -1, 0]))
      out [m.add_preview_to_entities(MODEL.entities), MODEL.entities.filled_meshes.last.count_polygons]
    RUBY
    expected = {
      "huge triangle count" => ["nil", false, "nil"],
      "count wrapping to negative" => ["nil", false, "nil"],
      "negative id" => ["nil", false, "true"],
      "huge id" => ["nil", false, "true"],
      "id just past the bound" => ["nil", false, "true"],
      "huge preview count" => ["nil", false, "nil"],
      "short header" => ["nil", false, "nil"],
      "missing file" => ["nil", false, "nil"],
    }
    assert_equal expected, lines[0, 8].to_h { |label, *rest| [label, rest] }
    assert_equal [true, 1], lines[8], "triangles naming no preview vertex are skipped"
  end
end
