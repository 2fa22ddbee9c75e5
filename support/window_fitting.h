#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace tollvane {

// The frame a window really has, in logical pixels at 96 dpi.
enum class FrameKind { Caption, ToolWindow };

struct FrameMetrics {
    int border = 1;        // thin frame on each side
    int caption = 19;      // normal caption bar
    int toolCaption = 15;  // tool-window caption bar
    int menuBar = 20;
};

// Client area a window ends up with when it is sized for `request` by the fitting rule
// (frame of a caption window, plus a menu bar if `menuFlag`, plus one pixel each way) but
// really has `realFrame`, with a real menu bar if `hasMenuBar`. For a window with a menu bar
// the result is the area below it.
QSize FittedClientSize(QSize request, bool menuFlag, FrameKind realFrame, bool hasMenuBar,
                       const FrameMetrics& metrics = {});

// Fixes the window's client size by the rule above (not resizable). A QMainWindow with a menu
// bar gets the client area below its menu bar (so call this once the bar is in place); Qt::Tool
// windows count as tool windows. A plain Qt::Window keeps its minimise button and loses maximise.
void FitWindow(QWidget* window, int width, int height, bool menuFlag);

// Top-left for a frame of `frame` centred on `screen`; negative when it does not fit.
QPoint CentredPosition(QSize screen, QSize frame);

// Centres the window's frame on its screen.
void CentreWindow(QWidget* window);

}  // namespace tollvane
