// The launcher's registry calls as it makes them: keys and values named by MrvString, string
// values read into fixed-size buffers, and keys opened for writing.
#pragma once

#include <cstdint>

#include "pelvar/growable_arrays.h"
#include "pelvar/mrv_string.h"
#include "platform/registry/registry.h"

namespace pelvar {

using platform::registry::Hive;
using platform::registry::Registry;
using platform::registry::View;

// A string value read into a zero-filled buffer of bufferBytes bytes (the value's type plays
// no part: its bytes are taken as UTF-16 text up to the first zero). False when the key or
// value is missing or does not fit; out is then left as it was.
bool QueryString(const Registry& registry, Hive hive, const MrvString& key, const MrvString& name,
                 uint32_t bufferBytes, MrvString& out, View view = View::Default);

// The key exists and may be written (as an open with write access succeeds).
bool OpenForWrite(Registry& registry, Hive hive, const MrvString& key, View view = View::Default);

// The key exists (as an open with read access succeeds).
bool KeyExists(const Registry& registry, Hive hive, const MrvString& key, View view = View::Default);

// Subkey names in stored order; empty when the key is missing.
StringArray SubkeyNames(const Registry& registry, Hive hive, const MrvString& key, View view = View::Default);

}  // namespace pelvar
