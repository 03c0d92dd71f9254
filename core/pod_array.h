// A growable array of plain records kept with realloc: large blocks grow in place
// or by moving pages (mremap), so a table of millions of items never needs room for
// two copies of itself, and growth stays modest instead of doubling.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace quillory {

template <typename T>
class PodArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodArray() = default;
    ~PodArray() { std::free(data_); }
    PodArray(const PodArray& other) { append(other.data_, other.size_); }
    PodArray(PodArray&& other) noexcept { swap(other); }
    PodArray& operator=(PodArray other) noexcept {
        swap(other);
        return *this;
    }
    void swap(PodArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

    void push_back(const T& value) {
        if (size_ == capacity_) Grow(size_ + 1);
        data_[size_++] = value;
    }
    void append(const T* values, size_t count) {
        if (count == 0) return;
        if (size_ + count > capacity_) Grow(size_ + count);
        std::memcpy(static_cast<void*>(data_ + size_), values, count * sizeof(T));
        size_ += count;
    }
    void clear() {
        std::free(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
    }
    void reserve(size_t capacity) {
        if (capacity > capacity_) Resize(capacity);
    }

private:
    void Grow(size_t needed) {
        // Steps of at least minStep records, an eighth of the table once it is large.
        constexpr size_t minStep = 16384 / sizeof(T) > 0 ? 16384 / sizeof(T) : 1;
        size_t step = capacity_ / 8 > minStep ? capacity_ / 8 : minStep;
        Resize(needed > capacity_ + step ? needed : capacity_ + step);
    }
    void Resize(size_t capacity) {
        void* grown = std::realloc(static_cast<void*>(data_), capacity * sizeof(T));
        if (!grown) throw std::bad_alloc();
        data_ = static_cast<T*>(grown);
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace quillory
