/*
 * Loads a stream into memory within fixed bounds, then cuts the text into numbered lines and a
 * line into comma-separated fields. read_text and text_lines both take CR, LF and CRLF as one line
 * end, so that they count lines alike. text_lines hands out views, so the text must outlive the
 * lines; split_fields copies its fields.
 */
#include "products/text_lines.h"

#include "products/number_text.h"

namespace products {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

bool read_text(std::istream& in, std::string& text, std::string& reason) {
    text.clear();
    char chunk[1 << 16];
    std::size_t line_length = 0;
    std::int64_t line = 1;
    // Lives across chunks: a CR that ends one chunk and the LF that starts the next are still one
    // line end.
    bool after_cr = false;
    while (in) {
        in.read(chunk, sizeof chunk);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (c == '\r' || c == '\n') {
                if (!(c == '\n' && after_cr)) ++line;  // CRLF ends one line
                after_cr = c == '\r';
                line_length = 0;
            } else {
                after_cr = false;
                if (++line_length > max_line_bytes) {
                    reason = "line " + std::to_string(line) + " is longer than 1 MiB: not a text file of lines?";
                    text.clear();
                    return false;
                }
            }
        }
        if (text.size() + got > max_text_bytes) {
            reason = "is larger than 1 GiB, more than such a file holds";
            text.clear();
            return false;
        }
        text.append(chunk, got);
    }
    // Reaching the end sets the fail bit too, so only bad() tells a broken read from a finished
    // one.
    if (in.bad()) {
        reason = "read error";
        text.clear();
        return false;
    }
    return true;
}

text_lines::text_lines(std::string_view text) : rest_(text) {
    if (rest_.substr(0, byte_order_mark.size()) == byte_order_mark) rest_.remove_prefix(byte_order_mark.size());
}

bool text_lines::next(std::string_view& line, std::int64_t& number) {
    // A line end closes a line and opens none: "a\n" gives one line, "a\n\n" two, the second
    // empty.
    if (rest_.empty()) return false;
    const std::size_t end = rest_.find_first_of("\r\n");
    line = rest_.substr(0, end);
    number = ++number_;
    if (end == std::string_view::npos) {
        rest_ = {};
    } else {
        const bool crlf = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
        rest_.remove_prefix(end + (crlf ? 2 : 1));
    }
    return true;
}

std::string_view trim_blanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Quotes may open anywhere in a field, and blanks are trimmed even from quoted text. An empty line
// gives one empty field, so `fields` is not empty afterwards. False means that a quote was still
// open at the end.
bool split_fields(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    bool quoted = false;
    const auto finish = [&] {
        fields.emplace_back(trim_blanks(field));
        field.clear();
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one: "b ""c""" becomes b "c".
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            finish();
        } else {
            field += c;
        }
    }
    finish();
    return !quoted;
}

// The position of the later of the two: a, b, a gives 2.
int repeated_name(const std::vector<std::string>& names) {
    for (std::size_t i = 1; i < names.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (names[i] == names[j]) return static_cast<int>(i);
        }
    }
    return -1;
}

// Needs a count that differs from `expected`; an equal one would be reported as a line that ends
// early.
std::string field_count_problem(const std::vector<std::string>& fields, std::size_t expected,
                                const std::vector<std::string>& columns) {
    const std::size_t count = fields.size();
    if (count > expected) {
        return "the line has " + std::to_string(count) + " fields, its header " + std::to_string(expected) +
               " (field " + std::to_string(expected + 1) + ", '" + quoted_prefix(fields[expected]) +
               "', has no column: a decimal comma, or a comma in a field that is not quoted?)";
    }
    const std::string missing =
        count < columns.size() ? "column '" + columns[count] + "'" : "field " + std::to_string(count + 1);
    return "the line ends after " + std::to_string(count) + " of its " + std::to_string(expected) + " fields (" +
           missing + " is missing)";
}

}  // namespace products
