#include "history/directory_paths.h"

#include <unordered_map>

namespace quillory {

std::vector<StoredDirectoryName> SplitDirectoryPaths(const std::vector<RecordedDirectory>& directories) {
    std::unordered_map<std::string_view, int64_t> positions;
    positions.reserve(directories.size());
    for (size_t i = 0; i < directories.size(); ++i) positions.emplace(directories[i].Path, static_cast<int64_t>(i) + 1);

    std::vector<StoredDirectoryName> stored;
    stored.reserve(directories.size());
    for (const RecordedDirectory& directory : directories) {
        std::string_view path = directory.Path;
        StoredDirectoryName name{std::nullopt, path};
        // The base itself is "", a directory just below it has no "/", and a path with
        // a leading "/" keeps it whole, so that joining gives back the same bytes.
        size_t slash = path.rfind('/');
        std::string_view parent = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
        if (!path.empty() && slash != 0) {
            if (auto found = positions.find(parent); found != positions.end()) {
                name.Parent = found->second;
                name.Name = slash == std::string_view::npos ? path : path.substr(slash + 1);
            }
        }
        stored.push_back(name);
    }
    return stored;
}

bool JoinDirectoryPaths(const std::vector<LoadedDirectoryName>& names, std::vector<std::string>& paths) {
    std::unordered_map<int64_t, size_t> index;
    index.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) index.emplace(names[i].Position, i);

    enum class State : char { Open, Walking, Done };
    std::vector<State> state(names.size(), State::Open);
    paths.assign(names.size(), {});
    std::vector<size_t> chain;
    for (size_t start = 0; start < names.size(); ++start) {
        // Walk up to a joined or top directory, then join on the way down.
        for (size_t at = start; state[at] == State::Open;) {
            state[at] = State::Walking;
            chain.push_back(at);
            if (!names[at].Parent) break;
            auto parent = index.find(*names[at].Parent);
            if (parent == index.end() || state[parent->second] == State::Walking) return false;
            at = parent->second;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const LoadedDirectoryName& name = names[*it];
            const std::string* parentPath = name.Parent ? &paths[index.at(*name.Parent)] : nullptr;
            std::string& path = paths[*it];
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
