# Shared helpers of the module's Ruby tests: staged trees of the module with its libraries, child
# Ruby processes that load it, and the record of the tarncefapi stand-in.
#
# The build gives the places of what the tests stage through environment variables (see
# pim/tests/CMakeLists.txt).
require "minitest/autorun"
require "fileutils"
require "json"
require "open3"
require "rbconfig"
require "tmpdir"

module PimPaths
  def self.env(name)
    ENV.fetch(name) { raise "#{name} is not set: run the tests through ctest" }
  end

  def self.module_file(name = "Pim2017") = File.join(env("PIM_MODULE_DIR"), "#{name}.so")
  def self.standin(variant = "complete") = File.join(env("PIM_STANDIN_DIR"), variant, "tarncefapi.so")
  def self.sdk_dir = env("PIM_SDK_DIR")
  def self.sketchup_dir = env("PIM_SKETCHUP_DIR")
  def self.support_dir = env("PIM_TEST_SUPPORT_DIR")
  def self.scrambler = env("PIM_SCRAMBLER")
  def self.data_dir = env("PIM_DATA_DIR")
  def self.ruby = RbConfig.ruby
end

# A tree as the product installs it: the module in its folder with its data files (scenes/) and
# tarncefapi beside it, the renderer SDK in tarnrigkit/bin and the product's scripts in scripts/;
# and a machine root of its own (PLAT_ROOT), where the per-user application data lies.
class PimStage
  # A product main script that declares no plugins: the module's scene class alone.
  NO_PLUGINS_MAIN = <<~RUBY
    module Tarn
      class Scene
        class Plugin
          PLUGINS_INFO = {}.freeze
        end
      end
    end
  RUBY

  attr_reader :dir, :folder, :scripts, :root, :log, :module_name

  # exports: :complete, :without_last (a stand-in variant), :real, :none
  # sdk: :complete, :noalloc (lacks an entry), :none
  def initialize(exports: :complete, sdk: :complete, module_name: "Pim2017")
    @dir = Dir.mktmpdir("pim-stage-")
    @module_name = module_name
    @folder = File.join(@dir, "Plugins", "tarn")
    @scripts = File.join(@folder, "scripts")
    @root = File.join(@dir, "machine")
    @log = File.join(@dir, "standin.jsonl")
    FileUtils.mkdir_p([@scripts, @root])
    FileUtils.cp(PimPaths.module_file(module_name), @folder)
    FileUtils.cp_r(File.join(PimPaths.data_dir, "."), @folder)
    stage_exports(exports)
    stage_sdk(sdk)
  end

  def remove = FileUtils.rm_rf(@dir)
  def module_path = File.join(@folder, "#{@module_name}.so")
  def sdk_folder = File.join(@folder, "tarnrigkit", "bin")
  def init_path = File.join(@scripts, "loader.rb")

  def write_script(name, text)
    path = File.join(@scripts, name)
    FileUtils.mkdir_p(File.dirname(path))
    File.binwrite(path, text)
    path
  end

  # A scrambled script written by the build tool's scrambler.
  def write_scrambled(name, plain)
    plain_path = File.join(@dir, "plain-#{name.tr('/', '_')}")
    File.binwrite(plain_path, plain)
    target = File.join(@scripts, name)
    FileUtils.mkdir_p(File.dirname(target))
    # Python needs nothing of the sanitizer runtime the Ruby tests preload (it is slow under it).
    out, status = Open3.capture2e({ "LD_PRELOAD" => nil }, "python3", PimPaths.scrambler, plain_path, target)
    raise "scrambler failed: #{out}" unless status.success?
    target
  end

  def env(extra = {})
    { "PLAT_ROOT" => @root, "PIM_STANDIN_LOG" => @log }.merge(extra)
  end

  # The calls the stand-in recorded, as [name, args] pairs.
  def calls
    return [] unless File.exist?(@log)
    File.readlines(@log).map { |line| record = JSON.parse(line); [record["call"], record["args"]] }
  end

  # Runs Ruby code in a new interpreter that has loaded the SketchUp stand-in, defined Tarn and
  # required the module (as SketchUp loads an extension). Returns [stdout, stderr, status]. With a
  # time-out (seconds), an interpreter still running then is killed (a frozen one ignores SIGTERM)
  # and its standard error ends with a line that says so.
  def run(code, env: {}, chdir: @dir, define_tarn: true, timeout: nil)
    prelude = +"$stdout.sync = true\n"
    prelude << "$LOAD_PATH.unshift(#{PimPaths.sketchup_dir.dump})\nrequire 'sketchup'\n"
    prelude << "module Tarn; end\n" if define_tarn
    prelude << "require #{module_path.dump}\n"
    command = [self.env(env), PimPaths.ruby, "-e", prelude + code]
    return Open3.capture3(*command, chdir: chdir) unless timeout

    Open3.popen3(*command, chdir: chdir) do |stdin, stdout, stderr, waiter|
      stdin.close
      readers = [stdout, stderr].map { |io| Thread.new { io.read } }
      killed = waiter.join(timeout).nil?
      if killed
        Process.kill(:KILL, waiter.pid)
        waiter.join
      end
      # A program the interpreter started may hold the pipes a little longer.
      out, err = readers.map { |reader| reader.join(killed ? 10 : nil) ? reader.value : "" }
      err += "\nkilled: still running after #{timeout} s\n" if killed
      [out, err, waiter.value]
    end
  end

  # Loads the module into this interpreter and runs Tarn.init (once per process).
  def load_here(env: {})
    self.env(env).each { |k, v| ENV[k] = v }
    $LOAD_PATH.unshift(PimPaths.sketchup_dir)
    require "sketchup"
    Object.const_set(:Tarn, Module.new) unless Object.const_defined?(:Tarn)
    require module_path
    Tarn.init(init_path)
  end

  private

  def stage_exports(kind)
    case kind
    when :none then nil
    when :complete then FileUtils.cp(PimPaths.standin("complete"), @folder)
    when :without_last then FileUtils.cp(PimPaths.standin("without-handlerCall3"), @folder)
    when :real
      real = PimPaths.env("PIM_TARNCEFAPI")
      FileUtils.cp(real, @folder)
      FileUtils.cp(PimPaths.env("PIM_PLUGIN_METADATA"), @folder)
      FileUtils.cp_r(PimPaths.env("PIM_KESTO_DIR"), @folder)
    else raise ArgumentError, "unknown exports #{kind}"
    end
  end

  def stage_sdk(kind)
    return if kind == :none
    FileUtils.mkdir_p(sdk_folder)
    source = kind == :noalloc ? File.join(PimPaths.sdk_dir, "noalloc") : PimPaths.sdk_dir
    FileUtils.cp(File.join(source, "TarnSDKLibrary.so"), sdk_folder)
    FileUtils.cp(File.join(PimPaths.sdk_dir, "TarnSDKClasses.json"), sdk_folder)
  end
