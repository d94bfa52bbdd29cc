# The demo's model session (tools/demo.d/model-render.rb) as the demo runs it, on the sample house
# (samples/model/house.json) at the demo's picture size.
require_relative "model_session"

class SampleHouseRenderTest < Minitest::Test
  include ModelSession

  # The demo's own session, on the sample house at the demo's size (640 x 480 when none is given).
  # The windows and the door sit in openings of the wall they are glued to, so each shows as an
  # area of its colour; lying on a wall without openings, each was a scatter of single pixels
  # through the brick (two faces in one plane).
  def test_the_sample_house_shows_its_windows_and_door
    width = 640
    lines, _, pixels = run_session(PimPaths.env("PIM_SAMPLE_MODEL"), width, 480)
    assert_includes lines, "nodes: 11 placed meshes"
    {
      "the windows' glass" => ->(r, _g, b) { b > r + 20 },
      "the door's wood" => ->(r, g, b) { r > b + 20 && g > 0.6 * r && g < r },
    }.each do |what, colour|
      area = pixels.each_index.select { |i| colour.(*pixels[i]) }
      inner = area.count do |i|
        [i - 1, i + 1, i - width, i + width].all? { |n| n >= 0 && pixels[n] && colour.(*pixels[n]) }
      end
      assert_operator area.size, :>=, 300, what
      assert_operator inner, :>=, area.size / 2, "#{what} shows as an area, not as single pixels"
    end
  end
end
