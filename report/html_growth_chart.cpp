/*
 * Draws an inline SVG chart of a base directory's total size and allocated space at each scan,
 * wrapped in a figure with a legend and caption. HtmlGrowthChart takes the time span from the
 * first and last entries, so the scans are expected in time order. Sizes are scaled by
 * SizeAxisFor, whose round steps in a 1024-based unit TickLabel turns into labels. The function
 * draws size gridlines and labels, time ticks, one polyline per measure and a titled pair of
 * circles per scan. An empty list gives an empty string.
 */
#include "report/html_growth_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/html_text.h"

namespace quillory {

namespace {

// The plot area runs across from kLeft to kRight and down from kTop to kBottom, leaving room for
// size labels on the left and time labels below.
constexpr double kWidth = 960, kHeight = 300;
constexpr double kLeft = 96, kRight = kWidth - 24, kTop = 16, kBottom = kHeight - 40;
constexpr const char* kUnits[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};

// Coordinates carry one decimal; in a locale whose decimal mark is a comma, the comma is turned
// back into a point.
std::string Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    for (char* c = buffer; *c; ++c)
        if (*c == ',') *c = '.';  // SVG wants a point in every locale
    return buffer;
}

// The size axis: ticks at a round number of a unit of 1024, labelled with the
// report's separators ("1,5 GB" in a comma-decimal locale).
struct SizeAxis {
    int Unit = 0;
    double Step = 1;  // in the unit
    int Decimals = 0;
    int Ticks = 1;    // above 0
    double Top() const { return Step * Ticks * std::pow(1024.0, Unit); }
};

SizeAxis SizeAxisFor(double largest) {
    SizeAxis axis;
    while (axis.Unit + 1 < static_cast<int>(std::size(kUnits)) && largest >= std::pow(1024.0, axis.Unit + 1)) ++axis.Unit;
    const double inUnit = largest / std::pow(1024.0, axis.Unit);
    // Aims at about four ticks. Bytes never step below 1 and larger units never below 0.01, which
    // also gives a largest value of 0 a one-byte axis, so y never divides by zero.
    const double raw = std::max(inUnit / 4, axis.Unit == 0 ? 1.0 : 0.01);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // Rounds the step up to 1, 2, 2.5, 5 or 10 times a power of ten. For 3.3 GB the raw step is
    // 0.825 and the step is 1, so four ticks reach 4 GB. For 1.5 GB the raw step is 0.375 and the
    // step is 0.5, giving three ticks.
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * magnitude >= raw * (1 - 1e-9)) {
            axis.Step = m * magnitude;
            break;
        }
    if (axis.Unit == 0) axis.Step = std::max(1.0, std::round(axis.Step));
    // Whole steps need no decimals, whole tenths such as 0.5 need one, and others such as 0.25
    // need two.
    axis.Decimals = axis.Step >= 1 ? 0 : axis.Step * 10 >= 1 - 1e-9 && std::fabs(axis.Step * 10 - std::round(axis.Step * 10)) < 1e-9 ? 1 : 2;
    // Takes enough ticks to reach the largest value, so no point rises above the top gridline.
    axis.Ticks = std::max(1, static_cast<int>(std::ceil(inUnit / axis.Step - 1e-9)));
    return axis;
}

std::string TickLabel(const TextStyle& style, const SizeAxis& axis, int tick) {
    const double value = axis.Step * tick;
    const double scale = std::pow(10.0, axis.Decimals);
    // Works in integers of 10^Decimals. With step 0.25, tick 2 is 50 hundredths, whose fraction
    // "50" trims to "5" and gives 0.5 GB with the style's decimal separator. Tick 4 is 100, a
    // whole 1 with no fraction, which gives "1 GB".
    const auto hundredths = static_cast<uint64_t>(std::llround(value * scale));
    const auto scaleInt = static_cast<uint64_t>(scale);
    std::string text = FormatUnsignedCount(style, hundredths / scaleInt);
    if (axis.Decimals > 0) {
        std::string digits = std::to_string(hundredths % scaleInt);
        digits.insert(0, static_cast<size_t>(axis.Decimals) - digits.size(), '0');
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        if (!digits.empty()) text += style.DecimalSeparator + digits;
    }
    return text + ' ' + kUnits[axis.Unit];
}

// A scan's time as the report writes times; the date alone on a long axis.
std::string TimeLabel(const TextStyle& style, int64_t seconds, bool dateOnly) {
    std::string text = FormatRangeTime(style, seconds);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Keeps only the text before the first space.
    if (dateOnly) text = text.substr(0, text.find(' '));
    return text;
}

void AppendSwatch(std::string& out, const char* line, const char* label) {
    AppendLegendItem(out, 20, std::string("<line class=\"") + line + "\" x1=\"1\" y1=\"6\" x2=\"19\" y2=\"6\"/>", label);
}

}  // namespace

