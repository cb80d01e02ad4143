// See TextMatch.h.
#include "TextMatch.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace
{
// The char goes through unsigned char because std::tolower is undefined for negative values other
// than EOF, which bytes above 127 give where char is signed.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string lowered(std::string_view text)
{
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

/// Levenshtein distance of two lower-case texts.
size_t editDistance(const std::string& a, const std::string& b)
{
  // This is a single-row dynamic programme: after pass i, row[j] is the distance between a's first
  // i characters and b's first j. It starts as 0..|b|, the cost from an empty a.
  std::vector<size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), size_t{0});
  for (size_t i = 1; i <= a.size(); ++i)
  {
    // diagonal holds the previous row's row[j-1], which is overwritten before it is needed.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j)
    {
      const size_t above = row[j];
      // Each cell takes the cheapest of a deletion, an insertion or a substitution. For example,
      // "cutof" against "cutoff" ends at 1.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}
} // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
  return a.size() == b.size() &&
      std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::vector<std::string> nearestNames(std::string_view wanted, const std::vector<std::string>& candidates, size_t count)
{
  const std::string w = lowered(wanted);
  std::vector<std::pair<size_t, std::string>> scored;
  for (const std::string& candidate : candidates)
  {
    // Duplicates are found by exact text, so "Gain" and "gain" are both kept; empty candidates
    // never score.
    if (candidate.empty() ||
        std::any_of(scored.begin(), scored.end(), [&](const auto& s) { return s.second == candidate; }))
      continue;
    const std::string c = lowered(candidate);
    // A name that holds the typed word ("cutoff" in "par_main_cutoff_hz") is as near as a typo.
    const size_t distance = !w.empty() && c.find(w) != std::string::npos ? 1 : editDistance(w, c);
    scored.emplace_back(distance, candidate);
  }
  // The stable sort keeps the candidates' given order among equal distances.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (size_t i = 0; i < scored.size() && i < count; ++i)
    names.push_back(scored[i].second);
  return names;
}

std::string quotedList(const std::vector<std::string>& texts, std::string_view lastJoin)
{
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i)
  {
    // With {"a","b","c"}, the result is "a", "b" or "c"; two texts give "a" or "b"; one text has
    // no joiner; an empty list gives "".
    if (i > 0)
      out += i + 1 == texts.size() ? std::string(lastJoin) : std::string(", ");
    out += '"' + texts[i] + '"';
  }
  return out;
}
