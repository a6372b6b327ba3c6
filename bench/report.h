// The benchmark's one table: a row per figure with its goal, in Markdown,
// and the small helpers that turn runs into the figures it shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zev::bench {

struct Row {
  std::string figure;
  std::string measured;
  std::string goal;         // empty: shown for information
  std::optional<bool> met;  // nullopt when there is no goal
  std::string detail;
};

std::string MarkdownTable(const std::vector<Row>& rows);

// The middle value (the mean of the two middle ones for an even count).
double Median(std::vector<double> values);

// Fixed-point text with `decimals` digits: Fixed(0.12345, 3) is "0.123".
std::string Fixed(double value, int decimals);

}  // namespace zev::bench
