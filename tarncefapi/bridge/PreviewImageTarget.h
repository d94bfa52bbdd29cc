// Where the pictures of a preview renderer go: the UI's action client and the action's name. One
// target for the material previews ("updatePreviewImage") and one for the texture previews
// ("updateTexturePreviewImage"); each is the user data of its renderers' image callbacks.
//
// The callbacks run on the SDK's renderer threads. They touch no preview state: they read their
// target (its client is a counted reference read and set through the atomic functions of
// shared_ptr, set by the preview manager when a renderer of the kind gets its callbacks) and
// queue actions, which locks only the client's queue. A picture that arrives while there is no
// client is dropped.
#pragma once

#include "tarnsdk/TarnSdkTypes.h"

#include <memory>

namespace Tarn {
class TarnRenderer;
}

namespace TarnCef {

class ActionsClient;

struct PreviewImageTarget {
  std::shared_ptr<ActionsClient> client;  // std::atomic_load / std::atomic_store only
  const char* eventName;
};

PreviewImageTarget& materialImageTarget();
PreviewImageTarget& textureImageTarget();

// Image updated: the picture (the SDK's) as PNG, queued as the target's action [Base64 text].
// Nothing for a null image or target, a picture that compresses to nothing, or no client.
void onPreviewImageUpdated(Tarn::TarnRenderer* renderer, TarnSdkImage* image, void* target);

// Image ready: the renderer's finished picture as PNG, queued as the target's action [Base64
// text] and then the same action without arguments. Nothing for a null target, a picture that
// compresses to nothing, or no client. The picture is freed either way.
void onPreviewImageReady(Tarn::TarnRenderer* renderer, void* target);

}  // namespace TarnCef