std::string HtmlGrowthChart(const std::vector<ChartScan>& scans, std::string_view base, const TextStyle& style) {
    if (scans.empty()) return {};
    double first = static_cast<double>(scans.front().Scan.Time), last = static_cast<double>(scans.back().Scan.Time);
    // A short span is widened so that its points do not sit on the edges.
    if (last - first < 3600) {
        first -= 1800;
        last += 1800;
    }
    const bool dateOnly = last - first >= 3 * 86400;
    double largest = 0;
    for (const ChartScan& s : scans)
        largest = std::max({largest, static_cast<double>(s.Scan.Size), static_cast<double>(s.Scan.Allocated)});
    const SizeAxis sizes = SizeAxisFor(largest);
    const double top = sizes.Top();
    auto x = [&](int64_t time) { return kLeft + (static_cast<double>(time) - first) / (last - first) * (kRight - kLeft); };
    auto y = [&](uint64_t size) { return kBottom - static_cast<double>(size) / top * (kBottom - kTop); };

    std::string out = "<figure class=\"chart\">\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                      Number(kWidth) + ' ' + Number(kHeight) + "\" role=\"img\" aria-label=\"Total size of ";
    AppendHtmlText(out, base);
    out += " at each scan\">\n";
    // Size gridlines and labels, then the time axis.
    for (int t = 0; t <= sizes.Ticks; ++t) {
        const std::string at = Number(kBottom - (kBottom - kTop) * t / sizes.Ticks);
        out += "<line class=\"" + std::string(t == 0 ? "axis" : "grid") + "\" x1=\"" + Number(kLeft) + "\" y1=\"" + at +
               "\" x2=\"" + Number(kRight) + "\" y2=\"" + at + "\"/><text class=\"size-tick\" x=\"" +
               Number(kLeft - 6) + "\" y=\"" + at + "\" dy=\"4\">" + TickLabel(style, sizes, t) + "</text>\n";
    }
    // Dates alone are a day or more apart, so that no two are the same.
    const int timeTicks = dateOnly ? static_cast<int>(std::min(5.0, std::floor((last - first) / 86400))) : 5;
    // On a date-only axis the span is at least three days, so there are 3 to 5 ticks; a span of
    // 3.5 days, for example, gives three ticks about 1.17 days apart.
    for (int t = 0; t <= timeTicks; ++t) {
        const double time = first + (last - first) * t / timeTicks;
        const std::string at = Number(kLeft + (kRight - kLeft) * t / timeTicks);
        // The end labels anchor inward so that their text stays within the plot's width.
        const char* anchor = t == 0 ? "start" : t == timeTicks ? "end" : "middle";
        out += "<line class=\"axis\" x1=\"" + at + "\" y1=\"" + Number(kBottom) + "\" x2=\"" + at + "\" y2=\"" +
               Number(kBottom + 5) + "\"/><text class=\"time-tick\" x=\"" + at + "\" y=\"" + Number(kBottom + 20) +
               "\" text-anchor=\"" + anchor + "\">" +
               HtmlText(TimeLabel(style, static_cast<int64_t>(std::llround(time)), dateOnly)) + "</text>\n";
    }
    // Allocated is drawn first so the size line lies on top, and the class name also decides which
    // figure is plotted.
    for (const char* line : {"allocated", "size"}) {
        const bool isSize = line[0] == 's';
        out += "<polyline class=\"";
        out += line;
        out += "\" points=\"";
        for (const ChartScan& s : scans) {
            out += Number(x(s.Scan.Time)) + ',' + Number(y(isSize ? s.Scan.Size : s.Scan.Allocated));
            out += &s == &scans.back() ? "" : " ";
        }
        out += "\"/>\n";
    }
    // A point per scan; its title gives the exact figures.
    for (const ChartScan& s : scans) {
        out += "<g><title>" + HtmlText(TimeLabel(style, s.Scan.Time, false));
        if (s.Current) out += " (this report's scan)";
        out += "\nSize: " + FormatUnsignedCount(style, s.Scan.Size) + " bytes\nAllocated: " +
               FormatUnsignedCount(style, s.Scan.Allocated) + " bytes\nFiles: " +
               FormatUnsignedCount(style, s.Scan.Files) + "</title>";
        const std::string cx = Number(x(s.Scan.Time));
        out += "<circle class=\"allocated\" cx=\"" + cx + "\" cy=\"" + Number(y(s.Scan.Allocated)) + "\" r=\"4\"/>";
        out += "<circle class=\"size\" cx=\"" + cx + "\" cy=\"" + Number(y(s.Scan.Size)) + "\" r=\"4\"/></g>\n";
    }
    out += "</svg>\n<figcaption><ul class=\"legend\">";
    AppendSwatch(out, "size", "size");
    AppendSwatch(out, "allocated", "allocated on disk");
    out += "</ul>A point per scan of this base on this computer";
    // The count of scans is given only when there is more than one.
    out += scans.size() == 1 ? "" : (" (" + FormatUnsignedCount(style, scans.size()) + " scans)");
    out += "; hover a point for its figures.</figcaption>\n</figure>\n";
    return out;
}

}  // namespace quillory
