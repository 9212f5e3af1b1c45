// The shared tables of cases under tests/cases, through the derived library
// that every front end reads its inputs with: instants on their clocks,
// weather files and the messages of rejected inputs. The Python package's
// tests read the same rows.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrum.h"
#include "marlux.h"
#include "products/input_checks.h"
#include "products/input_messages.h"
#include "products/time_reference.h"
#include "products/weather_file.h"

namespace {

// The rows of a table: each a map from the header's names to the fields.
using table_row = std::map<std::string, std::string>;

// The first line that is neither blank nor a comment becomes the header, and each later one a row.
// A file that cannot be opened yields no rows and no error here, so the tests assert that the
// table is not empty before looping over it.
std::vector<table_row> read_table(const std::string& name) {
    std::ifstream file(std::string(CASES_DIR) + "/" + name);
    std::vector<table_row> rows;
    std::vector<std::string> header;
    std::string line;
    int number = 0;
    // Empty fields are kept, so columns stay in step with the header: "a", two tabs and "b" give
    // three fields, the middle one empty.
    const auto split = [](const std::string& text) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = text.find('\t', start);
            fields.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) return fields;
            start = tab + 1;
        }
    };
    while (std::getline(file, line)) {
        // Counted before blank and comment lines are skipped, so the number in a failure message
        // is the line's place in the file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = split(line);
        if (header.empty()) {
            header = fields;
            continue;
        }
        // Not an ASSERT, since GoogleTest's fatal assertions need a function that returns void. A
        // row of the wrong length is reported and still kept.
        EXPECT_EQ(fields.size(), header.size()) << name << " line " << number;
        table_row row{{"line", std::to_string(number)}};
        // Stops at the shorter of the two. A column left without a field is absent from the map,
        // and row.at() on it throws later. A column headed "line" would overwrite the number set
        // above.
        for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
        rows.push_back(row);
    }
    return rows;
}

// "\n", "\r", "\t" and "\ufeff" as the characters they stand for.
std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is copied as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
        } else if (text.compare(i, 6, "\\ufeff") == 0) {
            out += "\xEF\xBB\xBF";
            // Five here and one from the loop step over the six characters of the escape.
            i += 5;
        } else {
            const char c = text[++i];
            // Any other escaped character stands for itself, so two backslashes give one.
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
        }
    }
    return out;
}

// Splits a table field at " | ", spaces included, so a bar without them stays within its piece.
// "-" stands for no pieces, while an empty field would give one empty piece.
std::vector<std::string> pieces(const std::string& list) {
    std::vector<std::string> out;
    if (list == "-") return out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = list.find(" | ", start);
        out.push_back(list.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return out;
        start = bar + 3;
    }
}

std::string utc_text(std::chrono::sys_seconds utc) {
    return products::format_civil_time(products::from_time_point(utc)) + "Z";
}

TEST(SharedCases, InstantsOnTheirClocks) {
    const auto rows = read_table("instants.tsv");
    ASSERT_FALSE(rows.empty());
    for (const table_row& row : rows) {
        const std::string& clock = row.at("clock");
        SCOPED_TRACE("instants.tsv line " + row.at("line") + ": " + clock + " " + row.at("time"));
        products::time_reference reference;
        if (clock == "utc") {
            reference.type = products::time_reference::kind::utc;
        } else if (clock.rfind("hours:", 0) == 0) {
            reference.type = products::time_reference::kind::hours;
            reference.hours = std::strtof(clock.c_str() + 6, nullptr);
        } else {
            // A failed ASSERT leaves the whole test, so the rows after an unknown zone name are
            // not run.
            ASSERT_TRUE(products::read_zone_name(clock, reference));
        }
        std::string why;
        std::optional<products::library_instant> handed;
        products::occurrence which = products::occurrence::unknown;
        // Either step may refuse: reading the text, or handing the instant to the library. Both
        // write to the same message, and a refusal by either leaves `handed` empty.
        if (const auto shown = products::read_instant(reference, row.at("time"), why, &which)) {
            handed = products::to_library(reference, *shown, why, which);
        }
        if (row.at("utc") == "refused") {
            EXPECT_FALSE(handed);
            EXPECT_NE(why.find(row.at("message")), std::string::npos) << why;
            continue;
        }
        ASSERT_TRUE(handed) << why;
        // What the libraries receive is the same instant, on a clock within
        // their -12..12 hours.
        EXPECT_LE(std::fabs(handed->time_zone), 12.0f);
        // Local time less the zone's offset gives UTC: 12:00 at 5.5 hours is 19800 s ahead, so
        // 06:30. Rounding matters because the zone is a float: 5.1f times 3600 falls just below
        // 18360, and truncation would lose a second.
        const auto utc = products::to_time_point(handed->time) -
                         std::chrono::seconds(std::llround(3600.0 * static_cast<double>(handed->time_zone)));
        EXPECT_EQ(utc_text(utc), row.at("utc"));
    }
}

