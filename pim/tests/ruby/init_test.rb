# Loading the module and Tarn.init, each in a new interpreter on a staged tree with the stand-in of
# tarncefapi (the start-up of the real library is tested once it can start its UI process).
require_relative "pim_test_helper"

class InitTest < Minitest::Test
  def setup
    @stages = []
  end

  def teardown
    @stages.each(&:remove)
  end

  def stage(**options)
    s = PimStage.new(**options)
    @stages << s
    s
  end

  def assert_ran(result, message = nil)
    out, err, status = result
    assert status.success?, "#{message}\nstdout: #{out}\nstderr: #{err}"
    out
  end

  def test_loading_defines_two_functions_and_init_runs_once
    s = stage
    s.write_script("main.rb", "puts 'main ran'\n")
    out = assert_ran(s.run(<<~RUBY))
      puts Tarn.singleton_methods.sort.inspect
      puts Tarn.get_build_version
      puts Tarn.get_build_version.encoding
      before = Dir.pwd
      puts Tarn.init(#{s.init_path.dump}).inspect
      puts Dir.pwd == before
      puts Tarn.init(#{s.init_path.dump}).inspect
      puts Tarn::QUILL_GROUP_CACHE
      puts File.directory?(Tarn::QUILL_GROUP_CACHE)
      puts Tarn::QUILL_GROUP_CACHE.encoding
      puts Tarn::CALLBACKS.inspect, Tarn::GC_PROTECT.inspect
      puts Tarn.respond_to?(:show_about), Tarn.respond_to?(:on), Tarn.respond_to?(:pump_message)
      puts Tarn.get_tfb_region.inspect
      puts Tarn.common_app_data_path
      puts Tarn::Callback.ancestors[1]
    RUBY
    lines = out.lines.map(&:chomp)
    assert_equal "[:get_build_version, :init]", lines[0]
    assert_match(/\A#{Regexp.escape(ENV['PIM_VERSION'])} ulk \( [A-Z][a-z]{2} [ \d]\d \d{4} \)\z/, lines[1])
    assert_equal "UTF-8", lines[2]
    assert_equal "main ran", lines[3]
    assert_equal %w[true true false], lines[4..6]
    user = File.join(s.root, "drive_c", "Users")
    assert_match(%r{\A#{Regexp.escape(user)}/[^/]+/AppData/Roaming/Quill Group/Tarn 3\.4 for SketchUp\z}, lines[7])
    assert_equal %w[true UTF-8 {} {} true true true nil], lines[8..15]
    assert_equal File.join(s.root, "drive_c", "ProgramData"), lines[16]
    assert_equal "Object", lines[17]
  end

  # Start-up: the SDK folder is the working folder while tarncefapi starts, TARN_PATH names it, the
  # host application's name; the working folder is restored afterwards.
  def test_start_up_calls_tarncefapi_from_the_sdk_folder
    s = stage
    s.write_script("main.rb", "")
    assert_ran(s.run("Tarn.init(#{s.init_path.dump}); puts ENV['TARN_PATH']"))
    calls = s.calls
    parent = calls.assoc("setParentWindow")
    refute_nil parent
    init = calls.assoc("init")
    refute_nil init, calls.inspect
    sdk = File.realpath(s.sdk_folder)
    assert_equal [sdk, "Tarn 3.4 for SketchUp", sdk, sdk], init[1]
    assert_operator calls.index(parent), :<, calls.index(init)
  end

  # The geometry classes and the traversal, in two builds (Pim2015 reads the model through slapi).
  def test_geometry_classes_and_traversal_in_each_build
    house = File.join(ENV.fetch("PIM_MODELS"), "house.json")
    %w[Pim2015 Pim2017].each do |name|
      s = stage(module_name: name)
      s.write_script("main.rb", "")
      out = assert_ran(s.run(<<~RUBY), name)
        Tarn.init(#{s.init_path.dump})
        classes = %w[IntTable VectorTable TarnImage MaterialTable BaseMeshTemplate]
        puts classes.map { |c| Tarn.const_get(c).superclass }.uniq.inspect
        result = Tarn.parse_model(Sketchup.open_file(#{house.dump}))
        puts result.keys.map(&:to_s).sort.inspect
        puts [result[400].empty?, result[300].empty?, Tarn::GC_PROTECT.compare_by_identity?].inspect
      RUBY
      assert_equal ["[Object]", '["100", "200", "300", "400", "600", "Model"]', "[false, true, true]"],
                   out.lines.map(&:chomp), name
    end
  end

  def test_export_environment_is_read
    s = stage
    s.write_script("main.rb", "")
    # The variables are read by setup; their readers come with the render control, so only a
    # clean start is checked here for each form.
    ["TRUE", "true", ""].each do |compress|
      assert_ran(s.run("p Tarn.init(#{s.init_path.dump})",
                       env: { "DEV_EXPORT_PATH" => File.join(s.dir, "export.tnscene"),
                              "DEV_EXPORT_COMPRESS" => compress }), compress)
    end
  end

  def test_without_tarn_the_module_does_not_load
    s = stage
    _out, err, status = s.run("", define_tarn: false)
    refute status.success?
    assert_match(/uninitialized constant Tarn|undefined class\/module Tarn/, err)
  end

  def test_each_build_loads_in_its_own_interpreter
    { "Pim2015" => "slapi.so", "Pim2016" => "SketchUpAPI.so", "Pim2017" => "SketchUpAPI.so" }.each do |name, capi|
      s = stage(module_name: name)
      s.write_script("main.rb", "puts 'main of #{name}'\n")
      out = assert_ran(s.run("p Tarn.init(#{s.init_path.dump})"), name)
      assert_equal "main of #{name}\ntrue\n", out
      # Each build links the SketchUp C API library of its host.
      needed, = Open3.capture2({ "LD_PRELOAD" => nil }, "readelf", "-d", s.module_path)
      assert_includes needed.scan(/\(NEEDED\).*\[(.+)\]/).flatten, capi, name
    end
  end

  # Failures: the start-up's own texts, the steps after them not run, the working folder as before, and a
  # second init answering false.
  def test_start_up_failures
    cases = [
      ["SDK missing", { sdk: :none }, "Failed to initialize Rigkit"],
      ["SDK lacking an entry", { sdk: :noalloc }, "Failed to initialize Rigkit"],
      ["tarncefapi missing", { exports: :none }, "Failed to load Kesto API"],
      ["tarncefapi lacking its last name", { exports: :without_last }, "Failed to load Kesto API"],
    ]
    cases.each do |name, options, text|
      s = stage(**options)
      s.write_script("main.rb", "puts 'main ran'\n")
      out = assert_ran(s.run(<<~RUBY, chdir: s.dir), name)
        begin
          Tarn.init(#{s.init_path.dump})
        rescue StandardError => e
          puts "\#{e.class}: \#{e.message}"
        end
        puts Dir.pwd
        puts defined?(Tarn::QUILL_GROUP_CACHE).inspect
        puts defined?(Tarn::CALLBACKS).inspect
        puts Tarn.init(#{s.init_path.dump}).inspect
      RUBY
      assert_equal ["StandardError: #{text}", File.realpath(s.dir), '"constant"', "nil", "false"],
                   out.lines.map(&:chomp), name
    end
  end

  def test_application_data_folder_unavailable
    s = stage
    s.write_script("main.rb", "puts 'main ran'\n")
    blocker = File.join(s.dir, "not-a-folder")
    File.write(blocker, "")
    out = assert_ran(s.run(<<~RUBY, env: { "PLAT_ROOT" => File.join(blocker, "machine") }))
      begin
        Tarn.init(#{s.init_path.dump})
      rescue StandardError => e
        puts "\#{e.class}: \#{e.message}"
      end
      puts s = defined?(Tarn::QUILL_GROUP_CACHE).inspect
    RUBY
    assert_equal "StandardError: Failed to get APPDATA path\nnil\n", out
    assert_empty s.calls
  end

  def test_main_script_errors_propagate_and_init_stays_done
    s = stage
    out = assert_ran(s.run(<<~RUBY))
      begin
        Tarn.init(#{s.init_path.dump})
      rescue LoadError => e
        puts e.class
      end
      puts Tarn.respond_to?(:show_about)
      puts Tarn.init(#{s.init_path.dump}).inspect
    RUBY
    assert_equal "LoadError\ntrue\nfalse\n", out
  end
end
