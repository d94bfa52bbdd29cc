# The Sketchup classes of the stand-in host over models/two-boxes.json.
require "minitest/autorun"
require "open3"
require "rbconfig"
$LOAD_PATH.unshift(ENV.fetch("SKETCHUP_RUBY_DIR"))
require "sketchup"

class SketchupClassesTest < Minitest::Test
  MODEL = Sketchup.open_file(File.join(ENV.fetch("SKETCHUP_MODELS"), "two-boxes.json"))

  def test_model_entities_and_definitions
    assert_same MODEL, Sketchup.active_model
    assert_instance_of Sketchup::Model, MODEL
    entities = MODEL.entities
    assert_same entities, MODEL.entities, "one Ruby object per record"
    assert_equal 4, entities.length
    assert_equal [Sketchup::Face, Sketchup::ComponentInstance, Sketchup::ComponentInstance, Sketchup::Image],
                 entities.map(&:class)
    assert_equal [40, 50, 51, 60], entities.map(&:entityID)
    definitions = MODEL.definitions
    assert_equal %w[Light Frame], definitions.map(&:name)
    assert_equal [20, 30], definitions.map(&:entityID)
    frame = entities.to_a[1]
    assert_same definitions[1], frame.definition
    refute frame.hidden?
    assert entities.to_a[2].hidden?
    assert_equal [false, true, false, false], definitions[1].entities.map(&:hidden?)
  end

  def test_transformations_materials_textures_and_images
    frame = MODEL.entities.to_a[1]
    transformation = frame.transformation
    assert_instance_of Geom::Transformation, transformation
    assert_equal [10.0, 20.0, 30.0], transformation.to_a[12, 3]
    face = MODEL.entities.first
    assert_equal "Brick", face.material.name
    assert_nil face.back_material
    texture = face.material.texture
    assert_instance_of Sketchup::Texture, texture
    assert_equal [2, 1], [texture.image_width, texture.image_height]
    assert_nil MODEL.materials[1].texture
    image = MODEL.entities.to_a[3]
    assert_equal [1, 2], [image.pixelwidth, image.pixelheight]
  end

  def test_objects_are_made_by_the_model_only
    assert_raises(TypeError) { Sketchup::Face.new }
    error = assert_raises(IOError) { Sketchup.open_file(File.join(__dir__, "no-such-model.json")) }
    assert_match(/cannot open/, error.message)
    GC.start
    GC.compact
    assert_equal "Brick", MODEL.entities.first.material.name
  end

  # The holder that keeps the records' objects is made while the classes are defined. A collection
  # may start at any allocation of that step (GC.stress makes each one collect): the holder must
  # survive it, or the objects are collected while the records still hand them out.
  def test_objects_outlive_collections_while_the_classes_are_defined
    code = <<~RUBY
      GC.stress = true
      require "sketchup"
      GC.stress = false
      model = Sketchup.open_file(#{File.join(ENV.fetch("SKETCHUP_MODELS"), "two-boxes.json").dump})
      entities = model.entities.object_id
      GC.start(full_mark: true, immediate_sweep: true)
      puts model.entities.object_id == entities, model.entities.map(&:entityID).inspect
    RUBY
    out, err, status =
      Open3.capture3(RbConfig.ruby, "-I", ENV.fetch("SKETCHUP_RUBY_DIR"), "-e", code)
    assert status.success?, "stdout: #{out}\nstderr: #{err[0, 3000]}"
    assert_equal ["true", "[40, 50, 51, 60]"], out.lines.map(&:chomp)
  end
end
