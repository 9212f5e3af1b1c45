// The weather reader on small files written here: an EPW with its header
// and a few hours (missing-value codes among them), the plain CSV, and
// broken lines that must name their line and field.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "products/weather_file.h"

namespace {

// One EPW hour: the date, then 30 fields with the quantities read at their
// places (7 temperature, 10 pressure, 29 water, 30 aerosol depth, 33 albedo).
std::string epw_hour(int year, int month, int day, int hour, const std::string& temperature,
                     const std::string& pressure, const std::string& water, const std::string& aod,
                     const std::string& albedo) {
    // Year, month, day, hour, the minute 60 and the flag string are fields 1 to 6, counted from 1,
    // which is why the loop starts at 7.
    std::string line = std::to_string(year) + "," + std::to_string(month) + "," + std::to_string(day) + "," +
                       std::to_string(hour) + ",60,A7A7A7A7*0?9?9?9?9?9?9?9A7A7A7A7A7A7*0E8*0*0";
    for (int field = 7; field <= 35; ++field) {
        // The comma goes before each value, so the line ends on field 35 without a trailing
        // separator. Fields not passed in are written as 0, a real reading and not a missing code;
        // the irradiance test relies on that for fields 14 to 16.
        line += ',';
        if (field == 7) line += temperature;
        else if (field == 10) line += pressure;
        else if (field == 29) line += water;
        else if (field == 30) line += aod;
        else if (field == 33) line += albedo;
        else line += "0";
    }
    return line + "\n";
}

const std::string epw_header =
    "LOCATION,Testville,Region,Country,Made here,000001,-33.95,18.60,2.0,42.0\n"
    "DESIGN CONDITIONS,0\n"
    "TYPICAL/EXTREME PERIODS,0\n"
    "GROUND TEMPERATURES,0\n"
    "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\n"
    "COMMENTS 1,written by the test\n"
    "COMMENTS 2,\n"
    "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n";

// Three hours exercise three paths: ordinary values, the missing code of each quantity, and an
// albedo of 1.5 that is dropped while the rest of its hour is kept.
TEST(WeatherFile, ReadsTheSiteAndTheHoursOfAnEpwFile) {
    const std::string text = epw_header + epw_hour(2001, 1, 15, 13, "24.5", "101100", "21", "0.123", "0.18") +
                             epw_hour(1999, 2, 29, 24, "99.9", "999999", "999", "0.999", "999") +
                             epw_hour(2005, 12, 31, 1, "-3.0", "85000", "5", ".05", "1.5");
    std::string why;
    const auto data = products::parse_weather(text, "t.epw", why);
    ASSERT_TRUE(data) << why;
    EXPECT_TRUE(data->site.given);
    // Joined from the second to fourth LOCATION fields; the source and station number after them
    // are left out.
    EXPECT_EQ(data->site.place, "Testville, Region, Country");
    EXPECT_EQ(data->site.latitude, -33.95);
    EXPECT_EQ(data->site.longitude, 18.60);
    EXPECT_EQ(data->site.time_zone, 2.0);
    EXPECT_EQ(data->site.elevation, 42.0);
    ASSERT_EQ(data->hours.size(), 3u);
    EXPECT_TRUE(data->problems.empty());
    const auto& first = data->hours[0];
    EXPECT_EQ(first.line, 9);
    EXPECT_EQ(first.year, 2001);
    EXPECT_EQ(first.hour, 13);
    EXPECT_EQ(first.temperature, 24.5);
    EXPECT_EQ(first.pressure, 1011.0);  // Pa to mbar
    // Exact equality holds because 21 / 10 rounds to the same double as the literal 2.1.
    EXPECT_EQ(first.water, 2.1);        // mm to cm
    EXPECT_EQ(first.aerosol_depth, 0.123);
    EXPECT_EQ(first.albedo, 0.18);
    // Every missing-value code reads as missing; Feb 29 of any year is kept
    // (the caller decides which calendar it follows).
    const auto& second = data->hours[1];
    EXPECT_EQ(second.month, 2);
    EXPECT_EQ(second.day, 29);
    for (double value : {second.temperature, second.pressure, second.water, second.aerosol_depth, second.albedo}) {
        EXPECT_TRUE(std::isnan(value));
    }
    // An albedo outside 0..1 is left out as well.
    EXPECT_TRUE(std::isnan(data->hours[2].albedo));
    // A number without a digit before its point, ".05", is accepted.
    EXPECT_EQ(data->hours[2].aerosol_depth, 0.05);
}

TEST(WeatherFile, BadLinesNameTheirLineAndFieldAndTheOthersGoOn) {
    std::string truncated = epw_hour(2001, 3, 1, 2, "10", "100000", "10", "0.1", "0.2");
    // The first run of twelve zero fields starts right after the pressure, since fields 8 and 9
    // are followed by 100000. The cut therefore keeps fields 1 to 10 and makes 11 the first
    // missing one. It also removes the line feed, which is put back when the text is joined.
    truncated = truncated.substr(0, truncated.find(",0,0,0,0,0,0,0,0,0,0,0,0"));  // cut inside
    const std::string text = epw_header + epw_hour(2001, 3, 1, 1, "10", "100000", "10", "0.1", "0.2") +
                             truncated + "\n" + epw_hour(2001, 3, 1, 3, "10", "1e5x", "10", "0.1", "0.2") +
                             epw_hour(2001, 3, 1, 25, "10", "100000", "10", "0.1", "0.2") +
                             epw_hour(2001, 4, 31, 5, "10", "100000", "10", "0.1", "0.2") +
                             epw_hour(2001, 3, 1, 6, "10", "100000", "10", "0.1", "0.2");
    std::string why;
    const auto data = products::parse_weather(text, "t.epw", why);
    ASSERT_TRUE(data) << why;
    ASSERT_EQ(data->hours.size(), 2u);
    EXPECT_EQ(data->hours[1].hour, 6);
    // Must hold before the loop below, which indexes four problems.
    ASSERT_EQ(data->problems.size(), 4u);
    const char* expected[] = {
        "t.epw:10: the line ends after",
        "t.epw:11: field 10 (station pressure) '1e5x' is not a number",
        "t.epw:12: field 4 (hour) '25' is not a hour (1..24)",
        "t.epw:13: field 3 (day) '31': month 4 has no such day",
    };
    // rfind from position 0 matches only at the start, so this checks the prefix and leaves the
    // rest of the wording free.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(data->problems[k].message.rfind(expected[k], 0), 0u) << data->problems[k].message;
    EXPECT_NE(data->problems[0].message.find("(field 11 is missing)"), std::string::npos) << data->problems[0].message;

    // A file cut inside its header, or with a bad site, is refused whole.
    EXPECT_FALSE(products::parse_weather(epw_header.substr(0, 90), "h.epw", why));
    // Ninety characters take in the whole LOCATION line and "DESIGN CONDITIONS" of the second, so
    // the site is complete but the header is not.
    EXPECT_NE(why.find("inside its header"), std::string::npos) << why;
    EXPECT_FALSE(products::parse_weather("LOCATION,A,B,C,D,1,95.0,18.6,2.0,42\n", "s.epw", why));
    // This text also lacks the other header lines, yet the bad latitude is what gets reported.
    // Full equality further shows that the earlier message in why was replaced, not added to.
    EXPECT_EQ(why, "s.epw:1: LOCATION field 7 (latitude) '95.0' is not a latitude");
}

// Column names match whatever their case, and pressure may come before temperature. Empty cells
// read as missing and keep their hour, while an unknown column or an absent required one refuses
// the whole file.
TEST(WeatherFile, PlainCsvNamesItsColumns) {
    const std::string text =
        "Year,Month,Day,Hour,Pressure,Temperature,Water,Aerosol_Depth,Albedo\n"
        "2026,6,21,13,1005.5,28,1.8,0.07,0.25\n"
        "2026,6,21,14,,,,,\n";
    std::string why;
    const auto data = products::parse_weather(text, "w.csv", why);
    ASSERT_TRUE(data) << why;
    EXPECT_FALSE(data->site.given);
    ASSERT_EQ(data->hours.size(), 2u);
    EXPECT_EQ(data->hours[0].pressure, 1005.5);  // mbar as written
    EXPECT_EQ(data->hours[0].water, 1.8);        // cm as written
    EXPECT_EQ(data->hours[0].aerosol_depth, 0.07);
    EXPECT_TRUE(std::isnan(data->hours[1].pressure));
    EXPECT_FALSE(products::parse_weather("year,month,day,hour,wind\n", "w.csv", why));
    EXPECT_NE(why.find("column 'wind'"), std::string::npos);
    EXPECT_FALSE(products::parse_weather("year,month,day\n", "w.csv", why));
    EXPECT_NE(why.find("no column 'hour'"), std::string::npos);
}

// Hour 1 covers 0:00 to 1:00, so its middle is 0:30. Hour 24 has its middle at 23:30 of the same
// day and must not roll over to the next. The year comes from the argument; the hour's own year is
// not set here.
TEST(WeatherFile, HoursEndAtTheirLabel) {
    products::weather_hour hour;
    hour.month = 3;
    hour.day = 1;
    hour.hour = 1;
    const auto first = products::middle_of_hour(2026, hour);
    EXPECT_EQ(first.hour, 0);
    EXPECT_EQ(first.minute, 30);
    hour.hour = 24;
    const auto last = products::middle_of_hour(2026, hour);
    EXPECT_EQ(last.day, 1);
    EXPECT_EQ(last.hour, 23);
    EXPECT_EQ(products::days_in_month(2024, 2), 29);
    // A century year is a leap year only when 400 divides it: 2100 is not, 2000 is.
    EXPECT_EQ(products::days_in_month(2100, 2), 28);
    EXPECT_EQ(products::days_in_month(2000, 2), 29);
}

// The measured sky: EPW fields 14-16 with their missing code, the CSV's
// columns by any of their names, and the precision each value is written
// to; a value that does not read is a bad line, one out of range missing.
TEST(WeatherFile, MeasuredIrradianceAndItsPrecision) {
    std::string epw = epw_header + epw_hour(2001, 6, 21, 13, "20", "100000", "10", "0.1", "0.2");
    // Fields 14, 15, 16 of that line: 0, 0, 0; a second line with 812, 9999, 95.
    std::string second = epw_hour(2001, 6, 21, 14, "20", "100000", "10", "0.1", "0.2");
    std::vector<std::string> fields;
    // The line's final line feed ends the last field and sets from to the size, which stops the
    // loop. Without it find_first_of would return npos, and npos + 1 wraps to 0, starting the
    // split over endlessly.
    for (std::size_t from = 0, comma; from < second.size(); from = comma + 1) {
        comma = second.find_first_of(",\n", from);
        fields.push_back(second.substr(from, comma - from));
    }
    // The vector counts from 0, so index 13 is field 14.
    fields[13] = "812";
    fields[14] = "9999";
    fields[15] = "95";
    second.clear();
    // The comma is skipped only while the string is still empty, that is before the year. The line
    // feed was lost in the split and is added again in the call below.
    for (const std::string& f : fields) second += (second.empty() ? "" : ",") + f;
    std::string why;
    const auto data = products::parse_weather(epw + second + "\n", "t.epw", why);
    ASSERT_TRUE(data) << why;
    ASSERT_EQ(data->hours.size(), 2u);
    const auto& h = data->hours[1];
    EXPECT_EQ(h.global_horizontal, 812.0);
    EXPECT_TRUE(std::isnan(h.direct_normal));
    EXPECT_EQ(h.diffuse_horizontal, 95.0);
    // The resolution is half a unit of the last digit written: 812 is known to the nearest 1,
    // hence 0.5.
    EXPECT_EQ(h.global_resolution, 0.5);
    EXPECT_EQ(h.diffuse_resolution, 0.5);
    EXPECT_EQ(data->hours[0].global_horizontal, 0.0);

    // The three columns use different spellings of their names. The second row holds values out of
    // range, the third one that is not a number.
    const std::string csv =
        "year,month,day,hour,GHI,direct-normal,dhi\n"
        "2001,6,21,13,512.25,5.1e2,\n"
        "2001,6,21,14,-3,2500,80.5\n"
        "2001,6,21,15,x,500,80\n";
    const auto plain = products::parse_weather(csv, "t.csv", why);
    ASSERT_TRUE(plain) << why;
    ASSERT_EQ(plain->hours.size(), 2u);
    const auto& a = plain->hours[0];
    EXPECT_EQ(a.global_horizontal, 512.25);
    EXPECT_EQ(a.global_resolution, 0.005);
    EXPECT_EQ(a.direct_normal, 510.0);
    // In 5.1e2 the last written digit stands for tens, so half of it is 5; 512.25 above ends in
    // hundredths and gives 0.005.
    EXPECT_EQ(a.direct_resolution, 5.0);
    EXPECT_TRUE(std::isnan(a.diffuse_horizontal));
    const auto& b = plain->hours[1];
    EXPECT_TRUE(std::isnan(b.global_horizontal));  // below 0
    EXPECT_TRUE(std::isnan(b.direct_normal));      // above 2000 W/m2
    EXPECT_EQ(b.diffuse_horizontal, 80.5);
    EXPECT_EQ(b.diffuse_resolution, 0.05);
    // Only the row with 'x' is a problem and loses its hour. The -3 and 2500 are blanked without a
    // message, and that row's 80.5 survives.
    ASSERT_EQ(plain->problems.size(), 1u);
    // The message gives the column as ghi although the header wrote GHI.
    EXPECT_NE(plain->problems[0].message.find("t.csv:4: column ghi 'x' is not a number"), std::string::npos)
        << plain->problems[0].message;
}

}  // namespace

