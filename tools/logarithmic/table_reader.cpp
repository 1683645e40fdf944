#include "table_reader.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "arguments.hpp"

namespace qor::cli {

namespace {

// White space between fields (a line end is told apart).
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool is_line_end(int c) { return c == '\n' || c == '\r'; }

constexpr std::size_t detection_bytes = std::size_t{1} << 20;

}  // namespace

std::string separator_name(separator s) {
  switch (s) {
    case separator::comma:
      return "','";
    case separator::semicolon:
      return "';'";
    case separator::tab:
      return "tab";
    case separator::whitespace:
      break;
  }
  return "white space";
}

bool parse_separator(const std::string& text, std::optional<separator>& out) {
  if (text == "auto") {
    out.reset();
  } else if (text == "," || text == "comma") {
    out = separator::comma;
  } else if (text == ";" || text == "semicolon") {
    out = separator::semicolon;
  } else if (text == "\t" || text == "tab") {
    out = separator::tab;
  } else if (text == "whitespace" || text == "space") {
    out = separator::whitespace;
  } else {
    return false;
  }
  return true;
}

number parse_count(const std::string& token, std::uint64_t& value, bool decimal_comma) {
  std::size_t i = 0;
  const auto digit_here = [&] {
    return i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])) != 0;
  };
  const bool negative = !token.empty() && token[0] == '-';
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    ++i;
  }
  // The value is 0.d1 d2 d3 ... * 10^point: `digits` holds the significant
  // digits, from the first that is not 0.
  std::string digits;
  long long point = 0;
  std::size_t written = 0;  // digits of the mantissa, zeros included
  const auto take_digits = [&](bool fraction) {
    for (; digit_here(); ++i, ++written) {
      if (!digits.empty() || token[i] != '0') {
        digits += token[i];
        point += fraction ? 0 : 1;
      } else if (fraction) {
        --point;  // a zero between the point and the first digit
      }
    }
  };
  take_digits(false);
  if (i < token.size() && (token[i] == '.' || (decimal_comma && token[i] == ','))) {
    ++i;
    take_digits(true);
  }
  if (written == 0) {
    return number::not_a_number;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    bool negative_exponent = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
      negative_exponent = token[i++] == '-';
    }
    if (!digit_here()) {
      return number::not_a_number;
    }
    long long exponent = 0;  // saturated far beyond any count of digits
    for (; digit_here(); ++i) {
      exponent = std::min(exponent * 10 + (token[i] - '0'), 1000000000LL);
    }
    point += negative_exponent ? -exponent : exponent;
  }
  if (i != token.size()) {
    return number::not_a_number;
  }
  if (digits.empty()) {
    value = 0;  // a zero, with a sign or without
    return number::ok;
  }
  if (negative) {
    return number::negative;
  }
  // Whole where every digit past the point is 0.
  const auto whole_digits =
      static_cast<std::size_t>(std::clamp(point, 0LL, static_cast<long long>(digits.size())));
  if (point <= 0 || digits.find_first_not_of('0', whole_digits) != std::string::npos) {
    return number::not_whole;
  }
  if (point > 20) {
    return number::too_large;
  }
  digits.append(static_cast<std::size_t>(point) - whole_digits, '0');
  std::uint64_t x = 0;
  for (std::size_t k = 0; k < static_cast<std::size_t>(point); ++k) {
    const auto digit = static_cast<std::uint64_t>(digits[k] - '0');
    if (x > (UINT64_MAX - digit) / 10) {
      return number::too_large;
    }
    x = x * 10 + digit;
  }
  value = x;
  return number::ok;
}

bool looks_numeric(const std::string& token, bool decimal_comma) {
  std::uint64_t ignored = 0;
  return parse_count(token, ignored, decimal_comma) != number::not_a_number;
}

void append_hex_escape(std::string& out, unsigned char byte) {
  static const char hex[] = "0123456789abcdef";
  out += "\\x";
  out += hex[byte >> 4];
  out += hex[byte & 15];
}

std::string shown(const std::string& token, bool truncated) {
  std::string text;
  for (const char ch : token) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7f) {
      text += ch;
    } else {
      append_hex_escape(text, byte);
    }
  }
  return truncated ? text + "..." : text;
}

