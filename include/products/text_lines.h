// The users' line-oriented files, read one way for all of them (batch files,
// weather files, spectral responses, reference spectra): the whole text
// within a bound, its lines whatever their ends, and the fields of a line.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace products {

// No line of a text file is longer, and no file is larger: past either, the
// reading stops with a message, so an endless input (/dev/zero, a pipe that
// never closes) is refused rather than filling the memory.
constexpr std::size_t max_line_bytes = std::size_t{1} << 20;
constexpr std::uint64_t max_text_bytes = std::uint64_t{1} << 30;

// The whole of `in` into `text`, within those bounds. False with `reason`
// ("line 1 is longer than 1 MiB: not a text file?", "is larger than 1 GiB")
// when it cannot be read or breaks a bound.
bool read_text(std::istream& in, std::string& text, std::string& reason);

// The lines of a text, numbered from 1, without their ends: LF, CRLF and a
// lone CR all end a line, and a UTF-8 byte-order mark before the first line
// is no part of it.
class text_lines {
public:
    explicit text_lines(std::string_view text);
    // The next line and its number; false after the last.
    bool next(std::string_view& line, std::int64_t& number);

private:
    std::string_view rest_;
    std::int64_t number_ = 0;
};

// `text` without the spaces and tabs at either end.
std::string_view trim_blanks(std::string_view text);

// The comma-separated fields of a line, each without the spaces and tabs at
// its ends. A field may be quoted ("0.3=0.05,0.7=0.08"): its commas are then
// part of it, and "" in it stands for one quote. False on an unclosed quote.
bool split_fields(std::string_view line, std::vector<std::string>& fields);

// The first name of `names` that an earlier one repeats, by its index; -1
// when all differ. The caller folds case and aliases first.
int repeated_name(const std::vector<std::string>& names);

// What is wrong with a line that has `count` fields where the header has
// `expected` columns, naming the first field too many or the first column
// missing: "the line has 8 fields, its header 7 (field 8, '0.1', has no
// column: ...)" or "the line ends after 6 of its 7
// fields (column 'aod' is missing)". `columns` names the fields by
// the header (empty: "field 30").
std::string field_count_problem(const std::vector<std::string>& fields, std::size_t expected,
                                const std::vector<std::string>& columns);

}  // namespace products
