// One option field seen as what the profile and the settings file keep of it: a
// number (flags, codes, counts, seconds) or a text; a file size is its text and
// its bytes. Lets one loop read and write fields of every type.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "core/report_options.h"
#include "core/run_state.h"

namespace quillory {

class FieldRef {
public:
    template <typename T>
        requires(std::is_integral_v<T> || std::is_enum_v<T>)
    FieldRef(T& field)
        : number_(&field),
          get_([](const void* p) { return static_cast<int64_t>(*static_cast<const T*>(p)); }),
          set_([](void* p, int64_t v) { *static_cast<T*>(p) = static_cast<T>(v); }) {}
    FieldRef(std::string& text, uint64_t* bytes = nullptr) : text_(&text), bytes_(bytes) {}

    bool IsText() const { return text_ != nullptr; }
    int64_t Number() const { return get_(number_); }
    void SetNumber(int64_t value) const { set_(number_, value); }
    std::string& Text() const { return *text_; }
    uint64_t* Bytes() const { return bytes_; }  // null but for a file size

    bool SameValue(const FieldRef& other) const {
        if (IsText()) return Text() == other.Text() && (!bytes_ || *bytes_ == *other.bytes_);
        return Number() == other.Number();
    }
    void CopyFrom(const FieldRef& other) const {
        if (!IsText()) return SetNumber(other.Number());
        Text() = other.Text();
        if (bytes_) *bytes_ = *other.bytes_;
    }

private:
    void* number_ = nullptr;
    int64_t (*get_)(const void*) = nullptr;
    void (*set_)(void*, int64_t) = nullptr;
    std::string* text_ = nullptr;
    uint64_t* bytes_ = nullptr;
};

// Where a row's field lives: in the record of a kind, the general options, or the
// run state (the settings file's report file, list and kind).
struct FieldBinding {
    FieldRef (*Of)(ReportOptions&, RunState&, ReportKind) = nullptr;
    bool InRunState = false;
};

namespace field_detail {

template <typename Class, typename T>
Class ClassOf(T Class::*);

template <typename Record>
Record& RecordOf(ReportOptions& o) {
    if constexpr (std::is_same_v<Record, FileListingOptions>) return o.FileListing;
    else if constexpr (std::is_same_v<Record, DirectorySizeOptions>) return o.DirectorySize;
    else if constexpr (std::is_same_v<Record, LargeFilesOptions>) return o.LargeFiles;
    else if constexpr (std::is_same_v<Record, DeletionCandidatesOptions>) return o.DeletionCandidates;
    else if constexpr (std::is_same_v<Record, TimeRangeOptions>) return o.TimeRange;
    else if constexpr (std::is_same_v<Record, GrowthOptions>) return o.Growth;
    else return o.General;
}

template <auto Member>
FieldRef Of(ReportOptions& o, RunState& run, ReportKind kind) {
    using Class = decltype(ClassOf(Member));
    if constexpr (std::is_same_v<Class, CommonReportOptions>) return o.Common(kind).*Member;
    else if constexpr (std::is_same_v<Class, RunState>) return run.*Member;
    else return RecordOf<Class>(o).*Member;
}

}  // namespace field_detail

// The binding of a pointer to a member of a kind's record, GeneralOptions or RunState.
template <auto Member>
constexpr FieldBinding Bind() {
    using Class = decltype(field_detail::ClassOf(Member));
    return {&field_detail::Of<Member>, std::is_same_v<Class, RunState>};
}

}  // namespace quillory
