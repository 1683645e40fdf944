// The command line's table reader: fields split by white space, commas,
// semicolons and tabs, the separator found on the first line that is not
// blank, RFC 4180 quotes, CRLF and CR line ends, lines that are blank or
// padded with separators, and the bytes read ahead to find the separator
// given back whole; cells read as counts, and names escaped for messages
// and for tab-separated output.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arguments.hpp"
#include "table_reader.hpp"

namespace {

using qor::cli::separator;
using qor::cli::table_field;
using qor::cli::table_reader;

struct read_result {
  std::string fields;  // "line:number:text" a field, "|" between, quoted text in <>
  separator chosen = separator::whitespace;
  std::uint64_t detected_on = 0;
};

read_result read_all(const std::string& input, std::optional<separator> given = std::nullopt,
                     bool after_header = false) {
  std::string bytes = input;
  std::FILE* in = fmemopen(bytes.data(), bytes.size(), "rb");
  if (in == nullptr) {
    ADD_FAILURE() << "fmemopen";
    return {};
  }
  table_reader reader(in, given, after_header);
  read_result r;
  table_field f;
  while (reader.next(f)) {
    if (!r.fields.empty()) {
      r.fields += "|";
    }
    r.fields += std::to_string(f.line) + ":" + std::to_string(f.number) + ":" +
                (f.quoted ? "<" + f.text + ">" : f.text);
  }
  r.chosen = reader.chosen();
  r.detected_on = reader.detected_on();
  std::fclose(in);
  return r;
}

struct reader_case {
  const char* name;
  std::string input;
  std::optional<separator> given;
  separator chosen;
  std::string fields;
};

const reader_case cases[] = {
    // White space: runs of blanks separate, blank lines yield nothing,
    // CRLF is one line end, a quote opens a field of its own.
    {"whitespace", "1 2\n\n3\t 4\r\n5", std::nullopt, separator::whitespace, "1:1:1|1:2:2|3:1:3|3:2:4|4:1:5"},
    {"whitespace_quoted", "\"Poa annua\" 12\n\"\" 3\n", std::nullopt, separator::whitespace,
     "1:1:<Poa annua>|1:2:12|2:1:<>|2:2:3"},
    // Commas: RFC 4180 quotes hold separators, doubled quotes and line
    // ends; a field is numbered in its record, and starts on its own line.
    {"csv_quotes", "a,\"b, c\",\"d \"\"e\"\"\"\n1,2,3\n", std::nullopt, separator::comma,
     "1:1:a|1:2:<b, c>|1:3:<d \"e\">|2:1:1|2:2:2|2:3:3"},
    {"csv_quoted_line_end", "\"x\ny\",2\n3,4\n", std::nullopt, separator::comma,
     "1:1:<x\ny>|2:2:2|3:1:3|3:2:4"},
    {"csv_quoted_crlf", "\"x\r\ny\",2\r\n3,4\r\n", std::nullopt, separator::comma,
     "1:1:<x\r\ny>|2:2:2|3:1:3|3:2:4"},
    {"csv_text_after_quote", "\"ab\"cd,2\n", std::nullopt, separator::comma, "1:1:<abcd>|1:2:2"},
    {"crlf", "1,2\r\n3,4\r\n", std::nullopt, separator::comma, "1:1:1|1:2:2|2:1:3|2:2:4"},
    {"lone_cr", "1;2\r3;4", std::nullopt, separator::semicolon, "1:1:1|1:2:2|2:1:3|2:2:4"},
    // Spaces around unquoted fields go (and tabs, unless they separate).
    {"csv_spaces", " 1 , 2 \n\t3\t,4\n", std::nullopt, separator::comma, "1:1:1|1:2:2|2:1:3|2:2:4"},
    {"tsv_spaces", "a b\t c \n", std::nullopt, separator::tab, "1:1:a b|1:2:c"},
    // Lines of separators only, or of spaces, are blank; empty fields in a
    // line with content are given, leading and trailing ones too.
    {"padded", ",,,\n1,,3\n ,  \n,,7\n4,5,\n", std::nullopt, separator::comma,
     "2:1:1|2:2:|2:3:3|4:1:|4:2:|4:3:7|5:1:4|5:2:5|5:3:"},
    {"trailing_separator_at_end", "1,2,", std::nullopt, separator::comma, "1:1:1|1:2:2|1:3:"},
    {"only_blank", ",,\n\n , \n", std::nullopt, separator::comma, ""},
    {"empty", "", std::nullopt, separator::whitespace, ""},
    // The separator of the first line that is not blank: a tab before a
    // ';' before a ','; none found outside quotes is white space.
    {"semicolon_before_comma", "a;b,c\n", std::nullopt, separator::semicolon, "1:1:a|1:2:b,c"},
    {"tab_before_semicolon", "a\tb;c\n", std::nullopt, separator::tab, "1:1:a|1:2:b;c"},
    {"comma_in_quotes", "\"x,y\" z\n", std::nullopt, separator::whitespace, "1:1:<x,y>|1:2:z"},
    {"after_blank_lines", "\n  \r\n1,2\n", std::nullopt, separator::comma, "3:1:1|3:2:2"},
    {"comma_on_a_later_line", "12\n40,42\n", std::nullopt, separator::whitespace, "1:1:12|2:1:40,42"},
    // A byte-order mark is skipped, before detection.
    {"byte_order_mark",
     "\xEF\xBB\xBF"
     "1,2\n",
     std::nullopt, separator::comma, "1:1:1|1:2:2"},
    // A given separator is used as given.
    {"given_whitespace", "1,2 3\n", separator::whitespace, separator::whitespace, "1:1:1,2|1:2:3"},
    {"given_tab", "1,2\t3\n", separator::tab, separator::tab, "1:1:1,2|1:2:3"},
    {"nul_kept",
     std::string("1,2\0"
                 "3\n",
                 6),
     std::nullopt, separator::comma,
     std::string("1:1:1|1:2:2\0"
                 "3",
                 13)},
};

TEST(TableReader, SplitsQuotesAndDetects) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = read_all(c.input, c.given);
    EXPECT_EQ(r.fields, c.fields);
    EXPECT_EQ(r.chosen, c.chosen);
  }
}

