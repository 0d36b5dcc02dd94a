#include "tooling/watch/purchase_pacing.h"

#include <algorithm>
#include <cmath>

namespace orchard {

PurchasePacing::PurchasePacing(std::vector<double> _purchases, const std::vector<double>& _times,
                               const std::vector<double>& _income, std::optional<double> _judgedUntil)
    : purchases(std::move(_purchases)) {
    std::sort(purchases.begin(), purchases.end());
    for (size_t i = 1; i < purchases.size(); ++i) waits.push_back(purchases[i] - purchases[i - 1]);

    // The income of each whole minute is the sample at its end (it covers the
    // minute before); a minute that earns less than the one before falls, and
    // falls in a row make one stretch. A level or better minute ends it.
    const size_t n = std::min(_times.size(), _income.size());
    auto AtMinute = [&](int _minute, double& _value) {
        if (_judgedUntil && 60.0 * _minute > *_judgedUntil + 1e-6) return false;
        for (size_t i = 0; i < n; ++i)
            if (_times[i] + 1e-6 >= 60.0 * _minute) {
                if (_times[i] > 60.0 * _minute + 30.0) return false;  // no sample near the minute's end
                _value = _income[i];
                return true;
            }
        return false;
    };
    const int first = int(std::ceil(kIncomeJudgedFrom / 60.0 - 1e-9));
    double before = 0.0, now = 0.0;
    if (!AtMinute(first, before)) return;
    int run = 0;
    for (int minute = first + 1; AtMinute(minute, now); ++minute, before = now) {
        run = now < before ? run + 1 : 0;
        if (run > 0 && 60.0 * run > fallSeconds) {
            fallSeconds = 60.0 * run;
            fallFrom = 60.0 * (minute - run);
        }
    }
}

std::optional<double> PurchasePacing::FirstPurchase() const {
    return purchases.empty() ? std::nullopt : std::optional<double>(purchases.front());
}

std::optional<double> PurchasePacing::LastPurchase() const {
    return purchases.empty() ? std::nullopt : std::optional<double>(purchases.back());
}

double PurchasePacing::LongestWait() const { return waits.empty() ? 0.0 : *std::max_element(waits.begin(), waits.end()); }

int PurchasePacing::LongestWaitEnds() const {
    if (waits.empty()) return -1;
    return int(std::max_element(waits.begin(), waits.end()) - waits.begin()) + 1;
}

double PurchasePacing::MedianWait() const {
    if (waits.empty()) return 0.0;
    std::vector<double> sorted = waits;
    std::sort(sorted.begin(), sorted.end());
    const size_t mid = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2.0;
}

}  // namespace orchard
