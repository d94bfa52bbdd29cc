# Events carried to the Ruby thread: UI events that the tarncefapi stand-in fires from threads of its
# own, renderer-style events posted from other threads, the poller that runs them while the Ruby
# thread pumps, and Tarn::Callback. The module's event code runs here through pim_test_support, in
# this interpreter; cases that end the interpreter run in a child.
require_relative "pim_test_helper"
require "fiddle"

# Loads the event code of the module into this interpreter with the stand-in of tarncefapi bound,
# and the stand-in's entries that fire events.
module PimEvents
  PRELUDE = <<~RUBY
    $stdout.sync = true
    require "fiddle"
    $LOAD_PATH.unshift(ENV.fetch("PIM_TEST_SUPPORT_DIR"))
    require "pim_test_support"
    STANDIN = File.join(ENV.fetch("PIM_STANDIN_DIR"), "complete", "tarncefapi.so")
    raise "binding the stand-in failed" unless PimTest.bind_tarncefapi(STANDIN)
    PimTest.start_events
    lib = Fiddle.dlopen(STANDIN)
    # Calls keep the interpreter's lock: a handler called on this thread runs Ruby at once.
    FIRE = Fiddle::Function.new(lib["TarnCefStandIn_fireFromThread"],
                                [Fiddle::TYPE_VOIDP, Fiddle::TYPE_VOIDP, Fiddle::TYPE_INT],
                                Fiddle::TYPE_VOID, need_gvl: true)
    FINISHED = Fiddle::Function.new(lib["TarnCefStandIn_finishedThreads"], [], Fiddle::TYPE_INT,
                                    need_gvl: true)
    CALL1 = Fiddle::Function.new(lib["TarnCef_handlerCall1"],
                                 [Fiddle::TYPE_VOIDP, Fiddle::TYPE_VOIDP], Fiddle::TYPE_VOID,
                                 need_gvl: true)

    # Fires a UI event from a thread of the stand-in and waits until it is queued (or, when it is
    # not synchronous, until the firing thread has returned).
    def fire(name, argument, synchronous: false)
      finished = FINISHED.call
      queued = PimTest.pending_events
      FIRE.call(name, argument, synchronous ? 1 : 0)
      raise "event \#{name} not queued" unless wait_until { PimTest.pending_events > queued }
      raise "event \#{name} not handed over" unless synchronous || wait_until { FINISHED.call > finished }
    end
  RUBY
end

ENV["PIM_STANDIN_LOG"] = File.join(Dir.mktmpdir("pim-events-"), "standin.jsonl")
eval(PimEvents::PRELUDE, TOPLEVEL_BINDING, "events prelude")

