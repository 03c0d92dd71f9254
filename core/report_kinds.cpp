/*
 * Finds a kind's row by scanning kReportKinds; an unknown kind gets the first row.
 */
#include "core/report_kinds.h"

namespace quillory {

const ReportKindRow& KindRow(ReportKind kind) {
    for (const ReportKindRow& row : kReportKinds)
        if (row.Kind == kind) return row;
    return kReportKinds[0];
}

}  // namespace quillory
