/*
 * Gives the sink interface's virtual destructor its one out-of-line definition.
 */
#include "ui/rtf/RichTextCallback.h"

RichTextCallback::~RichTextCallback() = default;