// Past a header, the separator is the data's: a header of one name has
// none; a header alone gives its own.
TEST(TableReader, FindsTheSeparatorPastAHeader) {
  EXPECT_EQ(read_all("abundance\n12,3\n", std::nullopt, true).chosen, separator::comma);
  EXPECT_EQ(read_all("abundance\n12,3\n").chosen, separator::whitespace);
  EXPECT_EQ(read_all("\"a\nb\"\n\n1;2\n", std::nullopt, true).detected_on, 4U);
  EXPECT_EQ(read_all("a,b\n", std::nullopt, true).chosen, separator::comma);
  EXPECT_EQ(read_all("a,b\n\n  \n", std::nullopt, true).chosen, separator::comma);
  EXPECT_EQ(read_all("a\tb\n1 2", std::nullopt, true).chosen, separator::whitespace);
}

TEST(TableReader, NamesTheLineOfDetection) {
  EXPECT_EQ(read_all("\n  \r\n1,2\n").detected_on, 3U);
  EXPECT_EQ(read_all("\r\n\r\n1;2\n").detected_on, 3U);
  EXPECT_EQ(read_all("1 2\n3,4\n").detected_on, 1U);
}

// The first line is read ahead past the 64 KiB of a read, to a comma at its
// end; the fields read ahead then come back whole, and the rest follows.
TEST(TableReader, GivesBackWhatDetectionReadAhead) {
  std::string line;
  for (int i = 0; i < 40000; ++i) {
    line += "12 ";
  }
  line += ",7\n5,6\n";
  std::string bytes = line;
  std::FILE* in = fmemopen(bytes.data(), bytes.size(), "rb");
  ASSERT_NE(in, nullptr);
  table_reader reader(in, std::nullopt);
  table_field f;
  ASSERT_TRUE(reader.next(f));
  EXPECT_EQ(reader.chosen(), separator::comma);
  EXPECT_EQ(f.text.size(), 4096U);  // "12 12 ... 12": kept to its first 4096 bytes
  EXPECT_TRUE(f.truncated);
  std::vector<std::string> rest;
  while (reader.next(f)) {
    rest.push_back(std::to_string(f.line) + ":" + f.text);
  }
  EXPECT_EQ(rest, (std::vector<std::string>{"1:7", "2:5", "2:6"}));
  std::fclose(in);
}

// A quote left open is an error naming the line it opened on.
TEST(TableReader, RefusesAnOpenQuote) {
  for (const auto given : {std::optional<separator>{}, std::optional<separator>{separator::comma}}) {
    try {
      read_all("1,2\n3,\"abc\n4\n", given);
      ADD_FAILURE() << "no error";
    } catch (const qor::cli::usage_error& e) {
      EXPECT_EQ(e.message, "line 2: a quoted field opens here and never closes");
    }
  }
  try {
    read_all("1 2\n\"abc\n4\n");
    ADD_FAILURE() << "no error";
  } catch (const qor::cli::usage_error& e) {
    EXPECT_EQ(e.message, "line 2: a quoted field opens here and never closes");
  }
}

