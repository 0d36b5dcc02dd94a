#pragma once

#include <optional>
#include <vector>

namespace orchard {

// The pace of a game's purchases, from the game times of its purchases and
// its income per minute: how soon the first comes, how long the player waits
// between two, and how long the income goes on falling. Times in game seconds.
class PurchasePacing {
public:
    // Income is judged from this game time on (the first minutes only build it up).
    static constexpr double kIncomeJudgedFrom = 5.0 * 60.0;

    // _purchases: game times of the purchases in any order. _times and _income:
    // the samples of the income per minute (coins per minute over the minute
    // before each time), times rising. _judgedUntil: when everything was
    // bought, if it was; the income of the minutes that end after it is not
    // judged (nothing is left to grow towards).
    PurchasePacing(std::vector<double> _purchases, const std::vector<double>& _times, const std::vector<double>& _income,
                   std::optional<double> _judgedUntil = std::nullopt);

    std::optional<double> FirstPurchase() const;
    std::optional<double> LastPurchase() const;
    // Seconds between each purchase and the one before it, in purchase order (none for the first).
    const std::vector<double>& Waits() const { return waits; }
    // Longest and median of Waits(); 0 with fewer than two purchases.
    double LongestWait() const;
    double MedianWait() const;
    // The purchase that ends the longest wait (its index among the purchases in time order), or -1.
    int LongestWaitEnds() const;

    // The longest stretch, from kIncomeJudgedFrom on (up to _judgedUntil), of whole minutes in a row
    // that each earn less than the minute before (the income per minute
    // sampled at each minute's end). Seconds, a whole number of minutes; 0 if
    // no minute earns less than the one before; From: when the stretch began.
    double LongestIncomeFall() const { return fallSeconds; }
    double LongestIncomeFallFrom() const { return fallFrom; }

private:
    std::vector<double> purchases;  // sorted
    std::vector<double> waits;
    double fallSeconds = 0.0, fallFrom = 0.0;
};

}  // namespace orchard
