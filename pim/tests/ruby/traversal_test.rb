# Tarn.parse_model and Tarn.parse_definition over the fixture model models/house.json (through
# pim_test_support, in this interpreter): one template per definition and "Model", the cutting
# hosts read through SketchUp's Ruby API (the stand-in counts Face#mesh calls), the rest on worker
# threads, with 1, 2 and 7 workers alike.
require_relative "pim_test_helper"
$LOAD_PATH.unshift(PimPaths.support_dir, PimPaths.sketchup_dir)
require "sketchup"
require "pim_test_support"
PimTest.start_geometry

module Tarn
  class MaterialSync
    def self.find_skp_material_by_id(id) = TraversalTest::HOUSE.materials.find { |m| m.entityID == id }
  end

  # The product's scripts' scene: its transform cache answers a path entry with a transformation.
  class LiveScene
    class << self
      attr_accessor :cache
      def active = self
      def transform_cache = cache
    end
  end
end

# A transform cache that knows the entries it is given.
class FixtureCache
  def initialize(known) = @known = known
  def fetch(entry) = @known[entry.entityID]
end

# Replaces a Geom::PolygonMesh method for the faces of one test.
module MeshPatch
  class << self
    attr_accessor :method_name, :answer
  end

  %i[count_points polygon_at].each do |name|
    define_method(name) do |*args|
      MeshPatch.method_name == name ? MeshPatch.answer.call(*args) { super(*args) } : super(*args)
    end
  end
end
Geom::PolygonMesh.prepend(MeshPatch)

