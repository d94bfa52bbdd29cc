#include "pim/RequireCrypt.h"

#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyText.h"
#include "pim/RubyTypeName.h"
#include "pim/ScriptScramble.h"

#include <set>
#include <string>

namespace pim {

namespace {

// The full paths of the scrambled scripts loaded so far, compared byte by byte.
std::set<std::string>& loadedScripts() {
  static std::set<std::string>* names = new std::set<std::string>;
  return *names;
}

// Object#eval, public: the inherited (private) eval with the same arguments.
VALUE publicEval(int argc, VALUE* argv, VALUE) { return rb_call_super(argc, argv); }

struct LoadArgs {
  VALUE file;
  VALUE fullPath;
};

// The loading steps: no C++ object lives here, so Ruby may leave them by a raise at any point.
VALUE loadScrambled(VALUE data) {
  const LoadArgs* args = reinterpret_cast<const LoadArgs*>(data);
  VALUE text = rb_utf8_str_new("", 0);
  while (!RB_TEST(rb_io_eof(args->file))) {
    VALUE line = rb_io_gets(args->file);
    if (NIL_P(line)) break;
    rb_str_buf_cat(text, RSTRING_PTR(line), RSTRING_LEN(line));  // bytes as they are
  }
  rb_str_modify(text);
  unscrambleScript(reinterpret_cast<unsigned char*>(RSTRING_PTR(text)), size_t(RSTRING_LEN(text)));
  rb_define_method(rb_cObject, "eval", RUBY_METHOD_FUNC(publicEval), -1);
  VALUE receiver = rb_eval_string("self");
  VALUE binding = rb_binding_new();
  rb_funcall(receiver, rb_intern("eval"), 3, text, binding, args->fullPath);
  return Qtrue;
}

VALUE closeFile(VALUE file) { return rb_io_close(file); }

// The file of that name when it exists (rb_find_file), else nil or false.
VALUE findFile(const std::string& name) {
  VALUE candidate = rb_str_new(name.data(), long(name.size()));
  return protect([&] { return rb_find_file(candidate); });
}

VALUE requireScript(const std::string& full) {
  return protect([&] { return rb_require(full.c_str()); });
}

}  // namespace

VALUE tarnRequireCrypt(VALUE, VALUE path, VALUE name) {
  return rubyEntry([&] {
    VALUE folder = protect([&] { return rb_file_dirname(path); });
    checkRubyType(folder, kRubyString, nullptr, rb_eStandardError);
    checkRubyType(name, kRubyString, nullptr, rb_eStandardError);
    VALUE expanded = protect([&] { return rb_file_expand_path(name, folder); });
    const std::string full(RSTRING_PTR(expanded), size_t(RSTRING_LEN(expanded)));
    if (loadedScripts().count(full)) return Qfalse;

    if (RB_TEST(findFile(full + ".rb"))) return requireScript(full);

    VALUE scrambled = findFile(full + ".rbc");
    if (!RB_TEST(scrambled)) return requireScript(full);

    VALUE file = protect([&] { return rb_file_open_str(scrambled, "rb"); });
    LoadArgs args{file, expanded};
    VALUE result = protect(
        [&] { return rb_ensure(loadScrambled, reinterpret_cast<VALUE>(&args), closeFile, file); });
    if (RB_TEST(result)) loadedScripts().insert(full);
    RB_GC_GUARD(expanded);
    return result;
  });
}

}  // namespace pim
