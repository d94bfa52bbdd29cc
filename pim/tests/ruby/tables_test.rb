# The table and template classes under Tarn (IntTable, VectorTable, TarnImage, MaterialTable,
# BaseMeshTemplate), defined from the module's code through pim_test_support in this interpreter.
require_relative "pim_test_helper"
$LOAD_PATH.unshift(PimPaths.support_dir, PimPaths.sketchup_dir)
require "sketchup"
require "pim_test_support"
PimTest.start_geometry

module Tarn
  # The product's scripts answer a material id with a material; here a text naming the id.
  class MaterialSync
    def self.find_skp_material_by_id(id) = "material #{id}"
  end
end

class TablesTest < Minitest::Test
  def vectors(table) = PimTest.vector_entries(table)
  def ints(table) = PimTest.int_entries(table)

  def vector_table(*entries)
    table = Tarn::VectorTable.new
    entries.each { |e| table.appendVector(*e) }
    table
  end

  def test_int_table
    table = Tarn::IntTable.new
    assert_equal [0, true], [table.size, table.empty?]
    assert_nil table.setCount(10)
    assert_equal [0, true], [table.size, table.empty?], "setCount makes room only"
    assert_nil table.appendInt(5)
    assert_equal [1, false], [table.size, table.empty?]
    table.appendInt(2**31)   # cut to 32 bits
    table.appendInt(-7.9)    # Ruby's integer conversion
    table.setInt(0, 2**32 + 3)
    assert_equal [3, -2**31, -7], ints(table)
    assert_same table, table.send(:initialize)
  end

  def test_vector_table_and_dup
    table = vector_table([1, 2, 3], [0.1, 0.2, 0.3])
    assert_nil table.setVector(1, 4, 5.5, 6)
    assert_equal [[1.0, 2.0, 3.0], [4.0, 5.5, 6.0]], vectors(table)
    refute table.empty?
    refute_respond_to table, :size
    subclass = Class.new(Tarn::VectorTable)
    source = subclass.new
    source.appendVector(1, 1, 1)
    copy = source.dup
    assert_instance_of Tarn::VectorTable, copy, "dup always makes a Tarn::VectorTable"
    refute_same source, copy
    copy.setVector(0, 9, 9, 9)
    copy.appendVector(2, 2, 2)
    assert_equal [[1.0, 1.0, 1.0]], vectors(source), "the copy is independent"
    assert_in_delta 0.1, vectors(vector_table([0.1, 0, 0]))[0][0], 1e-7  # stored as a float
  end

  # (receiver, method, arguments) -> [error class, message] (nil: no error).
  def test_argument_and_receiver_errors
    int = Tarn::IntTable.new
    int.appendInt(1)
    vec = vector_table([0, 0, 0])
    bare = Tarn::IntTable.allocate
    cases = [
      ["setInt past the end", int, :setInt, [1, 0], [IndexError, /index 1 outside/]],
      ["setInt negative", int, :setInt, [-1, 0], [IndexError, /index -1 outside/]],
      ["setVector past the end", vec, :setVector, [1, 0, 0, 0], [IndexError, /index 1 outside/]],
      ["setVector beyond 32 bits", vec, :setVector, [2**32, 0, 0, 0], [IndexError, /outside/]],
      ["appendInt of a String", int, :appendInt, ["7"], [TypeError, /conversion/]],
      ["appendVector of a String", vec, :appendVector, ["x", 0, 0], [TypeError, /conversion/]],
      ["setInt of nil", int, :setInt, [0, nil], [TypeError, /nil/]],
      ["allocate alone has its record", bare, :size, [], nil],
    ]
    cases.each do |name, receiver, method, args, expected|
      call = -> { receiver.public_send(method, *args) }
      if expected
        error = assert_raises(expected[0], name) { call.call }
        assert_match expected[1], error.message, name
      else
        call.call
      end
    end
    assert_equal [1], ints(int), "failed calls changed nothing"
    assert_equal [[0.0, 0.0, 0.0]], vectors(vec)
  end

  def test_tarn_image_is_empty
    image = Tarn::TarnImage.new
    assert_equal [0, 0, ""], [image.width, image.height, image.bitmap]
  end

  def test_material_table_fetch_sequence
    t = Tarn::BaseMeshTemplate.new
    table = t.material_table
    refute t.inherit?
    steps = [[[nil, nil], 0, true], [[7, 7], 1, true], [[7, 9], 2, true], [[7, 9], 2, true],
             [[9, 7], 3, true], [[nil, 7], 4, true]]
    steps.each { |(front, back), index, inherit| assert_equal [index, inherit], [table.fetch(front, back), t.inherit?], [front, back].inspect }
    assert_equal ["material 7", "material 7"], table.materials.values_at(1, 1)
    assert_equal [nil, "material 7", ["material 7", "material 9"], ["material 9", "material 7"], [nil, "material 7"]],
                 t.materials
    assert_equal({ nil => 0, "material 7" => 1 }, table.single_materials)
    assert_equal({ ["material 7", "material 9"] => 2, ["material 9", "material 7"] => 3, [nil, "material 7"] => 4 },
                 table.double_materials)
    table.send(:initialize)
    refute t.inherit?, "initialize clears the flag"
    assert_equal [0, []], [table.fetch(7, 9), t.materials.drop(1)]
    fresh = Tarn::MaterialTable.new
    fresh.fetch(false, false)
    assert_predicate Tarn::BaseMeshTemplate.new, :empty?
  end

  # Keys the table alone holds survive collections and compaction.
  def test_material_table_marks_its_keys
    table = Tarn::MaterialTable.new
    8.times { |i| table.fetch("front #{i}" * 3, "back #{i}") }
    single = "single" * 2
    table.fetch(single, single)
    single = nil
    GC.start(full_mark: true, immediate_sweep: true)
    GC.compact
    1000.times { "garbage" * 10 }
    GC.start
    pairs = table.double_materials.sort_by { |_, index| index }.map(&:first)
    assert_equal (0...8).map { |i| ["front #{i}" * 3, "back #{i}"] }, pairs
    assert_equal({ "singlesingle" => 8 }, table.single_materials)
  end

  def test_template_tables_and_ids
    t = Tarn::BaseMeshTemplate.new(1, :ignored)
    readers = %i[points faces normals material_table material_ids front_uvs back_uvs edge_visibility]
    classes = [Tarn::VectorTable, Tarn::IntTable, Tarn::VectorTable, Tarn::MaterialTable, Tarn::IntTable,
               Tarn::VectorTable, Tarn::VectorTable, Tarn::IntTable]
    assert_equal classes, readers.map { |r| t.public_send(r).class }
    readers.each { |r| assert_same t.public_send(r), t.public_send(r), r }
    points = t.points
    points.appendVector(1, 2, 3)
    refute t.empty?, "the template sees changes made through its table"
    t = nil
    GC.start
    assert_equal [[1.0, 2.0, 3.0]], vectors(points), "a table outlives its template"
    assert_nil Tarn.get_tfb_region
  end

  def test_parse_uvs_with_inheritance
    t = Tarn::BaseMeshTemplate.new
    front = vector_table([0.5, 0.25, 0], [0.5, 0.25, 1])
    back = vector_table([1, 1, 1], [2, 3, 0])
    same = t.parse_uvs_with_inheritance(front, back, 1.0005, 0.9999)
    assert_same front, same[0]
    assert_same back, same[1]
    assert_same front, t.parse_uvs_with_inheritance(front, :not_a_table, 1, 1)[0], "near 1: no check"
    f, b = t.parse_uvs_with_inheritance(front, back, 2.0, 1.0)
    refute_same front, f
    assert_equal [[1.0, 0.25, 0.0], [0.5, 0.25, 1.0]], vectors(f)
    assert_equal [[1.0, 1.0, 1.0], [4.0, 3.0, 0.0]], vectors(b)
    assert_equal [[0.5, 0.25, 0.0], [0.5, 0.25, 1.0]], vectors(front), "the arguments are untouched"
    f, = t.parse_uvs_with_inheritance(front, back, 1.0, 4.0)
    assert_equal [[0.5, 1.0, 0.0], [0.5, 0.25, 1.0]], vectors(f)
    error = assert_raises(StandardError) { t.parse_uvs_with_inheritance(front, vector_table([0, 0, 0]), 2, 2) }
    assert_equal "parse_uvs_with_inheritance expects equal length front and back uv VectorTables", error.message
    error = assert_raises(ArgumentError) { t.parse_uvs_with_inheritance(front, Tarn::IntTable.new, 2, 2) }
    assert_equal "invalid self", error.message
  end

  def test_parse_uvs_without_inheritance
    t = Tarn::BaseMeshTemplate.new
    front = vector_table([0.5, 0.5, 1], [0.125, 0.125, 0], [1, 1, 0], [2, 2, 1], [3, 3, Float::NAN])
    back = vector_table([0.25, 0.75, 0], [0.625, 0.875, 1], [4, 4, 0], [5, 5, 1], [6, 6, 0])
    f, b = t.parse_uvs_without_inheritance(front, back)
    assert_equal [[0.5, 0.5, 1.0], [0.625, 0.875, 1.0], [1.0, 1.0, 0.0], [2.0, 2.0, 1.0]], vectors(f).first(4)
    assert_equal [[0.5, 0.5, 1.0], [0.625, 0.875, 1.0], [4.0, 4.0, 0.0], [5.0, 5.0, 1.0]], vectors(b).first(4)
    assert_equal [3.0, 3.0], vectors(b)[4].first(2), "a w that is no number is not 0.0"
    assert_equal [0.25, 0.75, 0.0], vectors(back)[0], "the arguments are untouched"
    error = assert_raises(StandardError) { t.parse_uvs_without_inheritance(front, vector_table([0, 0, 0])) }
    assert_equal "parse_uvs_without_inheritance expects equal length front and back uv VectorTables", error.message
    assert_raises(ArgumentError) { t.parse_uvs_without_inheritance(:x, back) }
  end
end
