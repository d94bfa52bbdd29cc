# The scrambled-script loader, in this interpreter: the module is loaded once for the whole file,
# its main script being a scrambled main.rbc written by the build tool's scrambler.
require_relative "pim_test_helper"

STAGE = PimStage.new
$main_runs = 0
STAGE.write_scrambled("main.rbc", "$main_runs += 1\n$main_file = __FILE__\n$main_self = self\n")
Minitest.after_run { STAGE.remove }
INIT_RESULT = STAGE.load_here

class RequireCryptTest < Minitest::Test
  def path = STAGE.init_path

  def test_main_script_was_unscrambled_and_ran_once
    assert_equal true, INIT_RESULT
    assert_equal 1, $main_runs
    assert_equal File.join(File.realpath(STAGE.scripts), "main"), $main_file
    # Evaluated with the binding of the code that called init (here the stage's load_here).
    assert_same STAGE, $main_self
    assert_equal false, Tarn.require_crypt(path, "main")
    assert_equal false, Tarn.require_crypt(path, "./main") # the same script after expansion
    assert_equal 1, $main_runs
  end

  def test_scrambled_script_evaluated_once_with_its_own_file_name
    STAGE.write_scrambled("lib/once.rbc", "$once = ($once || 0) + 1\n$once_lines = [__LINE__, __FILE__]\n")
    assert_equal true, Tarn.require_crypt(path, "lib/once")
    assert_equal 1, $once
    assert_equal [2, File.join(File.realpath(STAGE.scripts), "lib/once")], $once_lines
    File.binwrite(File.join(STAGE.scripts, "lib/once.rbc"), "not even read again")
    assert_equal false, Tarn.require_crypt(path, "lib/once")
    assert_equal 1, $once
  end

  def test_plain_script_is_preferred_and_follows_require
    STAGE.write_script("both.rb", "$both = :plain\n")
    STAGE.write_scrambled("both.rbc", "$both = :scrambled\n")
    assert_equal true, Tarn.require_crypt(path, "both")
    assert_equal :plain, $both
    assert_equal false, Tarn.require_crypt(path, "both") # require's own list of loaded files
  end

  def test_empty_scrambled_script
    STAGE.write_scrambled("empty.rbc", "")
    assert_equal true, Tarn.require_crypt(path, "empty")
    assert_equal false, Tarn.require_crypt(path, "empty")
  end

  def test_failing_script_is_not_recorded
    STAGE.write_scrambled("failing.rbc", "$failing = ($failing || 0) + 1\nraise IOError, 'script failed'\n")
    2.times do |i|
      e = assert_raises(IOError) { Tarn.require_crypt(path, "failing") }
      assert_equal "script failed", e.message
      assert_equal i + 1, $failing
    end
    # A scrambling that does not fit gives a syntax error, also not recorded.
    File.binwrite(File.join(STAGE.scripts, "garbled.rbc"), "puts 'not scrambled'")
    assert_raises(SyntaxError) { Tarn.require_crypt(path, "garbled") }
    assert_raises(SyntaxError) { Tarn.require_crypt(path, "garbled") }
  end

  def test_arguments_and_missing_scripts
    e = assert_raises(StandardError) { Tarn.require_crypt(path, :main) }
    assert_equal "Expected String but got Symbol", e.message
    assert_raises(LoadError) { Tarn.require_crypt(path, "nowhere") }
    assert_raises(ArgumentError) { Tarn.require_crypt(path, "ma\0in") }
  end

  def test_eval_becomes_public_on_objects
    assert_equal 3, Object.new.eval("1 + 2")
    assert_equal 5, Object.public_method_defined?(:eval) && TOPLEVEL_BINDING.receiver.eval("2 + 3")
  end
end