TEST(TableReader, ParsesSeparatorNames) {
  std::optional<separator> s;
  for (const auto& [text, expected] :
       std::vector<std::pair<std::string, separator>>{{",", separator::comma},
                                                      {"comma", separator::comma},
                                                      {";", separator::semicolon},
                                                      {"semicolon", separator::semicolon},
                                                      {"tab", separator::tab},
                                                      {"\t", separator::tab},
                                                      {"whitespace", separator::whitespace},
                                                      {"space", separator::whitespace}}) {
    ASSERT_TRUE(qor::cli::parse_separator(text, s)) << text;
    EXPECT_EQ(s, expected) << text;
  }
  EXPECT_TRUE(qor::cli::parse_separator("auto", s));
  EXPECT_FALSE(s.has_value());
  EXPECT_FALSE(qor::cli::parse_separator("|", s));
}

// Random text without quotes against a plain splitter: lines at LF, CRLF
// or CR; fields at the separator (white space: at runs of blanks, with no
// empty field), spaces trimmed, lines of empty fields dropped.  The bytes
// are those where the reader's states change.
std::string split_plainly(const std::string& input, separator s) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') {
      continue;
    }
    if (input[i] == '\n' || input[i] == '\r') {
      lines.emplace_back();
    } else {
      lines.back() += input[i];
    }
  }
  const char sep = s == separator::comma ? ',' : s == separator::semicolon ? ';' : '\t';
  std::string out;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::vector<std::string> fields(1);
    for (const char ch : lines[n]) {
      const bool splits = s == separator::whitespace ? ch == ' ' || ch == '\t' : ch == sep;
      if (splits) {
        fields.emplace_back();
      } else {
        fields.back() += ch;
      }
    }
    std::vector<std::string> kept;
    bool content = false;
    for (auto& f : fields) {
      const auto trim = [&](char ch) { return ch == ' ' || (ch == '\t' && sep != '\t'); };
      while (!f.empty() && trim(f.back())) {
        f.pop_back();
      }
      std::size_t start = 0;
      while (start < f.size() && trim(f[start])) {
        ++start;
      }
      f = f.substr(start);
      if (s == separator::whitespace && f.empty()) {
        continue;
      }
      content = content || !f.empty();
      kept.push_back(f);
    }
    if (!content) {
      continue;
    }
    for (std::size_t k = 0; k < kept.size(); ++k) {
      out += (out.empty() ? "" : "|") + std::to_string(n + 1) + ":" + std::to_string(k + 1) + ":" + kept[k];
    }
  }
  return out;
}

TEST(TableReader, SplitsAsAPlainSplitterWhereNothingIsQuoted) {
  std::mt19937_64 engine(20261225);
  const char alphabet[] = {'7', 'x', ',', ';', '\t', ' ', '\r', '\n'};
  for (int i = 0; i < 4000; ++i) {
    std::string text(engine() % 40, ' ');
    for (auto& ch : text) {
      ch = alphabet[engine() % sizeof alphabet];
    }
    for (const separator s :
         {separator::whitespace, separator::comma, separator::semicolon, separator::tab}) {
      ASSERT_EQ(read_all(text, s).fields, split_plainly(text, s))
          << "'" << text << "' " << static_cast<int>(s);
    }
  }
}

// Cells as spreadsheets, pandas and R write whole numbers, read exactly:
// a double would take 1.0000000000000001 for 1 and 9007199254740993 for
// ...992.  Each side of each boundary: 0 and 2^64 - 1, whole and not, a
// sign, an exponent, the decimal comma of files separated by ';'.
struct count_case {
  const char* token;
  bool decimal_comma;
  qor::cli::number expected;
  std::uint64_t value;
};

