/*
 * Formats figures as text and reduces repeated runs to their median.
 */
#include "bench/report.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace zev::bench {

std::string MarkdownTable(const std::vector<Row>& rows) {
  std::string table =
      "| Figure | Measured | Goal | Met | How |\n"
      "|---|---|---|---|---|\n";
  for (const Row& row : rows) {
    // No goal leaves the cell empty, which differs from a missed one.
    const std::string met = !row.met ? "" : *row.met ? "yes" : "**NO**";
    table += "| " + row.figure + " | " + row.measured + " | " + row.goal + " | " + met + " | " +
             row.detail + " |\n";
  }
  return table;
}

// Taken by value, so sorting leaves the caller's order alone.
double Median(std::vector<double> values) {
  if (values.empty()) throw std::invalid_argument("median of no values");
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // For 4, 1, 3, 2 the middle index is 2, giving (2 + 3) / 2 = 2.5.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace zev::bench
