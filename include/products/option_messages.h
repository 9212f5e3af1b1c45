// What the front ends say about a value they refuse before the libraries see
// it: a number that cannot be read, a time zone that is neither hours nor a
// zone's name or lies beyond any zone on Earth, an elevation outside the
// standard atmosphere's range, an ozone column or a ground reflectance that
// cannot be read. The words are the commands'; every front end that reads
// such text gives the same.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace products {

// "--pressure: 'abc' is not a number (decimal notation, finite and within
// the range of a float)"
std::string not_a_number_message(const std::string& what, const std::string& text);

// For a package handed numbers, not text: "angstrom=nan: NaN and infinity
// have no meaning here; give a finite number", for an input that no library
// checks and where they mean nothing (the Angstrom exponent, the ozone
// column, the ground reflectance).
std::string not_finite_message(const std::string& argument, double value);

// "--time-zone: 'Mars/Olympus' is neither hours east of Greenwich ... nor a
// time-zone name ..."
std::string time_zone_text_message(const std::string& text);

// For a package given a zone's name: "time_zone: 'Mars/Olympus' is not a
// time-zone name of the database (such as Europe/Zurich or America/New_York);
// give hours east of Greenwich as a number", `argument` naming the input.
std::string unknown_zone_message(const std::string& argument, const std::string& name);

// "time zone (--time-zone) 15 is outside the accepted range -14..14 hours",
// quoting the text as given.
std::string time_zone_range_message(const std::string& text);

// "elevation (--elevation) 12000 is outside the accepted range -500..11000 m"
std::string elevation_range_message(float elevation);

// "--ozone takes a column in atm-cm (0 or more, such as 0.32) or the word
// 'estimate', not 'x'"
std::string ozone_text_message(const std::string& text);

// Reads a decimal number as the front end does; false for any other text.
using decimal_reader = bool (*)(const std::string& text, float& value);

// Reads the ground reflectance given as items of a comma-separated list: one
// value 0..1 for all wavelengths (put at the wavelengths of the model's own
// table), or six wavelength=value pairs in ascending wavelength, into the
// export's twelve values. No items leave `ground` as it is (the model's
// built-in table when it holds -1 first). False with `why` ("--reflectance:
// ...; give one value ...").
bool read_reflectance(const std::vector<std::string>& items, decimal_reader read_decimal,
                      std::array<float, 12>& ground, std::string& why);

}  // namespace products
