# Tarn::ThirdParty::RPC and Tarn.export_rpc in the module started on a staged tree, with the RPC
# content library stand-in in the host's ArchVision plug-in folder of the machine root and its
# description (rpc/content.json) beside it: the live renderer's plugins read back through
# Tarn.get_render_param.
require_relative "pim_test_helper"

class RpcExportTest < Minitest::Test
  include StagedModule

  # Puts a build of the library (:complete, :noentry) with the description for that year's host.
  def stage_rpc(year: 2017, library: :complete, content: File.read(PimPaths.env("PIM_RPC_CONTENT")))
    folder = File.join(@stage.root, "drive_c", "ProgramData", "SketchUp", "SketchUp #{year}", "SketchUp",
                       "Plugins", "ArchVisionPlugin")
    FileUtils.mkdir_p(folder)
    source = library == :noentry ? PimPaths.env("PIM_RPC_NOENTRY") : PimPaths.env("PIM_RPC_LIBRARY")
    FileUtils.cp(source, File.join(folder, "RPCapi.so"))
    File.write(File.join(folder, "RPCapi.json"), content)
  end

  PRELUDE = OUTPUT_HELPERS + <<~'RUBY'
    RPC = Tarn::ThirdParty::RPC
  RUBY

  def run_module(code, module_name: "Pim2017")
    stage = module_name == @stage.module_name ? @stage : PimStage.new(module_name: module_name)
    stage.write_script("main.rb", "") unless stage.equal?(@stage)
    FileUtils.cp_r(File.join(@stage.root, "."), stage.root) unless stage.equal?(@stage)
    stdout, stderr, status = stage.run("Tarn.init(#{stage.init_path.dump})\n" + PRELUDE + code)
    assert status.success?, "stdout: #{stdout}\nstderr: #{stderr}"
    stdout.lines.map { |l| JSON.parse(l) }
  ensure
    stage.remove if stage && !stage.equal?(@stage)
  end

  N = "/RPC-ABC-Vector(1, 2, 3)"

  # The content ABC exported along (1, 2, 3): the mesh with its table values, the multi-material
  # with its two materials, the colour words (last pixel first) and the opacity words; a second
  # identical call answers the same name and makes nothing (a removed part stays removed); another
  # vector names another mesh.
  def test_export_creates_the_plugins_once
    stage_rpc
    lines = run_module(<<~'RUBY')
      out RPC.api_enabled?
      rpc = RPC.new("ABC")
      name = Tarn.export_rpc(rpc, 1, 2, 3)
      out [name, name.encoding.to_s]
      m = name + "/Material"
      plugins = ["", "/Material", "/Material0", "/Material0/UVWGenChannel", "/Material0/BRDFTarnMtl",
                 "/Material0/RawBitmapBuffer", "/Material0/TexBitmap", "/Material0/RawBitmapBufferAlpha",
                 "/Material0/TexBitmapAlpha", "/Material0/TexAColorOp", "/Material1", "/Material1/TexBitmap",
                 "/Material1/TexAColorOp", "/Material2"]
      out plugins.map { |p| [p, Tarn.has_render_plugin?(name + p) ? Tarn.get_render_plugin_klass(name + p) : nil] }
      %w[vertices faces normals map_channels face_mtlIDs dynamic_geometry weld_threshold].each do |p|
        out [p, numbers(Tarn.get_render_param(name, p))]
      end
      out [Tarn.get_render_param(m, "mtls_list"), Tarn.get_render_param(m, "ids_list")]
      out [Tarn.get_render_param(m + "0", "brdf"),
           Tarn.get_render_param(m + "0/BRDFTarnMtl", "diffuse"),
           Tarn.get_render_param(m + "0/BRDFTarnMtl", "opacity"),
           Tarn.get_render_param(m + "0/TexAColorOp", "color_a"),
           Tarn.get_render_param(m + "0/TexBitmap", "bitmap"),
           Tarn.get_render_param(m + "0/TexBitmapAlpha", "bitmap"),
           Tarn.get_render_param(m + "0/TexBitmapAlpha", "uvwgen")]
      out numbers(Tarn.get_render_param(m + "0/UVWGenChannel", "use_double_sided_mode"))
      %w[width height pixels pixels_type filter_type color_space filter_blur gamma].each do |p|
        out [p, numbers(Tarn.get_render_param(m + "0/RawBitmapBuffer", p)),
             numbers(Tarn.get_render_param(m + "0/RawBitmapBufferAlpha", p))]
      end
      out numbers(Tarn.get_render_param(m + "1/RawBitmapBuffer", "pixels"))
      Tarn.delete_render_plugin(m + "0/TexBitmap")
      out Tarn.export_rpc(rpc, 1.0, 2, 3.0)
      out Tarn.has_render_plugin?(m + "0/TexBitmap")
      out Tarn.export_rpc(rpc, 0.5, 0, -1)
      out Tarn.has_render_plugin?("/RPC-ABC-Vector(0.5, 0, -1)/Material0/TexBitmap")
    RUBY
    assert_equal false, lines[0], "the library gave its API object"
    assert_equal [N, "ASCII-8BIT"], lines[1]
    classes = lines[2].to_h
    assert_equal({ "" => "GeomStaticMesh", "/Material" => "MtlMulti", "/Material0" => "MtlSingleBRDF",
                   "/Material0/UVWGenChannel" => "UVWGenChannel", "/Material0/BRDFTarnMtl" => "BRDFTarnMtl",
                   "/Material0/RawBitmapBuffer" => "RawBitmapBuffer", "/Material0/TexBitmap" => "TexBitmap",
                   "/Material0/RawBitmapBufferAlpha" => "RawBitmapBuffer",
                   "/Material0/TexBitmapAlpha" => "TexBitmap", "/Material0/TexAColorOp" => "TexAColorOp",
                   "/Material1" => "MtlSingleBRDF", "/Material1/TexBitmap" => "TexBitmap",
                   "/Material1/TexAColorOp" => nil, "/Material2" => nil }, classes)
    mesh = lines[3, 7].to_h
    # The fifth vertex is used by no face: its position and its normal stay zero.
    assert_equal [0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0], mesh["vertices"]
    assert_equal [0, 1, 2, 1, 3, 2], mesh["faces"]
    assert_equal [0, 0, 1] * 4 + [0, 0, 0], mesh["normals"]
    # Channel 1, the vectors (-u, v, 1) of the six corners, their indices.
    assert_equal [1, 0, 0, 1, -1, 0, 1, 0, 1, 1, -1, 0, 1, -1, 1, 1, 0, 1, 1, 0, 1, 2, 3, 4, 5],
                 mesh["map_channels"]
    assert_equal [0, 1], mesh["face_mtlIDs"]
    assert_equal [0], mesh["dynamic_geometry"]
    assert_in_delta 1e-06, mesh["weld_threshold"].first, 1e-12
    assert_equal ["List(#{N}/Material0,#{N}/Material1)", "ListInt(0,1)"], lines[10]
    m = "#{N}/Material0"
    assert_equal ["#{m}/BRDFTarnMtl", "#{m}/TexBitmap", "#{m}/TexAColorOp::intensity", "#{m}/TexBitmapAlpha",
                  "#{m}/RawBitmapBuffer", "#{m}/RawBitmapBufferAlpha", "#{m}/UVWGenChannel"], lines[11]
    assert_equal [1], lines[12]
    buffers = lines[13, 8].to_h { |p, colour, alpha| [p, [colour, alpha]] }
    assert_equal [[2], [2]], buffers["width"]
    assert_equal [[1], [1]], buffers["height"]
    # Bytes 10..60: (40, 50, 60) first, then (10, 20, 30); opacity 255, 0 from the last.
    assert_equal [[40 * 65_536 + 50 * 256 + 60, 10 * 65_536 + 20 * 256 + 30], [0, 16_777_215]],
                 buffers["pixels"]
    assert_equal [[0], [0]], buffers["pixels_type"]
    %w[filter_type color_space filter_blur gamma].each { |p| assert_equal [[1], [1]], buffers[p], p }
    assert_equal [0x010203], lines[21]
    assert_equal N, lines[22], "the second call answers the same name"
    assert_equal false, lines[23], "and makes nothing"
    assert_equal "/RPC-ABC-Vector(0.5, 0, -1)", lines[24]
    assert_equal true, lines[25]
  end

  # Textures with one layer only, a colour layer shorter than its width times its height, and a
  # colour layer that cannot be read: only the layers that hold their image get plugins; the
  # opacity-only texture's buffer has the opacity layer's own size.
  def test_layers_of_each_texture
    stage_rpc
    lines = run_module(<<~'RUBY')
      name = Tarn.export_rpc(RPC.new("LAYERS"), 0, 0, 1)
      suffixes = %w[RawBitmapBuffer TexBitmap RawBitmapBufferAlpha TexBitmapAlpha TexAColorOp]
      4.times do |i|
        m = "#{name}/Material#{i}"
        out [suffixes.select { |s| Tarn.has_render_plugin?("#{m}/#{s}") },
             Tarn.get_render_param("#{m}/BRDFTarnMtl", "diffuse").to_s,
             Tarn.get_render_param("#{m}/BRDFTarnMtl", "opacity").to_s]
      end
      b = "#{name}/Material1/RawBitmapBufferAlpha"
      out %w[width height pixels].map { |p| numbers(Tarn.get_render_param(b, p)) }
      out numbers(Tarn.get_render_param("#{name}/Material3/RawBitmapBufferAlpha", "pixels"))
    RUBY
    m = "/RPC-LAYERS-Vector(0, 0, 1)/Material"
    assert_equal [%w[RawBitmapBuffer TexBitmap], "#{m}0/TexBitmap", ""], lines[0], "colour only"
    assert_equal [%w[RawBitmapBufferAlpha TexBitmapAlpha TexAColorOp], "", "#{m}1/TexAColorOp::intensity"],
                 lines[1], "opacity only"
    assert_equal [[], "", ""], lines[2], "three pixels for a 2 x 2 image"
    assert_equal [%w[RawBitmapBufferAlpha TexBitmapAlpha TexAColorOp], "", "#{m}3/TexAColorOp::intensity"],
                 lines[3], "the colour read fails"
    assert_equal [[1], [2], [65_793, 16_777_215]], lines[4]
    assert_equal [7 * 65_793], lines[5]
  end

  # Faces whose vertex or texture-coordinate index lies outside the library's arrays, and a texture
  # face past the mesh's faces, are left out (the sanitizer of the test build sees every access).
  def test_bad_indices_skip_their_face
    stage_rpc
    lines = run_module(<<~'RUBY')
      name = Tarn.export_rpc(RPC.new("BAD"), 1, 1, 1)
      %w[vertices faces normals map_channels face_mtlIDs].each do |p|
        out [p, numbers(Tarn.get_render_param(name, p))]
      end
    RUBY
    mesh = lines.to_h
    assert_equal [0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0], mesh["vertices"]
    assert_equal [0, 1, 2], mesh["faces"]
    assert_equal [0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0], mesh["normals"], "no NaN for the unused vertex"
    assert_equal [1, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 2], mesh["map_channels"]
    assert_equal [0], mesh["face_mtlIDs"]
  end

  # The failures Ruby sees: an unknown id, a wrong first argument or number, and exports that fail
  # (no mesh, a texture failure, no textures), which answer nil and keep what they made.
  def test_failures
    stage_rpc
    lines = run_module(<<~'RUBY')
      out errors { RPC.new("XYZ") }
      out errors { RPC.new(5) }
      out errors { Tarn.export_rpc("ABC", 1, 2, 3) }
      out errors { Tarn.export_rpc(nil, 1, 2, 3) }
      out errors { Tarn.export_rpc(RPC.new("ABC"), "1", 2, 3) }
      rpc = RPC.new("ABC")
      out rpc.send(:initialize, "NOMESH").equal?(rpc)
      out Tarn.export_rpc(rpc, 1, 2, 3).inspect
      out Tarn.has_render_plugin?("/RPC-NOMESH-Vector(1, 2, 3)/Material")
      out Tarn.export_rpc(RPC.new("NOTEX"), 1, 2, 3).inspect
      out Tarn.has_render_plugin?("/RPC-NOTEX-Vector(1, 2, 3)/Material")
      out Tarn.export_rpc(RPC.new("EMPTY"), 1, 2, 3).inspect
      out [Tarn.has_render_plugin?("/RPC-EMPTY-Vector(1, 2, 3)"), Tarn.has_render_plugin?("/RPC-EMPTY-Vector(1, 2, 3)/Material")]
    RUBY
    assert_equal "StandardError: Invalid RPC id: XYZ", lines[0]
    assert_equal "StandardError: Expected String but got Integer", lines[1]
    assert_equal "ArgumentError: invalid self", lines[2]
    assert_equal "ArgumentError: invalid self", lines[3]
    assert_match(/\ATypeError: /, lines[4])
    assert_equal true, lines[5]
    assert_equal "nil", lines[6], "no mesh"
    assert_equal false, lines[7], "nothing made before the mesh is asked for"
    assert_equal "nil", lines[8], "the library reports a texture failure"
    assert_equal false, lines[9]
    assert_equal "nil", lines[10], "no textures"
    assert_equal [false, true], lines[11], "the multi-material made so far stays"
  end

  # Without a usable library (none in the host's folder, one for another host year, one without
  # its entry, an entry that gives nothing) the client holds no API object: api_enabled? answers
  # true, as the product's scripts expect, and no RPC object can be made.
  def test_library_missing
    cases = {
      "none" => -> {},
      "another year" => -> { stage_rpc(year: 2016) },
      "no entry" => -> { stage_rpc(library: :noentry) },
      "entry gives nothing" => -> { stage_rpc(content: '{"api": false}') },
    }
    cases.each do |label, prepare|
      FileUtils.rm_rf(File.join(@stage.root, "drive_c", "ProgramData", "SketchUp"))
      prepare.call
      lines = run_module(<<~'RUBY')
        out RPC.api_enabled?
        out errors { RPC.new("ABC") }
      RUBY
      assert_equal [true, "StandardError: RenderableObject is not valid"], lines, label
    end
  end

  # The module file exports the members of the sample classes but those of the client.
  def test_module_exports_the_sample_classes
    symbols, status = Open3.capture2("nm", "-D", "--defined-only", "-C", PimPaths.module_file)
    assert status.success?
    names = symbols.lines.map { |l| l.split(" ", 3)[2].to_s.strip }
    expected = ["ArchVisionPluginSample::PluginEntry::Instance()", "ArchVisionPluginSample::PluginEntry::Init()",
                "ArchVisionPluginSample::PluginEntry::Destroy()", "ArchVisionPluginSample::PluginEntry::Client()",
                "ArchVisionPluginSample::PluginEntry::mPInstance", "ArchVisionPluginSample::PluginEntry::PluginEntry()",
                "ArchVisionPluginSample::PluginEntry::~PluginEntry()",
                "ArchVisionPluginSample::RenderableObject::IsValid()",
                "ArchVisionPluginSample::RenderableObject::SetRPCById(char const*&)",
                "ArchVisionPluginSample::RenderableObject::SetRPCByFile(char const*&)",
                "ArchVisionPluginSample::RenderableObject::operator=(ArchVisionPluginSample::RenderableObject const&)",
                "ArchVisionPluginSample::Vector2d::Vector2d(double, double)",
                "ArchVisionPluginSample::Vector3d::operator=(ArchVisionPluginSample::Vector3d const&)"]
    expected.each { |name| assert_includes names, name }
    assert names.any? { |n| n.start_with?("ArchVisionPluginSample::RenderableObject::ExportToRenderer(") }
    assert names.any? { |n| n.start_with?("ArchVisionPluginSample::RenderableObject::ExportTexturesToRenderer(") }
    assert_empty names.grep(/RPCClient/)
  end

  # Each module build looks in its own host's folder.
  def test_each_build_loads_its_hosts_library
    stage_rpc(year: 2015)
    lines = run_module("out RPC.api_enabled?\nout Tarn.export_rpc(RPC.new('ABC'), 1, 2, 3)\n",
                       module_name: "Pim2015")
    assert_equal [false, N], lines
  end
end
