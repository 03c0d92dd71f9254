/*
 * Keeps recorded directories as rows holding a 1-based parent position (0 for none) and the end of
 * the row's name in one shared string, and rebuilds whole paths from them. Add appends rows, Name
 * and Path read them back, WithPaths expands every row and FromPaths makes rows from whole paths.
 * JoinDirectoryPaths joins names that were loaded with their own positions.
 */
#include "history/directory_paths.h"

#include <new>
#include <unordered_map>

namespace quillory {

// Returns the new row's 1-based position, which is the value a child passes as parent. A parent
// beyond the rows already there becomes 0, so a parent kept here always points at an earlier row.
uint32_t RecordedDirectories::Add(uint32_t parent, std::string_view name) {
    // Positions and name ends are 32 bits: four thousand million directories, or
    // names of 4 GiB in all, are more than memory holds anyway.
    if (rows_.size() >= UINT32_MAX - 1 || names_.size() + name.size() > UINT32_MAX) throw std::bad_alloc();
    names_.append(name.data(), name.size());
    Row row;
    row.Parent = parent <= rows_.size() ? parent : 0;
    row.NameEnd = static_cast<uint32_t>(names_.size());
    rows_.push_back(row);
    return static_cast<uint32_t>(rows_.size());
}

std::string_view RecordedDirectories::Name(size_t i) const {
    // Names lie back to back in names_, so a row's name starts where the previous row's name ends;
    // row 0 starts at 0.
    size_t start = i == 0 ? 0 : rows_[i - 1].NameEnd;
    return {names_.data() + start, rows_[i].NameEnd - start};
}

std::string RecordedDirectories::Path(size_t i) const {
    // Up to a directory kept whole, then down again. Parents always have shorter
    // paths, so the chain ends.
    std::vector<size_t> chain{i};
    while (rows_[chain.back()].Parent != 0 && chain.size() <= rows_.size()) chain.push_back(rows_[chain.back()].Parent - 1);
    // The length check caps the walk at one step per row, so rows whose parents point at each
    // other still stop. An empty name, such as the base's, adds no slash: base "", child "a" and
    // grandchild "b" join as "a/b".
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += Name(*it);
    }
    return path;
}

std::vector<RecordedDirectory> RecordedDirectories::WithPaths() const {
    std::vector<RecordedDirectory> directories;
    directories.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        directories.push_back({Path(i), rows_[i].Files, rows_[i].Size, rows_[i].Allocated});
    return directories;
}

RecordedDirectories RecordedDirectories::FromPaths(const std::vector<RecordedDirectory>& directories) {
    std::unordered_map<std::string_view, uint32_t> positions;
    positions.reserve(directories.size());
    // These are 1-based positions by whole path. For a path given twice, emplace keeps the first,
    // and children link to that one.
    for (size_t i = 0; i < directories.size(); ++i) positions.emplace(directories[i].Path, static_cast<uint32_t>(i) + 1);

    RecordedDirectories result;
    for (const RecordedDirectory& directory : directories) {
        std::string_view path = directory.Path;
        uint32_t parent = 0;
        std::string_view name = path;
        size_t slash = path.rfind('/');
        std::string_view parentPath = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
        // A top-level "a" has parentPath "" and links to the base when the base is listed. A path
        // whose parent is not listed, or that starts with '/', keeps its whole text as its name
        // and has no parent.
        if (!path.empty() && slash != 0) {
            if (auto found = positions.find(parentPath); found != positions.end()) {
                parent = found->second;
                name = slash == std::string_view::npos ? path : path.substr(slash + 1);
            }
        }
        // Add keeps a parent only once it is there; one given later is set after.
        size_t at = result.Add(0, name) - 1;
        result.rows_[at] = {parent, result.rows_[at].NameEnd, directory.Files, directory.Size, directory.Allocated};
    }
    return result;
}

bool JoinDirectoryPaths(const std::vector<LoadedDirectoryName>& names, std::vector<std::string>& paths) {
    std::unordered_map<int64_t, size_t> index;
    index.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) index.emplace(names[i].Position, i);

    enum class State : char { Open, Walking, Done };
    std::vector<State> state(names.size(), State::Open);
    paths.assign(names.size(), {});
    std::vector<size_t> chain;
    // A walk stops at the first name already Done, so each name is walked and joined once.
    for (size_t start = 0; start < names.size(); ++start) {
        // Walk up to a joined or top directory, then join on the way down.
        for (size_t at = start; state[at] == State::Open;) {
            state[at] = State::Walking;
            chain.push_back(at);
            if (!names[at].Parent) break;
            auto parent = index.find(*names[at].Parent);
            // A name still Walking means the chain came back to itself, as with a name that is its
            // own parent. In that case paths is left partly filled.
            if (parent == index.end() || state[parent->second] == State::Walking) return false;
            at = parent->second;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const LoadedDirectoryName& name = names[*it];
            const std::string* parentPath = name.Parent ? &paths[index.at(*name.Parent)] : nullptr;
            std::string& path = paths[*it];
            // A parent with an empty path, such as the base, adds no slash, so its children's
            // paths start with their own name.
            if (parentPath && !parentPath->empty()) {
                path.reserve(parentPath->size() + 1 + name.Name.size());
                path.append(*parentPath).append(1, '/');
            }
            path.append(name.Name);
            state[*it] = State::Done;
        }
        chain.clear();
    }
    return true;
}

}  // namespace quillory
