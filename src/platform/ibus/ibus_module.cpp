// Finds the IBus module where the program is installed: beside the executable at the path
// from the install's bin folder to its module folder (the build tree has the same layout).
// Only that folder is searched, never the library path or the environment, so nothing outside
// the installation can put code into the keyboard.

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include "platform/ibus/ibus_route.h"

namespace qelvan::ibus {

namespace {

QString modulePath() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral(QELVAN_IBUS_MODULE_FROM_BIN "/qelvan-ibus"));
}

}  // namespace

std::shared_ptr<IbusRoute> IbusRoute::connect(QString* problem) {
    static QString loadProblem;
    static const ConnectIbusRoute connectRoute = [] {
        QLibrary module(modulePath());
        auto entry = reinterpret_cast<ConnectIbusRoute>(module.resolve(kConnectIbusRouteSymbol));
        // The module stays loaded for the life of the process (QLibrary does not unload it
        // when it goes): the route's code is in it.
        if (!entry)
            loadProblem = QStringLiteral("the keyboard's IBus module is not installed (%1)")
                              .arg(module.errorString());
        return entry;
    }();
    std::shared_ptr<IbusRoute> route;
    QString why = loadProblem;
    if (connectRoute) connectRoute(&route, &why);
    if (problem) *problem = why;
    return route;
}

}  // namespace qelvan::ibus
