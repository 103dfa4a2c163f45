#pragma once
// Reading designer data: every missing or wrong-typed entry is a DataError whose message names the
// file and the entry ("data/farm.json: fields[2].size: expected 2 numbers").
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace farm {

class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder the game's data files live in (TF_DATA_DIR in the environment wins).
std::string DataFolder();

// One entry of a loaded file, with the path that leads to it.
class DataEntry {
public:
    // No designer list is longer and no designer number larger: a bigger one is a mistake that would
    // only exhaust memory while the scene is built (a field a billion metres wide, a list of 10^4).
    static constexpr size_t kMaxEntries = 1000;
    static constexpr double kMaxMagnitude = 1e6;

    DataEntry(std::string file, std::string path, const nlohmann::json* node)
        : file_(std::move(file)), path_(std::move(path)), node_(node) {}

    DataEntry operator[](const std::string& key) const;
    DataEntry operator[](size_t index) const;
    bool Has(const std::string& key) const;
    size_t size() const; // of an array, at most kMaxEntries
    std::vector<std::string> Keys() const; // of an object, in file order

    int Int() const;
    float Float() const;
    bool Bool() const;
    std::string Text() const;
    engine::Vector2 Vec2() const;
    engine::Vector3 Vec3() const;
    engine::Color Colour() const;
    std::vector<int> Ints(size_t count) const;
    float FloatAbove0() const;           // else "expected a number above 0"
    engine::Vector2 Vec2Above0() const;  // else "expected 2 numbers above 0"

    [[noreturn]] void Fail(const std::string& what) const;
    const std::string& path() const { return path_; }

private:
    void Expect(bool ok, const char* what) const {
        if (!ok) Fail(what);
    }
    float Number() const;

    std::string file_;
    std::string path_;
    const nlohmann::json* node_;
};

class DataFile {
public:
    // `name` is shown in messages as data/<name>; the file is read from DataFolder().
    explicit DataFile(const std::string& name);
    DataFile(const std::string& shownName, const std::string& fullPath);
    DataEntry root() const { return DataEntry(shown_, "", &json_); }

private:
    void Read(const std::string& fullPath);
    std::string shown_;
    nlohmann::json json_;
};

} // namespace farm
