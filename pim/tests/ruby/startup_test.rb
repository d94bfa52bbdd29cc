# Start-up with the real tarncefapi: a staged tree with the library, its plugin metadata and the
# stand-in UI program beside the module, the stand-in renderer SDK in tarnrigkit/bin and the
# per-user application data in the stage's own machine root. Each start runs in a new interpreter.
require_relative "pim_test_helper"
require "date"

class StartupTest < Minitest::Test
  def setup
    @stages = []
  end

  def teardown
    @stages.each(&:remove)
  end

  def stage(**options)
    s = PimStage.new(exports: :real, **options)
    @stages << s
    s
  end

  def assert_ran(result, message = nil)
    out, err, status = result
    assert status.success?, "#{message}\nstdout: #{out}\nstderr: #{err}"
    out.lines.map(&:chomp)
  end

  # The UI program's transcript lies in its cache folder, which tarncefapi puts under the folder
  # of the host application's name.
  def transcript_of(cache)
    File.join(cache, "cache", "kesto-transcript.jsonl")
  end

  def test_start_up_runs_the_scrambled_main_once_and_reaches_the_ui_program
    s = stage
    s.write_scrambled("main.rbc", "$main_runs = ($main_runs || 0) + 1\n")
    lines = assert_ran(s.run(<<~RUBY))
      before = Dir.pwd
      puts Tarn.init(#{s.init_path.dump}).inspect
      puts Tarn.init(#{s.init_path.dump}).inspect
      puts Dir.pwd == before
      puts $main_runs
      puts Tarn::QUILL_GROUP_CACHE
      puts File.directory?(Tarn::QUILL_GROUP_CACHE)
      puts Tarn.get_build_version
      puts Tarn.get_version_details
      Tarn.show_window("aboutWindow")
      transcript = File.join(Tarn::QUILL_GROUP_CACHE, "cache", "kesto-transcript.jsonl")
      deadline = Time.now + 20
      until (shown = File.exist?(transcript) && File.read(transcript).include?('"name":"windowShow"'))
        break if Time.now > deadline
        Tarn.pump_message
        sleep 0.05 # the UI program answers on its own time; nothing here to wait on
      end
      puts shown
    RUBY
    assert_equal %w[true false true 1], lines[0, 4]
    cache = lines[4]
    user = File.join(s.root, "drive_c", "Users")
    assert_match(%r{\A#{Regexp.escape(user)}/[^/]+/AppData/Roaming/Quill Group/Tarn 3\.4 for SketchUp\z}, cache)
    assert_equal "true", lines[5]
    # The build's own values: the version texts of the build and the date it was compiled on, which
    # is no later than today (a build made before midnight is tested after it).
    m = lines[6].match(/\A#{Regexp.escape(ENV['PIM_VERSION'])} ulk \( ([A-Z][a-z]{2} [ 0-9]\d \d{4}) \)\z/)
    refute_nil m, lines[6]
    built = Date.strptime(m[1].squeeze(" "), "%b %d %Y")
    assert_operator built, :<=, Date.today
    assert_operator built, :>, Date.today - 365, "a build date, not a default"
    assert_equal "Tarn renderer 5.10.07 (stand-in SDK 3.04.02)", lines[7]
    assert_equal "true", lines[8], "the UI program got the window to show"
    start = File.readlines(transcript_of(cache)).map { |l| JSON.parse(l) }.find { |r| r["dir"] == "start" }
    assert_equal "Tarn 3.4 for SketchUp", start["hostApp"]
  end

  def test_each_build_starts_in_its_own_interpreter
    %w[Pim2015 Pim2016 Pim2017].each do |name|
      s = stage(module_name: name)
      s.write_script("main.rb", "puts 'main of #{name}'\n")
      assert_equal ["main of #{name}", "true"], assert_ran(s.run("p Tarn.init(#{s.init_path.dump})"), name)
    end
  end

  # An SDK that lacks an entry: the start-up's text, the working folder as before, no second try.
  def test_incomplete_sdk_beside_the_real_library
    s = stage(sdk: :noalloc)
    s.write_script("main.rb", "puts 'main ran'\n")
    lines = assert_ran(s.run(<<~RUBY, chdir: s.dir))
      begin
        Tarn.init(#{s.init_path.dump})
      rescue StandardError => e
        puts "\#{e.class}: \#{e.message}"
      end
      puts Dir.pwd
      puts Tarn.init(#{s.init_path.dump}).inspect
    RUBY
    assert_equal ["StandardError: Failed to initialize Rigkit", File.realpath(s.dir), "false"], lines
  end
end
