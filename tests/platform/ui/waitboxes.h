#pragma once

// What the wait box tests look at on every platform they run on.

#include "platform/ui/waitbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace waitboxtest {

// The wait boxes' windows now on screen.
inline QList<QWidget *> visibleWaitBoxes()
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("waitBox") && w->isVisible())
            found << w;
    return found;
}

// Boxes opened one inside the other and released in a given order.
struct NestedReleases
{
    const char *name;
    std::vector<QString> texts;  // of the boxes, outermost first
    std::vector<int> order;      // the boxes' indexes in the order they go
};

// What the active-handle slot holds after each release (and after a box
// opened and released once all are gone): "none", "box N" for the window of
// the N-th box while that box is open, or "hidden" for any other window.
// Reading each box's window from the slot leaves it keepable, unlike
// window(), which hands it out. `beforeEachBox`, when given, runs before each
// box opens (to make another window the active one, which the box comes over).
inline std::vector<std::string> slotAfterReleases(const NestedReleases &run,
                                                  const std::function<void()> &beforeEachBox = {})
{
    std::vector<std::unique_ptr<qui::WaitBox>> boxes;
    std::vector<QPointer<QWidget>> windows;
    std::vector<bool> open;
    for (const QString &text : run.texts) {
        if (beforeEachBox)
            beforeEachBox();
        boxes.push_back(std::make_unique<qui::WaitBox>(text));
        windows.emplace_back(qui::activeHandle());
        open.push_back(true);
    }
    std::vector<std::string> seen;
    const auto read = [&] {
        QWidget *now = qui::activeHandle();
        std::string what = now ? "hidden" : "none";
        for (std::size_t i = 0; i < windows.size(); ++i)
            if (now && open[i] && windows[i] == now && now->isVisible())
                what = "box " + std::to_string(i);
        seen.push_back(what);
    };
    for (int i : run.order) {
        boxes[std::size_t(i)]->release();
        open[std::size_t(i)] = false;
        read();
    }
    boxes.clear();
    // The next box of the first text, maybe on a window kept just now.
    {
        if (beforeEachBox)
            beforeEachBox();
        qui::WaitBox next(run.texts.front());
        windows.assign(1, qui::activeHandle());
        open.assign(1, true);
        read();
    }
    open.assign(1, false);
    read();
    return seen;
}

// Two and three nested boxes, of one text and of several, released in every order.
inline std::vector<NestedReleases> nestedReleaseCases(const QString &text, const QString &other,
                                                      const QString &third)
{
    std::vector<NestedReleases> cases;
    const std::vector<std::pair<const char *, std::vector<QString>>> twos = {
        {"two of one text", {text, text}}, {"two texts", {text, other}}};
    for (const auto &[name, texts] : twos) {
        cases.push_back({name, texts, {1, 0}});
        cases.push_back({name, texts, {0, 1}});
    }
    const std::vector<std::pair<const char *, std::vector<QString>>> threes = {
        {"three of one text", {text, text, text}},
        {"three texts", {text, other, third}},
        {"two of one text and another", {text, text, other}},
        {"one text around another", {text, other, text}}};
    const std::vector<std::vector<int>> orders = {{2, 1, 0}, {0, 1, 2}, {1, 0, 2}, {0, 2, 1}, {1, 2, 0}, {2, 0, 1}};
    for (const auto &[name, texts] : threes)
        for (const auto &order : orders)
            cases.push_back({name, texts, order});
    return cases;
}

// Boxes on kept windows leave the slot as boxes on windows of their own did:
// never a hidden window, and empty once the last box went.
inline void expectSlotAsWithOwnWindows(const std::vector<std::string> &kept,
                                       const std::vector<std::string> &fresh)
{
    EXPECT_EQ(kept, fresh);
    for (const std::string &held : kept)
        EXPECT_NE(held, "hidden");
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ(kept.back(), "none");
    EXPECT_EQ(kept[kept.size() - 2], "box 0");
}

} // namespace waitboxtest
