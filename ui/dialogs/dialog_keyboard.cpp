/*
 * Gives a dialog its keyboard access by walking its layouts rather than its child list.
 * WidgetsInLayoutOrder flattens the layout tree into reading order, and both the mnemonic pass and
 * the Tab chain are built from that one list. AssignMnemonics first keeps the distinct mnemonics
 * already written in texts, then strips duplicates and places new ones from a shared set of used
 * characters, so the order of controls decides who keeps a contested letter. SetUpDialogKeyboard
 * runs the mnemonics before the Tab order, and neither pass uses the other's result.
 */
#include "ui/dialogs/dialog_keyboard.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QSet>
#include <QWidget>
#include <algorithm>
#include <tuple>

namespace quillory::ui {

namespace {

// Every widget of layout in reading order, each with its own layout read through.
void CollectWidgets(QLayout* layout, QList<QWidget*>& out);

// A widget comes before the widgets of its own layout, so a group box precedes the controls inside
// it.
void CollectWidget(QWidget* widget, QList<QWidget*>& out) {
    out.append(widget);
    if (widget->layout()) CollectWidgets(widget->layout(), out);
}

void CollectWidgets(QLayout* layout, QList<QWidget*>& out) {
    // Each item is keyed by (row, column). Outside a grid the row is 0 and the column is the item
    // index, so the sort leaves box layouts in insertion order.
    std::vector<std::tuple<int, int, QLayoutItem*>> items;
    auto* grid = qobject_cast<QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        int row = 0;
        int column = i;
        if (grid) {
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        }
        items.emplace_back(row, column, layout->itemAt(i));
    }
    // The sort is stable, so items sharing a cell keep their index order. A grid with items at
    // (1,0), (0,1) and (0,0) reads (0,0), (0,1), (1,0).
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    for (const auto& [row, column, item] : items) {
        // Spacers and stretches are neither widget nor layout and are skipped.
        if (QWidget* widget = item->widget()) {
            CollectWidget(widget, out);
        } else if (QLayout* inner = item->layout()) {
            CollectWidgets(inner, out);
        }
    }
}

QList<QWidget*> WidgetsInLayoutOrder(QWidget* dialog) {
    QList<QWidget*> widgets;
    if (dialog->layout()) CollectWidgets(dialog->layout(), widgets);
    return widgets;
}

// Only buttons and labels have a text here; any other widget gives an empty string.
QString TextOf(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    return {};
}

// Widgets of other types are left unchanged.
void SetTextOf(QWidget* control, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
    if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
}

// Removes single '&' markers but keeps an escaped "&&" escaped, so "Save &As && Close" becomes
// "Save As && Close". A lone '&' at the very end stays.
QString WithoutMnemonic(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            if (text[i] == QLatin1Char('&')) plain += QLatin1String("&&");
            else plain += text[i];
            continue;
        }
        plain += text[i];
    }
    return plain;
}

// Where in plain (a text without a mnemonic) a free character stands: the start
// of a word first, then any letter or digit.
qsizetype FreePosition(const QString& plain, const QSet<QChar>& used) {
    // A usable character is an ASCII letter or digit whose lowercase form no earlier control
    // holds.
    auto usable = [&](qsizetype i) {
        const QChar c = plain[i];
        return c.isLetterOrNumber() && c.unicode() < 128 && !used.contains(c.toLower()) &&
               !(c == QLatin1Char('&'));
    };
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const bool wordStart = i == 0 || !plain[i - 1].isLetterOrNumber();
        // A character right after an '&' is skipped, so no new marker lands directly after an
        // escaped "&&". With 's' used, "Save As" passes over 'S' and returns 5, the 'A'.
        if (wordStart && usable(i) && (i == 0 || plain[i - 1] != QLatin1Char('&'))) return i;
    }
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (usable(i) && (i == 0 || plain[i - 1] != QLatin1Char('&'))) return i;
    }
    // Every letter taken: the first word's letter is shared. The key then moves
    // between the controls that share it, so each can still be reached.
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (plain[i].isLetterOrNumber() && plain[i].unicode() < 128 && (i == 0 || plain[i - 1] != QLatin1Char('&')))
            return i;
    }
    // -1 only when the text has no ASCII letter or digit outside an escaped "&&"; AssignMnemonics
    // then leaves that control without a mnemonic.
    return -1;
}

}  // namespace

// Skips each escaped "&&" as a unit, so "Fish && &Chips" gives 'c' and "A&&B" gives a null QChar;
// a lone '&' at the end marks nothing. The result is lowercased, so 'N' and 'n' count as the same
// key.
QChar MnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

QList<QWidget*> MnemonicControls(QWidget* dialog) {
    QList<QWidget*> controls;
    for (QWidget* widget : WidgetsInLayoutOrder(dialog)) {
        auto* label = qobject_cast<QLabel*>(widget);
        // A label counts only with a buddy, since its mnemonic moves focus to that field.
        const bool field = label && label->buddy();
        // Buttons with an empty text, such as icon-only buttons, are left out.
        const bool button = qobject_cast<QAbstractButton*>(widget) && !TextOf(widget).isEmpty();
        if (field || button) controls.append(widget);
    }
    return controls;
}

void AssignMnemonics(QWidget* dialog) {
    const QList<QWidget*> controls = MnemonicControls(dialog);
    QSet<QChar> used;
    QList<QWidget*> waiting;
    // First pass: a written mnemonic is kept only by the first control in layout order that uses
    // its character. A later duplicate is stripped and queued with the controls that had none.
    for (QWidget* control : controls) {
        const QChar written = MnemonicOf(TextOf(control));
        if (!written.isNull() && !used.contains(written)) {
            used.insert(written);
        } else {
            if (!written.isNull()) SetTextOf(control, WithoutMnemonic(TextOf(control)));
            waiting.append(control);
        }
    }
    // Second pass, in layout order: each waiting control takes a free position, and its character
    // joins used at once so the next waiting control avoids it. With 's' taken, "Save As" becomes
    // "Save &As".
    for (QWidget* control : waiting) {
        const QString plain = TextOf(control);
        const qsizetype at = FreePosition(plain, used);
        if (at < 0) continue;
        used.insert(plain[at].toLower());
        SetTextOf(control, plain.left(at) + QLatin1Char('&') + plain.mid(at));
    }
}

QList<QWidget*> LayoutTabOrder(QWidget* dialog) {
    QList<QWidget*> order;
    for (QWidget* widget : WidgetsInLayoutOrder(dialog)) {
        // Tested with the TabFocus bit, so StrongFocus widgets count while ClickFocus-only and
        // NoFocus widgets do not.
        if (widget->focusPolicy() & Qt::TabFocus) order.append(widget);
    }
    return order;
}

void SetUpDialogKeyboard(QWidget* dialog) {
    AssignMnemonics(dialog);
    const QList<QWidget*> order = LayoutTabOrder(dialog);
    // Chaining consecutive pairs gives Tab the list order; with fewer than two widgets nothing
    // changes.
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace quillory::ui
