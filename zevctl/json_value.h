// A value of zevctl's JSON lines: null where it is unknown, so that a
// script tells a missing fact from an empty one.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zev::ctl {

template <typename T>
nlohmann::ordered_json OrNull(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

inline nlohmann::ordered_json OrNull(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

}  // namespace zev::ctl
