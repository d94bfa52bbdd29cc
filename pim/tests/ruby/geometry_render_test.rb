# Tarn.create_mesh and Tarn.export_texture in the module started on a staged tree (the tarncefapi
# stand-in, the stand-in SDK): the live renderer's plugins read back through Tarn.get_render_param.
require_relative "pim_test_helper"

class GeometryRenderTest < Minitest::Test
  include StagedModule

  PRELUDE = OUTPUT_HELPERS + <<~'RUBY'
    HOUSE = Sketchup.open_file(File.join(ENV.fetch("PIM_MODELS"), "house.json"))
    module Tarn
      class MaterialSync
        def self.find_skp_material_by_id(id) = HOUSE.materials.find { |m| m.entityID == id }
      end
    end
  RUBY

  def run_module(code)
    stdout, stderr, status = @stage.run("Tarn.init(#{@stage.init_path.dump})\n" + PRELUDE + code,
                                        env: { "PIM_MODELS" => ENV.fetch("PIM_MODELS") })
    assert status.success?, "stdout: #{stdout}\nstderr: #{stderr}"
    stdout.lines.map { |l| JSON.parse(l) }
  end

  # A parsed template of the fixture as one GeomStaticMesh: its parameters, read back, equal the
  # template's tables in the order they are written; a second call replaces it.
  def test_create_mesh_from_a_parsed_fixture
    lines = run_module(<<~'RUBY')
      t = Tarn.parse_model(HOUSE)[200]
      args = [t.points, t.faces, t.normals, t.front_uvs, t.back_uvs, t.material_ids, t.edge_visibility]
      out Tarn.create_mesh("/Wall", *args, nil).inspect
      %w[vertices faces faceNormals normals map_channels face_mtlIDs edge_visibility dynamic_geometry
         weld_threshold].each { |p| out [p, numbers(Tarn.get_render_param("/Wall", p))] }
      other = Tarn.parse_model(HOUSE)[400]
      Tarn.create_mesh("/Wall", other.points, other.faces, other.normals, other.front_uvs, other.back_uvs,
                       other.material_ids, other.edge_visibility, false)
      out numbers(Tarn.get_render_param("/Wall", "vertices"))
      out numbers(Tarn.get_render_param("/Wall", "dynamic_geometry"))
      out errors { Tarn.create_mesh(7, *args, true) }
      out errors { Tarn.create_mesh("/x", t.faces, *args.drop(1), true) }
      out errors { Tarn.create_mesh("/x", t.points, t.points, *args.drop(2), true) }
    RUBY
    assert_equal "nil", lines[0]
    params = lines[1, 9].to_h
    assert_equal [0, 0, 0, 4, 0, 0, 4, 0, 3, 0, 0, 3], params["vertices"]
    assert_equal [0, 1, 2, 0, 2, 3], params["faces"]
    assert_equal [0, 1, 2, 0, 2, 3], params["faceNormals"]
    assert_equal [0, -1, 0] * 4, params["normals"]
    assert_equal [0, 0], params["face_mtlIDs"]
    assert_equal [51], params["edge_visibility"]
    assert_equal [1], params["dynamic_geometry"], "nil sets the flag"
    assert_in_delta 1e-06, params["weld_threshold"].first, 1e-9
    assert_equal [0, 0, 2, 2, 0, 2, 0, 2, 2], lines[10], "the second call's data"
    assert_equal [0], lines[11]
    assert_equal "StandardError: Expected String but got Integer", lines[12]
    assert_equal "ArgumentError: invalid self", lines[13]
    assert_equal "ArgumentError: invalid self", lines[14]
  end

  # The fixture's 2 x 1 brick texture: packed opaque BGRA pixels; colourised grey with red (tint
  # and shift); an empty name reuses the last bitmap; a preview kind without its renderer stops
  # before any renderer call.
  def test_export_texture
    lines = run_module(<<~'RUBY')
      brick = HOUSE.materials.first.texture
      out errors { Tarn.export_texture(brick) }
      out Tarn.export_texture(HOUSE, "/x").inspect
      out errors { Tarn.export_texture(brick, "/p", "material") }
      out Tarn.export_texture(brick, "/tex").inspect
      %w[width height pixels pixels_type gamma].each { |p| out [p, numbers(Tarn.get_render_param("/tex", p))] }
      Tarn.export_texture(brick, "/red", nil, Sketchup::Color.new(255, 0, 0), true)
      out numbers(Tarn.get_render_param("/red", "pixels"))
      out errors { Tarn.export_texture(brick, "/c", nil, "red") }
      out errors { Tarn.export_texture(brick, "/c", 5) }
      Tarn.export_texture(brick, "")
      Tarn.export_texture(brick, "", nil, Sketchup::Color.new(0, 0, 0))
      out Tarn.has_render_plugin?("/tex")
    RUBY
    assert_equal "ArgumentError: Expected at least two arguments", lines[0]
    assert_equal "nil", lines[1]
    assert_equal "StandardError: Could not get instance of TarnRenderer", lines[2]
    calls = @stage.calls.map(&:first)
    assert_includes calls, "getPreviewRenderer"
    assert_equal "nil", lines[3]
    params = lines[4, 5].to_h
    assert_equal [[2], [1]], [params["width"], params["height"]]
    # Bytes (10, 20, 30) and (40, 50, 60), alpha 255: as signed 32-bit integers.
    assert_equal [0xff1e140a - 2**32, 0xff3c3228 - 2**32], params["pixels"]
    assert_equal [0], params["pixels_type"]
    assert_in_delta 0.4545, params["gamma"].first, 1e-3
    assert_equal 2, lines[9].size
    assert_equal "StandardError: Expected Sketchup::Color but got String", lines[10]
    assert_equal "StandardError: Expected String but got Integer", lines[11]
  end
end
