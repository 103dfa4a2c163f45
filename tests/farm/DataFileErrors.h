#pragma once
// Bad designer data, one harness for every data file: each case sets one entry of the shipped file
// to a bad value (or removes it when the value is null), and the loader must refuse it with a
// message that starts by naming the file and the entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "scenes/FarmDataFile.h"

namespace farm::testing {

struct DataFileCase {
    const char* pointer;   // JSON pointer of the entry
    nlohmann::json value;  // null: the entry is removed
    const char* message;   // how the error starts ("(no error)": the file loads)
};

// The shipped data/<file>.
inline nlohmann::json ShippedData(const std::string& file) {
    std::ifstream in(std::string(TF_SOURCE_DIR) + "/data/" + file);
    return nlohmann::json::parse(in);
}

// What `load` says of `text` given as data/<file>: the error, or "(no error)".
template <class Load>
std::string DataErrorOf(const std::string& file, const std::string& text, Load load) {
    namespace fs = std::filesystem;
    const fs::path p = fs::temp_directory_path() / ("tf_data_" + std::to_string(::getpid()) + "_" + file);
    std::ofstream(p) << text;
    std::string error = "(no error)";
    try {
        load(DataFile("data/" + file, p.string()));
    } catch (const DataError& e) {
        error = e.what();
    }
    fs::remove(p);
    return error;
}

inline nlohmann::json WithCase(nlohmann::json data, const DataFileCase& c) {
    const nlohmann::json::json_pointer at(c.pointer);
    if (c.value.is_null()) {
        nlohmann::json& parent = data[at.parent_pointer()];
        if (parent.is_array()) parent.erase(std::stoul(at.back()));
        else parent.erase(at.back());
    } else {
        data[at] = c.value;
    }
    return data;
}

// Every case's error starts with its message, and the shipped file itself loads.
template <class Load>
void ExpectEachBadEntryNamed(const std::string& file, std::initializer_list<DataFileCase> cases, Load load) {
    const nlohmann::json shipped = ShippedData(file);
    for (const DataFileCase& c : cases) {
        const std::string error = DataErrorOf(file, WithCase(shipped, c).dump(), load);
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.pointer << ": " << error;
    }
    EXPECT_EQ(DataErrorOf(file, shipped.dump(), load), "(no error)");
}

} // namespace farm::testing
