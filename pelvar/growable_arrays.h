// The launcher's growable arrays: pointers, UTF-16 units and strings, growing in steps of 8.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "pelvar/mrv_string.h"

namespace pelvar {

// Shared layout and growth rules. Capacities grow in multiples of growStep (8, 16, 24, ...);
// shrinking to more than three quarters of the capacity keeps the block.
template <typename T>
class GrowableArray {
 public:
  GrowableArray() = default;
  GrowableArray(const GrowableArray& other) { *this = other; }
  GrowableArray& operator=(const GrowableArray& other) {
    if (this == &other) return *this;
    Free();
    SetCapacity(other.capacity_);
    std::copy_n(other.items_.get(), other.count_, items_.get());
    count_ = other.count_;
    return *this;
  }
  GrowableArray(GrowableArray&& other) noexcept { swap(other); }
  GrowableArray& operator=(GrowableArray&& other) noexcept {
    swap(other);
    return *this;
  }

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  int32_t GrowStep() const { return growStep_; }
  const T* Block() const { return items_.get(); }

  T& operator[](int32_t i) { return items_[static_cast<std::size_t>(i)]; }
  const T& operator[](int32_t i) const { return items_[static_cast<std::size_t>(i)]; }
  T* begin() { return items_.get(); }
  T* end() { return items_.get() + count_; }
  const T* begin() const { return items_.get(); }
  const T* end() const { return items_.get() + count_; }

  void SetCapacity(int32_t n) {
    if (n <= capacity_ && n > 0.75 * capacity_) return;
    if (!items_ && n == 0) return;
    if (n > 0) {
      auto block = std::make_unique<T[]>(static_cast<std::size_t>(n));  // zero-filled / empty strings
      const int32_t kept = std::min(n, count_);
      std::copy_n(items_.get(), kept, block.get());
      items_ = std::move(block);
      capacity_ = n;
      count_ = kept;
    } else {
      Free();
    }
  }

  void Add(const T& element) {
    const int32_t newCount = count_ + 1;
    if (newCount > capacity_) SetCapacity(RoundedCapacity(newCount));
    count_ = newCount;
    items_[static_cast<std::size_t>(newCount - 1)] = element;
  }

  void Free() {
    items_.reset();
    count_ = 0;
    capacity_ = 0;
  }

 protected:
  int32_t RoundedCapacity(int32_t needed) const { return ((needed - 1) / growStep_ + 1) * growStep_; }
  void SetCount(int32_t n) { count_ = n; }

 private:
  void swap(GrowableArray& other) noexcept {
    std::swap(count_, other.count_);
    std::swap(capacity_, other.capacity_);
    std::swap(items_, other.items_);
  }

  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int32_t growStep_ = 8;
  std::unique_ptr<T[]> items_;
};

// Pointers to objects owned elsewhere (the array's owner deletes them).
template <typename T>
class PointerArray : public GrowableArray<T*> {};

class CharArray : public GrowableArray<char16_t> {};

class StringArray : public GrowableArray<MrvString> {
 public:
  // Assigns element i, growing the array (with empty strings in between) when i is past the end.
  void SetAt(int32_t i, const MrvString& text) {
    if (i >= Count()) {
      if (i + 1 > Capacity()) SetCapacity(RoundedCapacity(i + 1));
      SetCount(i + 1);
    }
    (*this)[i] = text;
  }
};

}  // namespace pelvar
