# A model file of a real model's size for the model session (model-render.rb): bumpy tiles of
# 250 faces each in `definitions` definitions, `instances` instances of them on a grid 1.5 apart
# over a ground face, five textured materials.
#
#   ruby large-model.rb <model file> [<definitions> <instances> <columns>]   (200 2000 50)
#
# Also required by the tests, which call LargeModel.model.
require "json"

module LargeModel
  CELLS = [25, 5].freeze # of a tile, two triangles each
  FACES_PER_DEFINITION = 2 * CELLS[0] * CELLS[1]

  # A definition: a bumpy tile of 1 x 1, its triangles in the material of the definition.
  def self.tile(index)
    material = 1 + index % 4
    columns, rows = CELLS
    faces = []
    (0...columns).each do |i|
      (0...rows).each do |j|
        corner = lambda do |di, dj|
          x = (i + di).fdiv(columns)
          y = (j + dj).fdiv(rows)
          [x, y, 0.2 * Math.sin(3 * x + 5 * y + index)]
        end
        a, b, c, d = corner.(0, 0), corner.(1, 0), corner.(1, 1), corner.(0, 1)
        faces << { "front" => material, "outer" => [a, b, c] } << { "front" => material, "outer" => [a, c, d] }
      end
    end
    { "id" => 100 + index, "name" => "Tile #{index}", "entities" => { "faces" => faces } }
  end

  def self.model(definitions: 200, instances: 2_000, columns: 50)
    colours = [[200, 40, 30], [40, 160, 60], [30, 60, 200], [220, 180, 40], [90, 150, 70]]
    materials = colours.each_with_index.map do |rgb, i|
      { "id" => i + 1, "name" => "Paint #{i + 1}",
        "texture" => { "width" => 2, "height" => 1, "bitsPerPixel" => 24, "pixels" => rgb + rgb.map { |v| v - 20 } } }
    end
    placed = (0...instances).map do |n|
      x = 1.5 * (n % columns)
      y = 1.5 * (n / columns)
      { "definition" => 100 + n % definitions, "transform" => [1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, 0] }
    end
    rows = (instances + columns - 1) / columns
    ground = { "front" => 5, "outer" => [[-2, -2, -0.5], [1.5 * columns + 1, -2, -0.5],
                                         [1.5 * columns + 1, 1.5 * rows + 1, -0.5], [-2, 1.5 * rows + 1, -0.5]] }
    { "materials" => materials, "definitions" => (0...definitions).map { |i| tile(i) },
      "entities" => { "faces" => [ground], "instances" => placed } }
  end
end

if $PROGRAM_NAME == __FILE__
  path, *counts = ARGV
  abort "usage: large-model.rb MODEL_FILE [DEFINITIONS INSTANCES COLUMNS]" unless path
  definitions, instances, columns = counts.empty? ? [200, 2_000, 50] : counts.map { |n| Integer(n, 10) }
  File.write(path, JSON.generate(LargeModel.model(definitions: definitions, instances: instances, columns: columns)))
  puts "#{File.basename(path)}: #{definitions} definitions of #{LargeModel::FACES_PER_DEFINITION} faces, " \
       "#{instances} instances"
end
