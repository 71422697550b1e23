#pragma once
// Value types shared by every library: the date-time as days since
// 1899-12-30, fixed-point money and the owning object list.
#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/util/exceptions.h"

namespace platform::util {

// Days since 1899-12-30 with the time of day as the fraction; 0 means "no date".
class TDateTime {
public:
  constexpr TDateTime() = default;
  constexpr TDateTime(double days) : v_(days) {}  // NOLINT: implicit on purpose, as the layouts' models use plain numbers
  constexpr double Value() const { return v_; }
  constexpr operator double() const { return v_; }
  constexpr bool IsZero() const { return v_ == 0.0; }
  constexpr auto operator<=>(const TDateTime&) const = default;

private:
  double v_ = 0.0;
};

// Money and quantities: a signed 64-bit count of ten-thousandths.
class Currency {
public:
  static constexpr int64_t Scale = 10000;

  constexpr Currency() = default;
  static constexpr Currency FromRaw(int64_t raw) { Currency c; c.raw_ = raw; return c; }
  // Rounded half away from zero to four decimals.
  static Currency FromDouble(double v);
  static constexpr Currency FromInt(int64_t v) { return FromRaw(v * Scale); }

  constexpr int64_t Raw() const { return raw_; }
  double ToDouble() const { return static_cast<double>(raw_) / Scale; }
  constexpr bool IsZero() const { return raw_ == 0; }

  constexpr Currency operator+(Currency o) const { return FromRaw(raw_ + o.raw_); }
  constexpr Currency operator-(Currency o) const { return FromRaw(raw_ - o.raw_); }
  constexpr Currency operator-() const { return FromRaw(-raw_); }
  Currency& operator+=(Currency o) { raw_ += o.raw_; return *this; }
  Currency& operator-=(Currency o) { raw_ -= o.raw_; return *this; }
  // Product and quotient rounded half away from zero to four decimals.
  Currency operator*(Currency o) const;
  Currency operator/(Currency o) const;
  constexpr Currency operator*(int64_t k) const { return FromRaw(raw_ * k); }
  constexpr auto operator<=>(const Currency&) const = default;

private:
  int64_t raw_ = 0;
};

// An ordered list that owns its items. New() creates, appends and returns an
// item; Items() is range-checked.
template <class T>
class TObjectList {
public:
  TObjectList() = default;
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  TObjectList(TObjectList&&) noexcept = default;
  TObjectList& operator=(TObjectList&&) noexcept = default;

  template <class... A>
  T& New(A&&... args) {
    items_.push_back(std::make_unique<T>(std::forward<A>(args)...));
    return *items_.back();
  }
  template <class... A>
  T& Add(A&&... args) { return New(std::forward<A>(args)...); }
  T& Add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return *items_.back();
  }
  T& Insert(int index, std::unique_ptr<T> item) {
    if (index < 0 || index > Count()) Fail(index);
    return **items_.insert(items_.begin() + index, std::move(item));
  }

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }

  T& Items(int index) { Check(index); return *items_[static_cast<size_t>(index)]; }
  const T& Items(int index) const { Check(index); return *items_[static_cast<size_t>(index)]; }
  T& operator[](int index) { return Items(index); }
  const T& operator[](int index) const { return Items(index); }
  // Replaces the item at index; the old item is freed.
  void SetItems(int index, std::unique_ptr<T> item) { Check(index); items_[static_cast<size_t>(index)] = std::move(item); }

  void Delete(int index) { Check(index); items_.erase(items_.begin() + index); }
  // Takes the item at index out of the list, which no longer owns it.
  std::unique_ptr<T> Extract(int index) {
    Check(index);
    std::unique_ptr<T> item = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    return item;
  }
  void Clear() { items_.clear(); }

  T& First() { return Items(0); }
  T& Last() { return Items(Count() - 1); }

  class iterator {
  public:
    using Base = typename std::vector<std::unique_ptr<T>>::iterator;
    explicit iterator(Base b) : b_(b) {}
    T& operator*() const { return **b_; }
    T* operator->() const { return b_->get(); }
    iterator& operator++() { ++b_; return *this; }
    bool operator==(const iterator& o) const { return b_ == o.b_; }
  private:
    Base b_;
  };
  class const_iterator {
  public:
    using Base = typename std::vector<std::unique_ptr<T>>::const_iterator;
    explicit const_iterator(Base b) : b_(b) {}
    const T& operator*() const { return **b_; }
    const T* operator->() const { return b_->get(); }
    const_iterator& operator++() { ++b_; return *this; }
    bool operator==(const const_iterator& o) const { return b_ == o.b_; }
  private:
    Base b_;
  };
  iterator begin() { return iterator(items_.begin()); }
  iterator end() { return iterator(items_.end()); }
  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }

private:
  void Check(int index) const {
    if (index < 0 || index >= Count()) Fail(index);
  }
  [[noreturn]] static void Fail(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  std::vector<std::unique_ptr<T>> items_;
};

}  // namespace platform::util
