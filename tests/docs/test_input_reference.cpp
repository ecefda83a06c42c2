// The input reference (docs/input.md) names every record key that the
// readers take: the keys the readers' sources name, and every key used by
// the examples and the regression cases.  A key counts as documented when
// it stands in backticks in a heading or in the first cell of a table row.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/text_files.hpp"
#include "support/value_ranges.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

const fs::path kRoot = ZEPHRA_SOURCE_DIR;

bool is_key(const std::string& s) {
    return s.size() == 3 && std::isupper(static_cast<unsigned char>(s[0])) &&
           (std::isupper(static_cast<unsigned char>(s[1])) ||
            std::isdigit(static_cast<unsigned char>(s[1]))) &&
           (std::isupper(static_cast<unsigned char>(s[2])) ||
            std::isdigit(static_cast<unsigned char>(s[2])));
}

// Keys in backticks within a piece of text.
void add_backticked(const std::string& text, std::set<std::string>& keys) {
    static const std::regex tick("`([^`]*)`");
    for (std::sregex_iterator it(text.begin(), text.end(), tick), end; it != end; ++it) {
        const std::string k = (*it)[1];
        if (is_key(k)) keys.insert(k);
    }
}

// Keys the reference documents: in headings, and in the first cell of
// table rows.
std::set<std::string> documented_keys(const std::vector<std::string>& lines) {
    std::set<std::string> keys;
    for (const std::string& line : lines) {
        if (line.rfind('#', 0) == 0) {
            add_backticked(line, keys);
        } else if (line.rfind('|', 0) == 0) {
            const std::size_t end = line.find('|', 1);
            add_backticked(line.substr(1, end == std::string::npos ? std::string::npos : end - 1),
                           keys);
        }
    }
    return keys;
}

// Where each key was found, for the failure message.
using KeySources = std::map<std::string, std::string>;

// The keys of the record lines of every input file under dir: the first
// three columns in capitals, comment lines left out.
void add_input_file_keys(const fs::path& dir, KeySources& keys) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const fs::path& p = entry.path();
        if (!entry.is_regular_file() || (p.extension() != ".dat" && p.extension() != ".txt"))
            continue;
        for (const std::string& line : read_lines(p)) {
            if (line.empty() || line[0] == '*' || line[0] == '!') continue;
            std::string k = line.substr(0, 3);
            for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (k == "COM" || !is_key(k)) continue;
            keys.emplace(k, fs::relative(p, kRoot).string());
        }
    }
}

// Three-letter texts in the sources of the readers that are not record
// keys: the months of a reservoir forecast's period word and the transport
// keywords that SEQ refuses.
const std::set<std::string> kNotKeys = {"MAR", "APR", "MAY", "JUN", "JUL", "WU1", "WU2", "WU3"};

// The keys the readers name: every three-letter text literal of their
// sources.
void add_reader_keys(KeySources& keys) {
    std::vector<fs::path> files;
    for (const char* dir : {"src/flow_input", "src/sediment_input", "src/groundwater"})
        for (const auto& entry : fs::directory_iterator(kRoot / dir)) files.push_back(entry.path());
    for (const char* f : {"kavu/line_reader.cpp", "kavu/read_veg_data.cpp", "kavu/read_temp.cpp"})
        files.push_back(kRoot / f);

    static const std::regex literal("\"([A-Z][A-Z0-9]{2})\"");
    for (const fs::path& p : files) {
        const std::string text = read_text(p);
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
            const std::string k = (*it)[1];
            if (!kNotKeys.count(k)) keys.emplace(k, fs::relative(p, kRoot).string());
        }
    }
}

}  // namespace

TEST(InputReference, DocumentsEveryRecordKey) {
    const std::vector<std::string> doc = read_lines(kRoot / "docs" / "input.md");
    ASSERT_FALSE(doc.empty()) << "docs/input.md is missing";
    const std::set<std::string> documented = documented_keys(doc);

    KeySources used;
    add_reader_keys(used);
    add_input_file_keys(kRoot / "examples", used);
    add_input_file_keys(kRoot / "tests" / "cases", used);
    // The collection itself must have found the readers and the files.
    for (const char* k : {"XST", "YSL", "USB", "GHC", "VIV", "TMP", "D12"})
        ASSERT_TRUE(used.count(k)) << "key " << k << " not collected";

    std::string missing;
    for (const auto& [key, where] : used)
        if (!documented.count(key)) missing += "  " + key + " (found in " + where + ")\n";
    EXPECT_TRUE(missing.empty()) << "record keys missing from docs/input.md:\n" << missing;
}

TEST(InputReference, ReadmeLinksTheReference) {
    EXPECT_NE(read_text(kRoot / "README.md").find("docs/input.md"), std::string::npos);
}

namespace {

// The sections of the reference (from one heading to the next) that
// document key: the key in backticks in their heading or in the first cell
// of one of their table rows.
std::vector<std::string> sections_of(const std::vector<std::string>& lines, const std::string& key) {
    std::vector<std::string> found;
    std::string text;
    bool names_key = false;
    const std::string ticked = "`" + key + "`";
    auto close = [&] {
        if (names_key) found.push_back(text);
        text.clear();
        names_key = false;
    };
    for (const std::string& line : lines) {
        if (line.rfind('#', 0) == 0) close();
        text += line + "\n";
        if (line.rfind('#', 0) == 0 && line.find(ticked) != std::string::npos) names_key = true;
        if (line.rfind('|', 0) == 0 && line.substr(0, line.find('|', 1)).find(ticked) != std::string::npos)
            names_key = true;
    }
    close();
    return found;
}

}  // namespace

// Every range of the table of ranges stands in the reference with its
// record, as the reports write it ("0 or more", "0 to 1", 1e15 for 1e+15),
// and so does every order of a table column, every column that keeps one
// direction and every item that must not lie below another.
TEST(InputReference, ShowsTheRangeOfEveryItem) {
    const std::vector<std::string> doc = read_lines(kRoot / "docs" / "input.md");
    ASSERT_FALSE(doc.empty());
    for (const zephra::ValueRange& e : zephra::value_ranges()) {
        const std::string key(e.key);
        std::string phrase;
        if (e.one_way) {
            phrase = "in one direction";
        } else if (e.rising) {
            phrase = "not decreasing";
        } else if (e.not_below_item != 0) {
            phrase = "not below item " + std::to_string(e.not_below_item);
        } else {
            phrase = zephra::range_text(e);
            for (std::size_t k; (k = phrase.find("e+")) != std::string::npos;) phrase.erase(k + 1, 1);
        }
        const auto sections = sections_of(doc, key);
        bool shown = false;
        for (const std::string& text : sections) shown |= text.find(phrase) != std::string::npos;
        EXPECT_TRUE(shown) << key << " item " << e.item << " (" << e.what << "): \"" << phrase
                           << "\" not in " << sections.size() << " section(s) of the reference";
    }
}

