// What the WebAssembly toolchain's libc++ lacks of C++20, included ahead of every source of the
// web build (and only there): std::make_unique_for_overwrite and the floating-point
// std::to_chars and std::from_chars. <coroutine> is in include/ beside this file.
#pragma once

#include <charconv>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "web/compat/float_chars.h"

namespace std {

template <class T>
requires(!is_array_v<T>) unique_ptr<T> make_unique_for_overwrite() { return unique_ptr<T>(new T); }

template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t count) {
  return unique_ptr<T>(new remove_extent_t<T>[count]);
}

inline to_chars_result to_chars(char* first, char* last, float value) {
  return web_compat::to_chars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return web_compat::to_chars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
  return web_compat::to_chars(first, last, value, format);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
  return web_compat::to_chars(first, last, value, format);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return web_compat::from_chars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return web_compat::from_chars(first, last, value);
}

}  // namespace std
