/*
 * A single logger, built on first use, sends public messages through ZADLogPrint with the fixed
 * prefix.
 */
#include "ads/base/ZADLogger.h"

#include "ads/base/ZADLogPrint.h"

std::shared_ptr<ZADLogger> ZADLogger::sharedInstance() {
    static const std::shared_ptr<ZADLogger> logger = make<ZADLogger>();
    return logger;
}

void ZADLogger::logPublicMessage(const std::string& message) {
    ZADLogPrint("<Zivido> %@", message);
}
