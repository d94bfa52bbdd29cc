# Tarn::Scene used from several Ruby threads over the real tarncefapi: a walk (each, grep) in one
# thread while another edits the same scene, blocks that start and join a thread that edits it, and
# set_plugin_structure with a value whose to_s does the same. No scene lock may be held while Ruby
# code runs: a thread that waited for it would hold the interpreter, and the interpreter would stay
# frozen. Each case runs in a child interpreter that is killed (and the case failed) when it does not
# finish in time.
require_relative "pim_test_helper"

class SceneThreadsTest < Minitest::Test
  # The child's helpers: a scene of plugins /P00../P<n-1>, the name of a plugin object, and a
  # thread's join that fails instead of waiting for good.
  CHILD_HELPERS = <<~'RUBY'
    def filled(id, count)
      s = Tarn::Scene.new(id)
      count.times { |i| s.send(:create_default_plugin, "BRDFDiffuse", format("/P%02d", i), false) }
      s
    end

    def name_of(plugin) = plugin.instance_variable_get(:@name)

    def joined(thread)
      thread.join(60) || raise("the editing thread did not end")
      thread.value
    end
  RUBY

  TIMEOUT = 80 # seconds, per case; each takes about 20 under the sanitizers on a loaded machine

  def setup
    @stage = PimStage.new(exports: :real)
    @stage.write_script("main.rb", PimStage::NO_PLUGINS_MAIN)
  end

  def teardown = @stage.remove

  def run_child(code)
    out, err, status = @stage.run("Tarn.init(#{@stage.init_path.dump})\n#{OUTPUT_HELPERS}\n#{CHILD_HELPERS}\n#{code}\nexit!(0)\n",
                                  timeout: TIMEOUT)
    assert status.success?, "stdout: #{out}\nstderr: #{err}"
    out.lines.map { |line| JSON.parse(line) }
  end

  # The walker hands each turn to an editor thread and waits until the editor has changed the
  # scene: the editor sets a value, deletes a plugin further on, renames another further on, makes
  # a new plugin and deletes the one just visited. Every plugin there at the start and untouched
  # before its turn is visited once; the deleted, renamed and new ones are not.
  def test_a_walk_while_another_thread_edits_the_scene
    lines = run_child(<<~'RUBY')
      [:each, :grep].each do |walk|
        s = filled("walked-#{walk}", 12)
        turns = Queue.new
        done = Queue.new
        editor = Thread.new do
          while (name = turns.pop)
            i = name[2, 2].to_i
            s.set_param(name, "roughness", 0.5)
            s.delete_plugin(format("/P%02d", i + 2)) if i == 2
            s.rename_plugin(format("/P%02d", i + 3), "/A#{i}") if i == 5 # before every /P name
            s.send(:create_default_plugin, "BRDFDiffuse", "/Q#{i}", false) # after every /P name
            s.delete_plugin(name)
            done << s.has_plugin?(name)
          end
        end
        seen = []
        block = ->(pl) { seen << name_of(pl); turns << name_of(pl); done.pop }
        walk == :each ? s.each(&block) : s.grep("BRDFDiffuse", &block)
        turns << nil
        joined(editor)
        out [walk.to_s, seen, s.has_plugin?("/A5"), s.has_plugin?("/Q0")]
      end
    RUBY
    visited = %w[/P00 /P01 /P02 /P03 /P05 /P06 /P07 /P09 /P10 /P11]
    assert_equal [["each", visited, true, true], ["grep", visited, true, true]], lines
  end

  # The block itself starts a thread that edits the scene and joins it, each turn: the thread gets
  # the scene at once. It deletes the next plugin; at the third turn it deletes the scene's object
  # (delete!), which ends the walk there.
  def test_blocks_that_join_a_thread_that_edits_the_scene
    lines = run_child(<<~'RUBY')
      s = filled("joined", 8)
      seen = []
      s.each do |pl|
        seen << name_of(pl)
        next_one = format("/P%02d", name_of(pl)[2, 2].to_i + 1)
        out(joined(Thread.new do
          s.set_param(name_of(pl), "roughness", 0.25)
          [s.get_param(name_of(pl), "roughness"), s.delete_plugin(next_one)]
        end))
      end
      out seen
      t = filled("deleted", 5)
      seen = []
      result = t.grep("BRDFDiffuse") do |pl|
        seen << name_of(pl)
        joined(Thread.new { t.set_param(name_of(pl), "roughness", 0.25); t.delete! if seen.size == 3 })
      end
      out [seen, result.equal?(t), errors { t.name }]
    RUBY
    assert_equal [["0.25", true]] * 4, lines[0, 4]
    assert_equal %w[/P00 /P02 /P04 /P06], lines[4]
    assert_equal [%w[/P00 /P01 /P02], true, 'StandardError: Scene referenced by id "___deleted___deleted" is NULL!'],
                 lines[5]
  end

  # A value of set_plugin_structure whose to_s joins a thread that edits the same plugin: the values
  # are converted before the scene's lock is taken, so the thread gets it; the structure's values
  # are set after it (they win).
  def test_set_plugin_structure_with_a_value_that_joins_an_editing_thread
    lines = run_child(<<~'RUBY')
      s = filled("structure", 1)
      value = Object.new
      value.define_singleton_method(:to_s) do
        joined(Thread.new { s.set_param("/P00", "roughness", 0.125); s.set_userdata_param("/P00", "note", "thread") })
        "0.75"
      end
      out [s.set_plugin_structure("/P00", { "roughness" => value }), s.get_param("/P00", "roughness"),
           s.get_userdata_param("/P00", "note")]
    RUBY
    assert_equal [[true, "0.75", "thread"]], lines
  end

  # Walks whose thread is stopped inside the block (Thread#kill, Thread#raise, Timeout), a block
  # that runs the garbage collector under GC.stress, a block that walks the same scene again, and a
  # block that forks a child which edits the scene: no scene lock is held while a block runs, so
  # each leaves the scene free for the other threads (and the child) at once.
  def test_walks_stopped_or_forked_inside_their_blocks
    lines = run_child(<<~'RUBY')
      require "timeout"
      s = filled("stopped", 4)
      inside = Queue.new
      walker = Thread.new { s.each { |pl| inside << name_of(pl); sleep } }
      inside.pop
      walker.kill
      walker.join(60) || raise("the killed walker did not end")
      out ["kill", joined(Thread.new { s.set_param("/P01", "roughness", 0.5); s.get_param("/P01", "roughness") })]
      walker = Thread.new do
        s.grep("BRDFDiffuse") { |pl| inside << name_of(pl); sleep }
      rescue RuntimeError => e
        e.message
      end
      inside.pop
      walker.raise("stopped")
      out ["raise", joined(walker), joined(Thread.new { s.delete_plugin("/P03") })]
      timed_out = begin
        Timeout.timeout(0.5) { s.each { |pl| loop { s.get_param(name_of(pl), "roughness") } } }
      rescue Timeout::Error
        "timed out"
      end
      out ["timeout", timed_out, joined(Thread.new { s.has_plugin?("/P00") })]
      seen = []
      GC.stress = true
      s.each { |pl| seen << name_of(pl); GC.start }
      GC.stress = false
      out ["gc", seen]
      pairs = []
      s.each { |a| s.each { |b| pairs << name_of(a) + name_of(b) } }
      out ["nested", pairs.size, pairs.first, pairs.last]
      codes = []
      s.each do |pl|
        pid = fork { exit!(s.set_param(name_of(pl), "roughness", 0.25).nil? && s.has_plugin?(name_of(pl)) ? 0 : 1) }
        Process.wait(pid)
        codes << $?.exitstatus
      end
      out ["fork", codes, s.get_param("/P00", "roughness")]
    RUBY
    assert_equal [["kill", "0.5"], ["raise", "stopped", true], ["timeout", "timed out", true],
                  ["gc", %w[/P00 /P01 /P02]], ["nested", 9, "/P00/P00", "/P02/P02"],
                  ["fork", [0, 0, 0], "0"]], lines
  end
end