class EventsTest < Minitest::Test
  def standin_calls(name)
    path = ENV["PIM_STANDIN_LOG"]
    return [] unless File.exist?(path)
    File.readlines(path).map { |line| JSON.parse(line) }.select { |r| r["call"] == name }.map { |r| r["args"] }
  end

  def test_ui_events_from_other_threads_run_in_order_only_when_the_ruby_thread_pumps
    got = []
    Tarn.on("uiOrder") { |value| got << value }
    %w[first second third].each { |value| fire("uiOrder", value) }
    assert_empty got, "nothing runs before the Ruby thread pumps"
    assert_equal 3, PimTest.pending_events
    assert pump_until { got.size == 3 }
    assert_equal %w[first second third], got
    assert_equal 0, PimTest.pending_events
  end

  def test_a_post_from_the_ruby_thread_runs_before_it_returns
    got = []
    Tarn.on("uiOwner") { |value| got << value }
    CALL1.call("uiOwner", "now")
    assert_equal ["now"], got
    assert_equal 0, PimTest.pending_events
  end

  def test_send_pending_events_runs_the_queue_on_the_calling_thread
    got = []
    Tarn.on("uiSend") { |value| got << value }
    fire("uiSend", "a")
    fire("uiSend", "b")
    assert_nil Tarn.send_pending_events
    assert_equal %w[a b], got
  end

  def test_clear_releases_a_synchronous_query_without_calling_ruby
    called = false
    Tarn.on("uiQuery") { called = true }
    finished = FINISHED.call
    fire("uiQuery", "ask", synchronous: true)
    refute wait_until(0.3) { FINISHED.call > finished }, "the query waits for the Ruby thread"
    assert_nil Tarn.clear_pending_events
    assert wait_until { FINISHED.call > finished }, "clearing releases the waiting thread"
    assert_equal 0, PimTest.pending_events
    Tarn.pump_message
    refute called
  end

  def test_a_synchronous_query_is_answered_through_respond
    Tarn.on("uiAnswer") { |value| Tarn::CALLBACKS["uiAnswer"].last.respond([value, 42, :sym]) }
    finished = FINISHED.call
    fire("uiAnswer", "asked", synchronous: true)
    assert pump_until { FINISHED.call > finished }
    assert_includes standin_calls("eventRespond"), %w[uiAnswer asked 42 sym]
  end

  def test_a_raising_callback_is_printed_and_the_next_one_still_runs
    ran = []
    first = Tarn.on(:renderBoom) { raise ArgumentError, "boom in callback" }
    Tarn.on(:renderBoom) { |extra| ran << extra }
    out, = capture_io do
      PimTest.post_renderer_event_from_thread("renderBoom")
      Tarn.send_pending_events
    end
    lines = out.lines.map(&:chomp)
    assert_equal first.inspect, lines[0]
    assert_equal "boom in callback", lines[1]
    assert_match(/events_test\.rb:\d+/, lines[2], "the backtrace follows, one frame a line")
    assert_equal [nil], ran
  end

  def test_renderer_style_events_pass_the_extra_value_and_texts_and_release_the_value
    got = []
    Tarn.on(:previewDone) { |*args| got << args }
    extra = Object.new
    PimTest.post_symbol_event_from_thread("previewDone", %w[x y], extra)
    assert Tarn::GC_PROTECT.key?(extra), "held while queued"
    assert pump_until { got.size == 1 }
    assert_equal [[extra, "x", "y"]], got
    refute Tarn::GC_PROTECT.key?(extra)
    # An event nobody registered for still lets its value go.
    lonely = Object.new
    PimTest.post_symbol_event_from_thread("nobodyListens", [], lonely)
    Tarn.send_pending_events
    refute Tarn::GC_PROTECT.key?(lonely)
  end

  def test_symbol_and_string_names
    by_symbol = []
    by_string = []
    Tarn.on(:renderLast) { |*args| by_symbol << args }
    Tarn.on("renderLast") { |*args| by_string << args }
    assert_equal 1, Tarn::CALLBACKS[:renderLast].size
    assert_equal 1, Tarn::CALLBACKS["renderLast"].size
    # Renderer events are looked up under the Symbol only.
    PimTest.post_renderer_event_from_thread("renderLast")
    Tarn.send_pending_events
    assert_equal [[nil]], by_symbol
    assert_empty by_string
    # Both registered a UI handler of that name.
    assert_equal 2, standin_calls("registerEvent").count(["renderLast"])
    fire("renderLast", "ui")
    Tarn.send_pending_events
    assert_equal [[nil], ["ui"]], by_symbol
    assert_equal [["ui"]], by_string
  end

  def test_a_disabled_callback_is_not_called
    got = []
    callback = Tarn.on("uiMuted") { |value| got << value }
    assert callback.enabled?
    callback.disable
    refute callback.enabled?
    assert_nil callback.call("direct")
    fire("uiMuted", "event")
    Tarn.send_pending_events
    assert_empty got
    callback.enable
    callback.call("again")
    assert_equal ["again"], got
    assert_equal "uiMuted", callback.event
  end

  def test_callback_errors
    callback = Tarn.on("uiErrors") {}
    error = assert_raises(StandardError) { callback.respond("not an array") }
    assert_equal "Callback::respond expects an array of strings", error.message
    error = assert_raises(StandardError) { callback.respond(Class.new(Array).new) }
    assert_equal "Callback::respond expects an array of strings", error.message
    error = assert_raises(StandardError) { callback.respond([BasicObject.new]) }
    assert_match(/\ACould not convert .* to String\z/, error.message)
    assert_raises(ArgumentError) { Tarn.on("noBlock") }
    plain = Tarn::Callback.new("plain", proc { :called })
    assert_equal :called, plain.call
    assert_raises(StandardError) { plain.respond([]) }
    callback.respond([])
    assert_includes standin_calls("eventRespond"), ["uiErrors"]
  end

  def test_a_removed_callback_survives_collection_and_compaction
    got = []
    Tarn.on("uiRemoved") { |value| got << value.dup }
    fire("uiRemoved", "queued before")
    Tarn::CALLBACKS.delete("uiRemoved")
    GC.start(full_mark: true, immediate_sweep: true)
    GC.verify_compaction_references(toward: :empty, double_heap: true)
    GC.compact
    assert pump_until { got.size == 1 }
    fire("uiRemoved", "fired after")
    GC.compact
    Tarn.send_pending_events
    assert_equal ["queued before", "fired after"], got
  end

  # The first value a process pins (here the callback of its first Tarn.on) makes the one holder of
  # every pin. A collection may start at any allocation of that step (GC.stress makes each one
  # collect): the holder must survive it, or the callbacks that only the pins keep are collected and
  # the next event calls a freed object (the process ended with a segmentation fault).
  def test_pins_made_while_the_collector_runs_at_every_allocation_hold
    out, err, status = run_child(<<~RUBY)
      got = []
      GC.stress = true
      Tarn.on("uiPinned") { |value| got << value.dup }
      GC.stress = false
      Tarn::CALLBACKS.delete("uiPinned")
      GC.start(full_mark: true, immediate_sweep: true)
      puts "callbacks kept: \#{ObjectSpace.each_object(Tarn::Callback).count}"
      fire("uiPinned", "after the collection")
      pump_until { got.size == 1 }
      puts "called: \#{got.inspect}"
    RUBY
    assert status.success?, "stdout: #{out}\nstderr: #{err[0, 3000]}"
    assert_equal ["callbacks kept: 1", 'called: ["after the collection"]'], out.lines.map(&:chomp)
  end

  # Tarn::CALLBACKS and Tarn::GC_PROTECT rebound by a script to something else than a Hash (a typo,
  # a "reset" to []): Tarn.on and protecting a value raise TypeError, a renderer event prints the
  # error and calls nobody, a queued event lets its value go; nothing treats the object as a Hash
  # (each of these ended the process). With the tables back, events run as before.
  def test_tables_rebound_to_other_than_a_hash
    out, err, status = run_child(<<~RUBY)
      def rebind(name, value)
        Tarn.send(:remove_const, name)
        Tarn.const_set(name, value)
      end
      def error_of
        yield
        "no error"
      rescue => e
        "\#{e.class}: \#{e.message}"
      end
      callbacks = Tarn::CALLBACKS
      protected_values = Tarn::GC_PROTECT
      got = []
      Tarn.on(:renderKept) { |*args| got << args }
      [[], "text", nil].each do |wrong|
        queued = Object.new
        PimTest.post_symbol_event_from_thread("renderKept", [], queued)
        rebind(:CALLBACKS, wrong)
        rebind(:GC_PROTECT, wrong)
        puts error_of { Tarn.on("uiWrong") {} }
        puts error_of { PimTest.gc_protect(Object.new) }
        PimTest.post_renderer_event_from_thread("renderKept")
        Tarn.send_pending_events
        rebind(:CALLBACKS, callbacks)
        rebind(:GC_PROTECT, protected_values)
      end
      PimTest.post_renderer_event_from_thread("renderKept")
      Tarn.send_pending_events
      puts "called: \#{got.inspect}, registered: \#{Tarn::CALLBACKS.keys.inspect}"
    RUBY
    assert status.success?, "stdout: #{out}\nstderr: #{err}"
    lines = out.lines.map(&:chomp)
    %w[Array String NilClass].each_with_index do |name, i|
      block = lines[i * 8, 8]
      assert_equal "TypeError: Tarn::CALLBACKS must be a Hash, not #{name}", block[0]
      assert_equal "TypeError: Tarn::GC_PROTECT must be a Hash, not #{name}", block[1]
      # Each of the two queued events prints its label, the error's message and no backtrace.
      assert_equal ["renderKept", "Tarn::CALLBACKS must be a Hash, not #{name}", ""] * 2, block[2, 6]
    end
    assert_equal "called: [[nil]], registered: [:renderKept]", lines.last
  end

  def run_child(body)
    Open3.capture3(ENV.to_h, RbConfig.ruby, "-e", WAIT_HELPERS + PimEvents::PRELUDE + body)
  end

  # exit or an Exception outside StandardError in a callback: the item is destroyed (a synchronous
  # waiter is released), the error is printed; from the timer the poller goes on, from
  # send_pending_events the exception goes on after the clean-up.
  def test_errors_outside_standard_error_leave_nothing_waiting
    out, err, status = run_child(<<~RUBY)
      Tarn.on("uiHard") { |value| raise Exception, "hard \#{value}" }
      Tarn.on("uiExit") { exit 3 }
      fire("uiHard", "from timer", synchronous: true)
      ok = pump_until { FINISHED.call == 1 }
      puts "timer released \#{ok}"
      fire("uiHard", "from send", synchronous: true)
      begin
        Tarn.send_pending_events
      rescue Exception => e
        puts "raised \#{e.message}"
      end
      puts "send released \#{wait_until { FINISHED.call == 2 }}"
      at_exit { puts "exit released \#{wait_until { FINISHED.call == 3 }}" }
      fire("uiExit", "bye", synchronous: true)
      Tarn.send_pending_events
      puts "not reached"
    RUBY
    assert_equal 3, status.exitstatus, "stdout: #{out}\nstderr: #{err}"
    lines = out.lines.map(&:chomp)
    assert_includes lines, "hard from timer"
    assert_includes lines, "timer released true"
    assert_includes lines, "raised hard from send"
    assert_includes lines, "send released true"
    assert_includes lines, "exit released true"
    refute_includes lines, "not reached"
  end
end
