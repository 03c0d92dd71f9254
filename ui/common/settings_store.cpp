#include "ui/common/settings_store.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/globals.h"
#include "core/option_keys.h"
#include "core/report_kinds.h"
#include "report/typed_values.h"
#include "ui/common/file_size_field.h"

namespace quillory::ui {

namespace {

std::function<void(const QString&)>& WriteObserver() {
    static std::function<void(const QString&)> observer;
    return observer;
}

void NoteWrite(const QSettings& profile, const char* key) {
    if (WriteObserver()) WriteObserver()(profile.group() + QLatin1Char('/') + QString::fromLatin1(key));
}

// One routine serves both directions, walking the option table, so that what is
// loaded and what is written can never name different keys or defaults.
class SectionExchange {
public:
    SectionExchange(QSettings& profile, const char* section, bool saving)
        : profile_(profile), saving_(saving), now_(saving ? 0 : CurrentTime()) {
        profile_.beginGroup(QString::fromLatin1(section));
    }
    ~SectionExchange() { profile_.endGroup(); }

    // The row's field in options (of kind); fresh gives its default.
    void Key(const OptionKey& key, ReportOptions& options, ReportKind kind) {
        const FieldRef field = key.Field.Of(options, run_, kind);
        const FieldRef fresh = key.Field.Of(fresh_, run_, kind);
        if (!key.ProfileKey) {
            // Only a batch settings file carries these (the notes).
            if (!saving_) field.CopyFrom(fresh);
            return;
        }
        const QString name = QString::fromLatin1(key.ProfileKey);
        if (saving_) {
            profile_.setValue(name, StoredValue(key, field));
            NoteWrite(profile_, key.ProfileKey);
        } else if (key.Format == ValueFormat::DateTime) {
            // Stored as the decimal text of the seconds; an empty text means "not
            // chosen yet" and gives a time around now.
            const std::string text = profile_.value(name, QString()).toString().toStdString();
            field.SetNumber(text.empty() ? now_ + key.NowOffset : std::strtoll(text.c_str(), nullptr, 10));
        } else if (key.Format == ValueFormat::Percent) {
            // Stored as typed ("12.5"); a whole number of percent from before reads the same.
            const std::string text = profile_.value(name, QString()).toString().toStdString();
            const std::optional<int64_t> hundredths = ReadPercentText(text);
            field.SetNumber(hundredths ? *hundredths : fresh.Number());
        } else if (field.IsText()) {
            field.Text() = profile_.value(name, QString::fromStdString(fresh.Text())).toString().toStdString();
            // A size keeps its bytes beside the text, as the dialog's OK stores them.
            if (field.Bytes()) {
                const FileSizeCheck size = CheckFileSizeText(QString::fromStdString(field.Text()), key.DesignSizeRule);
                *field.Bytes() = size.Result == FileSizeCheck::Accepted ? size.Bytes : *fresh.Bytes();
            }
        } else {
            // Taken as stored, without range tests.
            field.SetNumber(profile_.value(name, static_cast<int>(fresh.Number())).toInt());
        }
    }

private:
    static QVariant StoredValue(const OptionKey& key, const FieldRef& field) {
        if (key.Format == ValueFormat::DateTime) return QString::fromStdString(std::to_string(field.Number()));
        if (key.Format == ValueFormat::Percent) return QString::fromStdString(PercentText(field.Number()));
        if (field.IsText()) return QString::fromStdString(field.Text());
        return static_cast<int>(field.Number());
    }

    QSettings& profile_;
    bool saving_;
    int64_t now_;
    ReportOptions fresh_;
    RunState run_;  // the profile holds no run state: only to name the fields
};

// The keys of a kind's section, or of "General" without a kind, at the given
// places, in the order of the places.
void ExchangePlaces(QSettings& profile, ReportOptions& options, std::optional<ReportKind> kind, bool saving,
                    std::initializer_list<ProfilePlace> places) {
    SectionExchange x(profile, kind ? ProfileSection(*kind) : kGeneralSection, saving);
    for (ProfilePlace place : places) {
        for (const OptionKey& key : OptionKeys()) {
            const bool inSection = kind ? key.Has(*kind) : key.IsGeneral() && !key.Field.InRunState;
            if (inSection && key.Place == place) x.Key(key, options, kind.value_or(ReportKind::FileListing));
        }
    }
}

using P = ProfilePlace;

// A kind's section; the file types list has its own editor and is written only by it.
void ExchangeKind(QSettings& profile, ReportOptions& options, ReportKind kind, bool saving) {
    if (saving) {
        ExchangePlaces(profile, options, kind, true,
                       {P::Format, P::Subfolders, P::Show, P::Output, P::Sort, P::OwnKeys, P::Directory,
                        P::AfterDirectory});
    } else {
        ExchangePlaces(profile, options, kind, false,
                       {P::Format, P::Subfolders, P::Show, P::Output, P::Sort, P::OwnKeys, P::Directory,
                        P::AfterDirectory, P::TypesEditor});
    }
}

void WriteGeneral(QSettings& profile, std::initializer_list<ProfilePlace> places, ReportOptions& options = Options()) {
    ExchangePlaces(profile, options, std::nullopt, true, places);
    profile.sync();
}

}  // namespace

const char* ProfileSection(ReportKind kind) { return KindRow(kind).Name; }

void LoadProfile(QSettings& profile) {
    ExchangePlaces(profile, Options(), std::nullopt, false, {P::FontSize, P::Margins, P::DateFormat, P::Advanced, P::Walk});
    for (const ReportKindRow& row : kReportKinds) ExchangeKind(profile, Options(), row.Kind, false);
}

bool ProfileHasDateFormat(QSettings& profile) {
    const QVariant stored = profile.value(QStringLiteral("General/Date Format"));
    return stored.isValid() && stored.toInt() != static_cast<int>(DateFormat::NotChosen);
}

bool WriteSettledDateFormat(QSettings& profile, bool profileHadChoice) {
    if (profileHadChoice || Options().General.DateFormat == DateFormat::NotChosen) return false;
    WriteDateFormatProfile(profile, Options());
    return true;
}

void WriteKindProfile(QSettings& profile, const ReportOptions& options, ReportKind kind) {
    // Saving only reads the record.
    ExchangeKind(profile, const_cast<ReportOptions&>(options), kind, true);
    profile.sync();
}

void WriteFiletypesProfile(QSettings& profile) {
    ExchangePlaces(profile, Options(), ReportKind::FileListing, true, {P::TypesEditor});
    profile.sync();
}

void SetProfileWriteObserver(std::function<void(const QString& key)> observer) {
    WriteObserver() = std::move(observer);
}

void WriteFontSizeProfile(QSettings& profile, const ReportOptions& options) {
    WriteGeneral(profile, {P::FontSize}, const_cast<ReportOptions&>(options));
}
void WriteDateFormatProfile(QSettings& profile, const ReportOptions& options) {
    WriteGeneral(profile, {P::DateFormat}, const_cast<ReportOptions&>(options));
}
void WriteAdvancedProfile(QSettings& profile, const ReportOptions& options) {
    WriteGeneral(profile, {P::Advanced}, const_cast<ReportOptions&>(options));
}
void WriteWalkProfile(QSettings& profile, const ReportOptions& options) {
    WriteGeneral(profile, {P::Walk}, const_cast<ReportOptions&>(options));
}
void WriteMarginsProfile(QSettings& profile) { WriteGeneral(profile, {P::Margins}); }

}  // namespace quillory::ui
