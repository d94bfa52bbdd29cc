// Receiver of the reply to one outbound action.
#pragma once

#include "bridge/Message.h"

namespace TarnCef {

class ResponseHandler {
 public:
  virtual ~ResponseHandler() = default;
  virtual void onResponse(const Message& reply) = 0;
};

}  // namespace TarnCef
