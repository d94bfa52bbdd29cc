# The demo's model session (tools/demo.d/model-render.rb) run as the demo runs it, on the module
# staged with tarncefapi, the UI program and the stand-in renderer SDK: shared by the tests that
# run it on a model and look at its picture.
require_relative "pim_test_helper"

module ModelSession
  def setup
    @stage = PimStage.new(exports: :real)
    @stage.write_script("main.rb", "")
  end

  def teardown = @stage.remove

  def tool(*command) = Open3.capture2e({ "LD_PRELOAD" => nil }, *command)

  # Runs the session on the model (the extra arguments follow the work folder): its output lines,
  # its standard error and its picture's pixels, [red, green, blue] row after row, as ImageMagick
  # reads them, once pngcheck has found the picture valid and of the size given.
  def run_session(model, width, height, *extra, ruby_options: [])
    work = File.join(@stage.dir, "work")
    FileUtils.mkdir_p(work)
    out, err, status = Open3.capture3(
      @stage.env, PimPaths.ruby, *ruby_options, PimPaths.env("PIM_MODEL_RENDER"), PimPaths.sketchup_dir,
      @stage.module_path, @stage.init_path, model, File.join(@stage.sdk_folder, "TarnSDKLibrary.so"),
      work, *extra, chdir: work
    )
    assert status.success?, "stdout: #{out.lines.last(20).join}\nstderr: #{err}"
    picture = File.join(work, "model.png")
    check, status = tool("pngcheck", picture)
    assert status.success?, check
    assert_includes check, "(#{width}x#{height}, 32-bit RGB+alpha"
    raw, status = Open3.capture2({ "LD_PRELOAD" => nil }, "convert", picture, "-depth", "8", "rgb:-",
                                 binmode: true)
    assert status.success?, "convert could not read the picture"
    assert_equal width * height * 3, raw.bytesize
    [out.lines.map(&:chomp), err, raw.unpack("C*").each_slice(3).to_a]
  end
end
