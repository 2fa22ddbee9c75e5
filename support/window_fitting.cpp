#include "support/window_fitting.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tollvane {

namespace {

FrameKind FrameOf(const QWidget* window) {
    return window->windowType() == Qt::Tool ? FrameKind::ToolWindow : FrameKind::Caption;
}

int CaptionHeight(FrameKind frame, const FrameMetrics& metrics) {
    return frame == FrameKind::ToolWindow ? metrics.toolCaption : metrics.caption;
}

// The bar that QMainWindow's layout places above the central area, or null when the window
// has none (a native menu bar lives outside the window).
QWidget* MenuBarInWindow(const QWidget* window) {
    const auto* mainWindow = qobject_cast<const QMainWindow*>(window);
    if (mainWindow == nullptr) {
        return nullptr;
    }
    QWidget* bar = mainWindow->menuWidget();
    if (bar == nullptr || bar->isHidden()) {
        return nullptr;
    }
    if (const auto* menuBar = qobject_cast<const QMenuBar*>(bar);
        menuBar != nullptr && menuBar->isNativeMenuBar()) {
        return nullptr;
    }
    return bar;
}

// The height QMainWindow's layout gives its menu bar at this width.
int MenuBarHeight(QWidget* bar, int width) {
    const int forWidth = bar->hasHeightForWidth() ? bar->heightForWidth(width) : -1;
    const int height = forWidth >= 0 ? forWidth : bar->sizeHint().height();
    return std::max(height, bar->minimumSize().height());
}

}  // namespace

QSize FittedClientSize(QSize request, bool menuFlag, FrameKind realFrame, bool hasMenuBar,
                       const FrameMetrics& metrics) {
    // The outer size the rule hands over: a caption frame round the request, one pixel more.
    const int outerWidth = request.width() + 2 * metrics.border + 1;
    const int outerHeight = request.height() + metrics.caption + 2 * metrics.border +
                            (menuFlag ? metrics.menuBar : 0) + 1;
    // What is left inside the frame the window really has.
    return QSize(outerWidth - 2 * metrics.border, outerHeight - CaptionHeight(realFrame, metrics) -
                                                      2 * metrics.border -
                                                      (hasMenuBar ? metrics.menuBar : 0));
}

void FitWindow(QWidget* window, int width, int height, bool menuFlag) {
    QWidget* bar = MenuBarInWindow(window);
    const QSize client =
        FittedClientSize(QSize(width, height), menuFlag, FrameOf(window), bar != nullptr);
    const int barHeight = bar != nullptr ? MenuBarHeight(bar, client.width()) : 0;
    window->setFixedSize(client.width(), client.height() + barHeight);

    if (window->windowType() == Qt::Window) {
        const Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                      Qt::WindowCloseButtonHint;
        if (window->windowFlags() != flags) {
            // Changing the flags hides a shown window.
            const bool shown = window->isVisible();
            window->setWindowFlags(flags);
            if (shown) {
                window->show();
            }
        }
    }
}

QPoint CentredPosition(QSize screen, QSize frame) {
    // Odd differences round towards the top left, for negative positions too.
    const auto half = [](int difference) { return static_cast<int>(std::floor(difference / 2.0)); };
    return QPoint(half(screen.width() - frame.width()), half(screen.height() - frame.height()));
}

void CentreWindow(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) {
        return;
    }
    QSize frame = window->frameGeometry().size();
    if (!window->isVisible()) {
        // The window system tells us the frame only once the window is shown: until then assume
        // the frame the fitting rule counts on, which is what a fitted window's outer size is
        // made of.
        const FrameMetrics metrics;
        frame = window->size() + QSize(2 * metrics.border, CaptionHeight(FrameOf(window), metrics) +
                                                               2 * metrics.border);
    }
    // move() places the frame's top left corner.
    window->move(screen->geometry().topLeft() + CentredPosition(screen->geometry().size(), frame));
}

}  // namespace tollvane
