// A legend: a swatch and a text for every colour a picture uses.
#pragma once

#include <QWidget>

#include "ui/pictures/map_colouring.h"

namespace quillory::ui {

class LegendView : public QWidget {
    Q_OBJECT

public:
    explicit LegendView(QWidget* parent = nullptr);
    void SetEntries(const QString& title, const QVector<LegendEntry>& entries);
    const QVector<LegendEntry>& Entries() const { return entries_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QVector<LegendEntry> entries_;
};

}  // namespace quillory::ui
