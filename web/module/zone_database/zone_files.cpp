#include "zone_files.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#ifdef ZONE_DATABASE_LINKS
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zone_files {

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

// The earliest and latest instants a period can hold.
const sys_seconds earliest = std::chrono::sys_days{std::chrono::year::min() / std::chrono::January / 1};
const sys_seconds latest = std::chrono::sys_days{std::chrono::year::max() / std::chrono::December / 31};

struct bytes_reader {
    const std::string& bytes;
    std::size_t pos = 0;
    bool has(std::size_t n) const { return pos + n <= bytes.size(); }
    std::int64_t big_endian(int width) {
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[pos + i]);
        pos += width;
        if (width == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return static_cast<std::int64_t>(v);
    }
};

// The counts of a block's header: UT flags, standard flags, leap seconds,
// changes, kinds, abbreviation bytes.
struct counts {
    std::int64_t ut = 0, standard = 0, leaps = 0, changes = 0, kinds = 0, characters = 0;
};

bool read_header(bytes_reader& in, char& version, counts& c) {
    if (!in.has(44) || in.bytes.compare(in.pos, 4, "TZif") != 0) return false;
    version = in.bytes[in.pos + 4];
    in.pos += 20;
    c.ut = in.big_endian(4);
    c.standard = in.big_endian(4);
    c.leaps = in.big_endian(4);
    c.changes = in.big_endian(4);
    c.kinds = in.big_endian(4);
    c.characters = in.big_endian(4);
    return c.ut >= 0 && c.standard >= 0 && c.leaps >= 0 && c.changes >= 0 && c.kinds > 0 && c.characters >= 0;
}

std::size_t block_size(const counts& c, int time_width) {
    return static_cast<std::size_t>(c.changes * (time_width + 1) + c.kinds * 6 + c.characters +
                                    c.leaps * (time_width + 4) + c.standard + c.ut);
}

}  // namespace

bool zone::read(const std::string& bytes) {
    bytes_reader in{bytes};
    char version = 0;
    counts c;
    if (!read_header(in, version, c)) return false;
    int width = 4;
    if (version >= '2') {
        // The block of 64-bit times follows the 32-bit one.
        if (!in.has(block_size(c, 4))) return false;
        in.pos += block_size(c, 4);
        if (!read_header(in, version, c)) return false;
        width = 8;
    }
    if (!in.has(block_size(c, width))) return false;
    std::vector<std::int64_t> times(static_cast<std::size_t>(c.changes));
    for (std::int64_t& t : times) t = in.big_endian(width);
    std::vector<std::size_t> indices(static_cast<std::size_t>(c.changes));
    for (std::size_t& k : indices) {
        k = static_cast<unsigned char>(bytes[in.pos++]);
        if (k >= static_cast<std::size_t>(c.kinds)) return false;
    }
    struct raw_kind {
        std::int64_t offset;
        bool saving;
        std::size_t abbreviation;
    };
    std::vector<raw_kind> raw(static_cast<std::size_t>(c.kinds));
    for (raw_kind& k : raw) {
        k.offset = in.big_endian(4);
        k.saving = bytes[in.pos++] != 0;
        k.abbreviation = static_cast<unsigned char>(bytes[in.pos++]);
    }
    const std::string characters = bytes.substr(in.pos, static_cast<std::size_t>(c.characters));
    kinds_.clear();
    for (const raw_kind& k : raw) {
        const std::size_t start = k.abbreviation < characters.size() ? k.abbreviation : characters.size();
        kinds_.push_back({seconds{k.offset}, k.saving, characters.substr(start, characters.find('\0', start) - start)});
    }
    // Before the first change, the first kind without saving (else the
    // first kind); then each change, where it changes what the clock shows.
    std::size_t first = 0;
    while (first < kinds_.size() && kinds_[first].saving) ++first;
    if (first == kinds_.size()) first = 0;
    changes_.assign(1, change{earliest, first});
    for (std::size_t i = 0; i < times.size(); ++i) {
        const kind& now = kinds_[changes_.back().kind];
        const kind& next = kinds_[indices[i]];
        if (now.offset == next.offset && now.saving == next.saving && now.abbreviation == next.abbreviation) continue;
        changes_.push_back({sys_seconds{seconds{times[i]}}, indices[i]});
    }
    return true;
}

period zone::at(sys_seconds utc) const {
    // The last change at or before `utc`.
    std::size_t lo = 0, hi = changes_.size();
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (changes_[mid].at <= utc) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const kind& k = kinds_[changes_[lo].kind];
    return {changes_[lo].at, lo + 1 < changes_.size() ? changes_[lo + 1].at : latest, k.offset, k.saving,
            k.abbreviation};
}

std::string database_directory() {
    const char* directory = std::getenv("TZDIR");
    return directory != nullptr && *directory != '\0' ? directory : "/usr/share/zoneinfo";
}

#ifdef ZONE_DATABASE_LINKS
namespace {

// The names that are links to another zone's file (the module's copy of the
// database holds each file once): made as links in its file system before
// the first name is looked up.
struct zone_link {
    const char* name;
    const char* target;  // relative to the link's folder, as the database has it
};
constexpr zone_link zone_links[] = {
#include ZONE_DATABASE_LINKS
};

void make_links() {
    static const bool made = [] {
        for (const zone_link& link : zone_links) {
            const std::string path = database_directory() + "/" + link.name;
            for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
                ::mkdir(path.substr(0, slash).c_str(), 0755);
            }
            ::symlink(link.target, path.c_str());
        }
        return true;
    }();
    (void)made;
}

}  // namespace
#endif

const zone* find_zone(const std::string& name) {
#ifdef ZONE_DATABASE_LINKS
    make_links();
#endif
    // A name is a path below the directory, with no empty, "." or ".."
    // part, outside the copies of the database with other conventions
    // (right/, posix/) and not one of the files that are no zone of their
    // own.
    if (name.empty() || name.front() == '/' || name.back() == '/') return nullptr;
    if (name == "Factory" || name == "posixrules") return nullptr;
    std::istringstream parts(name);
    bool top = true;
    for (std::string part; std::getline(parts, part, '/'); top = false) {
        if (part.empty() || part == "." || part == "..") return nullptr;
        if (top && (part == "right" || part == "posix")) return nullptr;
    }
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<zone>> known;
    std::lock_guard<std::mutex> lock(guard);
    const auto found = known.find(name);
    if (found != known.end()) return found->second.get();
    std::unique_ptr<zone>& kept = known[name];
    std::ifstream file(database_directory() + "/" + name, std::ios::binary);
    if (!file) return nullptr;
    std::ostringstream content;
    content << file.rdbuf();
    auto read = std::make_unique<zone>();
    if (read->read(content.str())) kept = std::move(read);
    return kept.get();
}

}  // namespace zone_files
