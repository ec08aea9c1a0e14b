#include "cli/arguments.h"

#include "cli/failure.h"

namespace mzws::cli {

Arguments::Arguments(const std::vector<std::string>& words, const OptionSpec& spec) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (optionsEnded || w.size() < 2 || w[0] != '-') {
      positional_.push_back(w);
      continue;
    }
    if (w == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = w;
    std::optional<std::string> inlineValue;
    if (const auto eq = w.find('='); w.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = w.substr(0, eq);
      inlineValue = w.substr(eq + 1);
    }
    if (const auto alias = spec.aliases.find(name); alias != spec.aliases.end())
      name = alias->second;
    if (spec.flags.count(name)) {
      if (inlineValue) throw UsageError(name + " takes no value");
      flags_.insert(name);
    } else if (spec.valued.count(name)) {
      if (values_.count(name)) throw UsageError(name + " given twice");
      if (inlineValue) {
        values_[name] = *inlineValue;
      } else {
        if (i + 1 >= words.size()) throw UsageError(name + " needs a value");
        values_[name] = words[++i];
      }
      if (values_[name].empty()) throw UsageError(name + " needs a value");
    } else {
      throw UsageError("unknown option " + w);
    }
  }
}

std::optional<std::string> Arguments::value(const std::string& name) const {
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void Arguments::requireCount(std::size_t min, std::size_t max) const {
  if (positional_.size() < min) throw UsageError("missing arguments");
  if (positional_.size() > max) throw UsageError("too many arguments");
}

std::string Arguments::required(const std::string& name) const {
  auto v = value(name);
  if (!v) throw UsageError(name + " is required");
  return *v;
}

std::optional<long> Arguments::number(const std::string& name, long min, long max) const {
  const auto v = value(name);
  if (!v) return std::nullopt;
  std::size_t used = 0;
  long n = 0;
  try {
    n = std::stol(*v, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != v->size() || n < min || n > max)
    throw UsageError(name + " takes a number from " + std::to_string(min) + " to " +
                     std::to_string(max));
  return n;
}

bool asksForHelp(const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (w == "--") return false;
    if (w == "--help" || w == "-h") return true;
  }
  return false;
}

}  // namespace mzws::cli
