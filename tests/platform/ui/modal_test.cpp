/*
 * Tests qui::showModal. A dialog that is already visible is closed once and then shown modally,
 * and the call returns the dialog's result once it is accepted or rejected. Esc rejects it, and a
 * null dialog gives Rejected. The dialog's native window is made transient for the active window
 * rather than for its parent widget.
 */
#include "platform/ui/modal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

class CloseCounter final : public QObject
{
public:
    int closes = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        // Returning false lets every event go on to the dialog, so counting never stops a close.
        return false;
    }
};

TEST(ShowModal, ClosesAVisibleWindowFirstThenWaitsForItsResult)
{
    QDialog dialog;
    CloseCounter counter;
    dialog.installEventFilter(&counter);
    dialog.show();
    ASSERT_TRUE(dialog.isVisible());

    int closesBeforeShown = -1;
    bool wasModal = false;
    // A zero timer fires only once an event loop runs, here the one showModal waits in. The lambda
    // therefore sees the dialog after it was shown, and then ends the wait.
    QTimer::singleShot(0, [&] {
        closesBeforeShown = counter.closes;
        wasModal = QApplication::activeModalWidget() == &dialog;
        dialog.accept();
    });
    EXPECT_EQ(qui::showModal(&dialog), QDialog::Accepted);
    // Exactly one close is counted, the one showModal makes before showing the already visible
    // dialog modally.
    EXPECT_EQ(closesBeforeShown, 1);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ShowModal, EscClosesTheWindow)
{
    QDialog dialog;
    QTimer::singleShot(0, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(qui::showModal(&dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(qui::showModal(nullptr), QDialog::Rejected);
}

TEST(ShowModal, StaysAboveTheWindowItWasOpenedFrom)
{
    // Both windows belong to the main window; the editor is opened from the
    // chart window, which is the active one.
    QWidget mainWindow;
    QDialog chartWindow(&mainWindow);
    QDialog editor(&mainWindow);
    chartWindow.show();
    QApplication::setActiveWindow(&chartWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chartWindow));

    QWindow *transientParent = nullptr;
    QTimer::singleShot(0, [&] {
        transientParent = editor.windowHandle()->transientParent();
        editor.reject();
    });
    qui::showModal(&editor);
    // The transient parent is the chart window, the active one, and not mainWindow, which both
    // dialogs belong to.
    EXPECT_EQ(transientParent, chartWindow.windowHandle());
}

} // namespace
