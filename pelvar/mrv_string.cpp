// MrvString: sharing, building and cutting of the launcher's UTF-16 texts.
#include "pelvar/mrv_string.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "pelvar/growable_arrays.h"
#include "pelvar/narrow_text.h"

namespace pelvar {

MrvStringRepr::MrvStringRepr(const char16_t* text, std::size_t length)
    : text_(new char16_t[length + 1]), length_(length) {
  std::copy_n(text, length, text_);
  text_[length] = u'\0';
}

MrvStringRepr::MrvStringRepr() : text_(new char16_t[1]{u'\0'}), length_(0) {}

MrvStringRepr::~MrvStringRepr() {
  // volatile so the wipe is not optimised away just before the free
  volatile char16_t* p = text_;
  for (std::size_t i = 0; i < length_; ++i) p[i] = u'\0';
  delete[] text_;
}

MrvStringRepr& EmptyStringRepr() {
  static MrvStringRepr* const empty = new MrvStringRepr();  // lives until the process ends
  return *empty;
}

// Results are composed in a local buffer that grows as needed, so there is no fixed
// scratch limit and no operation can clobber another's half-built result.

// The empty representation is shared without counting: it is never freed, and a count that
// only ever rose would overflow in a long run.
MrvStringRepr* MrvString::Share(MrvStringRepr* repr) {
  if (repr != &EmptyStringRepr()) ++repr->refcount_;
  return repr;
}

MrvString::MrvString() : repr_(&EmptyStringRepr()) {}

MrvString::MrvString(const char16_t* text) : MrvString() { Assign(text); }

MrvString::MrvString(std::u16string_view text) : MrvString() { Assign(text); }

MrvString::MrvString(const MrvString& other) : repr_(Share(other.repr_)) {}

MrvString::MrvString(MrvString&& other) noexcept : repr_(std::exchange(other.repr_, &EmptyStringRepr())) {}

MrvString::~MrvString() { Release(); }

MrvString& MrvString::operator=(MrvString&& other) noexcept {
  if (this != &other) std::swap(repr_, other.repr_);
  return *this;
}

void MrvString::Release() {
  if (repr_ == &EmptyStringRepr()) return;  // the empty text is never counted down
  if (--repr_->refcount_ < 1) delete repr_;
}

MrvString& MrvString::Assign(const MrvString& other) {
  if (repr_ == other.repr_) return *this;
  MrvStringRepr* shared = Share(other.repr_);
  Release();
  repr_ = shared;
  return *this;
}

MrvString& MrvString::Assign(const char16_t* text) {
  return Assign(text ? std::u16string_view(text) : std::u16string_view());
}

MrvString& MrvString::Assign(std::u16string_view text) {
  MrvStringRepr* fresh = text.empty() ? &EmptyStringRepr() : new MrvStringRepr(text.data(), text.size());
  Release();
  repr_ = fresh;
  return *this;
}

MrvString& MrvString::FromNarrow(const char* text) {
  return FromNarrow(text ? std::string_view(text) : std::string_view());
}

MrvString& MrvString::FromNarrow(std::string_view text) { return Assign(narrowToWide(text)); }

MrvString MrvString::FromUtf8(std::string_view text) { return MrvString(utf8ToWide(text)); }

std::string MrvString::ToUtf8() const { return wideToUtf8(View()); }

MrvString MrvString::Concat(const MrvString& a, const MrvString& b) {
  if (b.IsEmpty()) return a;
  if (a.IsEmpty()) return b;
  std::u16string joined;
  joined.reserve(a.repr_->length() + b.repr_->length());
  joined.append(a.View()).append(b.View());
  return MrvString(joined);
}

MrvString& MrvString::Append(const MrvString& b) { return Assign(Concat(*this, b)); }

int MrvString::Find(const MrvString& text, int from) const {
  if (from < 0 || from > Length()) return -1;
  const auto pos = View().find(text.View(), static_cast<std::size_t>(from));
  return pos == std::u16string_view::npos ? -1 : static_cast<int>(pos);
}

int MrvString::FindChar(char16_t c, int from) const {
  if (from < 0 || from > Length()) return -1;
  const auto pos = View().find(c, static_cast<std::size_t>(from));
  return pos == std::u16string_view::npos ? -1 : static_cast<int>(pos);
}

int MrvString::Replace(const MrvString& find, const MrvString& replacement) {
  if (find.IsEmpty()) return 0;
  std::u16string result;
  int replaced = 0;
  std::size_t done = 0;
  const std::u16string_view text = View();
  for (auto pos = text.find(find.View()); !text.empty() && pos != std::u16string_view::npos;
       pos = text.find(find.View(), done)) {
    result.append(text.substr(done, pos - done)).append(replacement.View());
    done = pos + find.View().size();
    ++replaced;
    if (done >= text.size()) break;
  }
  if (replaced == 0) return 0;
  result.append(text.substr(done));
  Assign(result);
  return replaced;
}

MrvString MrvString::Left(int n) const {
  if (n < 0) return MrvString();
  if (n < Length()) return MrvString(View().substr(0, static_cast<std::size_t>(n)));
  return *this;
}

MrvString MrvString::Right(int n) const {
  if (n < 0) return MrvString();
  if (n < Length()) return MrvString(View().substr(static_cast<std::size_t>(Length() - n)));
  return *this;
}

MrvString MrvString::Mid(int start, int count) const {
  // start within 0..length and a non-negative count are the caller's duty
  count = std::min(count, Length() - start);
  return MrvString(View().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

MrvString MrvString::SubString(int start, int count) const {
  if (start < 0 || start >= Length() || count <= 0) return MrvString();
  return MrvString(View().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

MrvString MrvString::SubString(int start) const { return SubString(start, Length() - start); }

MrvString& MrvString::TrimLeft(const MrvString& set) {
  if (IsEmpty()) return *this;
  const auto first = View().find_first_not_of(set.View());
  return first == std::u16string_view::npos ? Assign(MrvString()) : Assign(View().substr(first));
}

MrvString& MrvString::TrimRight(const MrvString& set) {
  if (IsEmpty()) return *this;
  const auto last = View().find_last_not_of(set.View());
  return last == std::u16string_view::npos ? Assign(MrvString()) : Assign(View().substr(0, last + 1));
}

void MrvString::Tokenize(const MrvString& separators, StringArray& out) const {
  out.SetCapacity(0);
  const std::u16string_view text = View();
  std::size_t pos = text.find_first_not_of(separators.View());
  while (pos != std::u16string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(separators.View(), pos), text.size());
    out.Add(MrvString(text.substr(pos, end - pos)));
    pos = text.find_first_not_of(separators.View(), end);
  }
}

MrvString MrvString::FromCharRange(const CharArray& chars, int first, int last) {
  if (first > last || first < 0 || last >= chars.Count()) return MrvString();
  return MrvString(std::u16string_view(&chars[first], static_cast<std::size_t>(last - first + 1)));
}

namespace {

// Formats one numeric conversion through the C library; the launcher keeps LC_NUMERIC "C".
template <typename T>
void appendNumber(std::u16string& out, const std::string& directive, T value) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
  for (int i = 0; i < n && i < static_cast<int>(sizeof buffer) - 1; ++i) out.push_back(static_cast<unsigned char>(buffer[i]));
}

void appendPadded(std::u16string& out, std::u16string_view text, const std::string& flags, int width) {
  const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > text.size() ? width - text.size() : 0;
  const bool left = flags.find('-') != std::string::npos;
  if (!left) out.append(pad, u' ');
  out.append(text);
  if (left) out.append(pad, u' ');
}

}  // namespace

MrvString& MrvString::FormatList(const char16_t* format, const FormatArgument* args, std::size_t count) {
  std::u16string out;
  std::size_t next = 0;
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') {
      out.push_back(*p);
      continue;
    }
    if (p[1] == u'%') {
      out.push_back(u'%');
      ++p;
      continue;
    }
    std::string flags, widthText, precision;
    ++p;
    for (; *p && std::u16string_view(u"-+ 0#").find(*p) != std::u16string_view::npos; ++p) flags.push_back(static_cast<char>(*p));
    for (; *p >= u'0' && *p <= u'9'; ++p) widthText.push_back(static_cast<char>(*p));
    if (*p == u'.') {
      precision.push_back('.');
      for (++p; *p >= u'0' && *p <= u'9'; ++p) precision.push_back(static_cast<char>(*p));
    }
    while (*p == u'l' || *p == u'h' || *p == u'I' || *p == u'z') ++p;
    if (!*p) break;
    const char16_t conversion = *p;
    if (next >= count) continue;  // a conversion without an argument prints nothing
    const FormatArgument& arg = args[next++];
    const int width = widthText.empty() ? 0 : std::stoi(widthText);
    const std::string directive = "%" + flags + widthText + precision;
    switch (conversion) {
      case u's': {
        const char16_t* const* text = std::get_if<const char16_t*>(&arg);
        std::u16string_view view = text && *text ? std::u16string_view(*text) : std::u16string_view();
        if (precision.size() > 1) view = view.substr(0, std::stoul(precision.substr(1)));
        appendPadded(out, view, flags, width);
        break;
      }
      case u'c': {
        const char16_t* unit = std::get_if<char16_t>(&arg);
        const char16_t c = unit ? *unit : static_cast<char16_t>(std::get_if<long long>(&arg) ? *std::get_if<long long>(&arg) : 0);
        appendPadded(out, std::u16string_view(&c, 1), flags, width);
        break;
      }
      case u'd': case u'i': case u'u': case u'x': case u'X': case u'o': {
        const long long value = std::visit([](auto v) -> long long {
          if constexpr (std::is_arithmetic_v<decltype(v)>) return static_cast<long long>(v);
          else return 0;
        }, arg);
        appendNumber(out, directive + "ll" + static_cast<char>(conversion), value);
        break;
      }
      case u'f': case u'F': case u'g': case u'G': case u'e': case u'E': {
        const double value = std::visit([](auto v) -> double {
          if constexpr (std::is_arithmetic_v<decltype(v)>) return static_cast<double>(v);
          else return 0;
        }, arg);
        appendNumber(out, directive + static_cast<char>(conversion), value);
        break;
      }
      default:
        break;
    }
  }
  return Assign(out);
}

}  // namespace pelvar
