// Reads the text that the test record-file library writes at close: the
// record tree with its attributes, then each data set's streams with their
// headers and values.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace korva::test {

// Parses the dump line by line in the constructor and keeps it in maps that the query methods
// search. Each line starts with a tag and a path, and the rest depends on the tag. Lines depend on
// those before them: a stream belongs to the latest dataset line, and header and values lines to
// the latest stream, so the order in the file matters. A file that cannot be opened leaves ok
// false and everything else empty.
struct RecordDump {
  struct Stream {
    std::string path;
    std::map<std::string, std::string> header;
    std::vector<double> values;
  };
  std::vector<std::string> records;                            // paths in file order
  std::map<std::string, std::string> kind;                     // path -> record | trace
  std::map<std::string, std::map<std::string, std::string>> attrs;
  std::map<int, std::vector<Stream>> datasets;                 // id -> streams in order
  std::vector<int> dataset_order;
  bool ok = false;

  explicit RecordDump(const std::string& file) {
    std::ifstream in(file);
    if (!in) return;
    ok = true;
    std::string line;
    int ds = -1;
    while (std::getline(in, line)) {
      std::istringstream ls(line);
      std::string tag, path;
      ls >> tag >> path;
      std::string rest;
      std::getline(ls, rest);
      // Only the one separating blank is removed; further blanks belong to the value.
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      if (tag == "record") {
        records.push_back(path);
        kind[path] = rest;
      } else if (tag == "attr" || tag == "header") {
        // Split at the first '=', so a value may contain more of them: "a=b=c" gives key a and
        // value b=c. Without any '=' the whole rest is the key and the value is empty.
        const auto eq = rest.find('=');
        const std::string k = rest.substr(0, eq), v = eq == std::string::npos ? "" : rest.substr(eq + 1);
        if (tag == "attr")
          attrs[path][k] = v;
        else
          datasets[ds].back().header[k] = v;
      } else if (tag == "dataset") {
        ds = std::stoi(path);
        dataset_order.push_back(ds);
        // The bare index creates the entry, so a data set without streams still shows up in the
        // map.
        datasets[ds];
      } else if (tag == "stream") {
        datasets[ds].push_back(Stream{path, {}, {}});
      } else if (tag == "values") {
        std::istringstream vs(rest);
        int n = 0;
        // The leading count is read off so that it does not end up among the values: "3 1 2 4"
        // stores 1, 2 and 4.
        vs >> n;
        double v;
        while (vs >> v) datasets[ds].back().values.push_back(v);
      }
    }
  }

  // Gives the first stream with this path, or null. The pointer leads into this object and must
  // not outlive it.
  const Stream* stream(int ds, const std::string& path) const {
    auto it = datasets.find(ds);
    if (it == datasets.end()) return nullptr;
    for (const Stream& s : it->second)
      if (s.path == path) return &s;
    return nullptr;
  }
  // An empty result can mean either a missing stream or one without values; stream() tells them
  // apart.
  std::vector<double> values(int ds, const std::string& path) const {
    const Stream* s = stream(ds, path);
    return s != nullptr ? s->values : std::vector<double>{};
  }
  std::string attr(const std::string& path, const std::string& key) const {
    auto it = attrs.find(path);
    if (it == attrs.end()) return "<none>";
    auto k = it->second.find(key);
    return k == it->second.end() ? "<none>" : k->second;
  }
  // Only record lines fill kind, so a path known just from attr lines does not count.
  bool has(const std::string& path) const { return kind.count(path) != 0; }
};

}  // namespace korva::test
