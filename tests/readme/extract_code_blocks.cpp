// Writes the C and C++ code blocks of a Markdown file into a directory, one
// file a block (block_<line>.c or block_<line>.cpp, after the line of its
// opening fence), so that they can be compiled and run.  A shell block made
// only of qor-logarithmic commands (a pipe between two of them included),
// with printf writing their input (to a file, or down a pipe), is written as
// block_<line>.sh, to be run with the tool on PATH; other shell blocks build,
// install or download and are left to the tests that do so.
// A cmake block must be a marked excerpt ("# Excerpt of FILE").
//
// A block is either a complete program (it defines main) or says on its
// first line that it is an excerpt of a file of the project:
//   // Excerpt of tests/c_client.c
// and then every non-blank line of it, but for lines of "...", must stand in
// that file, so that an excerpt cannot drift from its program either.  Any
// other block is an error: the reader could not compile what the text shows.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string trimmed(const std::string& line) {
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string::npos) {
    return "";
  }
  const auto last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

struct block {
  std::string language;  // "c", "cpp", "sh" or "cmake"
  int line;              // of the opening fence
  std::vector<std::string> lines;
};

std::vector<block> code_blocks(std::istream& in) {
  std::vector<block> blocks;
  std::string line;
  int number = 0;
  bool inside = false;
  bool wanted = false;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("```", 0) == 0) {
      if (inside) {
        inside = false;
        continue;
      }
      inside = true;
      const std::string language = trimmed(line.substr(3));
      wanted = language == "c" || language == "cpp" || language == "sh" || language == "cmake";
      if (wanted) {
        blocks.push_back({language, number, {}});
      }
      continue;
    }
    if (inside && wanted) {
      blocks.back().lines.push_back(line);
    }
  }
  return blocks;
}

bool defines_main(const block& b) {
  for (const auto& line : b.lines) {
    if (line.rfind("int main(", 0) == 0) {
      return true;
    }
  }
  return false;
}

// The file an excerpt names, or "" when the block is not marked as one.
std::string excerpt_source(const block& b) {
  const std::string marks[] = {"// Excerpt of ", "/* Excerpt of ", "# Excerpt of "};
  if (b.lines.empty()) {
    return "";
  }
  const std::string first = trimmed(b.lines.front());
  for (const auto& mark : marks) {
    if (first.rfind(mark, 0) == 0) {
      std::string name = trimmed(first.substr(mark.size()));
      if (name.size() > 2 && name.compare(name.size() - 2, 2, "*/") == 0) {
        name = trimmed(name.substr(0, name.size() - 2));
      }
      return name;
    }
  }
  return "";
}

// A shell block whose every command is the tool's: each non-blank line
// starts with qor-logarithmic, and so does every stage of a pipe, but for
// a printf that writes the tool's input, the first stage of a line (its
// format string free of '|'); at least one line runs the tool.
bool runs_only_the_tool(const block& b) {
  const std::string tool = "qor-logarithmic ";
  const std::string input = "printf ";
  bool any = false;
  for (const auto& line : b.lines) {
    const std::string command = trimmed(line);
    if (command.empty()) {
      continue;
    }
    std::size_t start = 0;
    bool first = true;
    while (true) {
      const auto bar = command.find('|', start);
      const std::string stage = trimmed(command.substr(start, bar == std::string::npos ? bar : bar - start));
      if (stage.rfind(tool, 0) == 0) {
        any = true;
      } else if (!(first && stage.rfind(input, 0) == 0)) {
        return false;
      }
      if (bar == std::string::npos) {
        break;
      }
      start = bar + 1;
      first = false;
    }
  }
  return any;
}

// Writes the block, after the line `first` (or nothing), to block_LINE.EXT
// in the directory `output`; false, said, where it cannot.
bool write_block(const std::string& output, const block& b, const std::string& extension, const char* first) {
  const std::string name = output + "/block_" + std::to_string(b.line) + "." + extension;
  std::ofstream out(name);
  out << first;
  for (const auto& line : b.lines) {
    out << line << "\n";
  }
  if (!out) {
    std::cerr << "cannot write " << name << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: extract_code_blocks README PROJECT_DIR OUTPUT_DIR\n";
    return 2;
  }
  const std::string readme = argv[1];
  const std::string project = argv[2];
  const std::string output = argv[3];
  std::ifstream in(readme);
  if (!in) {
    std::cerr << "cannot read " << readme << "\n";
    return 2;
  }
  int failures = 0;
  int programs = 0;
  for (const block& b : code_blocks(in)) {
    const std::string where = readme + ":" + std::to_string(b.line);
    if (b.language == "sh") {
      if (runs_only_the_tool(b)) {
        if (!write_block(output, b, "sh", "set -eo pipefail\n")) {
          return 2;
        }
        ++programs;
      }
      continue;
    }
    if (b.language != "cmake" && defines_main(b)) {
      if (!write_block(output, b, b.language, "")) {
        return 2;
      }
      ++programs;
      continue;
    }
    const std::string source = excerpt_source(b);
    if (source.empty()) {
      std::cerr
          << where << ": a " << b.language
          << " block that is neither a complete program nor marked as an excerpt (\"// Excerpt of FILE\","
          << " \"# Excerpt of FILE\" for cmake)\n";
      ++failures;
      continue;
    }
    std::ifstream file(project + "/" + source);
    if (!file) {
      std::cerr << where << ": the excerpt's file " << source << " does not exist\n";
      ++failures;
      continue;
    }
    std::set<std::string> present;
    std::string line;
    while (std::getline(file, line)) {
      present.insert(trimmed(line));
    }
    for (std::size_t i = 1; i < b.lines.size(); ++i) {
      const std::string wanted = trimmed(b.lines[i]);
      if (!wanted.empty() && wanted != "..." && present.count(wanted) == 0) {
        std::cerr << where << ": the excerpt's line \"" << wanted << "\" is not in " << source << "\n";
        ++failures;
      }
    }
  }
  std::cout << programs << " complete programs and tool commands written to " << output << "\n";
  return failures == 0 ? 0 : 1;
}