std::string tsv_field(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\\') {
      out += "\\\\";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      append_hex_escape(out, byte);
    } else {
      out += ch;
    }
  }
  return out;
}

table_reader::table_reader(std::FILE* in, std::optional<separator> given, bool after_header)
    : in_(in), after_header_(after_header) {
  if (given) {
    separator_ = *given;
  } else {
    pending_detection_ = true;
  }
}

// The next byte of the stream, past a byte-order mark at its start; the
// bytes read ahead come first.
int table_reader::get() {
  if (replay_next_ < replay_.size()) {
    const int c = static_cast<unsigned char>(replay_[replay_next_++]);
    if (replay_next_ == replay_.size()) {
      std::string().swap(replay_);  // its memory back
      replay_next_ = 0;
    }
    return c;
  }
  while (next_ == end_) {
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), in_);
    next_ = 0;
    if (end_ == 0) {
      return EOF;
    }
    // fread fills the whole buffer unless the input ends, so a mark at the
    // start is in the first read whole.
    if (first_read_) {
      first_read_ = false;
      if (end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) {
        next_ = 3;
      }
    }
  }
  return static_cast<unsigned char>(buffer_[next_++]);
}

int table_reader::peek() {
  if (replay_next_ < replay_.size()) {
    return static_cast<unsigned char>(replay_[replay_next_]);
  }
  const int c = get();
  if (c != EOF) {
    // get() has just read it from the buffer (the replay being empty).
    --next_;
  }
  return c;
}

// A line end read as c: CRLF is one, and so is a lone CR.
void table_reader::end_of_line(int c) {
  if (c == '\r' && peek() == '\n') {
    get();
  }
  ++line_;
}

void table_reader::take(table_field& field, int c) {
  if (field.text.size() < kept_bytes) {
    field.text += static_cast<char>(c);
  } else {
    field.truncated = true;
  }
}

// Reads ahead to the end of the first line that is not blank (with a
// header, of the next one) and chooses the separator from the characters
// found there outside quotes.
void table_reader::detect() {
  pending_detection_ = false;
  detected_ = true;
  std::string ahead;
  struct found {
    bool tab = false;
    bool semicolon = false;
    bool comma = false;
    std::uint64_t line = 1;
  };
  found current;
  std::optional<found> header;  // the header line's, should no line follow it
  bool in_quotes = false;
  bool blank = true;
  int previous = EOF;
  while (ahead.size() < detection_bytes) {
    const int c = get();
    if (c == EOF) {
      break;
    }
    ahead += static_cast<char>(c);
    const bool crlf = c == '\n' && previous == '\r';
    previous = c;
    if (c == '"') {
      in_quotes = !in_quotes;
      blank = false;
    } else if (in_quotes) {
      current.line += is_line_end(c) && !crlf ? 1U : 0U;
    } else if (is_line_end(c)) {
      if (!blank && (!after_header_ || header)) {
        break;
      }
      if (!blank) {
        header = current;
      }
      current = found{false, false, false, current.line + (crlf ? 0 : 1)};
      blank = true;
    } else if (c == '\t') {
      current.tab = true;
    } else if (!is_blank(c)) {
      blank = false;
      current.semicolon = current.semicolon || c == ';';
      current.comma = current.comma || c == ',';
    }
  }
  const found& f = blank && header ? *header : current;
  separator_ = f.tab         ? separator::tab
               : f.semicolon ? separator::semicolon
               : f.comma     ? separator::comma
                             : separator::whitespace;
  detected_line_ = f.line;
  replay_ = std::move(ahead);
  replay_next_ = 0;
}

// Numbers the field that starts here, and the record with its first field.
void table_reader::begin_field(table_field& field) {
  if (number_ == 0) {
    record_line_ = line_;
  }
  field.line = line_;
  field.number = ++number_;
  field.record_line = record_line_;
}

