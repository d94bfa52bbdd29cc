# Every function of the module and every method of its classes, called with arguments of the wrong
# kind or out of range (nil, numbers, a huge integer, NaN, empty, long and NUL texts, a symbol,
# arrays, hashes, a plain object), raises or returns: a script's mistake never takes the host down.
# Each method is called with every count of arguments it takes (up to two more for a method with
# optional ones), all of one odd value, and with the first odd values in a row. Once over the
# stand-in of tarncefapi, once over the library itself.
require_relative "pim_test_helper"

class OddArgumentsTest < Minitest::Test
  SWEEP = <<~'RUBY'
    odd = [nil, 0, -1, 2**70, 1.5, Float::NAN, "", "x" * 5000, "a\0b", :sym, [], [nil], {}, { a: 1 },
           Object.new, true]
    targets = [[Tarn, Tarn.singleton_methods.sort - [:pump_message]]]
    modules = Tarn.constants.sort.map { |c| Tarn.const_get(c) }.grep(Module)
    modules.each { |k| targets << [k, k.singleton_methods.sort] }
    modules.grep(Class).each do |k|
      object = (k.new rescue nil) || (k.new("x") rescue nil) || (k.allocate rescue nil)
      targets << [object, object.public_methods(false).sort] if object
    end
    calls = 0
    targets.each do |target, names|
      names.each do |name|
        method = target.method(name)
        counts = method.arity >= 0 ? [method.arity] : (0..(-method.arity + 1)).to_a
        counts.each do |n|
          lists = n.zero? ? [[]] : odd.map { |value| [value] * n } + (n > 1 ? [odd.first(n)] : [])
          lists.each do |args|
            calls += 1
            begin
              method.call(*args)
            rescue StandardError, ScriptError
              nil
            end
          end
        end
      end
    end
    puts "methods #{targets.sum { |_, names| names.size }} calls #{calls}"
  RUBY

  %i[complete real].each do |exports|
    define_method("test_odd_arguments_raise_or_return_over_#{exports}_exports") do
      stage = PimStage.new(exports: exports)
      stage.write_script("main.rb", "")
      out, err, status = stage.run("Tarn.init(#{stage.init_path.dump})\n#{SWEEP}\nexit!(0)\n")
      assert status.success?, "#{status.inspect}\n#{err[-4000..] || err}"
      methods = out[/methods (\d+)/, 1].to_i
      # The module's functions and the methods of its classes, not a part of them.
      assert_operator methods, :>=, 150, out
    ensure
      stage&.remove
    end
  end
end
