#include "platform/qt/qt_main_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tarven {

void QtMainQueue::async(std::function<void()> task) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

}  // namespace tarven
