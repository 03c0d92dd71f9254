// The JSON export of ncdu 1.x (format 1.2), which `ncdu -f FILE` browses:
// [1, 2, {metadata}, [{base}, {file}, [{directory}, ...], ...]]. Names are written as
// their bytes, as ncdu itself writes and reads them; only quotes, backslashes and
// control characters are escaped.
#include <string>
#include <vector>

#include "report/machine_report.h"
#include "report/machine_text.h"
#include "scan/ncdu_tree_scan.h"

#ifndef QUILLORY_VERSION
#define QUILLORY_VERSION "0.0.0"
#endif

namespace quillory {

namespace {

void AppendInfo(std::string& line, const NcduTreeScan& scan, size_t index) {
    const NcduEntry& e = scan.Entry(index);
    line += "{\"name\":";
    AppendJsonString(line, scan.NameOf(e));
    if (!e.Has(NcduEntry::kNoFacts)) {
        line += ",\"asize\":" + std::to_string(e.ApparentSize);
        line += ",\"dsize\":" + std::to_string(e.DiskSize);
        // ncdu takes a missing dev as the parent's.
        if (index == 0 || e.Device != scan.Entry(e.Parent).Device) line += ",\"dev\":" + std::to_string(e.Device);
        line += ",\"ino\":" + std::to_string(e.Inode);
    }
    if (e.Has(NcduEntry::kOtherFs))
        line += ",\"excluded\":\"otherfs\"";
    else if (e.Has(NcduEntry::kReadError) || e.Has(NcduEntry::kNoFacts))
        line += ",\"read_error\":true";
    if (e.Has(NcduEntry::kNotRegular)) line += ",\"notreg\":true";
    if (e.Has(NcduEntry::kHardLink)) line += ",\"hlnkc\":true";
    line += '}';
}

}  // namespace

void WriteNcduExport(const MachineReport& report) {
    const auto& scan = static_cast<const NcduTreeScan&>(report.Scan);
    std::string line = "[1,2,{\"progname\":\"quillory\",\"progver\":";
    AppendJsonString(line, QUILLORY_VERSION);
    line += ",\"timestamp\":" + std::to_string(report.Now) + "},";
    std::vector<uint32_t> open;  // directories whose array is not closed yet
    for (size_t i = 0; i < scan.GetEntryCount(); ++i) {
        const NcduEntry& e = scan.Entry(i);
        if (i > 0) {
            // Entries come a subtree at a time: close the arrays of the directories left.
            while (!open.empty() && open.back() != e.Parent) {
                line += ']';
                open.pop_back();
            }
            line += ',';
        }
        if (e.Has(NcduEntry::kDirectory)) {
            line += '[';
            open.push_back(static_cast<uint32_t>(i));
        }
        AppendInfo(line, scan, i);
        report.Out.WriteLine(line);
        line.clear();
    }
    line.append(open.size(), ']');
    line += ']';
    report.Out.WriteLine(line);
}

}  // namespace quillory
