// The Qt headers that most of our files include, precompiled once per build (see CMakeLists.txt).
// System headers only: none of ours, so that the layer fences still decide which of our headers
// a file sees, and so that none of our code loses its warnings (CMake marks this a system header).
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
