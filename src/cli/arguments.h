#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mzws::cli {

// The options a command accepts: flags stand alone, valued options take the next word (or
// "=value"). Short aliases such as "-o" map to a long name.
struct OptionSpec {
  std::set<std::string> flags;
  std::set<std::string> valued;
  std::map<std::string, std::string> aliases;
};

// A command's words split into positional arguments and options; throws UsageError on an
// unknown option, a missing value or a repeated option.
class Arguments {
 public:
  Arguments(const std::vector<std::string>& words, const OptionSpec& spec);

  // The words that are no options, in order.
  const std::vector<std::string>& positional() const { return positional_; }
  // True when the flag was given.
  bool flag(const std::string& name) const { return flags_.count(name) > 0; }
  // The value of a valued option, if given.
  std::optional<std::string> value(const std::string& name) const;

  // Throws UsageError unless there are between min and max positional arguments.
  void requireCount(std::size_t min, std::size_t max) const;
  // The value of a valued option that must be given.
  std::string required(const std::string& name) const;
  // A valued option holding a whole number in [min, max]; nothing when not given.
  std::optional<long> number(const std::string& name, long min, long max) const;

 private:
  std::vector<std::string> positional_;
  std::set<std::string> flags_;
  std::map<std::string, std::string> values_;
};

// True when the words ask for help ("--help" or "-h" before any "--").
bool asksForHelp(const std::vector<std::string>& words);

}  // namespace mzws::cli
