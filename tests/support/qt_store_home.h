#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

#include "core/packet_store.h"

namespace tarven::test {

// A private state home for a Qt Test case: the store's container lives in a fresh directory.
class StoreHome {
public:
    StoreHome() { qputenv("XDG_STATE_HOME", dir_.path().toUtf8()); }
    [[nodiscard]] QString container() const {
        return dir_.path() + QLatin1Char('/') + QString::fromStdString(PacketStore::appGroup());
    }
    [[nodiscard]] QString pendingFile() const {
        return container() + QStringLiteral("/pending-share.json");
    }

private:
    QTemporaryDir dir_;
};

}  // namespace tarven::test
