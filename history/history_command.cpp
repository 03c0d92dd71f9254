/*
 * Parses the arguments after --history into HistoryCommandArguments and runs them against a
 * HistoryStore opened on the SQLite file or the PostgreSQL database they name.
 * ParseHistoryArguments keeps only the first wrong argument but reads on, and RunHistoryCommand
 * stops with 2 whenever that error is set. Otherwise it either prunes the scans older than a
 * cutoff, or lists them as one row per scan or as one row per host and base. Text from the file
 * system or the store passes through Printable before it is written, and WriteTable lines up the
 * columns.
 */
#include "history/history_command.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <utility>

#include "history/history_path.h"
#include "history/history_store.h"
#include "history/postgres_history.h"
#include "core/clock.h"

namespace quillory {

namespace {

// The largest --prune value. 1000000 days of 86400 seconds is 8.64e10, well inside int64_t, so the
// cutoff in RunHistoryCommand cannot overflow.
constexpr int64_t kMaxPruneDays = 1000000;

std::optional<int64_t> ParseDays(const std::string& text) {
    // Only digits reach stoll, at most 7 of them, so it can neither throw nor overflow, and a
    // sign, a space or an empty value is refused. "1000001" passes this test and is refused by the
    // limit below.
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
    // When the time cannot be converted or formatted, the raw seconds are shown instead.
    if (!localtime_r(&time, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return std::to_string(seconds);
    return text;
}

// Columns padded to their widest value, numbers to the right, the last (a path)
// unpadded.
void WriteTable(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& numbers, std::ostream& out) {
    // rows must hold at least the header, whose length sets the number of columns. Example: a
    // column 3 wide shows the number "7" as "  7", followed by two spaces of separator.
    std::vector<size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            std::string pad(widths[i] - row[i].size(), ' ');
            // The last column gets no padding and no separator, so a long path does not widen the
            // others.
            if (i + 1 == row.size()) line += row[i];
            else line += (numbers[i] ? pad + row[i] : row[i] + pad) + "  ";
        }
        out << line << '\n';
    }
}

void WriteScans(const std::vector<ScanSummary>& scans, std::ostream& out) {
    std::vector<std::vector<std::string>> rows = {{"ID", "TIME", "HOST", "FILES", "SIZE", "ALLOCATED", "BASE"}};
    for (const ScanSummary& scan : scans)
        rows.push_back({std::to_string(scan.Id), LocalTime(scan.Time), Printable(scan.Host),
                        std::to_string(scan.Files), std::to_string(scan.Size), std::to_string(scan.Allocated),
                        Printable(scan.Base)});
    WriteTable(rows, {true, false, false, true, true, true, false}, out);
}

std::string SignedChange(uint64_t now, uint64_t then) {
    // Whichever value is larger comes first in the subtraction, so the unsigned result cannot
    // wrap: now 100 and then 150 give "-50".
    return now >= then ? "+" + std::to_string(now - then) : "-" + std::to_string(then - now);
}

// Per host and base, the last scan and the change in size since the one before it
// ("-" for a first scan). scans come oldest first.
void WriteHosts(const std::vector<ScanSummary>& scans, std::ostream& out) {
    struct Latest {
        const ScanSummary* Last = nullptr;
        const ScanSummary* Before = nullptr;
    };
    // The map sorts the output by host, then by base. Its pointers point into scans, which
    // outlives it.
    std::map<std::pair<std::string, std::string>, Latest> latest;
    for (const ScanSummary& scan : scans) {
        Latest& entry = latest[{scan.Host, scan.Base}];
        // Scans come oldest first, so each later scan moves the previous Last into Before. A host
        // and base seen only once keeps Before null and shows "-".
        entry.Before = entry.Last;
        entry.Last = &scan;
    }
    std::vector<std::vector<std::string>> rows = {{"HOST", "LAST SCAN", "FILES", "SIZE", "CHANGE", "BASE"}};
    for (const auto& [key, entry] : latest)
        rows.push_back({Printable(key.first), LocalTime(entry.Last->Time), std::to_string(entry.Last->Files),
                        std::to_string(entry.Last->Size),
                        entry.Before ? SignedChange(entry.Last->Size, entry.Before->Size) : "-", Printable(key.second)});
    WriteTable(rows, {false, false, true, true, true, false}, out);
}

}  // namespace

HistoryCommandArguments ParseHistoryArguments(const std::vector<std::string>& args) {
    HistoryCommandArguments parsed;
    // Only the first message is kept, and later arguments still fill their fields.
    auto fail = [&](const std::string& message) {
        if (parsed.Error.empty()) parsed.Error = message;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool hasValue = false;
        // An argument is split at its first '=' only when it starts with "--": "--base=/a=b" gives
        // the value "/a=b".
        if (auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        // --hosts takes no value, so "--hosts=x" falls through to the unknown-argument message.
        if (name == "--hosts" && !hasValue) {
            parsed.Hosts = true;
            continue;
        }
        if (name != "--file" && name != "--database" && name != "--base" && name != "--prune") {
            fail("unknown argument of --history: " + args[i]);
            continue;
        }
        if (!hasValue) {
            if (i + 1 == args.size()) {
                fail(name + " needs a value");
                continue;
            }
            // The next argument becomes the value even when it starts with "--", so "--file
            // --hosts" names a file called "--hosts". A repeated option overwrites the earlier
            // value.
            value = args[++i];
        }
        if (name == "--file") {
            if (value.empty()) fail("--file needs a path, but it is empty");
            parsed.File = value;
        } else if (name == "--database") {
            // Every user sees a command line: a password there is as good as public.
            if (std::string problem = ConnectionProblem(value); !problem.empty())
                fail("--database needs a connection string libpq can read: " + problem);
            else if (ConnectionHoldsPassword(value))
                fail("--database holds a password, which every user of this host can see; put it in ~/.pgpass");
            parsed.Database = value;
        } else if (name == "--base") {
            if (value.empty()) fail("--base needs a directory, but it is empty");
            // Kept canonical so that every spelling of a directory matches the bases the store
            // holds.
            parsed.Base = CanonicalBase(value);
        } else if (auto days = ParseDays(value)) {
            parsed.PruneDays = days;
        } else {
            fail("--prune needs a number of days from 0 to " + std::to_string(kMaxPruneDays) + ": " + value);
        }
    }
    // These run after the loop, so a conflict is reported only when no earlier argument failed.
    if (!parsed.File.empty() && !parsed.Database.empty()) fail("--file and --database name two histories: give one");
    // PruneDays is tested for presence, so --prune 0 conflicts with --hosts as well.
    if (parsed.Hosts && parsed.PruneDays) fail("--hosts lists scans and --prune removes them: give one");
    return parsed;
}

int RunHistoryCommand(const HistoryCommandArguments& args, std::ostream& out, std::ostream& err) {
    if (!args.Error.empty()) {
        err << "quillory: " << args.Error << '\n';
        return 2;
    }
    std::string path = args.File.empty() ? DefaultHistoryPath() : args.File;
    HistoryStore store;
    std::string error = args.Database.empty() ? store.Open(path, HistoryStore::OpenMode::ExistingOnly)
                                              : store.OpenDatabase(args.Database, HistoryStore::OpenMode::ExistingOnly);
    // The database's name as the store gives it, never the connection string.
    if (!args.Database.empty() && store.IsOpen()) path = store.Name().substr(std::string("History database ").size());
    if (error.empty() && args.PruneDays) {
        uint64_t removed = 0;
        // --prune 7 removes the scans older than the current time minus 604800 seconds. When Base
        // is set, only that base's scans are pruned.
        error = store.Prune(CurrentTime() - *args.PruneDays * 86400, args.Base, removed);
        if (error.empty())
            out << "Removed " + std::to_string(removed) + (removed == 1 ? " scan" : " scans") + " older than " +
                       std::to_string(*args.PruneDays) + (*args.PruneDays == 1 ? " day" : " days") + " from " +
                       Printable(path) + ".\n";
    } else if (error.empty()) {
        std::vector<ScanSummary> scans;
        error = store.ListScans(scans, args.Base);
        // An empty history is reported in a sentence, not as a table with only its header.
        if (error.empty() && scans.empty())
            out << "No scans recorded in " << Printable(path) << ".\n";
        else if (error.empty() && args.Hosts)
            WriteHosts(scans, out);
        else if (error.empty())
            WriteScans(scans, out);
    }
    if (!error.empty()) {
        // Store messages can carry paths and host names, so they are made printable as well.
        err << "quillory: " << Printable(error) << '\n';
        return 2;
    }
    return 0;
}

std::string HistoryUsageText() {
    return "  quillory --history [STORE] [--base DIR]\n"
           "                                list the recorded scans (of DIR only)\n"
           "  quillory --history [STORE] [--base DIR] --hosts\n"
           "                                the last scan of every host and base, and\n"
           "                                its change in size since the one before\n"
           "  quillory --history [STORE] [--base DIR] --prune DAYS\n"
           "                                remove the scans older than DAYS days\n"
           "      STORE: --file PATH, or --database CONNECTION (a libpq connection\n"
           "      string or postgresql:// URI; its password belongs in ~/.pgpass)\n";
}

}  // namespace quillory