end

# Bounded waits, as Ruby text for the interpreters the tests start and for this one. pump_until
# pumps the thread's messages while it waits (the thread's timers fire then), wait_until does not;
# both give false after the time-out, their "!" forms raise instead.
WAIT_HELPERS = <<~'RUBY'
  def pump_until(timeout = 30)
    deadline = Process.clock_gettime(Process::CLOCK_MONOTONIC) + timeout
    until yield
      return false if Process.clock_gettime(Process::CLOCK_MONOTONIC) > deadline
      Tarn.pump_message
      sleep 0.001 # other threads work meanwhile; the condition is checked again
    end
    true
  end

  def wait_until(timeout = 30)
    deadline = Process.clock_gettime(Process::CLOCK_MONOTONIC) + timeout
    until yield
      return false if Process.clock_gettime(Process::CLOCK_MONOTONIC) > deadline
      sleep 0.001 # without pumping: no timer of this thread fires meanwhile
    end
    true
  end

  def pump_until!(timeout = 30, &condition) = pump_until(timeout, &condition) || raise("timed out")
  def wait_until!(timeout = 30, &condition) = wait_until(timeout, &condition) || raise("timed out")
RUBY
eval(WAIT_HELPERS, TOPLEVEL_BINDING, "wait helpers")

# Output helpers, as Ruby text for the interpreters the tests start: out prints a value as one JSON
# line, errors gives "none" or the class and message of what the block raised, numbers the numbers
# written in a text.
OUTPUT_HELPERS = <<~'RUBY'
  require "json"
  def numbers(text) = text.to_s.scan(/-?\d+(?:\.\d+)?(?:e-?\d+)?/i).map { |n| n.include?(".") || n =~ /e/i ? n.to_f : n.to_i }
  def out(value) = puts(JSON.generate(value))
  def errors
    yield
    "none"
  rescue StandardError => e
    "#{e.class}: #{e.message}"
  end
RUBY

# Set-up and clean-up of a test class whose cases run the module on a staged tree (in @stage) with
# an empty main script.
module StagedModule
  def setup
    @stage = PimStage.new
    @stage.write_script("main.rb", "")
  end

  def teardown = @stage.remove
end
