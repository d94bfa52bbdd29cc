# The module's value conversions and type checks, called one by one through the test extension
# built from the same code.
require_relative "pim_test_helper"
$LOAD_PATH.unshift(PimPaths.support_dir, PimPaths.sketchup_dir)
require "pim_test_support"
require "sketchup"

class ConversionsTest < Minitest::Test
  class ToS
    def to_s = "from to_s"
  end

  class NoToS < BasicObject; end

  class BadToS
    def to_s = 42
  end

  class RaisingToS
    def to_s = raise(IOError, "to_s failed")
  end

  class SubTransformation < Geom::Transformation; end

  def message_of
    yield
    nil
  rescue StandardError => e
    [e.class, e.message]
  end

  # (value, lenient) -> text, or [error class, message].
  def test_text_conversion_table
    cases = [
      ["a String", "h\u00e4llo", false, "h\u00e4llo"],
      ["String in lenient mode", "abc", true, "abc"],
      ["cut at the first NUL", "ab\0cd", false, "ab"],
      ["empty String", "", false, ""],
      ["Symbol strict", :sym, false, [StandardError, "Expected String but got Symbol"]],
      ["Symbol lenient: its name", :sym, true, "sym"],
      ["nil lenient: empty", nil, true, ""],
      ["nil strict", nil, false, [StandardError, "Expected String but got NilClass"]],
      ["Integer strict", 5, false, [StandardError, "Expected String but got Integer"]],
      ["Integer lenient", 5, true, "5"],
      ["to_s of an object", ToS.new, true, "from to_s"],
      ["no to_s", NoToS.new, true,
       [StandardError, "Could not convert ConversionsTest::NoToS to String"]],
      ["to_s not giving a String", BadToS.new, true,
       [StandardError, "Could not convert ConversionsTest::BadToS to String"]],
      ["to_s raising passes its error", RaisingToS.new, true, [IOError, "to_s failed"]],
    ]
    cases.each do |name, value, lenient, expected|
      got = message_of { PimTest.to_std_string(value, lenient) } || PimTest.to_std_string(value, lenient)
      assert_equal expected, got, name
    end
    assert_equal Encoding::UTF_8, PimTest.to_std_string(:x, true).encoding
  end

  def test_paths_refuse_nul_bytes
    assert_equal "/tmp/a b", PimTest.to_path_string("/tmp/a b")
    assert_equal [ArgumentError, "string contains null byte"],
                 message_of { PimTest.to_path_string("/tmp/a\0.rb") }
    assert_equal [StandardError, "Expected String but got Symbol"],
                 message_of { PimTest.to_path_string(:x) }
  end

  def test_numbers
    assert_equal 7, PimTest.to_int32(7)
    assert_equal(-2_147_483_648, PimTest.to_int32(2**31))
    assert_equal(-1, PimTest.to_int32(2**32 - 1))
    assert_equal [StandardError, "Expected Fixnum but got Float"], message_of { PimTest.to_int32(3.0) }
    assert_equal [StandardError, "Expected Fixnum but got Bignum"], message_of { PimTest.to_int32(2**64) }
    assert_equal [StandardError, "Expected Fixnum but got String"], message_of { PimTest.to_int32("1") }
    assert_equal 2.5, PimTest.to_double(2.5)
    assert_equal 1e300, PimTest.to_double(1e300) # a Float held on the heap
    assert_equal [StandardError, "Expected Float but got Fixnum"], message_of { PimTest.to_double(3) }
    assert_equal [StandardError, "Expected Float but got Nil"], message_of { PimTest.to_double(nil) }
  end

  def test_type_codes_and_names
    codes = {
      Object.new => [1, "Object"], String => [2, "Class"], Kernel => [3, "Module"],
      1.5 => [4, "Float"], 1e300 => [4, "Float"], "s" => [5, "String"], /r/ => [6, "Regexp"],
      [] => [7, "Array"], {} => [8, "Hash"], Struct.new(:a).new(1) => [9, "Struct"],
      2**70 => [10, "Bignum"], $stdout => [11, "File"], "ab".match(/a/) => [13, "Match"],
      Complex(1, 2) => [14, "Complex"], Rational(1, 2) => [15, "Rational"], nil => [17, "Nil"],
      true => [18, "True"], false => [19, "False"], :sym => [20, "Symbol"],
      "dyn#{rand}".to_sym => [20, "Symbol"], 5 => [21, "Fixnum"],
      Geom::Transformation.new => [12, "Data"]
    }
    codes.each do |value, (code, name)|
      assert_equal code, PimTest.type_code(value), value.inspect
      assert_equal name, PimTest.type_name(code)
    end
    { 0 => "None", 27 => "Undef", 28 => "Node", 29 => "Iclass", 30 => "Zombie", 31 => "Mask",
      16 => "Unknown type", 22 => "Unknown type", 26 => "Unknown type", 99 => "Unknown type",
      -1 => "Unknown type" }.each { |code, name| assert_equal name, PimTest.type_name(code), code }
  end

  def test_checks
    assert PimTest.check_type("s", 5)
    assert_equal [StandardError, "Expected String but got Fixnum"], message_of { PimTest.check_type(1, 5) }
    assert PimTest.check_class([], Array)
    sub = Class.new(Array)
    assert_equal [StandardError, "Expected Array but got #{sub}"], message_of { PimTest.check_class(sub.new, Array) }
    assert PimTest.require_block { nil }
    assert_equal [ArgumentError, "Block expected"], message_of { PimTest.require_block }
    assert_nil PimTest.raise_unless(true, "x")
    assert_equal [RuntimeError, "100% %s"], message_of { PimTest.raise_unless(false, "100% %s") }
    assert_equal [RuntimeError, "gone"], message_of { PimTest.raise_if_falsy(nil, "gone") }
    assert_nil PimTest.raise_if_falsy(0, "zero is truthy")
  end

  def test_texts_made_for_ruby
    text = PimTest.new_utf8_string("a\u00e4\0rest".b)
    assert_equal "a\u00e4", text
    assert_equal Encoding::UTF_8, text.encoding
    assert_equal :"h\u00e4", PimTest.text_to_symbol("h\u00e4")
  end

  def test_transformation_to_renderer_transform
    t = Geom::Transformation.new([1, 2, 3])
    assert_equal [1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3].map(&:to_f), PimTest.to_tarn_transform(t)
    # Columns of the linear part: a rotation of 90 degrees about z maps x to y.
    rotation = Geom::Transformation.new([0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1])
    assert_equal [0, 1, 0, -1, 0, 0, 0, 0, 1, 4, 5, 6].map(&:to_f), PimTest.to_tarn_transform(rotation)
    # Narrowed to single precision.
    assert_equal 0.1.to_s.to_f.then { |x| [x].pack("f").unpack1("f") },
                 PimTest.to_tarn_transform(Geom::Transformation.new([0.1, 0, 0]))[9]
    assert_equal [StandardError, "Expected Geom::Transformation but got ConversionsTest::SubTransformation"],
                 message_of { PimTest.to_tarn_transform(SubTransformation.new) }
    assert_equal [StandardError, "Expected Geom::Transformation but got Array"],
                 message_of { PimTest.to_tarn_transform([1, 2, 3]) }
  end
end