// Reads a quoted field from its opening quote through its closing one: a
// doubled quote stands for one, and line ends inside count as lines.
void table_reader::read_quoted(table_field& field) {
  get();
  field.quoted = true;
  for (;;) {
    const int c = get();
    if (c == EOF) {
      throw usage_error{"line " + std::to_string(field.line) +
                        ": a quoted field opens here and never closes"};
    }
    if (c == '"') {
      if (peek() != '"') {
        break;
      }
      get();
    } else if (is_line_end(c) && !(c == '\r' && peek() == '\n')) {
      ++line_;
    }
    take(field, c);
  }
}

bool table_reader::read_whitespace_field(table_field& field, bool& ends_record) {
  int c = peek();
  while (is_blank(c) || is_line_end(c)) {
    get();
    if (is_line_end(c)) {
      end_of_line(c);
    }
    c = peek();
  }
  if (c == EOF) {
    return false;
  }
  begin_field(field);
  if (c == '"') {
    read_quoted(field);
  }
  for (c = peek(); c != EOF && !is_blank(c) && !is_line_end(c); c = peek()) {
    take(field, get());
  }
  while (is_blank(c)) {
    get();
    c = peek();
  }
  ends_record = c == EOF || is_line_end(c);
  if (is_line_end(c)) {
    end_of_line(get());
  }
  return true;
}

bool table_reader::read_delimited_field(table_field& field, bool& ends_record) {
  const int separator_char = static_cast<unsigned char>(separator_ == separator::comma       ? ','
                                                        : separator_ == separator::semicolon ? ';'
                                                                                             : '\t');
  const auto trimmed = [&](int ch) { return ch == ' ' || (ch == '\t' && separator_char != '\t'); };
  int c = peek();
  if (c == EOF && number_ == 0) {
    return false;
  }
  begin_field(field);
  while (trimmed(c)) {
    get();
    c = peek();
  }
  std::size_t kept = 0;  // bytes that trimming may not remove
  if (c == '"') {
    read_quoted(field);
    kept = field.text.size();
  }
  for (c = peek(); c != EOF && c != separator_char && !is_line_end(c); c = peek()) {
    take(field, get());
  }
  while (field.text.size() > kept && trimmed(static_cast<unsigned char>(field.text.back()))) {
    field.text.pop_back();
  }
  ends_record = c != separator_char;
  if (c != EOF) {
    get();
    if (is_line_end(c)) {
      end_of_line(c);
    }
  }
  return true;
}

bool table_reader::read_field(table_field& field, bool& ends_record) {
  field.text.clear();
  field.truncated = false;
  field.quoted = false;
  const bool read = separator_ == separator::whitespace ? read_whitespace_field(field, ends_record)
                                                        : read_delimited_field(field, ends_record);
  if (read && ends_record) {
    number_ = 0;
  }
  return read;
}

bool table_reader::next(table_field& field) {
  if (pending_detection_) {
    detect();
  }
  for (;;) {
    if (empty_to_give_ > 0) {
      field.text.clear();
      field.truncated = false;
      field.quoted = false;
      field.line = empty_line_;
      field.number = empty_number_++;
      field.record_line = empty_record_line_;
      --empty_to_give_;
      return true;
    }
    if (held_) {
      field = std::move(*held_);
      held_.reset();
      return true;
    }
    if (at_end_) {
      return false;
    }
    table_field raw;
    bool ends_record = false;
    if (!read_field(raw, ends_record)) {
      at_end_ = true;
      continue;
    }
    const bool empty = !raw.quoted && raw.text.empty();
    if (empty) {
      if (empty_pending_ == 0) {
        pending_number_ = raw.number;
        empty_line_ = raw.line;
        empty_record_line_ = raw.record_line;
      }
      ++empty_pending_;
    }
    const bool had_content = record_has_content_;
    record_has_content_ = (record_has_content_ || !empty) && !ends_record;
    if (!empty || (ends_record && had_content)) {
      // The empty fields before belong to a line with content: given out
      // first, then this field.
      empty_to_give_ = empty_pending_;
      empty_number_ = pending_number_;
      empty_pending_ = 0;
      if (!empty) {
        held_ = std::move(raw);
      }
    } else if (ends_record) {
      empty_pending_ = 0;  // a blank line
    }
  }
}

}  // namespace qor::cli
