// dump.h - the headless dump read back as JSON, for tests.
//
//   const std::vector<Json> records = DumpRecords(Slurp("d.jsonl"));
//   EXPECT_EQ(records.back()["why"], "exit");
//   EXPECT_EQ(DumpRow(records.back(), 0), "...");   // row 1 as UTF-8
//
// One record a line; a line that is not one JSON object fails the test that
// reads it (the parser throws), so a test never passes on a torn dump.
#pragma once

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

using Json = nlohmann::json;

// One record: a line of the dump, or SnapshotJson's text.
inline Json DumpRecord(const std::string& line)
{
    Json record = Json::parse(line);
    if (!record.is_object()) throw std::runtime_error("a dump record is not an object: " + line.substr(0, 80));
    return record;
}

// Every record of a dump, in order.
inline std::vector<Json> DumpRecords(const std::string& dump)
{
    std::vector<Json> records;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) records.push_back(DumpRecord(line));
    return records;
}

// Row `index` (from 0) of a text-mode record's screen; empty where it has none.
inline std::string DumpRow(const Json& record, size_t index)
{
    if (!record.contains("rows") || index >= record["rows"].size()) return {};
    return record["rows"][index].get<std::string>();
}

// All of a record's rows, one after another with a line end each.
inline std::string DumpScreen(const Json& record)
{
    std::string text;
    if (!record.contains("rows")) return text;
    for (const Json& row : record["rows"]) text += row.get<std::string>() + "\n";
    return text;
}
