// Arbitrary bytes as the window icon file, loaded as the board loads it and drawn at every size
// it offers, as a window manager's icon would be.

#include <QIcon>
#include <QImageReader>
#include <QWidget>
#include <cstdint>

#include "fuzz/fuzz_common.h"

namespace {
QWidget* window = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollvane::fuzz::StartApplication();
    window = new QWidget;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path =
        QString::fromStdString(tollvane::fuzz::WriteInput("tollvane.ico", data, size));
    window->setWindowIcon(QIcon());
    const QIcon icon(path);
    const QList<QSize> sizes = icon.availableSizes();
    if (!sizes.isEmpty()) {
        window->setWindowIcon(icon);
        for (const QSize& offered : sizes) {
            (void)icon.pixmap(offered);
        }
    }
    QImageReader reader(path);
    for (int i = 0; i < 16 && reader.canRead(); ++i) {
        (void)reader.read();
        if (!reader.jumpToNextImage()) {
            break;
        }
    }
    return 0;
}
