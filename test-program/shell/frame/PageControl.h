#pragma once
// A multi-line tab control: the tabs wrap into as many rows as the width needs (the row of the
// active tab next to the sheets, as the platform's multi-line tabs do) above a stack of sheets.
// Operator changes report Changing before and Changed after; changes made by code report nothing.
#include <QWidget>

#include <vector>

class QStackedWidget;

namespace quorbin {

class TMultiLineTabBar;

class TPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);
    ~TPageControl() override;

    // Appends a sheet with its tab caption; the control owns the sheet. Returns its index.
    int AddSheet(QWidget* sheet, const QString& caption);
    int PageCount() const;
    QWidget* Sheet(int index) const;
    QString Caption(int index) const;

    int ActivePageIndex() const;
    // Shows the sheet without reporting a change; an index out of range changes nothing.
    void SetActivePageIndex(int index);

    // The rectangle of a tab, in the control's coordinates (tests, clicks).
    QRect TabRect(int index) const;
    int RowCount() const;

signals:
    // The operator leaves the sheet at oldIndex (always allowed).
    void Changing(int oldIndex);
    // The operator's change is done.
    void Changed(int newIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TMultiLineTabBar;
    void OperatorSelects(int index);

    TMultiLineTabBar* FTabs;
    QStackedWidget* FStack;
};

} // namespace quorbin
