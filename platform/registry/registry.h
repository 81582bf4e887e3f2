// The registry stand-in: hives kept as .reg text files in one root folder, with the
// Windows semantics callers rely on (views, case-insensitive names, byte lengths, buffer sizes).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

enum class Hive { LocalMachine, CurrentUser, ClassesRoot };

// Which half of HKEY_LOCAL_MACHINE a call sees, as KEY_WOW64_64KEY / KEY_WOW64_32KEY select it.
// Default follows the process: 64-bit processes see HKLM64, 32-bit ones HKLM32.
enum class View { Default, Force64, Force32 };

// Result codes with the meaning of the Windows ERROR_* codes they stand for.
enum class Status {
  Ok,            // ERROR_SUCCESS
  NotFound,      // ERROR_FILE_NOT_FOUND: key or value missing
  MoreData,      // ERROR_MORE_DATA: the caller's buffer is too small; the size says how big
  AccessDenied,  // ERROR_ACCESS_DENIED: the key carries the read-only marker
  NoMoreItems,   // ERROR_NO_MORE_ITEMS: enumeration index past the end
  BadFile,       // the hive file is unreadable or malformed (ERROR_BADDB)
  InvalidParameter,
};

const char* statusText(Status s);

// Why calls on a hive give BadFile: its file cannot be read at all (no regular file, refused, a
// failed read) or it reads and its text is damaged.
struct HiveFileProblem {
  enum class Kind { None, Unreadable, Damaged };
  Kind kind = Kind::None;
  std::string text;  // "<file>: <reason>" when unreadable, "<file>:<line>: <reason>" when damaged
};

enum class ValueType : uint32_t { None = 0, Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4, MultiSz = 7 };

// A value exactly as Windows stores it: REG_SZ is UTF-16LE bytes, normally with the
// terminating zero; its byte length is kept as written, with or without that zero.
struct Value {
  ValueType type = ValueType::None;
  std::vector<uint8_t> data;

  static Value string(std::u16string_view text, bool withTerminator = true);
  static Value string(std::string_view utf8, bool withTerminator = true);
  static Value dword(uint32_t v);
  // The text of a REG_SZ/REG_EXPAND_SZ value, cut at the first zero character. Other types
  // are read the same way (their bytes taken as UTF-16LE), as callers that ignore the type do.
  std::u16string text() const;
  std::string utf8() const;
  std::optional<uint32_t> asDword() const;

  bool operator==(const Value&) const = default;
};

// A key path inside a hive; "\" separates parts, one leading and one trailing "\" are ignored,
// an empty path is the hive's root and an empty part ("a\\b") is InvalidParameter.
// Every call reads the hive file afresh (or a cached copy proven current), so several
// processes may share one root; each write is atomic under a file lock.
class Registry {
 public:
  // Root folder holding HKLM64.reg, HKLM32.reg, HKCU.reg and HKCR.reg (missing files are empty hives).
  explicit Registry(std::filesystem::path root, bool process32Bit = false);
  // The root named by the environment variable STEELSUITE_REGISTRY; a folder under the
  // user's data home when it is unset.
  static Registry fromEnvironment(bool process32Bit = false);
  static constexpr const char* kRootVariable = "STEELSUITE_REGISTRY";

  const std::filesystem::path& root() const { return root_; }
  bool process32Bit() const { return process32Bit_; }

  Status keyExists(Hive h, std::string_view key, View v = View::Default) const;
  Status createKey(Hive h, std::string_view key, View v = View::Default);
  // Deletes a key with no subkeys (as RegDeleteKey does); NotFound when it is missing,
  // AccessDenied when it has subkeys, is read-only or is the hive's root.
  Status deleteKey(Hive h, std::string_view key, View v = View::Default);
  // Deletes a key with all its subkeys and values (as RegDeleteTree), all or nothing:
  // AccessDenied when any key of the tree, or above it, is read-only.
  Status deleteTree(Hive h, std::string_view key, View v = View::Default);

  Status getValue(Hive h, std::string_view key, std::string_view name, Value& out,
                  View v = View::Default) const;
  // RegQueryValueEx: with buffer == nullptr only *size is set; when *size is smaller than
  // the data, MoreData and *size becomes the needed size; type may be nullptr.
  Status queryValue(Hive h, std::string_view key, std::string_view name, ValueType* type,
                    uint8_t* buffer, uint32_t* size, View v = View::Default) const;
  // Creates the key when missing (as RegCreateKeyEx + RegSetValueEx). Key and value names
  // with line breaks or zero characters cannot be stored: InvalidParameter.
  Status setValue(Hive h, std::string_view key, std::string_view name, const Value& value,
                  View v = View::Default);
  Status deleteValue(Hive h, std::string_view key, std::string_view name, View v = View::Default);

  // Enumeration by index in stored order; NoMoreItems past the end.
  Status enumKey(Hive h, std::string_view key, uint32_t index, std::string& name,
                 View v = View::Default) const;
  Status enumValue(Hive h, std::string_view key, uint32_t index, std::string& name, Value& value,
                   View v = View::Default) const;
  std::vector<std::string> subkeys(Hive h, std::string_view key, View v = View::Default) const;

  // Convenience reads: nullopt when missing or of another type.
  std::optional<std::string> getString(Hive h, std::string_view key, std::string_view name,
                                       View v = View::Default) const;
  std::optional<uint32_t> getDword(Hive h, std::string_view key, std::string_view name,
                                   View v = View::Default) const;

  // Marks a key read-only: every later write to it or below it fails with AccessDenied.
  // Marking creates the key when missing; clearing a missing key is NotFound. The marker
  // itself ignores read-only keys above, so tests can always undo it.
  Status setReadOnly(Hive h, std::string_view key, bool readOnly, View v = View::Default);

  // The hive file a call with this hive and view touches.
  std::filesystem::path hiveFile(Hive h, View v) const;
  // Why calls on that hive give BadFile; Kind::None when it reads well.
  HiveFileProblem hiveFileProblem(Hive h, View v = View::Default) const;

 private:
  std::filesystem::path root_;
  bool process32Bit_;
};

}  // namespace platform::registry
