#pragma once

#include <QPointer>
#include <QWidget>

// Shows the window and brings it in front of the others, with the focus; a
// minimised window comes back as it was before.
void bringForward(QWidget *window);

// One window of a kind at a time: asked for again, the window already open
// comes forward instead of a second one. The window is made on the first
// call and again once it is gone (deleted when it closed, or unloaded).
template <typename Window>
class SingleWindow
{
public:
    // Brings the window forward, made first by make when there is none.
    // make answers null when there is nothing to show (a window that could
    // not be made ready deletes itself there): nothing is kept then.
    template <typename Make>
    Window *bringForward(Make make)
    {
        if (!m_window)
            m_window = make();
        if (m_window)
            ::bringForward(m_window);
        return m_window;
    }

    // The window, or null when there is none.
    Window *window() const { return m_window.data(); }
    // Deletes the window, when there is one.
    void unload() { delete m_window.data(); }

private:
    QPointer<Window> m_window;
};
