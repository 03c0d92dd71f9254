#include "history/history_command.h"

#include <algorithm>
#include <ctime>

#include "history/history_path.h"
#include "history/history_store.h"
#include "core/clock.h"

namespace quillory {

namespace {

constexpr int64_t kMaxPruneDays = 1000000;

std::optional<int64_t> ParseDays(const std::string& text) {
    if (text.empty() || text.size() > 7 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return std::nullopt;
    int64_t days = std::stoll(text);
    if (days > kMaxPruneDays) return std::nullopt;
    return days;
}

// Names from the file system reach a terminal: no control characters.
std::string Printable(const std::string& text) {
    std::string shown = text;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return shown;
}

std::string LocalTime(int64_t seconds) {
    time_t time = static_cast<time_t>(seconds);
    struct tm local {};
    char text[32];
    if (!localtime_r(&time, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return std::to_string(seconds);
    return text;
}

void WriteScans(const std::vector<ScanSummary>& scans, std::ostream& out) {
    std::vector<std::vector<std::string>> rows = {{"ID", "TIME", "HOST", "FILES", "SIZE", "ALLOCATED", "BASE"}};
    for (const ScanSummary& scan : scans)
        rows.push_back({std::to_string(scan.Id), LocalTime(scan.Time), Printable(scan.Host),
                        std::to_string(scan.Files), std::to_string(scan.Size), std::to_string(scan.Allocated),
                        Printable(scan.Base)});
    std::vector<size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            bool number = i == 0 || (i >= 3 && i <= 5);
            std::string pad(widths[i] - row[i].size(), ' ');
            if (i + 1 == row.size()) line += row[i];  // the base last, unpadded
            else line += (number ? pad + row[i] : row[i] + pad) + "  ";
        }
        out << line << '\n';
    }
}

}  // namespace

HistoryCommandArguments ParseHistoryArguments(const std::vector<std::string>& args) {
    HistoryCommandArguments parsed;
    auto fail = [&](const std::string& message) {
        if (parsed.Error.empty()) parsed.Error = message;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool hasValue = false;
        if (auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        if (name != "--file" && name != "--base" && name != "--prune") {
            fail("unknown argument of --history: " + args[i]);
            continue;
        }
        if (!hasValue) {
            if (i + 1 == args.size()) {
                fail(name + " needs a value");
                continue;
            }
            value = args[++i];
        }
        if (name == "--file") {
            if (value.empty()) fail("--file needs a path, but it is empty");
            parsed.File = value;
        } else if (name == "--base") {
            if (value.empty()) fail("--base needs a directory, but it is empty");
            parsed.Base = CanonicalBase(value);
        } else if (auto days = ParseDays(value)) {
            parsed.PruneDays = days;
        } else {
            fail("--prune needs a number of days from 0 to " + std::to_string(kMaxPruneDays) + ": " + value);
        }
    }
    return parsed;
}

int RunHistoryCommand(const HistoryCommandArguments& args, std::ostream& out, std::ostream& err) {
    if (!args.Error.empty()) {
        err << "quillory: " << args.Error << '\n';
        return 2;
    }
    std::string path = args.File.empty() ? DefaultHistoryPath() : args.File;
    HistoryStore store;
    std::string error = store.Open(path, HistoryStore::OpenMode::ExistingOnly);
    if (error.empty() && args.PruneDays) {
        uint64_t removed = 0;
        error = store.Prune(CurrentTime() - *args.PruneDays * 86400, args.Base, removed);
        if (error.empty())
            out << "Removed " + std::to_string(removed) + (removed == 1 ? " scan" : " scans") + " older than " +
                       std::to_string(*args.PruneDays) + (*args.PruneDays == 1 ? " day" : " days") + " from " +
                       Printable(path) + ".\n";
    } else if (error.empty()) {
        std::vector<ScanSummary> scans;
        error = store.ListScans(scans, args.Base);
        if (error.empty() && scans.empty())
            out << "No scans recorded in " << Printable(path) << ".\n";
        else if (error.empty())
            WriteScans(scans, out);
    }
    if (!error.empty()) {
        err << "quillory: " << Printable(error) << '\n';
        return 2;
    }
    return 0;
}

std::string HistoryUsageText() {
    return "  quillory --history [--file PATH] [--base DIR]\n"
           "                                list the recorded scans (of DIR only)\n"
           "  quillory --history [--file PATH] [--base DIR] --prune DAYS\n"
           "                                remove the scans older than DAYS days\n";
}

}  // namespace quillory
