/*
 * Picks fill colours for the map's growth, owner and age colourings and builds the matching
 * legend. MapPalette keeps the palette's base, text, border and unknown colours. Each For method
 * returns a colour and sets *hatched when the value is unknown. Legend calls those same methods on
 * made-up nodes and facts, so the legend matches the map. Most colours are a Mix from the base
 * toward a saturated hue. TextOn picks a label colour by contrast, and DisplayBytes shows
 * undecodable or invisible bytes as \xNN escapes.
 */
#include "ui/pictures/map_colouring.h"

#include <QObject>
#include <algorithm>
#include <cmath>

namespace quillory::ui {

namespace {

// Hues chosen for this map: cool for shrinking, warm for growth, a third for new.
constexpr int kShrinkHue = 205;
constexpr int kGrowHue = 15;
constexpr int kNewHue = 285;
constexpr int kAgeHue = 140;
constexpr double kFullGrowth = 2.0;  // +200 % and more take the strongest colour

QColor Saturated(int hue, const QColor& base) {
    // Darker on a light base, lighter on a dark one, so that labels keep contrast.
    const bool dark = base.lightnessF() < 0.5;
    return QColor::fromHsv(hue, dark ? 150 : 170, dark ? 200 : 215);
}

// Relative luminance as contrast ratios are reckoned (sRGB made linear).
double Luminance(const QColor& c) {
    auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double x = Luminance(a), y = Luminance(b);
    // The result is always at least 1, reached when both colours have the same luminance; the
    // added 0.05 keeps the ratio finite for black.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace

MapPalette::MapPalette(const QPalette& palette, MapColouring colouring) : colouring_(colouring) {
    base_ = palette.color(QPalette::Base);
    text_ = palette.color(QPalette::Text);
    // Opaque: blending thousands of frames costs more than the fills.
    const QColor text = palette.color(QPalette::Text);
    // The border lies 55 % of the way from the base colour to the text colour.
    border_ = QColor::fromRgbF(base_.redF() + (text.redF() - base_.redF()) * 0.55,
                               base_.greenF() + (text.greenF() - base_.greenF()) * 0.55,
                               base_.blueF() + (text.blueF() - base_.blueF()) * 0.55);
    unknown_ = palette.color(QPalette::Mid);
}

QColor MapPalette::Mix(const QColor& to, double amount) const {
    // Amount 0 gives the base colour and 1 gives the target; 0.5 lies halfway in each channel.
    amount = std::clamp(amount, 0.0, 1.0);
    return QColor::fromRgbF(base_.redF() + (to.redF() - base_.redF()) * amount,
                            base_.greenF() + (to.greenF() - base_.greenF()) * amount,
                            base_.blueF() + (to.blueF() - base_.blueF()) * amount);
}

QColor MapPalette::ForGrowth(const ScanTreeNode& node, bool compared, bool* hatched) const {
    *hatched = node.Unknown || (compared && node.EarlierUnknown);
    if (*hatched) return unknown_;
    if (!compared) return Mix(text_, 0.08);
    if (!node.InEarlier) return Saturated(kNewHue, base_);
    if (node.Size == node.EarlierSize) return Mix(text_, 0.08);
    if (node.Size < node.EarlierSize) {
        // EarlierSize is above Size here, so it is never zero. Shrinking from 100 to 50 gives a
        // share of 0.5 and an amount of 0.2 + 0.4 = 0.6.
        const double share = static_cast<double>(node.EarlierSize - node.Size) / static_cast<double>(node.EarlierSize);
        return Mix(Saturated(kShrinkHue, base_), 0.2 + 0.8 * share);
    }
    // An earlier size of 0 counts as full growth. From 100 to 150 the ratio is 0.5,
    // log1p(0.5)/log1p(2) is about 0.369, and the amount is about 0.495; ratios above 2 exceed 1
    // and are clamped in Mix.
    const double ratio = node.EarlierSize == 0 ? kFullGrowth
                                               : static_cast<double>(node.Size - node.EarlierSize) / node.EarlierSize;
    // Growth is unbounded: on a log scale up to +200 %.
    return Mix(Saturated(kGrowHue, base_), 0.2 + 0.8 * std::log1p(ratio) / std::log1p(kFullGrowth));
}

void MapPalette::SetOwners(const QVector<QPair<QString, uint64_t>>& ownersBySize) {
    owners_.clear();
    for (const auto& owner : ownersBySize) {
        // Only the first kNamedOwners names, in the order given, get their own colour.
        if (owners_.size() == kNamedOwners) break;
        owners_.append(owner.first);
    }
}

QColor MapPalette::ForOwner(const DirectoryFacts& facts, bool* hatched) const {
    *hatched = !facts.Found;
    if (!facts.Found) return unknown_;
    const qsizetype index = owners_.indexOf(facts.Owner);
    // Owners not in the named list all share one faint colour.
    if (index < 0) return Mix(text_, 0.15);
    // Hues spread by the golden angle, so neighbours in the list differ most.
    return Mix(Saturated(static_cast<int>(std::fmod(30 + index * 137.508, 360.0)), base_), 0.85);
}

QColor MapPalette::ForAge(const DirectoryFacts& facts, int64_t now, bool* hatched) const {
    *hatched = !facts.Found;
    if (!facts.Found) return unknown_;
    const int64_t age = now - facts.Modified;
    static constexpr int64_t kBands[] = {86400, 7 * 86400, 30 * 86400, 365 * 86400};
    int band = 0;
    while (band < 4 && age >= kBands[band]) ++band;
    return Mix(Saturated(kAgeHue, base_), 1.0 - band * 0.22);
}

QVector<LegendEntry> MapPalette::Legend(bool compared) const {
    QVector<LegendEntry> entries;
    switch (colouring_) {
    case MapColouring::Growth: {
        if (!compared) {
            entries.append({Mix(text_, 0.08), QObject::tr("no earlier scan to compare with")});
            break;
        }
        auto node = [](uint64_t then, uint64_t now) {
            ScanTreeNode n;
            n.InEarlier = true;
            n.EarlierSize = then;
            n.Size = now;
            return n;
        };
        bool hatched = false;
        entries.append({ForGrowth(node(100, 0), true, &hatched), QObject::tr("shrank by 100%")});
        entries.append({ForGrowth(node(100, 50), true, &hatched), QObject::tr("shrank by 50%")});
        entries.append({ForGrowth(node(100, 100), true, &hatched), QObject::tr("unchanged")});
        entries.append({ForGrowth(node(100, 150), true, &hatched), QObject::tr("grew by 50%")});
        entries.append({ForGrowth(node(100, 300), true, &hatched), QObject::tr("grew by 200% or more")});
        ScanTreeNode fresh;
        entries.append({ForGrowth(fresh, true, &hatched), QObject::tr("new since the compared scan")});
        entries.append({unknown_, QObject::tr("unreadable (size unknown)"), true});
        break;
    }
    case MapColouring::Owner: {
        bool hatched = false;
        for (const QString& owner : owners_) entries.append({ForOwner({true, owner, 0}, &hatched), owner});
        entries.append({Mix(text_, 0.15), QObject::tr("other owners")});
        entries.append({unknown_, QObject::tr("not found on disk now"), true});
        break;
    }
    case MapColouring::Age: {
        const QString bands[] = {QObject::tr("changed within a day"), QObject::tr("within a week"),
                                 QObject::tr("within a month"), QObject::tr("within a year"),
                                 QObject::tr("more than a year ago")};
        static constexpr int64_t kAges[] = {0, 86400, 7 * 86400, 30 * 86400, 365 * 86400};
        bool hatched = false;
        // Each sample's modification time is its band's lower age before a fixed now. The week
        // sample is now minus 86400 seconds, which lands in band 1 as labelled.
        for (int i = 0; i < 5; ++i) entries.append({ForAge({true, {}, 1000000000 - kAges[i]}, 1000000000, &hatched), bands[i]});
        entries.append({unknown_, QObject::tr("not found on disk now"), true});
        break;
    }
    }
    return entries;
}

QColor MapPalette::TextOn(const QColor& fill) const {
    // On a tie the text colour is chosen.
    return Contrast(text_, fill) >= Contrast(base_, fill) ? text_ : base_;
}

QString DisplayBytes(const std::string& bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Takes the sequence length from the lead byte: 1 for ASCII, 2, 3 or 4 for multi-byte lead
        // bytes, and 0 for continuation or invalid bytes.
        int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A multi-byte sequence is decoded only if all of its bytes remain in the string.
        if (length > 1 && i + length <= bytes.size()) {
            QString decoded = QString::fromUtf8(bytes.data() + i, length);
            // A valid sequence decodes to one code point without a replacement.
            // Invisible format characters (direction overrides) are shown as bytes
            // too: a name could otherwise pose as another.
            const QChar::Category category = decoded.isEmpty() ? QChar::Other_Control : decoded.at(0).category();
            // A size of up to 2 allows one code point stored as a surrogate pair.
            if (!decoded.contains(QChar::ReplacementCharacter) && decoded.size() <= 2 &&
                category != QChar::Other_Control && category != QChar::Other_Format) {
                out += decoded;
                i += length;
                continue;
            }
        }
        // Printable ASCII is copied as it is. Control bytes, DEL and any byte not decoded above
        // become an escape, so DEL shows as \x7F.
        if (length == 1 && c >= 0x20 && c != 0x7F) {
            out += QChar(c);
        } else {
            // Uppercases the hex digits, then restores the lower-case x that toUpper also changed.
            out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("\\X"), QLatin1String("\\x"));
        }
        ++i;
    }
    return out;
}

}  // namespace quillory::ui