TEST(SharedCases, WeatherFiles) {
    const auto rows = read_table("weather_files.tsv");
    ASSERT_FALSE(rows.empty());
    for (const table_row& row : rows) {
        SCOPED_TRACE("weather_files.tsv line " + row.at("line") + ": " + row.at("name"));
        std::string why;
        const int year = std::atoi(row.at("year").c_str());
        // The file's text sits escaped in a single field, because a real tab or line break would
        // split the row. The name given here is the one each message must begin with.
        const auto data = products::parse_weather(unescape(row.at("text")), "w.csv", why, {year, true});
        if (row.at("hours") == "refused") {
            EXPECT_FALSE(data);
            EXPECT_NE(why.find(row.at("problems")), std::string::npos) << why;
            continue;
        }
        ASSERT_TRUE(data) << why;
        EXPECT_EQ(data->hours.size(), static_cast<std::size_t>(std::atoi(row.at("hours").c_str())));
        // Problems come first, then what was left out, so the table must list its pieces in that
        // order even where the line numbers run otherwise.
        std::vector<products::weather_problem> all = data->problems;
        all.insert(all.end(), data->left_out.begin(), data->left_out.end());
        const std::vector<std::string> wanted = pieces(row.at("problems"));
        // Fatal, because the loop below indexes `all` by the positions in `wanted`.
        ASSERT_EQ(all.size(), wanted.size());
        for (std::size_t k = 0; k < wanted.size(); ++k) {
            // A piece reads "line:words" and is cut at its first colon, so the words may hold
            // colons themselves.
            const std::string line = wanted[k].substr(0, wanted[k].find(':'));
            const std::string piece = wanted[k].substr(wanted[k].find(':') + 1);
            EXPECT_EQ(std::to_string(all[k].line), line) << all[k].message;
            EXPECT_EQ(all[k].message.rfind("w.csv:" + line + ": ", 0), 0u) << all[k].message;
            EXPECT_NE(all[k].message.find(piece), std::string::npos) << all[k].message;
        }
    }
}

TEST(SharedCases, MessagesOfRejectedInputs) {
    const auto rows = read_table("messages.tsv");
    ASSERT_FALSE(rows.empty());
    for (const table_row& row : rows) {
        SCOPED_TRACE("messages.tsv line " + row.at("line"));
        // The one value given; the model judges the others at accepted values.
        products::quoted_inputs values;
        // Every bit set means no input was given; the bit of the row's field is cleared below.
        values.not_given = ~0u;
        values.model.units = MARLUX_UNITS_ENERGY;
        values.model.water_vapour = 1.4f;
        values.model.asymmetry = 0.65f;
        values.model.aerosol_depth = 0.1f;
        const std::string& field = row.at("field");
        const std::string& text = row.at("value");
        if (text != "-") {
            const float value = std::strtof(text.c_str(), nullptr);
            // Built anew for each row, since it points into this row's `values`. A field name not
            // listed makes at() throw, which fails the test.
            const std::map<std::string, std::pair<products::input_field, float*>> fields = {
                {"latitude", {products::input_field::latitude, &values.latitude}},
                {"longitude", {products::input_field::longitude, &values.longitude}},
                {"pressure", {products::input_field::pressure, &values.pressure}},
                {"temperature", {products::input_field::temperature, &values.temperature}},
                {"time_zone", {products::input_field::time_zone, &values.time_zone}},
                {"aerosol_depth", {products::input_field::aerosol_depth, &values.model.aerosol_depth}},
            };
            const auto& [which, target] = fields.at(field);
            *target = value;
            // The enumerator serves as the bit's index: one with value 2 clears the mask 4.
            values.not_given &= ~(1u << static_cast<unsigned>(which));
        }
        // Base 0 lets the table write a status in decimal or, with 0x, in hexadecimal; a leading 0
        // alone would be read as octal.
        const auto status = static_cast<int32_t>(std::strtol(row.at("status").c_str(), nullptr, 0));
        for (const auto& [who, column] :
             {std::pair{products::front_end::python, "python"}, std::pair{products::front_end::command, "command"}}) {
            // "-" in a front end's column leaves that front end unchecked for the row.
            if (row.at(column) == "-") continue;
            const std::vector<std::string> lines = row.at("library") == "kestrum"
                                                       ? products::position_status_lines(status, values, who, "time")
                                                       : products::spectral_status_lines(status, values, who, "time");
            // Guards lines[0] below. The whole line is then compared, not just a part of it as in
            // the tests above.
            ASSERT_EQ(lines.size(), 1u) << column;
            EXPECT_EQ(lines[0], row.at(column));
        }
    }
}

}  // namespace
