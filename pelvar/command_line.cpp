// Joining and splitting command lines by the Windows quoting rules.
#include "pelvar/command_line.h"

#include <string>

namespace pelvar {

MrvString JoinCommandLine(const std::vector<MrvString>& arguments) {
  std::u16string line;
  for (const MrvString& argument : arguments) {
    if (!line.empty()) line.push_back(u' ');
    const std::u16string_view text = argument.View();
    if (!text.empty() && text.find_first_of(u" \t\n\v\"") == std::u16string_view::npos) {
      line.append(text);
      continue;
    }
    line.push_back(u'"');
    std::size_t backslashes = 0;
    for (char16_t c : text) {
      if (c == u'\\') {
        ++backslashes;
        continue;
      }
      // backslashes before a quote are doubled and the quote escaped; elsewhere they stay
      line.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
      backslashes = 0;
      line.push_back(c);
    }
    line.append(backslashes * 2, u'\\');
    line.push_back(u'"');
  }
  return MrvString(line);
}

std::vector<MrvString> SplitCommandLine(const MrvString& commandLine) {
  std::vector<MrvString> arguments;
  const std::u16string_view text = commandLine.View();
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    if (i >= text.size()) break;
    std::u16string argument;
    bool quoted = false;
    for (; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (!quoted && (c == u' ' || c == u'\t')) break;
      if (c == u'\\') {
        std::size_t after = i;
        while (after < text.size() && text[after] == u'\\') ++after;
        const std::size_t run = after - i;
        const bool beforeQuote = after < text.size() && text[after] == u'"';
        argument.append(beforeQuote ? run / 2 : run, u'\\');
        if (beforeQuote && run % 2) {
          argument.push_back(u'"');  // an odd run escapes the quote
          i = after;
        } else {
          i = after - 1;  // an even run leaves the quote to group
        }
        continue;
      }
      if (c == u'"') {
        if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
          argument.push_back(u'"');  // "" inside quotes is one literal quote
          ++i;
        } else {
          quoted = !quoted;
        }
        continue;
      }
      argument.push_back(c);
    }
    arguments.emplace_back(argument);
  }
  return arguments;
}

}  // namespace pelvar