TEST(TableReader, ReadsWholeNumbersHoweverWritten) {
  using qor::cli::number;
  const count_case counts[] = {
      {"12", false, number::ok, 12},
      {"007", false, number::ok, 7},
      {"+7", false, number::ok, 7},
      {"12.0", false, number::ok, 12},  // pandas: an integer column that held a NaN
      {"12.", false, number::ok, 12},
      {"12.000", false, number::ok, 12},
      {"1e3", false, number::ok, 1000},
      {"1E+3", false, number::ok, 1000},
      {"1.5e1", false, number::ok, 15},
      {"100e-2", false, number::ok, 1},
      {"0.012e3", false, number::ok, 12},
      {"0", false, number::ok, 0},
      {"0.0", false, number::ok, 0},
      {"-0", false, number::ok, 0},
      {"-0.0", false, number::ok, 0},
      {"0e999999999999999999999", false, number::ok, 0},
      {"9007199254740993", false, number::ok, 9007199254740993U},  // 2^53 + 1, no double
      {"9007199254740993.0", false, number::ok, 9007199254740993U},
      {"18446744073709551615", false, number::ok, UINT64_MAX},
      {"18446744073709551615.0", false, number::ok, UINT64_MAX},
      {"1.8446744073709551615e19", false, number::ok, UINT64_MAX},
      {"18446744073709551616", false, number::too_large, 0},
      {"1.8446744073709551616e19", false, number::too_large, 0},
      {"100000000000000000000", false, number::too_large, 0},
      {"1e20", false, number::too_large, 0},
      {"1e400", false, number::too_large, 0},
      {"1.5e400", false, number::too_large, 0},
      {"1e999999999999999999999", false, number::too_large, 0},
      {"12.5", false, number::not_whole, 0},
      {"1.0000000000000001", false, number::not_whole, 0},
      {"18446744073709551615.5", false, number::not_whole, 0},
      {"0.5", false, number::not_whole, 0},
      {".5", false, number::not_whole, 0},
      {"1e-1", false, number::not_whole, 0},
      {"1e-400", false, number::not_whole, 0},
      {"1.5e-999999999999999999999", false, number::not_whole, 0},
      {"-3", false, number::negative, 0},
      {"-2.5", false, number::negative, 0},
      {"-1e3", false, number::negative, 0},
      {"", false, number::not_a_number, 0},
      {".", false, number::not_a_number, 0},
      {"-", false, number::not_a_number, 0},
      {"+", false, number::not_a_number, 0},
      {"e3", false, number::not_a_number, 0},
      {"1e", false, number::not_a_number, 0},
      {"1e+", false, number::not_a_number, 0},
      {"1.2.3", false, number::not_a_number, 0},
      {"--1", false, number::not_a_number, 0},
      {"nan", false, number::not_a_number, 0},
      {"NaN", false, number::not_a_number, 0},
      {"NA", false, number::not_a_number, 0},
      {"inf", false, number::not_a_number, 0},
      {"-Infinity", false, number::not_a_number, 0},
      {"0x10", false, number::not_a_number, 0},
      {"1_000", false, number::not_a_number, 0},
      {"1 2", false, number::not_a_number, 0},
      {"12a", false, number::not_a_number, 0},
      {"\xd9\xa1\xd9\xa2", false, number::not_a_number, 0},  // Arabic-Indic digits
      {"1,5", false, number::not_a_number, 0},
      // Under ';' a comma is a decimal mark, and a point still one.
      {"1,5", true, number::not_whole, 0},
      {"12,0", true, number::ok, 12},
      {"12,", true, number::ok, 12},
      {"12.0", true, number::ok, 12},
      {"1,2,3", true, number::not_a_number, 0},
  };
  for (const auto& c : counts) {
    SCOPED_TRACE(c.token);
    std::uint64_t value = 0;
    EXPECT_EQ(qor::cli::parse_count(c.token, value, c.decimal_comma), c.expected);
    if (c.expected == number::ok) {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(qor::cli::looks_numeric(c.token, c.decimal_comma), c.expected != number::not_a_number);
  }
}

// Every byte of a name, as a message shows it and as a field of the
// tab-separated output: each control byte, 0x00 to 0x1f and 0x7f, as \xHH
// (in the output tab, line feed and carriage return as \t, \n, \r); the
// bytes of UTF-8 as \xHH in messages, as they are in the output.
TEST(TableReader, EscapesEveryControlByte) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string name = std::string("a") + static_cast<char>(b) + "b";
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", b);
    const bool control = b < 0x20 || b == 0x7f;
    const std::string in_message = b == '\\' ? "\\\\" : control || b >= 0x80 ? hex : name.substr(1, 1);
    EXPECT_EQ(qor::cli::shown(name), "a" + in_message + "b");
    const std::string in_output = b == '\\'   ? "\\\\"
                                  : b == '\t' ? "\\t"
                                  : b == '\n' ? "\\n"
                                  : b == '\r' ? "\\r"
                                  : control   ? hex
                                              : name.substr(1, 1);
    EXPECT_EQ(qor::cli::tsv_field(name), "a" + in_output + "b");
  }
  EXPECT_EQ(qor::cli::shown("abc", true), "abc...");
}

}  // namespace
