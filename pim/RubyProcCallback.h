// Work items that call Ruby: a Ruby callable with texts as arguments.
//
// Made on any thread (no Ruby call in the constructor), run and destroyed on the Ruby thread by the
// poller. Destroying an item signals its completion event, which releases a thread waiting for it,
// whether the item ran or was dropped.
#pragma once

#include "pim/GenericCallback.h"
#include "pim/RubyApi.h"
#include "pim/TarnCefApi.h"

#include "plat/Events.h"

#include <memory>

class RubyProcCallback : public GenericCallback {
 public:
  // Completion event: auto-reset, not signalled. Callable: nil or false means nothing to call. The
  // arguments are a copy of the list (TarnCef_stringListCopy), owned by the item.
  RubyProcCallback(VALUE callable, TarnCefStringList arguments);
  ~RubyProcCallback() override;
  RubyProcCallback(const RubyProcCallback&) = delete;
  RubyProcCallback& operator=(const RubyProcCallback&) = delete;

  // Calls the callable's public `call` with one UTF-8 String per argument, in list order; errors as
  // callCallbackProtected (CallbackError.h) gives them, labelled with the callable.
  int invoke() override;
  void dropJump(int state) override;

  // The completion event, shared so that a waiter keeps it valid until its wait returns.
  std::shared_ptr<plat::Event> completion() const { return completion_; }

 protected:
  // For subclasses: takes ownership of an argument list made by the caller.
  struct AdoptList {};
  RubyProcCallback(VALUE callable, TarnCefStringList ownedArguments, AdoptList);

  // An Array holding the first value (when given) and then one UTF-8 String per argument.
  VALUE argumentArray(const VALUE* first) const;

  std::shared_ptr<plat::Event> completion_;
  VALUE callable_;
  TarnCefStringList arguments_;
};
