// The Ruby C API as the module uses it: one include for every file that calls Ruby.
#pragma once

#include <ruby.h>
#include <ruby/encoding.h>