class TraversalTest < Minitest::Test
  MODELS = PimPaths.env("PIM_MODELS")
  HOUSE = Sketchup.open_file(File.join(MODELS, "house.json"))

  def setup
    Sketchup.active_model = HOUSE
  end

  def teardown
    HOUSE.active_path = nil
    Tarn::LiveScene.cache = nil
    MeshPatch.method_name = nil
  end

  def names(materials) = materials.map { |m| m.is_a?(Array) ? m.map { |x| x&.name } : m&.name }

  def dump(t)
    return nil if t.nil?
    {
      points: PimTest.vector_entries(t.points), normals: PimTest.vector_entries(t.normals),
      front_uvs: PimTest.vector_entries(t.front_uvs), back_uvs: PimTest.vector_entries(t.back_uvs),
      edge_visibility: PimTest.int_entries(t.edge_visibility), faces: PimTest.int_entries(t.faces),
      material_ids: PimTest.int_entries(t.material_ids), materials: names(t.materials), inherit: t.inherit?,
    }
  end

  def template(points:, normal:, front:, back:, edges:, faces:, materials:, inherit:)
    { points: points, normals: [normal] * points.size, front_uvs: front, back_uvs: back,
      edge_visibility: edges, faces: faces, material_ids: [0] * (faces.size / 3),
      materials: materials, inherit: inherit }
  end

  EMPTY = { points: [], normals: [], front_uvs: [], back_uvs: [], edge_visibility: [], faces: [],
            material_ids: [], materials: [], inherit: false }.freeze

  def expected_house
    tri = [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0]]
    {
      100 => template(points: tri, normal: [0.0, 0.0, 1.0], front: tri.map { |x, y, _| [x, y, 1.0] },
                      back: tri.map { |x, y, _| [x, y, 1.0] }, edges: [7], faces: [0, 1, 2],
                      materials: ["Glass"], inherit: false),
      # The wall: a quad in the xz plane, its diagonal no visible edge; front coordinates divided by q.
      200 => template(points: [[0.0, 0.0, 0.0], [4.0, 0.0, 0.0], [4.0, 0.0, 3.0], [0.0, 0.0, 3.0]],
                      normal: [0.0, -1.0, 0.0],
                      front: [[0.0, 0.0, 1.0], [1.0, 0.0, 1.0], [2.0, 1.5, 1.0], [0.0, 1.5, 1.0]],
                      back: [[0.0, 0.0, 1.0], [4.0, 0.0, 1.0], [4.0, 0.0, 1.0], [0.0, 0.0, 1.0]],
                      edges: [0b110011], faces: [0, 1, 2, 0, 2, 3], materials: [%w[Brick Glass]],
                      inherit: false),
      300 => EMPTY,
      400 => template(points: [[0.0, 0.0, 2.0], [2.0, 0.0, 2.0], [0.0, 2.0, 2.0]], normal: [0.0, 0.0, 1.0],
                      front: [[0.0, 0.0, 1.0], [2.0, 0.0, 1.0], [0.0, 2.0, 1.0]],
                      back: [[0.0, 0.0, 0.0], [2.0, 0.0, 0.0], [0.0, 2.0, 0.0]], edges: [7], faces: [0, 1, 2],
                      materials: [["Paint", nil]], inherit: true),
      600 => template(points: [[0.0, 0.0, 0.0], [0.0, 5.0, 0.0], [5.0, 0.0, 0.0]], normal: [0.0, 0.0, -1.0],
                      front: [[0.0, 0.0, 0.0], [0.0, 5.0, 0.0], [5.0, 0.0, 0.0]],
                      back: [[0.0, 0.0, 0.0], [0.0, 5.0, 0.0], [5.0, 0.0, 0.0]], edges: [0b101], faces: [0, 1, 2],
                      materials: [nil], inherit: true),
      "Model" => template(points: [[0.0, 0.0, 0.0], [3.0, 0.0, 0.0], [0.0, 3.0, 0.0]], normal: [0.0, 0.0, 1.0],
                          front: [[0.0, 0.0, 1.0], [3.0, 0.0, 1.0], [0.0, 3.0, 1.0]],
                          back: [[0.0, 0.0, 1.0], [3.0, 0.0, 1.0], [0.0, 3.0, 1.0]], edges: [7],
                          faces: [0, 1, 2], materials: ["Brick"], inherit: false),
    }
  end

  def faces_by_id(model)
    all = model.entities.grep(Sketchup::Face) + model.definitions.flat_map { |d| d.entities.grep(Sketchup::Face) }
    all.to_h { |f| [f.entityID, f] }
  end

  def test_parse_model_fixture_with_one_two_and_seven_workers
    faces = faces_by_id(HOUSE)
    before = faces.transform_values(&:mesh_calls)
    results = [1, 2, 7].map do |workers|
      result = PimTest.parse_model_with_workers(HOUSE, workers)
      assert_equal expected_house.keys.sort_by(&:to_s), result.keys.sort_by(&:to_s), "workers #{workers}"
      result.each { |key, t| assert_equal expected_house[key], dump(t), "#{key} with #{workers} workers" }
      assert_empty Tarn::GC_PROTECT
      result.transform_values { |t| dump(t) }
    end
    assert_equal 1, results.uniq.size
    # The group (200) and the house above it (600) and the model's own faces went through Ruby,
    # three times; hidden faces were never meshed; the rest went to the workers.
    calls = faces.to_h { |id, f| [id, f.mesh_calls - before[id]] }
    assert_equal({ 101 => 0, 202 => 3, 203 => 0, 204 => 0, 301 => 0, 401 => 0, 602 => 3, 800 => 3 }, calls)
    assert_predicate Tarn.parse_model(HOUSE)[300], :empty?
  end

  # Collections on the Ruby thread (every allocation of the Ruby road) while the workers fill their
  # templates: the collector reads nothing the workers write.
  def test_collections_while_the_workers_run
    expected = expected_house
    GC.stress = true
    result = begin
      PimTest.parse_model_with_workers(HOUSE, 7)
    ensure
      GC.stress = false
    end
    expected.each { |key, t| assert_equal t, dump(result[key]), key }
  end

  def test_parse_definition_gives_the_same_templates
    model = Tarn.parse_model(HOUSE).transform_values { |t| dump(t) }
    HOUSE.definitions.each do |d|
      assert_equal model[d.entityID], dump(Tarn.parse_definition(d)), d.name
    end
    assert_equal model["Model"], dump(Tarn.parse_definition(HOUSE))
  end

  def test_argument_errors
    error = assert_raises(StandardError) { Tarn.parse_model(HOUSE.entities) }
    assert_equal "Expected Sketchup::Model", error.message
    error = assert_raises(ArgumentError) { Tarn.parse_definition(HOUSE.entities.first) }
    assert_equal "Expected Sketchup::ComponentDefinition or Sketchup::Model", error.message
    assert_raises(StandardError) { Tarn.parse_model(Class.new(Sketchup::Model)) }
  end

  # Model#definitions patched (by another plug-in) to answer also what is not a definition, here
  # answering `behavior` as a definition does: the workers would take its native data for a
  # definition's. Each element's class is checked before any work starts; with the patch gone the
  # model parses as before.
  def test_definitions_that_are_not_definitions_are_refused
    definitions = HOUSE.definitions.to_a
    cases = {
      "Sketchup::Face" => HOUSE.entities.grep(Sketchup::Face).first,
      "Sketchup::Material" => HOUSE.materials.first,
      "String" => +"Window",
    }
    cases.each do |name, stranger|
      HOUSE.define_singleton_method(:definitions) { definitions + [stranger] }
      stranger.define_singleton_method(:behavior) { nil }
      begin
        message = "Expected Sketchup::ComponentDefinition but got #{name}"
        error = assert_raises(TypeError, name) { PimTest.parse_model_with_workers(HOUSE, 7) }
        assert_equal message, error.message
        error = assert_raises(TypeError, name) { Tarn.parse_definition(definitions.first) }
        assert_equal message, error.message
        assert_empty Tarn::GC_PROTECT
      ensure
        HOUSE.singleton_class.send(:remove_method, :definitions)
        stranger.singleton_class.send(:remove_method, :behavior)
      end
    end
    assert_equal expected_house[200], dump(PimTest.parse_model_with_workers(HOUSE, 7)[200])
  end

  # Tarn::GC_PROTECT rebound by a script to something else than a Hash: the traversal refuses to
  # start (TypeError); it used to write into the object as into a Hash.
  def test_a_protection_table_that_is_no_hash_is_refused
    saved = Tarn::GC_PROTECT
    [[], nil].each do |wrong|
      Tarn.send(:remove_const, :GC_PROTECT)
      Tarn.const_set(:GC_PROTECT, wrong)
      error = assert_raises(TypeError) { Tarn.parse_model(HOUSE) }
      assert_equal "Tarn::GC_PROTECT must be a Hash, not #{wrong.class}", error.message
      error = assert_raises(TypeError) { Tarn.parse_definition(HOUSE) }
      assert_equal "Tarn::GC_PROTECT must be a Hash, not #{wrong.class}", error.message
    ensure
      Tarn.send(:remove_const, :GC_PROTECT)
      Tarn.const_set(:GC_PROTECT, saved)
    end
    assert_equal expected_house["Model"], dump(Tarn.parse_model(HOUSE)["Model"])
  end

  # The active path house (700) > wall (601) > window (201): the house maps by the inverse of its
  # cached transform, the wall's cache entry is nil (no transform), the window by the inverse of the
  # model's edit transform; the model's own faces are never mapped.
  def test_edit_transforms_through_the_active_path
    by_id = HOUSE.entities.to_a.to_h { |e| [e.entityID, e] }
    house = by_id[700]
    wall = HOUSE.definitions.find { |d| d.entityID == 600 }.entities.to_a.last
    window = HOUSE.definitions.find { |d| d.entityID == 200 }.entities.to_a.last
    assert_instance_of Sketchup::Group, wall
    moved = Geom::Transformation.new([1, 0, 0])
    Tarn::LiveScene.cache = FixtureCache.new(700 => moved, 601 => nil)
    HOUSE.active_path = [house, wall, window]
    assert_equal [1.0, 0.0, 11.0], HOUSE.edit_transform.origin
    expected = expected_house
    expected[600][:points] = expected[600][:points].map { |x, y, z| [x - 1, y, z] }
    expected[100][:points] = expected[100][:points].map { |x, y, z| [x - 1, y, z - 11] }
    result = Tarn.parse_model(HOUSE)
    expected.each { |key, t| assert_equal t, dump(result[key]), key }
    assert_equal expected[100], dump(Tarn.parse_definition(HOUSE.definitions.first))
    HOUSE.active_path = nil
    assert_equal expected_house[100], dump(Tarn.parse_definition(HOUSE.definitions.first)), "refilled"
  end

  def test_model_without_definitions
    model = Sketchup.open_file(File.join(MODELS, "no-definitions.json"))
    result = PimTest.parse_model_with_workers(model, 7)
    assert_equal ["Model"], result.keys
    assert_equal [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0]], dump(result["Model"])[:points]
  end

  # A quad with its last edge hidden, in a definition read through Ruby: the mesh's second polygon
  # is [-1, 3, -4], so corner 3 (vertex index 3) comes with edge bit 0.
  def test_polygon_entry_minus_four
    model = Sketchup.open_file(File.join(MODELS, "hidden-edge.json"))
    quad = model.definitions.find { |d| d.name == "Host" }.entities.grep(Sketchup::Face).first
    assert_equal [[1, 2, -3], [-1, 3, -4]], [quad.mesh(7).polygon_at(1), quad.mesh(7).polygon_at(2)]
    result = Tarn.parse_model(model)
    host = dump(result[10])
    assert_equal [0, 1, 2, 0, 2, 3], host[:faces]
    assert_equal [0b010011], host[:edge_visibility]
    assert_equal 3, quad.mesh_calls, "two here, one through the Ruby road"
  end

  # Faces that the Ruby road cannot read whole are dropped; the other faces stay.
  def test_ruby_road_drops_inconsistent_faces
    cases = [
      ["a polygon of two entries", ->(i, &orig) { i == 1 ? [1, 2] : orig.call }],
      ["a corner beyond the points", ->(i, &orig) { i == 1 ? [1, 2, 9] : orig.call }],
      ["a corner entry 0", ->(i, &orig) { i == 1 ? [0, 1, 2] : orig.call }],
      ["a nil polygon", ->(i, &orig) { i == 2 ? nil : orig.call }],
    ]
    cases.each do |name, answer|
      MeshPatch.method_name = :polygon_at
      MeshPatch.answer = answer
      wall = dump(Tarn.parse_definition(HOUSE.definitions.find { |d| d.entityID == 200 }))
      assert_equal [], wall[:points], name
      assert_equal [%w[Brick Glass]], wall[:materials], "#{name}: the pair was fetched first"
      assert_equal expected_house[100], dump(Tarn.parse_definition(HOUSE.definitions.first)), name
    end
  end

  # A Ruby error while the Ruby thread builds its templates is raised after the workers finished,
  # with nothing left in Tarn::GC_PROTECT.
  def test_ruby_error_is_raised_after_the_workers
    MeshPatch.method_name = :count_points
    MeshPatch.answer = ->(&_orig) { "many" }
    [1, 7].each do |workers|
      error = assert_raises(StandardError) { PimTest.parse_model_with_workers(HOUSE, workers) }
      assert_equal "Expected Fixnum but got String", error.message
      assert_empty Tarn::GC_PROTECT
    end
    MeshPatch.method_name = nil
    GC.start
    assert_equal expected_house[400], dump(Tarn.parse_model(HOUSE)[400])
  end
end
