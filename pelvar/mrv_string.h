// The launcher's reference-counted UTF-16 string: handles sharing immutable representations.
#pragma once

#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <string>
#include <string_view>
#include <variant>

namespace pelvar {

class CharArray;
class StringArray;

// One immutable text shared by every MrvString handle that points to it. The text is
// wiped when the last handle lets go, so paths and connection texts do not linger in memory.
class MrvStringRepr {
 public:
  MrvStringRepr(const char16_t* text, std::size_t length);
  virtual ~MrvStringRepr();
  MrvStringRepr(const MrvStringRepr&) = delete;
  MrvStringRepr& operator=(const MrvStringRepr&) = delete;

  const char16_t* text() const { return text_; }
  std::size_t length() const { return length_; }
  int32_t refcount() const { return refcount_; }

 private:
  friend class MrvString;
  friend MrvStringRepr& EmptyStringRepr();
  MrvStringRepr();  // the empty representation
  char16_t* text_;
  std::size_t length_;
  int32_t refcount_ = 1;
};

// The one shared representation of every empty string; it is never freed.
MrvStringRepr& EmptyStringRepr();

// One argument of MrvString::Format.
using FormatArgument = std::variant<long long, unsigned long long, double, const char16_t*, char16_t>;

class MrvString {
 public:
  MrvString();
  MrvString(const char16_t* text);  // NOLINT: built from literals all over the launcher
  MrvString(std::u16string_view text);
  MrvString(const MrvString& other);
  MrvString(MrvString&& other) noexcept;
  ~MrvString();
  MrvString& operator=(const MrvString& other) { return Assign(other); }
  MrvString& operator=(MrvString&& other) noexcept;
  MrvString& operator=(const char16_t* text) { return Assign(text); }

  MrvString& Assign(const MrvString& other);
  MrvString& Assign(const char16_t* text);
  MrvString& Assign(std::u16string_view text);

  // 8-bit text of the system code page: UTF-8, or Windows-1251 when it is not valid UTF-8.
  MrvString& FromNarrow(const char* text);
  MrvString& FromNarrow(std::string_view text);
  static MrvString FromUtf8(std::string_view text);
  std::string ToUtf8() const;

  static MrvString Concat(const MrvString& a, const MrvString& b);
  MrvString& Append(const MrvString& b);

  // printf conventions; %s takes wide text (const char16_t* or MrvString), %c one unit.
  template <typename... Args>
  MrvString& Format(const char16_t* format, const Args&... args) {
    const FormatArgument list[] = {FormatArgument(ToFormatArgument(args))..., FormatArgument(0LL)};
    return FormatList(format, list, sizeof...(Args));
  }
  // printf conventions over 8-bit text, then converted as FromNarrow.
  template <typename... Args>
  MrvString& FormatNarrow(const char* format, const Args&... args) {
    return FromNarrow(FormatNarrowText(format, args...));
  }

  int Replace(const MrvString& find, const MrvString& replacement);

  MrvString Left(int n) const;
  MrvString Right(int n) const;
  MrvString Mid(int start, int count) const;
  MrvString SubString(int start, int count) const;
  MrvString SubString(int start) const;

  static constexpr const char16_t* kBlankSet = u"\t\n ";
  MrvString& TrimLeft(const MrvString& set = kBlankSet);
  MrvString& TrimRight(const MrvString& set = kBlankSet);
  void Tokenize(const MrvString& separators, StringArray& out) const;
  static MrvString FromCharRange(const CharArray& chars, int first, int last);

  // Position of the first occurrence at or after from, or -1.
  int Find(const MrvString& text, int from = 0) const;
  int FindChar(char16_t c, int from = 0) const;
  bool Contains(const MrvString& text) const { return Find(text) >= 0; }
  bool EndsWith(char16_t c) const { return Length() > 0 && (*this)[Length() - 1] == c; }

  const char16_t* c_str() const { return repr_->text(); }
  std::u16string_view View() const { return {repr_->text(), repr_->length()}; }
  int Length() const { return static_cast<int>(repr_->length()); }
  bool IsEmpty() const { return repr_->length() == 0; }
  char16_t operator[](int i) const { return repr_->text()[i]; }
  const MrvStringRepr* Repr() const { return repr_; }

  friend bool operator==(const MrvString& a, const MrvString& b) { return a.View() == b.View(); }
  friend MrvString operator+(const MrvString& a, const MrvString& b) { return Concat(a, b); }

 private:
  static MrvStringRepr* Share(MrvStringRepr* repr);
  void Release();
  MrvString& FormatList(const char16_t* format, const FormatArgument* args, std::size_t count);

  template <typename T>
  static FormatArgument ToFormatArgument(const T& value) {
    if constexpr (std::is_same_v<T, MrvString>) {
      return value.c_str();
    } else if constexpr (std::is_same_v<T, char16_t>) {
      return value;
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<double>(value);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
      return static_cast<long long>(value);
    } else if constexpr (std::is_integral_v<T>) {
      return static_cast<unsigned long long>(value);
    } else {
      return static_cast<const char16_t*>(value);
    }
  }
  template <typename... Args>
  static std::string FormatNarrowText(const char* format, const Args&... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, args...);
    out.resize(static_cast<std::size_t>(size));
    return out;
  }

  MrvStringRepr* repr_;
};

}  // namespace pelvar
