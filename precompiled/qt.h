// The Qt headers that most of our files include, precompiled once per build (see CMakeLists.txt);
// the rest of Qt Widgets and Qt Gui builds on them. A longer list made little difference to the
// files and costs more to load. System headers only: none of ours, so that the layer fences still
// decide which of our headers a file sees, and none of our code loses its warnings (CMake marks
// this a system header).
#pragma once

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
