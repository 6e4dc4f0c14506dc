#pragma once

#include <QtGlobal>

#include <memory>

class QWidget;

namespace qui {
class WaitBox;
}

// The viewer's wait popup: "Please Wait..." centred in a 400 x 164 window
// centred on the screen, owned by the main window, on screen and painted as
// soon as the constructor returns, gone with the guard (on success and on
// failure alike). It is the program's wait box, so the error route closes it.
class WaitPopup
{
public:
    explicit WaitPopup(QWidget *owner);
    ~WaitPopup();
    Q_DISABLE_COPY_MOVE(WaitPopup)

    QWidget *window() const;

    static constexpr int Width = 400;
    static constexpr int Height = 164;

private:
    std::unique_ptr<qui::WaitBox> m_box;
};
