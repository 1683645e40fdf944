// The fields of a table as spreadsheets and scripts write them, read as a
// stream in constant memory: separated by white space, or by commas,
// semicolons or tabs.
//
// The separator is given, or found on the first line of data, the first
// that is not blank (or the one after it, past a header): a
// tab there makes a tab-separated file, else a semicolon a
// semicolon-separated one (where commas are often decimal marks), else a
// comma a comma-separated one, else white space.  (The first line is looked
// at up to its first MiB.)
//
// Quoting is RFC 4180's: a field that starts with a double quote runs to the
// next lone one, and holds separators, line ends and doubled quotes ("" for
// one); text after the closing quote joins the field.  It applies with white
// space as separator too (R's write.table writes names so).  Unquoted
// fields lose the spaces around them with ',' or ';' (and tabs too), and
// the carriage return of a CRLF line end (a lone CR also ends a line).
// With white space any run of spaces and tabs separates, and no field is
// empty; with a character, two in a row enclose an empty field.  A line
// that holds only empty fields (",,," as spreadsheets pad) or only spaces
// is blank and yields nothing.  A UTF-8 byte-order mark at the start is
// skipped.  Every other byte belongs to a field, NUL included.
//
// A field keeps its first `kept_bytes` bytes, with `truncated` set beyond.
// A quote left open at the end of input is an error (usage_error): the
// line it opened on is named.
#ifndef QOR_TOOLS_LOGARITHMIC_TABLE_READER_HPP
#define QOR_TOOLS_LOGARITHMIC_TABLE_READER_HPP

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace qor::cli {

enum class separator { whitespace, comma, semicolon, tab };

// "white space", "','", "';'", "tab": as messages name it.
std::string separator_name(separator s);
// The separator named by --separator's text: "," or "comma", ";" or
// "semicolon", "tab" or a tab, "whitespace" or "space"; "auto" gives an
// empty optional (found on the first line).  false for anything else.
bool parse_separator(const std::string& text, std::optional<separator>& out);

// A cell read as a count: an optional sign, digits with a decimal point
// ('.', or also ',' with `decimal_comma`, as files separated by ';' write
// decimals) and an exponent, its value read exactly from its digits, never
// rounded through a double.  Accepted are exactly the whole numbers from 0
// to 2^64 - 1, however written ("12", "12.0", "12.", "1.2e1", "-0.0", as
// spreadsheets and pandas write whole numbers); "12.5", "1.0000000000000001",
// "-3" are not whole or negative, "1e20" too large, "nan", "inf", "0x10" and
// words not numbers.
enum class number { ok, not_a_number, negative, not_whole, too_large };
number parse_count(const std::string& token, std::uint64_t& value, bool decimal_comma = false);

// Whether a token is written as a number, good or bad (parse_count does not
// find it not_a_number): a first column of such tokens holds values, of any
// other a sample's names.
bool looks_numeric(const std::string& token, bool decimal_comma = false);

// A backslash, an x and the two hex digits of a byte, appended to out.
void append_hex_escape(std::string& out, unsigned char byte);

// A token as a message shows it: printable ASCII as it is, a backslash
// doubled, every other byte (NUL, ESC, BEL, bytes of UTF-8) as \xHH, so that
// nothing reaches the terminal but text; a cut token ends in "...".
std::string shown(const std::string& token, bool truncated = false);

// A name as a field of a tab-separated line: a tab, a line end or a
// backslash written as \t, \n, \r, \\, every other control byte (0x00 to
// 0x1f, 0x7f) as \xHH; the bytes of UTF-8 pass as they are.
std::string tsv_field(const std::string& text);

struct table_field {
  std::string text;
  bool truncated = false;         // longer than kept_bytes
  bool quoted = false;            // written in double quotes
  std::uint64_t line = 0;         // the line the field starts on
  std::uint64_t number = 0;       // its place in its line (record), from 1
  std::uint64_t record_line = 0;  // the line its record starts on
};

class table_reader {
 public:
  static constexpr std::size_t kept_bytes = 4096;

  // With `after_header` the separator is found on the line after the first
  // that is not blank (the first line's being a header), or on the header
  // where no line follows it.
  table_reader(std::FILE* in, std::optional<separator> given, bool after_header = false);

  // The next field, or false at the end of input.  A field with number 1
  // starts a record.
  bool next(table_field& field);

  // The separator in use (once next has been called), and whether it was
  // found on the first line rather than given, and on which line.
  separator chosen() const { return separator_; }
  bool detected() const { return detected_; }
  std::uint64_t detected_on() const { return detected_line_; }

  bool failed() const { return std::ferror(in_) != 0; }

 private:
  int get();
  int peek();
  void detect();
  bool read_field(table_field& field, bool& ends_record);
  void begin_field(table_field& field);
  void read_quoted(table_field& field);
  bool read_whitespace_field(table_field& field, bool& ends_record);
  bool read_delimited_field(table_field& field, bool& ends_record);
  static void take(table_field& field, int c);
  void end_of_line(int c);

  std::FILE* in_;
  std::array<char, 1 << 16> buffer_{};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool first_read_ = true;
  std::string replay_;  // the bytes read ahead to find the separator
  std::size_t replay_next_ = 0;

  separator separator_ = separator::whitespace;
  bool after_header_ = false;
  bool pending_detection_ = false;
  bool detected_ = false;
  std::uint64_t detected_line_ = 0;

  std::uint64_t line_ = 1;
  std::uint64_t number_ = 0;  // fields of the current record so far
  std::uint64_t record_line_ = 0;
  bool record_has_content_ = false;
  // Empty fields not yet known to belong to a line that is not blank: they
  // are all on one line, since only a quoted field spans lines.
  std::uint64_t empty_pending_ = 0;
  std::uint64_t pending_number_ = 0;
  std::uint64_t empty_line_ = 0;
  std::uint64_t empty_record_line_ = 0;
  // Those being given out, and the field read behind them, given after.
  std::uint64_t empty_to_give_ = 0;
  std::uint64_t empty_number_ = 0;
  std::optional<table_field> held_;
  bool at_end_ = false;
};

}  // namespace qor::cli

#endif  // QOR_TOOLS_LOGARITHMIC_TABLE_READER_HPP
