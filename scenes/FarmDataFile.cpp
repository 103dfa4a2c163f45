/*
 * Loads a JSON file and hands out its values through checked readers. DataFile parses the whole
 * text once, root() points at the top of the tree, and each index step returns a new entry with a
 * longer path. The typed readers check the node's kind and range, and failures go through Fail,
 * which throws with that path. An entry holds only a pointer into the tree, so its DataFile must
 * outlive it.
 */
#include "scenes/FarmDataFile.h"

#include "platform/engine/Debug.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdlib>
#include <fstream>

namespace farm {

std::string DataFolder() {
    // A variable that is set but empty counts as unset. The last fallback, "data", is relative to
    // the working directory.
    if (const char* dir = std::getenv("TF_DATA_DIR"); dir && *dir) return dir;
#ifdef TF_DATA_DIR
    return TF_DATA_DIR;
#else
    return "data";
#endif
}

DataFile::DataFile(const std::string& name) : shown_("data/" + name) { Read(DataFolder() + "/" + name); }

// Reads from any path, while messages show only shownName.
DataFile::DataFile(const std::string& shownName, const std::string& fullPath) : shown_(shownName) { Read(fullPath); }

// Both constructors set shown_ before calling this, because the errors name it.
void DataFile::Read(const std::string& fullPath) {
    std::ifstream in(fullPath);
    if (!in) throw DataError(shown_ + ": cannot be read");
    try {
        json_ = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        // The library's message says where: "... at line 3, column 7: ...".
        std::string what = e.what();
        auto at = what.find("at line");
        // It also quotes what it last read, which may be any bytes of the file.
        throw DataError(shown_ + ": not valid JSON " +
                        engine::Debug::Echo(at == std::string::npos ? what : what.substr(at), 200));
    }
}

DataEntry DataEntry::operator[](const std::string& key) const {
    const std::string path = path_.empty() ? key : path_ + "." + key;
    if (!node_->is_object()) Fail("expected an object");
    auto it = node_->find(key);
    // A temporary entry with the longer path makes the message name the missing key and not its
    // parent. Fail throws, so the end iterator is never dereferenced below.
    if (it == node_->end()) DataEntry(file_, path, node_).Fail("missing");
    return DataEntry(file_, path, &*it);
}

// Indexes count from 0 and join the path without a dot: entry 2 of fields is "fields[2]", and its
// key size is "fields[2].size".
DataEntry DataEntry::operator[](size_t index) const {
    if (!node_->is_array()) Fail("expected a list");
    const std::string path = path_ + "[" + std::to_string(index) + "]";
    if (index >= node_->size()) DataEntry(file_, path, node_).Fail("missing");
    return DataEntry(file_, path, &(*node_)[index]);
}

// Gives false for a node that is not an object, where operator[] would throw.
bool DataEntry::Has(const std::string& key) const { return node_->is_object() && node_->contains(key); }

size_t DataEntry::size() const {
    Expect(node_->is_array(), "expected a list");
    // operator[] does not apply this limit, so a loop gets it by taking its bound from size(). The
    // number in the message must be kept equal to kMaxEntries.
    Expect(node_->size() <= kMaxEntries, "expected at most 1000 entries");
    return node_->size();
}

std::vector<std::string> DataEntry::Keys() const {
    Expect(node_->is_object(), "expected an object");
    std::vector<std::string> out;
    for (auto it = node_->begin(); it != node_->end(); ++it) out.push_back(it.key());
    return out;
}

float DataEntry::Number() const {
    Expect(node_->is_number(), "expected a number");
    // Finite as the float it is kept in: 1e39 is a finite double and an infinite float.
    const double v = node_->get<double>();
    Expect(std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()),
           "expected a finite number");
    // The limit is inclusive: 1000000 passes and 1000001 fails.
    Expect(std::fabs(v) <= kMaxMagnitude, "expected a number from -1000000 to 1000000");
    const auto f = static_cast<float>(v);
    Expect(std::isfinite(f), "expected a finite number");
    return f;
}

int DataEntry::Int() const {
    // The parser keeps 3.0 as a floating number, so it is refused here while 3 passes.
    Expect(node_->is_number_integer(), "expected a whole number");
    // A number above the signed range is kept unsigned by the parser: read as signed it wraps.
    if (node_->is_number_unsigned()) {
        const auto u = node_->get<std::uint64_t>();
        // Tested before the cast, so 3000000000 fails here, while 2000000 fits an int and fails
        // the next check.
        Expect(u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()), "expected a whole number in range");
        Expect(static_cast<double>(u) <= kMaxMagnitude, "expected a whole number from -1000000 to 1000000");
        return static_cast<int>(u);
    }
    // The parser stores whole numbers without a minus sign as unsigned, so parsed values that get
    // here are negative.
    const auto v = node_->get<std::int64_t>();
    Expect(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(),
           "expected a whole number in range");
    Expect(std::fabs(static_cast<double>(v)) <= kMaxMagnitude, "expected a whole number from -1000000 to 1000000");
    return static_cast<int>(v);
}

float DataEntry::Float() const { return Number(); }

bool DataEntry::Bool() const {
    Expect(node_->is_boolean(), "expected true or false");
    return node_->get<bool>();
}

std::string DataEntry::Text() const {
    Expect(node_->is_string(), "expected a text");
    return node_->get<std::string>();
}

engine::Vector2 DataEntry::Vec2() const {
    Expect(node_->is_array() && node_->size() == 2, "expected 2 numbers");
    // Each part is read through its own entry, so a bad second number is reported with "[1]" on
    // the path.
    return {(*this)[0].Number(), (*this)[1].Number()};
}

engine::Vector3 DataEntry::Vec3() const {
    Expect(node_->is_array() && node_->size() == 3, "expected 3 numbers");
    return {(*this)[0].Number(), (*this)[1].Number(), (*this)[2].Number()};
}

engine::Color DataEntry::Colour() const {
    engine::Color c;
    if (!engine::Color::FromHex(Text(), c)) Fail("expected a colour \"#RRGGBB\"");
    return c;
}

std::vector<int> DataEntry::Ints(size_t count) const {
    // The count must match exactly. The temporary string lives until Expect returns, so its
    // c_str() stays valid for the message.
    Expect(node_->is_array() && node_->size() == count,
           ("expected " + std::to_string(count) + " whole numbers").c_str());
    std::vector<int> out;
    for (size_t i = 0; i < count; ++i) out.push_back((*this)[i].Int());
    return out;
}

float DataEntry::FloatAbove0() const {
    const float v = Float();
    Expect(v > 0, "expected a number above 0");
    return v;
}

engine::Vector2 DataEntry::Vec2Above0() const {
    const engine::Vector2 v = Vec2();
    Expect(v.x > 0 && v.y > 0, "expected 2 numbers above 0");
    return v;
}

void DataEntry::Fail(const std::string& what) const {
    // The root entry has an empty path, which is shown as "top level".
    throw DataError(file_ + ": " + (path_.empty() ? std::string("top level") : path_) + ": " + what);
}

} // namespace farm
